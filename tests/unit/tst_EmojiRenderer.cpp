#include "TestEnvironment.h"

#include "Managers/EmojiRenderer.h"

#include <QApplication>

#include <functional>

namespace {

QString fromCodePoints(std::initializer_list<char32_t> codePoints) {
    return QString::fromUcs4(std::data(codePoints), static_cast<qsizetype>(codePoints.size()));
}

bool anyPixel(const QImage& image, const std::function<bool(const QColor&)>& matches) {
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (matches(pixels.pixelColor(x, y)))
                return true;
    return false;
}

// Grey, black and white have r = g = b; a colour glyph has clearly saturated pixels.
bool hasColouredPixel(const QImage& image) {
    return anyPixel(image, [](const QColor& colour) {
        const int spread = std::max({colour.red(), colour.green(), colour.blue()}) -
                           std::min({colour.red(), colour.green(), colour.blue()});
        return colour.alpha() > 200 && spread > 40;
    });
}

bool hasInk(const QImage& image) {
    return anyPixel(image, [](const QColor& colour) { return colour.alpha() > 128; });
}

} // namespace

class TestEmojiRenderer : public QObject {
    Q_OBJECT

private slots:
    void emptyTextRendersNothingAndStoresNothing() {
        QVERIFY(!EmojiRenderer::shared().renderEmoji(QString(), 28.0));
        QVERIFY(!EmojiRenderer::shared().hasCachedImage(QString(), 28.0));
    }

    void sizesTruncatingAlikeShareOneImage() {
        const QString text = fromCodePoints({0x1F600});
        const auto first = EmojiRenderer::shared().renderEmoji(text, 28.0);
        const auto second = EmojiRenderer::shared().renderEmoji(text, 28.6);
        const auto larger = EmojiRenderer::shared().renderEmoji(text, 34.0);
        QVERIFY(first && second && larger);
        QCOMPARE(second->cacheKey(), first->cacheKey());
        QVERIFY(larger->cacheKey() != first->cacheKey());
        QVERIFY(larger->deviceIndependentSize().height() > first->deviceIndependentSize().height());
    }

    void drawsEmojiInColourAsOneGlyph_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("grinning face") << fromCodePoints({0x1F600});
        QTest::newRow("heart") << fromCodePoints({0x2764, 0xFE0F});
        QTest::newRow("waving hand, medium tone") << fromCodePoints({0x1F44B, 0x1F3FD});
        QTest::newRow("rainbow flag") << fromCodePoints({0x1F3F3, 0xFE0F, 0x200D, 0x1F308});
        QTest::newRow("keycap one") << fromCodePoints({0x31, 0xFE0F, 0x20E3});
    }

    void drawsEmojiInColourAsOneGlyph() {
        QFETCH(QString, text);
        const auto image = EmojiRenderer::shared().renderEmoji(text, 20.0);
        const auto reference = EmojiRenderer::shared().renderEmoji(fromCodePoints({0x1F600}), 20.0);
        QVERIFY(image && reference);
        QVERIFY(hasColouredPixel(*image));
        // A sequence that fell apart would be several emoji wide.
        QCOMPARE(image->deviceIndependentSize(), reference->deviceIndependentSize());
    }

    void prerenderedEmojiAreReadyWhenAsked() {
        EmojiRenderer& renderer = EmojiRenderer::shared();
        const QString fox = fromCodePoints({0x1F98A});
        const QString flag = fromCodePoints({0x1F3F3, 0xFE0F, 0x200D, 0x1F308});

        renderer.prerender({fox, flag, QString()}, 22.0);

        // Drawn on the worker; the cache takes them in on the main thread.
        QVERIFY(!renderer.hasCachedImage(fox, 22.0));
        QTRY_VERIFY(renderer.hasCachedImage(fox, 22.0) && renderer.hasCachedImage(flag, 22.0));
        QVERIFY(!renderer.hasCachedImage(QString(), 22.0));
        const auto reference = renderer.renderEmoji(fromCodePoints({0x1F600}), 22.0);
        for (const QString& text : {fox, flag}) {
            const auto image = renderer.renderEmoji(text, 22.0);
            QVERIFY(image && hasColouredPixel(*image));
            QCOMPARE(image->deviceIndependentSize(), reference->deviceIndependentSize());
        }
    }

    void textTheEmojiFontLacksFallsBackToTheSystemFont() {
        const auto image = EmojiRenderer::shared().renderEmoji(QStringLiteral("a"), 20.0);
        QVERIFY(image);
        QVERIFY(hasInk(*image));
    }
};

MQ_TEST_MAIN(TestEmojiRenderer)
#include "tst_EmojiRenderer.moc"
