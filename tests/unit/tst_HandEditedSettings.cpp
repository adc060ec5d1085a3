// Settings written by hand survive the picker's writes: comments, blank lines, lines Qt cannot
// read, keys and sections the picker never writes stay byte for byte, while the picker's own
// values change in place and read back as Qt's INI reader reads them. All through UserDefaults
// and the real settings file, in a home of the test's own.
#include "Managers/InstallLocationChecker.h"
#include "Managers/PasteMethodRules.h"
#include "Managers/RecentEmojisManager.h"
#include "Managers/UserLanguage.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Views/SkinTonePreferences.h"

#include "TestEnvironment.h"
#include "support/IniFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

namespace {

const QString kRecents = QStringLiteral("recentEmojis");
const QString kSkinTone = QStringLiteral("Marblequill.preferredSkinTone");
const QString kAlertShown = InstallLocationChecker::alertShownKey();

QString settingsPath() {
    return UserDefaults::standard().fileName();
}

QByteArray fixture(const QString& name) {
    return IniFiles::read(QStringLiteral(MQ_FIXTURES_DIR "/settings/") + name);
}

// The file as the user left it before the picker starts; an empty text stands for no file.
void startFrom(const QByteArray& text) {
    const QString path = settingsPath();
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    if (text.isEmpty())
        QFile::remove(path);
    else
        IniFiles::replace(path, text);
    UserDefaults::standard().reload();
}

// QSettings keeps what it last read or wrote of a file whose size and time are unchanged:
// rewriting the file moves its time on, so that the picker reads what is on disk.
void readTheFileAgain() {
    IniFiles::replace(settingsPath(), IniFiles::read(settingsPath()));
    UserDefaults::standard().reload();
}

void apply(const SettingsChanges& changes) {
    for (const SettingsChange& change : changes) {
        if (change.value)
            UserDefaults::standard().set(change.key, *change.value);
        else
            UserDefaults::standard().remove(change.key);
    }
}

// What Qt reads from `before` once the changes are made, each value as Qt reads it back.
QSettings::SettingsMap expectedValues(const QByteArray& before, const SettingsChanges& changes) {
    QSettings::SettingsMap values = IniFiles::qtReading(before);
    for (const SettingsChange& change : changes) {
        if (change.value)
            values.insert(change.key, IniFiles::qtRoundTrip(*change.value));
        else
            values.remove(change.key);
    }
    return values;
}

// A text with NUL bytes in it, whole.
template <qsizetype size> QByteArray bytes(const char (&text)[size]) {
    return QByteArray(text, size - 1);
}

SettingsChange set(const QString& key, const QVariant& value) {
    return {key, value};
}
SettingsChange removal(const QString& key) {
    return {key, std::nullopt};
}

} // namespace

class TestHandEditedSettings : public QObject {
    Q_OBJECT

private slots:
    // The README's hand edits, then an emoji chosen, a skin tone picked and a key of the
    // picker's removed.
    void choicesLeaveTheHandEditsAlone() {
        startFrom(fixture(QStringLiteral("hand-edited.conf")));

        RecentEmojisManager::shared().addRecent(QStringLiteral("1f98a"));
        SkinTonePreferences::shared().setPreferredSkinTone(SkinTone::medium);
        UserDefaults::standard().remove(kAlertShown);

        QCOMPARE(IniFiles::read(settingsPath()),
                 fixture(QStringLiteral("hand-edited-after-choices.conf")));
        readTheFileAgain();
        QCOMPARE(UserDefaults::standard().object(kRecents).toStringList(),
                 QStringList({"1f98a", "1f600", "2764-fe0f"}));
        QCOMPARE(SkinTonePreferences::shared().preferredSkinTone(), SkinTone(SkinTone::medium));
        QVERIFY(!UserDefaults::standard().object(kAlertShown).isValid());
        const PasteMethodRules rules = PasteMethodRules::fromUserDefaults();
        QCOMPARE(rules.methodFor(QStringLiteral("Cool-retro-term")), PasteMethod::TerminalPasteKey);
        QCOMPARE(rules.methodFor(QStringLiteral("Eterm")), PasteMethod::KeyStrokes);
        QCOMPARE(UserLanguage::translationCandidates(), QStringList{QStringLiteral("fr")});
        QCOMPARE(UserDefaults::standard().object("Window Manager/Openbox.theme"),
                 QVariant(QStringLiteral("Clearlooks")));
    }

    void merging_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<SettingsChanges>("changes");
        QTest::addColumn<QByteArray>("after");

        const QVariant tone = QStringLiteral("1f3fd");
        QTest::newRow("a changed value takes the old one's place, spacing and comment kept")
            << QByteArray("[General]\n; mine\nMarblequill.preferredSkinTone = 1f3fb   ; light\n"
                          "zeta=1\n")
            << SettingsChanges{set(kSkinTone, tone)}
            << QByteArray("[General]\n; mine\nMarblequill.preferredSkinTone = 1f3fd   ; light\n"
                          "zeta=1\n");
        QTest::newRow("a value that reads the same keeps the user's spelling")
            << QByteArray("[General]\nrecentEmojis = \"1f600\" ,2764-fe0f\t\n")
            << SettingsChanges{set(kRecents, QStringList{"1f600", "2764-fe0f"})}
            << QByteArray("[General]\nrecentEmojis = \"1f600\" ,2764-fe0f\t\n");
        QTest::newRow("a removed key's line goes, with a comment at its end")
            << QByteArray("[General]\n; about the alert\n"
                          "hasShownInstallLocationAlert=true ; shown once\nmine=1\n")
            << SettingsChanges{removal(kAlertShown)}
            << QByteArray("[General]\n; about the alert\nmine=1\n");
        QTest::newRow("a new key follows the last key of its section, in any order")
            << QByteArray("[General]\nzeta=1\nalpha=2\n\n; the next section\n[Other]\nb=2\n")
            << SettingsChanges{set(kRecents, QStringList{"1f600", "2764-fe0f"})}
            << QByteArray("[General]\nzeta=1\nalpha=2\nrecentEmojis=1f600, 2764-fe0f\n\n"
                          "; the next section\n[Other]\nb=2\n");
        QTest::newRow("a section without keys gets them under its header")
            << QByteArray("[General]\n; nothing here yet\n")
            << SettingsChanges{set(kAlertShown, true)}
            << QByteArray("[General]\nhasShownInstallLocationAlert=true\n; nothing here yet\n");
        QTest::newRow("keys before any header are in [General]")
            << QByteArray("; no header\nmine=1\n\n[Other]\nb=2\n")
            << SettingsChanges{set(kSkinTone, tone)}
            << QByteArray(
                   "; no header\nmine=1\nMarblequill.preferredSkinTone=1f3fd\n\n[Other]\nb=2\n");
        QTest::newRow("no [General] yet: it comes at the end")
            << QByteArray("; only comments\n[Window Manager]\ntheme=dark")
            << SettingsChanges{set(kRecents, QStringList{"1f600"})}
            << QByteArray("; only comments\n[Window Manager]\ntheme=dark\n\n[General]\n"
                          "recentEmojis=1f600\n");
        QTest::newRow("a last line without its line break")
            << QByteArray("[General]\nmine=1") << SettingsChanges{set(kSkinTone, tone)}
            << QByteArray("[General]\nmine=1\nMarblequill.preferredSkinTone=1f3fd\n");
        QTest::newRow("Windows line breaks")
            << QByteArray("[General]\r\nmine=1\r\n") << SettingsChanges{set(kSkinTone, tone)}
            << QByteArray("[General]\r\nmine=1\r\nMarblequill.preferredSkinTone=1f3fd\r\n");
        QTest::newRow("a key written twice: the line that counts changes")
            << QByteArray("[General]\nrecentEmojis=1f600\n; older\nrecentEmojis=2764-fe0f\n")
            << SettingsChanges{set(kRecents, QStringList{"1f98a"})}
            << QByteArray("[General]\nrecentEmojis=1f600\n; older\nrecentEmojis=1f98a\n");
        QTest::newRow("a key written twice: removing it takes both lines")
            << QByteArray("[General]\nrecentEmojis=1f600\n; older\nrecentEmojis=2764-fe0f\n")
            << SettingsChanges{removal(kRecents)} << QByteArray("[General]\n; older\n");
        QTest::newRow("a value over several lines is replaced whole")
            << QByteArray("[General]\nrecentEmojis=1f600, \\\n  2764-fe0f\nmine=1\n")
            << SettingsChanges{set(kRecents, QStringList{"1f98a"})}
            << QByteArray("[General]\nrecentEmojis=1f98a\nmine=1\n");
        QTest::newRow("lines that are not text stay")
            << bytes("[General]\n\x01\xff\xfe\0 binary\nmine=1\n")
            << SettingsChanges{set(kSkinTone, tone)}
            << bytes("[General]\n\x01\xff\xfe\0 binary\nmine=1\n"
                     "Marblequill.preferredSkinTone=1f3fd\n");
        QTest::newRow("a byte order mark stays")
            << QByteArray("\xEF\xBB\xBF[General]\nmine=1\n")
            << SettingsChanges{set(kSkinTone, tone)}
            << QByteArray("\xEF\xBB\xBF[General]\nmine=1\nMarblequill.preferredSkinTone=1f3fd\n");
        QTest::newRow("a section emptied keeps its header and comments")
            << QByteArray("[General]\nhasShownInstallLocationAlert=true\n; keep me\n")
            << SettingsChanges{removal(kAlertShown)} << QByteArray("[General]\n; keep me\n");
        QTest::newRow("a quote left open at the end is closed before new lines")
            << QByteArray("[General]\nmine=\"open\n") << SettingsChanges{set(kSkinTone, tone)}
            << QByteArray("[General]\nmine=\"open\n\"\nMarblequill.preferredSkinTone=1f3fd\n");
        QTest::newRow("a backslash ending the file is ended before new lines")
            << QByteArray("[General]\nmine=a\\") << SettingsChanges{set(kSkinTone, tone)}
            << QByteArray("[General]\nmine=a\\\n\nMarblequill.preferredSkinTone=1f3fd\n");
        QTest::newRow("no file yet: as Qt writes it")
            << QByteArray() << SettingsChanges{set(kRecents, QStringList{"1f600", "2764-fe0f"})}
            << QByteArray("[General]\nrecentEmojis=1f600, 2764-fe0f\n");
    }

    void merging() {
        QFETCH(QByteArray, before);
        QFETCH(SettingsChanges, changes);
        QFETCH(QByteArray, after);
        startFrom(before);

        apply(changes);

        QCOMPARE(IniFiles::read(settingsPath()), after);
        const QSettings::SettingsMap expected = expectedValues(before, changes);
        QCOMPARE(IniFiles::qtReading(after), expected);
        readTheFileAgain();
        QStringList keys = expected.keys();
        for (const SettingsChange& change : changes)
            keys.append(change.key);
        for (const QString& key : keys)
            QCOMPARE(UserDefaults::standard().object(key), expected.value(key));
    }

    // Another process, or the user in an editor, changes the file while the picker runs: the
    // picker's next write reads that in and keeps it.
    void aHandEditWhileThePickerRunsIsKept() {
        startFrom("[General]\nrecentEmojis=1f600\n");
        UserDefaults::standard().set(kSkinTone, QStringLiteral("1f3fb"));
        IniFiles::replace(settingsPath(),
                          IniFiles::read(settingsPath()) + "; mine\nMarblequill.language=de\n");

        UserDefaults::standard().set(kRecents, QStringList{"1f98a", "1f600"});

        QCOMPARE(IniFiles::read(settingsPath()),
                 QByteArray("[General]\nrecentEmojis=1f98a, 1f600\n"
                            "Marblequill.preferredSkinTone=1f3fb\n; mine\n"
                            "Marblequill.language=de\n"));
        QCOMPARE(UserDefaults::standard().object(UserLanguage::settingKey),
                 QVariant(QStringLiteral("de")));
    }
};

MQ_TEST_GUILESS_MAIN(TestHandEditedSettings)
#include "tst_HandEditedSettings.moc"
