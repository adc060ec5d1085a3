#include "Views/SkinTone.h"
#include "Views/SkinTonePreferences.h"

#include "Managers/EmojiDataManager.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"

#include "TestEnvironment.h"
#include "support/SettingsFile.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

namespace {

const QString kKey = QStringLiteral("Marblequill.preferredSkinTone");

QString scalars(std::u32string_view text) {
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray settingsFileContents() {
    QFile file(SettingsFile::path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSkinTone : public QObject {
    Q_OBJECT

private slots:
    void init() { UserDefaults::standard().remove(kKey); }

    void allCasesInOrder_data();
    void allCasesInOrder();
    void fromRawValueIsExact_data();
    void fromRawValueIsExact();
    void codepointToChar_data();
    void codepointToChar();
    void apply_data();
    void apply();
    void tonedCodepoint_data();
    void tonedCodepoint();
    void preferredFormNeedsADrawableTonedText_data();
    void preferredFormNeedsADrawableTonedText();

    void writesNotifyOnlyOnChange();
    void everyReadSeesTheFile();
    void unrecognisedStoredValueReadsAsDefault_data();
    void unrecognisedStoredValueReadsAsDefault();
    void applyPreferredSkinTone_data();
    void applyPreferredSkinTone();
};

void TestSkinTone::allCasesInOrder_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("rawValue");
    QTest::addColumn<QString>("sample");
    QTest::newRow("default") << 0 << "" << scalars(U"\U0001F44B");
    QTest::newRow("light") << 1 << "1f3fb" << scalars(U"\U0001F44B\U0001F3FB");
    QTest::newRow("mediumLight") << 2 << "1f3fc" << scalars(U"\U0001F44B\U0001F3FC");
    QTest::newRow("medium") << 3 << "1f3fd" << scalars(U"\U0001F44B\U0001F3FD");
    QTest::newRow("mediumDark") << 4 << "1f3fe" << scalars(U"\U0001F44B\U0001F3FE");
    QTest::newRow("dark") << 5 << "1f3ff" << scalars(U"\U0001F44B\U0001F3FF");
}

void TestSkinTone::allCasesInOrder() {
    QFETCH(int, index);
    QFETCH(QString, rawValue);
    QFETCH(QString, sample);
    QCOMPARE(SkinTone::allCases().size(), 6);
    const SkinTone tone = SkinTone::allCases().at(index);
    QCOMPARE(tone.rawValue(), rawValue);
    QCOMPARE(tone.sampleEmoji(), sample);
    QCOMPARE(SkinTone::fromRawValue(rawValue), std::optional<SkinTone>(tone));
}

void TestSkinTone::fromRawValueIsExact_data() {
    QTest::addColumn<QString>("rawValue");
    QTest::newRow("upper case") << "1F3FB";
    QTest::newRow("leading space") << " 1f3fb";
    QTest::newRow("with prefix") << "u1f3fb";
    QTest::newRow("toned code point") << "1f44b-1f3fb";
    QTest::newRow("outside the range") << "1f3fa";
}

void TestSkinTone::fromRawValueIsExact() {
    QFETCH(QString, rawValue);
    QCOMPARE(SkinTone::fromRawValue(rawValue), std::nullopt);
}

void TestSkinTone::codepointToChar_data() {
    QTest::addColumn<QString>("codepoint");
    QTest::addColumn<std::optional<QString>>("expected");
    const auto wave = std::optional(scalars(U"\U0001F44B"));
    QTest::newRow("one scalar") << "1f44b" << wave;
    QTest::newRow("two scalars") << "1f44b-1f3fb"
                                 << std::optional(scalars(U"\U0001F44B\U0001F3FB"));
    QTest::newRow("upper case") << "1F44B" << wave;
    QTest::newRow("outer separators") << "-1f44b-" << wave;
    QTest::newRow("doubled separator")
        << "1f44b--1f3fb" << std::optional(scalars(U"\U0001F44B\U0001F3FB"));
    QTest::newRow("plus sign") << "+1f44b" << wave;
    QTest::newRow("leading zeros") << "00000001f44b" << wave;
    QTest::newRow("zwj sequence") << "1f468-200d-1f469"
                                  << std::optional(scalars(U"\U0001F468\u200D\U0001F469"));
    QTest::newRow("largest scalar") << "10ffff" << std::optional(scalars(U"\U0010FFFF"));
    QTest::newRow("after surrogates") << "e000" << std::optional(scalars(U"\uE000"));
    // Built from UTF-16 as it stands: every conversion from UTF-32 drops a leading U+FEFF.
    QTest::newRow("zero-width no-break space alone")
        << "feff" << std::optional(QStringView(u"\uFEFF").toString());
    QTest::newRow("zero-width no-break space first")
        << "feff-1f44b" << std::optional(QStringView(u"\uFEFF\U0001F44B").toString());
    QTest::newRow("first surrogate") << "d800" << std::optional<QString>();
    QTest::newRow("surrogate") << "d83d" << std::optional<QString>();
    QTest::newRow("last surrogate") << "dfff" << std::optional<QString>();
    QTest::newRow("above largest scalar") << "110000" << std::optional<QString>();
    QTest::newRow("largest 32-bit") << "ffffffff" << std::optional<QString>();
    QTest::newRow("beyond 32 bits") << "ffffffff1" << std::optional<QString>();
    QTest::newRow("not hex") << "xyz" << std::optional<QString>();
    QTest::newRow("one bad piece") << "1f44b-zz" << std::optional<QString>();
    QTest::newRow("two plus signs") << "++1f44b" << std::optional<QString>();
    QTest::newRow("plus alone") << "+" << std::optional<QString>();
    QTest::newRow("hex prefix") << "0x1f44b" << std::optional<QString>();
    QTest::newRow("white space") << " 1f44b" << std::optional<QString>();
    QTest::newRow("separator only") << "-" << std::optional<QString>();
    QTest::newRow("empty") << "" << std::optional<QString>();
}

void TestSkinTone::codepointToChar() {
    QFETCH(QString, codepoint);
    QFETCH(std::optional<QString>, expected);
    QCOMPARE(SkinTone::codepointToChar(codepoint), expected);
}

void TestSkinTone::apply_data() {
    QTest::addColumn<QStringList>("tones");
    QTest::addColumn<QString>("codepoint");
    QTest::addColumn<QString>("expected");
    QTest::newRow("default keeps input") << QStringList{""} << "1f44b"
                                         << "1f44b";
    QTest::newRow("default keeps empty") << QStringList{""} << ""
                                         << "";
    QTest::newRow("medium") << QStringList{"1f3fd"} << "1f44b"
                            << "1f44b-1f3fd";
    QTest::newRow("dark") << QStringList{"1f3ff"} << "2764"
                          << "2764-1f3ff";
    QTest::newRow("after the last scalar") << QStringList{"1f3fb"} << "1f44d-fe0f"
                                           << "1f44d-fe0f-1f3fb";
    QTest::newRow("two tones in a row") << QStringList{"1f3fb", "1f3ff"} << "2764"
                                        << "2764-1f3fb-1f3ff";
}

void TestSkinTone::apply() {
    QFETCH(QStringList, tones);
    QFETCH(QString, codepoint);
    QFETCH(QString, expected);
    QString result = codepoint;
    for (const QString& rawValue : tones)
        result = SkinTone::fromRawValue(rawValue).value().apply(result);
    QCOMPARE(result, expected);
}

void TestSkinTone::tonedCodepoint_data() {
    QTest::addColumn<QString>("tone");
    QTest::addColumn<QString>("codepoint");
    QTest::addColumn<QString>("expected");
    QTest::newRow("default keeps a joiner sequence") << ""
                                                     << "1f9d1-200d-1f4bb"
                                                     << "1f9d1-200d-1f4bb";
    // Without a joiner it is apply(), FE0F and all.
    QTest::newRow("no joiner") << "1f3fb"
                               << "1f44d-fe0f"
                               << "1f44d-fe0f-1f3fb";
    QTest::newRow("person then object") << "1f3fd"
                                        << "1f9d1-200d-1f4bb"
                                        << "1f9d1-1f3fd-200d-1f4bb";
    QTest::newRow("FE0F after the person goes") << "1f3fb"
                                                << "1f3cc-fe0f-200d-2642-fe0f"
                                                << "1f3cc-1f3fb-200d-2642-fe0f";
    QTest::newRow("two people, handshake between untoned")
        << "1f3ff"
        << "1f9d1-200d-1f91d-200d-1f9d1"
        << "1f9d1-1f3ff-200d-1f91d-200d-1f9d1-1f3ff";
    QTest::newRow("couple with heart keeps the heart's FE0F")
        << "1f3fc"
        << "1f469-200d-2764-fe0f-200d-1f468"
        << "1f469-1f3fc-200d-2764-fe0f-200d-1f468-1f3fc";
    QTest::newRow("upper-case key") << "1f3fb"
                                    << "1F9D1-200D-1F4BB"
                                    << "1F9D1-1f3fb-200D-1F4BB";
    QTest::newRow("no person") << "1f3fb"
                               << "1f43b-200d-2744-fe0f"
                               << "1f43b-200d-2744-fe0f";
}

void TestSkinTone::tonedCodepoint() {
    QFETCH(QString, tone);
    QFETCH(QString, codepoint);
    QFETCH(QString, expected);
    QCOMPARE(SkinTone::fromRawValue(tone).value().tonedCodepoint(codepoint), expected);
}

// The tests' colour font draws the toned technologist but not the toned people with bunny ears,
// whose tones came with Emoji 17.0 (tests/fonts/make-emoji-font.sh).
void TestSkinTone::preferredFormNeedsADrawableTonedText_data() {
    QTest::addColumn<QString>("codepoint");
    QTest::addColumn<QString>("expected");
    QTest::newRow("drawable") << "1f9d1-200d-1f4bb"
                              << "1f9d1-1f3fe-200d-1f4bb";
    QTest::newRow("not drawable") << "1f46f"
                                  << "1f46f";
}

void TestSkinTone::preferredFormNeedsADrawableTonedText() {
    QFETCH(QString, codepoint);
    QFETCH(QString, expected);
    EmojiDataManager dataManager(EmojiDataManager::Environment{QUrl(), std::nullopt});
    SkinTonePreferences::shared().setPreferredSkinTone(SkinTone::mediumDark);
    Emoji emoji;
    emoji.codepoint = codepoint;
    emoji.character = SkinTone::codepointToChar(codepoint).value();
    emoji.skinTones = true;
    const Emoji shown = SkinTonePreferences::shared().preferredForm(emoji, dataManager);
    QCOMPARE(shown.codepoint, expected);
    QCOMPARE(shown.character, SkinTone::codepointToChar(expected).value());
}

void TestSkinTone::writesNotifyOnlyOnChange() {
    SkinTonePreferences& preferences = SkinTonePreferences::shared();
    QList<const void*> senders;
    QObject context;
    NotificationCenter::defaultCenter().addObserver(
        SkinTonePreferences::preferredSkinToneDidChangeNotification, &context,
        [&](const Notification& n) { senders.append(n.object); });

    QCOMPARE(preferences.preferredSkinTone(), SkinTone(SkinTone::defaultTone));
    // Unchanged, yet stored: the key appears on disk with the empty raw value.
    preferences.setPreferredSkinTone(SkinTone::defaultTone);
    QVERIFY(senders.isEmpty());
    QVERIFY(settingsFileContents().contains("Marblequill.preferredSkinTone=\n"));

    preferences.setPreferredSkinTone(SkinTone::light);
    preferences.setPreferredSkinTone(SkinTone::light);
    QCOMPARE(senders.size(), 1);
    QCOMPARE(senders.first(), &preferences);
    QVERIFY(settingsFileContents().contains("Marblequill.preferredSkinTone=1f3fb\n"));

    preferences.setPreferredSkinTone(SkinTone::dark);
    preferences.setPreferredSkinTone(SkinTone::defaultTone);
    QCOMPARE(senders.size(), 3);
    QCOMPARE(preferences.preferredSkinTone(), SkinTone(SkinTone::defaultTone));
    QVERIFY(settingsFileContents().contains("Marblequill.preferredSkinTone=\n"));
}

void TestSkinTone::everyReadSeesTheFile() {
    SkinTonePreferences& preferences = SkinTonePreferences::shared();
    preferences.setPreferredSkinTone(SkinTone::light);
    SettingsFile::write("[General]\nMarblequill.preferredSkinTone=1f3fe\n");
    QCOMPARE(preferences.preferredSkinTone(), SkinTone(SkinTone::mediumDark));

    // The change is judged against the file, not against what this process wrote last.
    int notifications = 0;
    QObject context;
    NotificationCenter::defaultCenter().addObserver(
        SkinTonePreferences::preferredSkinToneDidChangeNotification, &context,
        [&](const Notification&) { ++notifications; });
    preferences.setPreferredSkinTone(SkinTone::mediumDark);
    QCOMPARE(notifications, 0);
    preferences.setPreferredSkinTone(SkinTone::light);
    QCOMPARE(notifications, 1);
}

void TestSkinTone::unrecognisedStoredValueReadsAsDefault_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");
    const QByteArray prefix = "[General]\nMarblequill.preferredSkinTone=";
    QTest::newRow("recognised") << prefix + "1f3fc\n"
                                << "1f3fc";
    QTest::newRow("upper case") << prefix + "1F3FB\n"
                                << "";
    QTest::newRow("unknown text") << prefix + "tan\n"
                                  << "";
    QTest::newRow("list") << prefix + "1f3fb, 1f3fc\n"
                          << "";
    QTest::newRow("byte array") << prefix + "@ByteArray(1f3fb)\n"
                                << "";
    QTest::newRow("size") << prefix + "@Size(1 2)\n"
                          << "";
    QTest::newRow("broken variant") << prefix + "@Variant(\\0\\0\\0\\x7f\\0\\0\\0\\x4zzzz)\n"
                                    << "";
    QTest::newRow("binary junk") << QByteArray("\x00\xff[[=\x01\nMarblequill.pre", 21) << "";
}

void TestSkinTone::unrecognisedStoredValueReadsAsDefault() {
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    SettingsFile::write(file);
    QCOMPARE(SkinTonePreferences::shared().preferredSkinTone().rawValue(), expected);
}

void TestSkinTone::applyPreferredSkinTone_data() {
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<bool>("skinTones");
    QTest::addColumn<QString>("codepoint");
    QTest::addColumn<QString>("expected");
    // The character deliberately differs from the code point: a tone is built from the latter.
    QTest::newRow("default tone") << "" << true << "1f44d"
                                  << "stored";
    QTest::newRow("no tones") << "1f3fb" << false << "1f44d"
                              << "stored";
    QTest::newRow("toned from code point")
        << "1f3fb" << true << "1f44d" << scalars(U"\U0001F44D\U0001F3FB");
    QTest::newRow("unconvertible code point") << "1f3ff" << true << "zz"
                                              << "stored";
    QTest::newRow("every person of a joiner sequence")
        << "1f3fb" << true << "1f9d1-200d-1f91d-200d-1f9d1"
        << scalars(U"\U0001F9D1\U0001F3FB\u200D\U0001F91D\u200D\U0001F9D1\U0001F3FB");
}

void TestSkinTone::applyPreferredSkinTone() {
    QFETCH(QString, preferred);
    QFETCH(bool, skinTones);
    QFETCH(QString, codepoint);
    QFETCH(QString, expected);
    SkinTonePreferences::shared().setPreferredSkinTone(SkinTone::fromRawValue(preferred).value());
    Emoji emoji;
    emoji.codepoint = codepoint;
    emoji.character = QStringLiteral("stored");
    emoji.skinTones = skinTones;
    QCOMPARE(SkinTonePreferences::shared().applyPreferredSkinTone(emoji), expected);
}

MQ_TEST_GUILESS_MAIN(TestSkinTone)
#include "tst_SkinTone.moc"
