#include "common/ManifestFixture.h"
#include "common/TestEnvironment.h"

#include "Models/Manifest.h"

#include <QFile>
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
