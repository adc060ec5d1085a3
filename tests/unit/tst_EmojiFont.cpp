#include "TestEnvironment.h"

#include "Managers/EmojiDataManager.h"
#include "Platform/Desktop/EmojiFont.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>

#include <thread>

namespace {

QString fromCodePoints(std::initializer_list<char32_t> codePoints) {
    return QString::fromUcs4(std::data(codePoints), static_cast<qsizetype>(codePoints.size()));
}

using GlyphRuns = std::vector<std::vector<uint32_t>>;

bool hasMissingGlyph(const GlyphRuns& runs) {
    return std::ranges::any_of(runs,
                               [](const auto& run) { return std::ranges::count(run, 0u) > 0; });
}

} // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

class TestEmojiFont : public QObject {
    Q_OBJECT

private slots:
    void findsTheSystemColourEmojiFont() {
        const EmojiFont& font = EmojiFont::shared();
        QVERIFY(font.isAvailable());
        QCOMPARE(font.family(), QStringLiteral("Noto Color Emoji"));
        QVERIFY(font.fontFile() && QFileInfo(*font.fontFile()).isFile());
        // The renderer selects the font by this name.
        QVERIFY(QFontDatabase::families().contains(font.family()));
    }

    void shapesInTheEmojiFontAlone_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("supported");
        QTest::addColumn<bool>("missingGlyph");

        QTest::newRow("grinning face") << fromCodePoints({0x1F600}) << true << false;
        QTest::newRow("waving hand, medium tone")
            << fromCodePoints({0x1F44B, 0x1F3FD}) << true << false;
        QTest::newRow("family, joiner sequence")
            << fromCodePoints({0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467}) << true << false;
        QTest::newRow("heart, emoji presentation")
            << fromCodePoints({0x2764, 0xFE0F}) << true << false;
        QTest::newRow("grinning face, redundant selector")
            << fromCodePoints({0x1F600, 0xFE0F}) << true << false;
        QTest::newRow("keycap one") << fromCodePoints({0x31, 0xFE0F, 0x20E3}) << true << false;
        QTest::newRow("flag of England, tag sequence")
            << fromCodePoints({0x1F3F4, 0xE0067, 0xE0062, 0xE0065, 0xE006E, 0xE0067, 0xE007F})
            << true << false;
        QTest::newRow("two emoji") << fromCodePoints({0x1F600, 0x1F44B}) << true << false;
        QTest::newRow("flag of Saudi Arabia")
            << fromCodePoints({0x1F1F8, 0x1F1E6}) << true << false;
        // One glyph, but the font's placeholder flag: "QQ" names no region at all.
        QTest::newRow("regional indicators naming no flag")
            << fromCodePoints({0x1F1F6, 0x1F1F6}) << false << false;
        QTest::newRow("a flag, then one the font does not have")
            << fromCodePoints({0x1F1F8, 0x1F1E6, 0x1F1F6, 0x1F1F6}) << false << false;
        QTest::newRow("newer than the font") << fromCodePoints({0x1FAE9}) << false << true;
        QTest::newRow("plain letter") << QStringLiteral("a") << false << true;
        QTest::newRow("joiner sequence newer than the font")
            << fromCodePoints({0x1F9D1, 0x200D, 0x1FA70}) << false << false;
        QTest::newRow("lone joiner") << fromCodePoints({0x200D}) << false << false;
        QTest::newRow("empty") << QString() << false << false;
    }

    void shapesInTheEmojiFontAlone() {
        QFETCH(QString, text);
        QFETCH(bool, supported);
        QFETCH(bool, missingGlyph);

        const GlyphRuns runs = EmojiFont::shared().glyphRuns(text);
        QCOMPARE(EmojiDataManager::canRenderEmoji(text, EmojiFont::shared()), supported);
        QCOMPARE(hasMissingGlyph(runs), missingGlyph);
    }

    // The font draws every region it has no flag for with one and the same glyph.
    void placeholderFlagIsTheGlyphOfEveryUnknownRegion() {
        const EmojiFont& font = EmojiFont::shared();
        const std::optional<uint32_t> placeholder = font.placeholderFlagGlyph();
        QVERIFY(placeholder);
        for (const QString& unknown :
             {fromCodePoints({0x1F1F6, 0x1F1F6}), fromCodePoints({0x1F1E6, 0x1F1E6})})
            QCOMPARE(font.glyphRuns(unknown), (GlyphRuns{{*placeholder}}));
        QVERIFY(font.glyphRuns(fromCodePoints({0x1F1F8, 0x1F1E6})) != (GlyphRuns{{*placeholder}}));
    }

    void threadsShapingAtOnceAgree() {
        const QStringList texts = {fromCodePoints({0x1F600}), fromCodePoints({0x1F44B, 0x1F3FD}),
                                   fromCodePoints({0x1F468, 0x200D, 0x1F469, 0x200D, 0x1F467}),
                                   fromCodePoints({0x1FAE9}), QStringLiteral("a")};
        std::vector<GlyphRuns> expected;
        for (const QString& text : texts)
            expected.push_back(EmojiFont::shared().glyphRuns(text));

        std::atomic<int> mismatches = 0;
        std::vector<std::jthread> threads;
        for (int t = 0; t < 8; ++t)
            threads.emplace_back([&] {
                for (int round = 0; round < 500; ++round)
                    for (qsizetype i = 0; i < texts.size(); ++i)
                        if (EmojiFont::shared().glyphRuns(texts[i]) != expected[size_t(i)])
                            ++mismatches;
            });
        threads.clear();
        QCOMPARE(mismatches.load(), 0);
    }

    void withoutAFontNothingShapes_data() {
        QTest::addColumn<std::optional<QString>>("fontFile");
        QTest::newRow("no font") << std::optional<QString>();
        QTest::newRow("missing file") << std::optional(TestEnvironment::home() + "/none.ttf");
        QTest::newRow("not a font")
            << std::optional(QStringLiteral(MQ_SOURCE_DIR "/CMakeLists.txt"));
    }

    void withoutAFontNothingShapes() {
        QFETCH(std::optional<QString>, fontFile);
        const EmojiFont font(fontFile);
        QVERIFY(!font.isAvailable());
        QVERIFY(font.family().isEmpty());
        QVERIFY(!font.fontFile());
        QVERIFY(font.glyphRuns(fromCodePoints({0x1F600})).empty());
    }

    void aFontFileLoadsByPath() {
        const EmojiFont font(EmojiFont::shared().fontFile());
        QVERIFY(font.isAvailable());
        QCOMPARE(font.family(), EmojiFont::shared().family());
        const QString grinning = fromCodePoints({0x1F600});
        QCOMPARE(font.glyphRuns(grinning), EmojiFont::shared().glyphRuns(grinning));
    }
};

MQ_TEST_MAIN(TestEmojiFont)
#include "tst_EmojiFont.moc"
