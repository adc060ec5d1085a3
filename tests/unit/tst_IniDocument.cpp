// The settings file's text against Qt's own INI reader and writer, which wrote the files users
// have now and which other programs read them with: the same values give the same bytes, the
// same bytes the same values, and a file Qt wrote changes as Qt itself would change it.
#include "Platform/Foundation/IniDocument.h"

#include "TestEnvironment.h"
#include "support/IniFiles.h"

#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtTest>

namespace {

// UTC as QDateTime takes it: Qt 6.5 and later (Debian 13 has 6.8) deprecate Qt::UTC there in
// favour of QTimeZone::UTC, which Debian 12's Qt 6.4 lacks.
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
const QTimeZone kUtc(QTimeZone::UTC);
#else
constexpr Qt::TimeSpec kUtc = Qt::UTC;
#endif

QSettings::SettingsMap withChange(QSettings::SettingsMap values, const SettingsChange& change) {
    if (change.value)
        values.insert(change.key, *change.value);
    else
        values.remove(change.key);
    return values;
}

// QSettings cannot look up a key read from a line like "=v" or "[s]\n\\k=v" (its name is empty,
// or starts or ends with '/'): such lines are only to be kept.
QSettings::SettingsMap lookedUp(QSettings::SettingsMap values) {
    values.removeIf([](const auto& entry) {
        const QString& key = entry.key();
        return key.isEmpty() || key.startsWith(u'/') || key.endsWith(u'/') ||
               key.contains(QStringLiteral("//"));
    });
    return values;
}

SettingsChange set(const QString& key, const QVariant& value) {
    return {key, value};
}
SettingsChange removal(const QString& key) {
    return {key, std::nullopt};
}

} // namespace

class TestIniDocument : public QObject {
    Q_OBJECT

private slots:
    void writesValuesAsQtDoes_data() {
        QTest::addColumn<QVariant>("value");

        QTest::newRow("recent emoji") << QVariant(
            QStringList{"1f600", "2764-fe0f", "1f468-200d-1f469-200d-1f467", "1f44b-1f3fd"});
        QTest::newRow("one recent emoji") << QVariant(QStringList{"1f600"});
        QTest::newRow("no recent emoji") << QVariant(QStringList{});
        QTest::newRow("skin tone") << QVariant(3);
        QTest::newRow("negative and wide numbers")
            << QVariant(QVariantList{-1, qlonglong(1) << 40, 0.25, 7u});
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("language") << QVariant(QStringLiteral("fr"));
        QTest::newRow("empty string") << QVariant(QString());
        QTest::newRow("commas, semicolons, equals") << QVariant(QStringLiteral("a, b;c=d"));
        QTest::newRow("outer blanks") << QVariant(QStringLiteral("  padded\t "));
        QTest::newRow("quotes and backslashes") << QVariant(QStringLiteral(R"(say "hi" \ C:\dir)"));
        QTest::newRow("control characters") << QVariant(QStringLiteral("tab\there\nnew line\a\x01"
                                                                       "1f\x7f"));
        QTest::newRow("NUL before hex digits") << QVariant(QString::fromUtf8("a\0bc9", 5));
        QTest::newRow("accents") << QVariant(QStringLiteral("café, naïve, Ærøskøbing"));
        QTest::newRow("emoji") << QVariant(QStringLiteral("😀👋🏽🇫🇷🧑🏽‍💻"));
        QTest::newRow("lone surrogate") << QVariant(QString(QChar(0xD83D)) + u'x');
        QTest::newRow("leading @") << QVariant(QStringLiteral("@home"));
        QTest::newRow("looks like a type") << QVariant(QStringLiteral("@ByteArray(x)"));
        QTest::newRow("list of tricky items") << QVariant(QStringList{
            "a,b", " c ", "", "@x", "@@y", "é😀", "q\"uote", "semi;colon", "back\\slash"});
        QTest::newRow("list of empty strings") << QVariant(QStringList{"", ""});
        QTest::newRow("bytes") << QVariant(QByteArray("\x00\xff\x7f bytes, more", 15));
        QTest::newRow("variant list") << QVariant(QVariantList{1, QStringLiteral("two"), true});
        QTest::newRow("one-item variant list") << QVariant(QVariantList{QStringLiteral("only")});
        QTest::newRow("rectangle") << QVariant(QRect(1, -2, 30, 40));
        QTest::newRow("size") << QVariant(QSize(640, 480));
        QTest::newRow("point") << QVariant(QPoint(-5, 7));
        QTest::newRow("date and time")
            << QVariant(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58), kUtc));
        QTest::newRow("map") << QVariant(
            QVariantMap{{"tone", 2}, {"name", QStringLiteral("ü,=;")}});
        QTest::newRow("invalid") << QVariant();
    }

    void writesValuesAsQtDoes() {
        QFETCH(QVariant, value);
        const QString key = QStringLiteral("key");
        const QByteArray qtText = IniFiles::qtChanged(QByteArray(), {set(key, value)});

        const QByteArray ours = IniDocument(QByteArray()).mergedWith({{key, value}});

        QCOMPARE(ours, qtText);
        QCOMPARE(IniDocument(ours).values(), IniFiles::qtReading(ours));
    }

    // Hand-written files, with what users and editors put in them.
    void readsFilesAsQtDoes_data() {
        QTest::addColumn<QByteArray>("text");

        QTest::newRow("README's terminal lists")
            << QByteArray("[General]\nterminalsPastingWithCtrlShiftV=MyTerminal, Cool-retro-term\n"
                          "terminalsTypedByKeyStrokes=Eterm\n");
        QTest::newRow("README's language") << QByteArray("[General]\nMarblequill.language=fr\n");
        QTest::newRow("comments and blank lines")
            << QByteArray("; note\n\n# hash, key=like\n[General]\n  ; indented\n"
                          "key = value ; trailing\n\t\n");
        QTest::newRow("keys before any header") << QByteArray("a=1\n[General]\nb=2\n");
        QTest::newRow("blanks and quotes around items")
            << QByteArray("list = \"a, b\" ,  c  , \"  d  \"x ,\t\ne=\"\"\nf=\" \"\n");
        QTest::newRow("escapes") << QByteArray(
            "v=tab\\there\\x41\\101\\q end \\\\ \\\"q\\\" \\? \\'\n"
            "w=\\x10000 \\777 \\x\n");
        QTest::newRow("blanks after escapes")
            << QByteArray("a=x \\z  \nb=x \\xg  \nc=x \\t  \nd=x \\x41  \ne=x \\\r\n  y  \n");
        QTest::newRow("a backslash ending the file") << QByteArray("v=abc  \\");
        QTest::newRow("a hex escape ending the file") << QByteArray("v=a  \\x4");
        QTest::newRow("an octal escape ending the file") << QByteArray("v=a  \\1");
        QTest::newRow("lines continued")
            << QByteArray("v=one \\\n  two\nw=a\\\r\nb\nx=\"one\ntwo\"\ny=3\n");
        QTest::newRow("unterminated quote") << QByteArray("v=\"open\nw=2\n[s]\nx=1\n");
        QTest::newRow("section names")
            << QByteArray("[%General]\na=1\n[general]\nb=2\n[sub%20name]\nc=3\n[a\\b]\nd=4\n"
                          "[ spaced ]\ne=5\n[%U00E9t%E9]\nf=6\n");
        QTest::newRow("broken headers")
            << QByteArray("[broken\nk=v\n[s] trailing=text\nk=w\n[]\nk=x\n[t]]\nk=y\n");
        QTest::newRow("escaped keys")
            << QByteArray("%U00E9t%C3%A9=1\nsub\\key=2\nk%zz=3\nk%4=4\nk%=5\nключ=6\n"
                          "%U+0041=7\n %20spaced key\t=8\n");
        QTest::newRow("keys twice, sections twice")
            << QByteArray("[s]\nk=1\n[t]\nx=0\n[s]\nk=2\n[General]\ns\\k=3\nr=1\nr=2\n");
        QTest::newRow("typed values")
            << QByteArray("a=@Invalid()\nb=@ByteArray(xyz)\nc=@Rect(1 2 3 4)\nd=@Size(1)\n"
                          "e=@@at\nf=@String(a\\0b)\ng=@\nh=@Variant(garbage)\ni=@Point(1)2 3)\n"
                          "j=@Unknown(1)\nk=@Rect(a b c d)\n");
        QTest::newRow("lists with typed items")
            << QByteArray("a=@Invalid(), x\nb=@@a, @@b\nc=, \nd=,\ne=@Size(1 2),@@z\n");
        QTest::newRow("broken UTF-8")
            << QByteArray("a=caf\xC3\nb=\xE2\x82\\nx\nc=\xff\xfe, \xC3\n\xff=1\n");
        QTest::newRow("Windows line breaks") << QByteArray("[General]\r\na=1\r\nb=x, y\r\n");
        QTest::newRow("old Mac line breaks") << QByteArray("a=1\rb=2\r\n\rc=3");
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[General]\na=1\n");
        QTest::newRow("NUL bytes and binary") << QByteArray("a=1\0\0\nb=\x01\x02=\x7f\n", 13);
        QTest::newRow("lines without '='")
            << QByteArray("just words\n[General]\nk=v\nmore words\n\"quoted = not\"\n");
        QTest::newRow("empty keys") << QByteArray("=v\n[s]\n=w\n = x\n");
        QTest::newRow("semicolons and equals in quotes")
            << QByteArray("k=\"a;b\" ; c\n\"k=1\"=2\nk2=a=b\nk3=\"x\" y \"z\" \n");
        QTest::newRow("no line break at the end") << QByteArray("[General]\nk=v");
        QTest::newRow("blank text") << QByteArray(" \n\t\r\n");
    }

    void readsFilesAsQtDoes() {
        QFETCH(QByteArray, text);
        QCOMPARE(lookedUp(IniDocument(text).values()), lookedUp(IniFiles::qtReading(text)));
    }

    // Files as Qt wrote them, from a map of values, then changed through both, one sync each.
    // Qt writes every section and key in alphabetical order, where new keys of ours come last
    // in their section: here they sort last too.
    void changesQtWrittenFilesAsQtDoes_data() {
        QTest::addColumn<QVariantMap>("written");
        QTest::addColumn<SettingsChanges>("changes");

        const QVariantMap picker{
            {"recentEmojis", QStringList{"1f600", "2764-fe0f"}},
            {"Marblequill.preferredSkinTone", 1},
            {"hasShownInstallLocationAlert", true},
        };
        QVariantMap withSections = picker;
        withSections.insert("Window/size", QSize(3, 4));
        withSections.insert("Window/title", QStringLiteral("a, b"));
        withSections.insert("zeta/key", 1);

        QTest::newRow("the same value again")
            << picker << SettingsChanges{set("Marblequill.preferredSkinTone", 1)};
        QTest::newRow("a value changes")
            << picker
            << SettingsChanges{set("recentEmojis", QStringList{"1f98a", "1f600", "2764-fe0f"})};
        QTest::newRow("a key comes")
            << picker << SettingsChanges{set("terminalsTypedByKeyStrokes", "Eterm")};
        QTest::newRow("a key goes")
            << picker << SettingsChanges{removal("hasShownInstallLocationAlert")};
        QTest::newRow("a section comes")
            << picker << SettingsChanges{set("Window/size", QSize(1, 2)), set("a/b/c", "deep")};
        QTest::newRow("keys come to earlier sections")
            << withSections << SettingsChanges{set("Window/x", 5), set("zoom", 1)};
        QTest::newRow("one change after another")
            << withSections
            << SettingsChanges{set("recentEmojis", QStringList{"1f98a"}),
                               set("Marblequill.preferredSkinTone", 4), removal("recentEmojis"),
                               removal("Window/title"),
                               set("recentEmojis", QStringList{"1f600", "1f98a"})};
    }

    void changesQtWrittenFilesAsQtDoes() {
        QFETCH(QVariantMap, written);
        QFETCH(SettingsChanges, changes);
        SettingsChanges writing;
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            writing.append(set(it.key(), it.value()));
        const QByteArray qtWritten = IniFiles::qtChanged(QByteArray(), writing);

        QByteArray ours = qtWritten;
        for (const SettingsChange& change : changes) {
            const IniDocument document(ours);
            ours = document.mergedWith(withChange(document.values(), change));
        }

        QCOMPARE(ours, IniFiles::qtChanged(qtWritten, changes));
    }
};

MQ_TEST_GUILESS_MAIN(TestIniDocument)
#include "tst_IniDocument.moc"
