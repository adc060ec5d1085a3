// Emoji images kept on disk between launches: what comes back is exactly what was drawn, only
// for the same drawing, and a damaged or foreign file is ignored, never trusted.
#include "TestEnvironment.h"

#include "Managers/DrawnEmojiCache.h"
#include "Managers/EmojiDataManager.h"
#include "Managers/EmojiRenderer.h"
#include "Platform/Desktop/EmojiFont.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QtEndian>

namespace {

const QString kFox = QString::fromUcs4(U"\U0001F98A", 1);
const QString kRocket = QString::fromUcs4(U"\U0001F680", 1);

DrawnEmojiCache::Drawing sampleDrawing() {
    return {EmojiFont::shared().fontFile(),
            QApplication::font().toString(),
            22.0,
            1.0,
            {kFox, kRocket, QString()}};
}

DrawnEmojiCache::Images sampleImages() {
    DrawnEmojiCache::Images images;
    for (const QString& text : sampleDrawing().texts)
        images.append({text + QStringLiteral("_22"),
                       EmojiRenderer::shared().renderEmoji(text, 22.0).value_or(QImage())});
    return images;
}

QString folder() {
    return TestEnvironment::home() + QStringLiteral("/drawn");
}

// The one file the cache writes.
QString keptFile() {
    const QStringList files = QDir(folder()).entryList({QStringLiteral("*.images")});
    return files.size() == 1 ? folder() + QLatin1Char('/') + files.first() : QString();
}

} // namespace

class TestDrawnEmojiCache : public QObject {
    Q_OBJECT
private slots:
    void init() { QDir(folder()).removeRecursively(); }

    void whatWasDrawnComesBackPixelForPixel() {
        const DrawnEmojiCache cache(folder());
        const DrawnEmojiCache::Images drawn = sampleImages();
        QVERIFY(!drawn.first().second.isNull() && drawn.last().second.isNull());
        QVERIFY(cache.save(sampleDrawing(), drawn));

        const std::optional<DrawnEmojiCache::Images> loaded = cache.load(sampleDrawing());
        QVERIFY(loaded);
        QCOMPARE(loaded->size(), drawn.size());
        for (qsizetype i = 0; i < drawn.size(); ++i) {
            QCOMPARE(loaded->at(i).first, drawn.at(i).first);
            QCOMPARE(loaded->at(i).second.isNull(), drawn.at(i).second.isNull());
            QCOMPARE(loaded->at(i).second, drawn.at(i).second);
            QCOMPARE(loaded->at(i).second.devicePixelRatio(),
                     drawn.at(i).second.devicePixelRatio());
        }
    }

    void anotherDrawingFindsNothing_data() {
        QTest::addColumn<int>("change");
        QTest::newRow("other texts") << 0;
        QTest::newRow("another application font") << 1;
        QTest::newRow("another font file") << 2;
        QTest::newRow("same size, other density") << 3;
    }
    void anotherDrawingFindsNothing() {
        QFETCH(int, change);
        const DrawnEmojiCache cache(folder());
        QVERIFY(cache.save(sampleDrawing(), sampleImages()));
        DrawnEmojiCache::Drawing other = sampleDrawing();
        if (change == 0)
            other.texts.removeLast();
        else if (change == 1)
            other.applicationFont += QStringLiteral(",bold");
        else if (change == 2)
            other.fontFile = QStringLiteral(MQ_FIXTURES_DIR "/catalog-small/manifest.json");
        else
            other.pixelRatio = 2.0;
        QVERIFY(!cache.load(other));
    }

    // Offsets into a file of the sample: the magic (8), the identity (4 + 64), the count (4),
    // then the first entry's key (4 + its bytes) and its width.
    void aDamagedFileIsIgnored_data() {
        const qsizetype firstWidth =
            8 + 4 + 64 + 4 + 4 + (kFox + QStringLiteral("_22")).toUtf8().size();
        QTest::addColumn<qsizetype>("cutAt");
        QTest::addColumn<qsizetype>("overwriteAt");
        QTest::addColumn<quint32>("value");
        QTest::newRow("empty") << qsizetype(0) << qsizetype(-1) << 0u;
        QTest::newRow("cut in the magic") << qsizetype(5) << qsizetype(-1) << 0u;
        QTest::newRow("cut in the entries") << firstWidth + 6 << qsizetype(-1) << 0u;
        QTest::newRow("cut in the pixels") << qsizetype(-2) << qsizetype(-1) << 0u;
        QTest::newRow("entry count beyond the texts")
            << qsizetype(-1) << qsizetype(8 + 4 + 64) << 1000000u;
        QTest::newRow("a huge width") << qsizetype(-1) << firstWidth << 0x7fffffffu;
        QTest::newRow("pixels past the end")
            << qsizetype(-1) << firstWidth + 4 * 3 + 8 << 0x7ffffff0u;
    }
    void aDamagedFileIsIgnored() {
        QFETCH(qsizetype, cutAt);
        QFETCH(qsizetype, overwriteAt);
        QFETCH(quint32, value);
        const DrawnEmojiCache cache(folder());
        QVERIFY(cache.save(sampleDrawing(), sampleImages()));
        QFile file(keptFile());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        if (cutAt == -2)
            cutAt = bytes.size() - 1;
        if (cutAt >= 0)
            bytes.truncate(cutAt);
        if (overwriteAt >= 0)
            qToLittleEndian(value, bytes.data() + overwriteAt);
        QVERIFY(file.resize(0) && file.seek(0) && file.write(bytes) == bytes.size());
        file.close();
        QVERIFY(!cache.load(sampleDrawing()));
    }

    // What the renderer drew for a list of texts is on disk once the last of them is ready.
    void theRendererKeepsWhatItDrew() {
        EmojiRenderer& renderer = EmojiRenderer::shared();
        const QString owl = QString::fromUcs4(U"\U0001F989", 1);
        const QString whale = QString::fromUcs4(U"\U0001F40B", 1);
        renderer.prerender({owl, whale}, 30.0);
        QTRY_VERIFY(renderer.hasCachedImage(owl, 30.0) && renderer.hasCachedImage(whale, 30.0));
        QTRY_VERIFY(QFile::exists(*EmojiDataManager::defaultCacheDirectory() +
                                  QStringLiteral("/drawn/emoji-30pt-1x.images")));
    }
};

MQ_TEST_MAIN(TestDrawnEmojiCache)
#include "tst_DrawnEmojiCache.moc"
