#include "common/ManifestFixture.h"
#include "common/TestEnvironment.h"

#include "Models/Manifest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

namespace {

Manifest decodedFixture(const QString& name) {
    const auto result = Manifest::decode(ManifestFixture::bytes(name));
    if (!result.isSuccess())
        qFatal("fixture %s does not decode: %s", qPrintable(name), qPrintable(result.error()));
    return result.value();
}

QStringList codepoints(const QList<Emoji>& emojis) {
    QStringList result;
    for (const Emoji& emoji : emojis)
        result.append(emoji.codepoint);
    return result;
}

struct DecodedWithDrops {
    Manifest manifest;
    QStringList drops;
};

DecodedWithDrops decodedWithDrops(const QByteArray& json) {
    QStringList drops;
    const auto result =
        Manifest::decode(json, [&drops](const QString& drop) { drops.append(drop); });
    if (!result.isSuccess())
        qFatal("document does not decode: %s", qPrintable(result.error()));
    return {result.value(), drops};
}

QJsonObject entry(const QString& character, const QString& name = QStringLiteral("face"),
                  const QStringList& keywords = {QStringLiteral("face")}) {
    return {{"char", character},
            {"name", name},
            {"keywords", QJsonArray::fromStringList(keywords)},
            {"category", "smileys"},
            {"skinTones", false}};
}

QJsonObject category(const QString& id, const QString& name, const QString& icon,
                     const QStringList& members) {
    return {{"id", id},
            {"name", name},
            {"icon", icon},
            {"emojis", QJsonArray::fromStringList(members)}};
}

// The entry under test beside a well-formed neighbour, which must load whatever happens to it.
const QString neighbour = QStringLiteral("1f642");

QByteArray documentWith(const QJsonArray& categories, const QString& key,
                        const QJsonObject& tested) {
    const QJsonObject emojis{{key, tested}, {neighbour, entry(QStringLiteral("🙂"))}};
    const QJsonObject root{{"version", "1"},
                           {"lastUpdated", "2024-05-01"},
                           {"categories", categories},
                           {"emojis", emojis}};
    return QJsonDocument(root).toJson();
}

// Kept entries load, a dropped one is told once by its key, and its neighbour loads either way.
void verifyEntryKept(const QByteArray& json, const QString& key, bool kept) {
    const auto [manifest, drops] = decodedWithDrops(json);
    QCOMPARE(manifest.emojisDict.contains(key), kept);
    QVERIFY(manifest.emojisDict.contains(neighbour));
    QCOMPARE(drops.size(), kept ? 0 : 1);
    if (!kept)
        QVERIFY2(drops.first().contains(QLatin1Char('"') + key + QLatin1Char('"')),
                 qPrintable(drops.first()));
}

} // namespace

class TestManifest : public QObject {
    Q_OBJECT
private slots:
    void decodesEveryField() {
        const Manifest manifest = decodedFixture(QStringLiteral("valid.json"));
        QCOMPARE(manifest.version, QStringLiteral("1.0"));
        QCOMPARE(manifest.lastUpdated, QStringLiteral("2024-05-01"));
        QCOMPARE(manifest.categories.size(), 2);

        const EmojiCategory& smileys = manifest.categories.at(0);
        QCOMPARE(smileys.id, QStringLiteral("smileys"));
        QCOMPARE(smileys.icon, QStringLiteral("😀"));
        QCOMPARE(smileys.sfSymbol, std::optional<QString>(QStringLiteral("face.smiling")));
        QCOMPARE(smileys.sfSymbolFallback, std::optional<QString>(QStringLiteral("face-smile")));
        const EmojiCategory& people = manifest.categories.at(1);
        QCOMPARE(people.sfSymbol, std::nullopt);         // null
        QCOMPARE(people.sfSymbolFallback, std::nullopt); // absent

        const Emoji grinning = *manifest.emoji(QStringLiteral("1f600"));
        QCOMPARE(grinning.character, QStringLiteral("😀"));
        QCOMPARE(grinning.keywords, QStringList({QStringLiteral("face"), QStringLiteral("grin")}));
        QCOMPARE(grinning.category, QStringLiteral("smileys"));
        QCOMPARE(grinning.ios, std::optional<QString>(QStringLiteral("6.0")));
        QVERIFY(manifest.emoji(QStringLiteral("1f44b"))->skinTones);
        QCOMPARE(manifest.emoji(QStringLiteral("1f642"))->ios, std::nullopt); // null
        QCOMPARE(manifest.emoji(QStringLiteral("1f44b"))->ios, std::nullopt); // absent
    }

    void keysAreVerbatimAndCaseSensitive() {
        const Manifest manifest = decodedFixture(QStringLiteral("valid.json"));
        QCOMPARE(manifest.emojisDict.size(), 5);
        QCOMPARE(manifest.emoji(QStringLiteral("1F600"))->name,
                 QStringLiteral("grinning face, upper-case key"));
        QCOMPARE(manifest.emoji(QStringLiteral("1f600"))->name, QStringLiteral("grinning face"));
        QVERIFY(!manifest.emoji(QStringLiteral("1f9ff")));
    }

    void categoryMembersKeepOrderSkipMissingAndRepeat() {
        const Manifest manifest = decodedFixture(QStringLiteral("valid.json"));
        QCOMPARE(codepoints(manifest.emojis(manifest.categories.at(0))),
                 QStringList(
                     {QStringLiteral("1f600"), QStringLiteral("1f642"), QStringLiteral("1f600")}));
    }

    // Categories in order, each member once where it is first listed, then the entries no
    // category lists (still part of the catalogue) by code point, whatever the hash's order.
    void allEmojisFollowTheCatalogueOrder() {
        const Manifest manifest = decodedFixture(QStringLiteral("valid.json"));
        QCOMPARE(codepoints(manifest.allEmojis()),
                 QStringList({"1f600", "1f642", "1f44b", "1F600", "1fae8"}));
    }

    void emptyDocumentHasNoSections() {
        const Manifest manifest = decodedFixture(QStringLiteral("empty.json"));
        QVERIFY(manifest.categories.isEmpty());
        QVERIFY(manifest.allEmojis().isEmpty());
    }

    void unreadableDocumentsFailAsAWhole_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("namedKey");
        QTest::newRow("entry without skinTones") << "missing-skin-tones.json"
                                                 << "skinTones";
        QTest::newRow("category without icon") << "missing-icon.json"
                                               << "icon";
        QTest::newRow("required key null") << "null-name.json"
                                           << "name";
        QTest::newRow("string for keywords") << "keywords-string.json"
                                             << "keywords";
        QTest::newRow("string for skinTones") << "skin-tones-string.json"
                                              << "skinTones";
        QTest::newRow("number for optional ios") << "ios-number.json"
                                                 << "ios";
        QTest::newRow("number for version") << "version-number.json"
                                            << "version";
        QTest::newRow("array for emojis") << "emojis-array.json"
                                          << "emojis";
        QTest::newRow("number among category members") << "category-emoji-number.json"
                                                       << "emojis";
        QTest::newRow("top level lastUpdated missing") << "missing-last-updated.json"
                                                       << "lastUpdated";
        QTest::newRow("array document") << "not-an-object.json"
                                        << "";
        QTest::newRow("truncated document") << "truncated.json"
                                            << "";
    }

    void unreadableDocumentsFailAsAWhole() {
        QFETCH(QString, file);
        QFETCH(QString, namedKey);
        const auto result = Manifest::decode(ManifestFixture::bytes(file));
        QVERIFY(!result.isSuccess());
        QVERIFY(!result.error().isEmpty());
        QVERIFY2(result.error().contains(namedKey), qPrintable(result.error()));
    }

    // A text that types a line and Return would run a command in a terminal.
    void injectedCommandIsDroppedWhileItsNeighboursLoad() {
        const auto [manifest, drops] =
            decodedWithDrops(ManifestFixture::bytes(QStringLiteral("injected-char.json")));
        QCOMPARE(codepoints(manifest.allEmojis()), QStringList({"1f642", "1fae8"}));
        QCOMPARE(codepoints(manifest.emojis(manifest.categories.at(0))),
                 QStringList({"1f642", "1fae8"}));
        QCOMPARE(drops.size(), 1);
        QVERIFY2(drops.first().contains(QStringLiteral("\"1f600\"")), qPrintable(drops.first()));
    }

    void entryIsKeptOnlyWhenItsTextIsTheSequenceOfItsKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("character");
        QTest::addColumn<bool>("kept");
        QTest::newRow("plain") << "1f600"
                               << "😀" << true;
        QTest::newRow("U+FE0F added") << "2764"
                                      << "\u2764\uFE0F" << true;
        QTest::newRow("U+FE0F in the key only") << "2764-fe0f"
                                                << "\u2764" << true;
        QTest::newRow("text presentation") << "2764-fe0e"
                                           << "\u2764\uFE0E" << true;
        QTest::newRow("keycap") << "0023-fe0f-20e3"
                                << "#\uFE0F\u20E3" << true;
        QTest::newRow("ZWJ family") << "1f468-200d-1f469-200d-1f467"
                                    << "👨‍👩‍👧" << true;
        QTest::newRow("skin tone") << "1f44b-1f3fd"
                                   << "👋🏽" << true;
        QTest::newRow("subdivision flag with tags") << "1f3f4-e0067-e0062-e0073-e0063-e0074-e007f"
                                                    << "🏴󠁧󠁢󠁳󠁣󠁴󠁿" << true;
        QTest::newRow("regional indicator flag") << "1f1e9-1f1ea"
                                                 << "🇩🇪" << true;

        QTest::newRow("trailing line break") << "1f600"
                                             << "😀\n"
                                             << false;
        QTest::newRow("other code points") << "1f600"
                                           << "🙂" << false;
        QTest::newRow("a code point missing") << "1f44b-1f3fd"
                                              << "👋" << false;
        QTest::newRow("code points reordered") << "1f1e9-1f1ea"
                                               << "🇪🇩" << false;
        QTest::newRow("nothing but U+FE0F") << "fe0f"
                                            << "\uFE0F" << false;
        // The key names these too: the characters themselves are refused.
        QTest::newRow("right-to-left override") << "1f600-202e"
                                                << "😀\u202E" << false;
        QTest::newRow("left-to-right isolate") << "2066-1f600"
                                               << "\u2066😀" << false;
        QTest::newRow("left-to-right mark") << "1f600-200e"
                                            << "😀\u200E" << false;
        QTest::newRow("NUL") << "0000" << QString(QChar(0)) << false;
        QTest::newRow("ESC sequence") << "1b-5b-32-4a"
                                      << "\x1b[2J" << false;
        QTest::newRow("line break") << "a"
                                    << "\n"
                                    << false;
        QTest::newRow("key is no hex") << "smile"
                                       << "😀" << false;
        QTest::newRow("key with a line break") << "1f600\n"
                                               << "😀" << false;
        QTest::newRow("key with an empty piece") << "1f600-"
                                                 << "😀" << false;
        QTest::newRow("key naming surrogate halves") << "d83d-de00"
                                                     << "😀" << false;
    }

    void entryIsKeptOnlyWhenItsTextIsTheSequenceOfItsKey() {
        QFETCH(QString, key);
        QFETCH(QString, character);
        QFETCH(bool, kept);
        verifyEntryKept(documentWith({}, key, entry(character)), key, kept);
    }

    void entryIsKeptOnlyWhenItsNameAndKeywordsCanBeShown_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("keywords");
        QTest::addColumn<bool>("kept");
        QTest::newRow("plain") << "grinning face" << QStringList{"grin"} << true;
        QTest::newRow("Bengali zero-width non-joiner")
            << "\u0995\u200C\u0996" << QStringList{} << true;
        QTest::newRow("Thai zero-width space") << "\u0E22\u200B\u0E01" << QStringList{} << true;
        QTest::newRow("line break in the name") << "grinning\nface" << QStringList{} << false;
        QTest::newRow("carriage return in a keyword")
            << "grinning face" << QStringList{"grin", "face\r"} << false;
        QTest::newRow("paragraph separator") << "grinning\u2029face" << QStringList{} << false;
        QTest::newRow("C1 next line") << "grinning\u0085face" << QStringList{} << false;
        QTest::newRow("right-to-left override in a keyword")
            << "grinning face" << QStringList{"\u202Eecaf"} << false;
        QTest::newRow("first-strong isolate") << "\u2068grinning face" << QStringList{} << false;
        QTest::newRow("zero-width no-break space")
            << "grinning\uFEFFface" << QStringList{} << false;
    }

    void entryIsKeptOnlyWhenItsNameAndKeywordsCanBeShown() {
        QFETCH(QString, name);
        QFETCH(QStringList, keywords);
        QFETCH(bool, kept);
        const QString key = QStringLiteral("1f600");
        verifyEntryKept(documentWith({}, key, entry(QStringLiteral("😀"), name, keywords)), key,
                        kept);
    }

    // The tab bar shows the icon as the code points its hexadecimal pieces name.
    void categoryIsKeptOnlyWhenItsNameAndIconCanBeShown_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<bool>("kept");
        QTest::newRow("code-point icon") << "Smileys"
                                         << "1f600" << true;
        QTest::newRow("fully-qualified icon") << "Activities"
                                              << "26bd-fe0f" << true;
        QTest::newRow("emoji text as icon") << "Smileys"
                                            << "😀" << true;
        QTest::newRow("line break in the name") << "Smileys\n"
                                                << "1f600" << false;
        QTest::newRow("isolate in the name") << "\u2067Smileys"
                                             << "1f600" << false;
        QTest::newRow("icon naming a line break") << "Smileys"
                                                  << "a" << false;
        QTest::newRow("icon naming an override") << "Smileys"
                                                 << "1f600-202e" << false;
        QTest::newRow("icon partly a key") << "Smileys"
                                           << "zz-a" << false;
        QTest::newRow("icon piece too long for a key") << "Smileys"
                                                       << "0000000a" << false;
        QTest::newRow("control in an emoji text icon") << "Smileys"
                                                       << "😀\x1b" << false;
    }

    // A dropped category takes no emoji with it: they load and come after the listed ones.
    void categoryIsKeptOnlyWhenItsNameAndIconCanBeShown() {
        QFETCH(QString, name);
        QFETCH(QString, icon);
        QFETCH(bool, kept);
        const QJsonArray categories{category("tested", name, icon, {"1f600"}),
                                    category("other", "Other", "1f642", {neighbour})};
        const auto [manifest, drops] =
            decodedWithDrops(documentWith(categories, "1f600", entry(QStringLiteral("😀"))));
        QStringList ids;
        for (const EmojiCategory& each : manifest.categories)
            ids.append(each.id);
        QCOMPARE(ids, kept ? QStringList({"tested", "other"}) : QStringList({"other"}));
        QCOMPARE(codepoints(manifest.allEmojis()),
                 kept ? QStringList({"1f600", neighbour}) : QStringList({neighbour, "1f600"}));
        QCOMPARE(drops.size(), kept ? 0 : 1);
        if (!kept)
            QVERIFY2(drops.first().contains(QStringLiteral("\"tested\"")),
                     qPrintable(drops.first()));
    }

    void encodingDropsUnknownAndAbsentKeysAndRoundTrips() {
        const Manifest manifest = decodedFixture(QStringLiteral("valid.json"));
        const QByteArray encoded = manifest.encode();

        const auto again = Manifest::decode(encoded);
        QVERIFY(again.isSuccess());
        QVERIFY(again.value() == manifest);
        QVERIFY(encoded.contains("\n    ")); // pretty-printed

        const QJsonObject root = QJsonDocument::fromJson(encoded).object();
        QVERIFY(!root.contains(QStringLiteral("generator")));
        const QJsonObject entries = root.value(QStringLiteral("emojis")).toObject();
        QVERIFY(
            !entries.value(QStringLiteral("1f600")).toObject().contains(QStringLiteral("extra")));
        QVERIFY(!entries.value(QStringLiteral("1f642")).toObject().contains(QStringLiteral("ios")));
        QVERIFY(entries.contains(QStringLiteral("1F600")) &&
                entries.contains(QStringLiteral("1f600")));
        const QJsonObject people =
            root.value(QStringLiteral("categories")).toArray().at(1).toObject();
        QVERIFY(!people.contains(QStringLiteral("sfSymbol")));
    }

    void emojiIdentityIsTheCodepoint() {
        const Emoji a{QStringLiteral("1f600"), QStringLiteral("😀"), QStringLiteral("grinning")};
        const Emoji b{QStringLiteral("1f600"), QStringLiteral("😀"), QStringLiteral("other name")};
        const Emoji c{QStringLiteral("1F600"), QStringLiteral("😀"), QStringLiteral("grinning")};
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(!(a == c));
        QCOMPARE(QSet<Emoji>({a, b, c}).size(), 2);
    }
};

MQ_TEST_GUILESS_MAIN(TestManifest)
#include "tst_Manifest.moc"
