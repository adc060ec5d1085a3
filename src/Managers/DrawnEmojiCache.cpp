#include "DrawnEmojiCache.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// The layout: the magic, the drawing's identity, the entry count, the entries (key, width,
// height, bytes per line, pixel ratio, where the pixels start), then the pixels of each image,
// each block starting on a 16-byte boundary. Numbers are little-endian.
constexpr char kMagic[8] = {'M', 'Q', 'D', 'R', 'A', 'W', 'N', '1'};
constexpr quint32 kLargestSide = 1024;
constexpr qsizetype kPixelAlignment = 16;
constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

// A file mapped for as long as any image reads it.
struct MappedFile {
    QFile file;
    const uchar* data = nullptr;
    qsizetype size = 0;
    ~MappedFile() {
        if (data)
            file.unmap(const_cast<uchar*>(data));
    }
};
using SharedMapping = std::shared_ptr<MappedFile>;

void releaseMapping(void* mapping) {
    delete static_cast<SharedMapping*>(mapping);
}

// Reads what the file says, never past its end.
class BoundedReader {
public:
    BoundedReader(const uchar* data, qsizetype size)
        : data(data)
        , size(size) {}
    bool failed() const { return broken; }
    const uchar* bytes(qsizetype count) {
        if (broken || count < 0 || count > size - position) {
            broken = true;
            return nullptr;
        }
        const uchar* start = data + position;
        position += count;
        return start;
    }
    template <typename Number> Number number() {
        const uchar* raw = bytes(sizeof(Number));
        return raw ? qFromLittleEndian<Number>(raw) : Number{};
    }
    QByteArray block() {
        const auto length = number<quint32>();
        const uchar* raw = bytes(length);
        return raw ? QByteArray(reinterpret_cast<const char*>(raw), length) : QByteArray();
    }

private:
    const uchar* data;
    qsizetype size;
    qsizetype position = 0;
    bool broken = false;
};

template <typename Number> void append(QByteArray& out, Number value) {
    char raw[sizeof(Number)];
    qToLittleEndian(value, raw);
    out.append(raw, sizeof raw);
}

void appendBlock(QByteArray& out, const QByteArray& block) {
    append<quint32>(out, quint32(block.size()));
    out.append(block);
}

qsizetype aligned(qsizetype offset) {
    return (offset + kPixelAlignment - 1) / kPixelAlignment * kPixelAlignment;
}

QImage imageAt(const SharedMapping& mapping, quint64 offset, quint32 width, quint32 height,
               quint32 bytesPerLine, double pixelRatio) {
    const bool fits = width > 0 && height > 0 && width <= kLargestSide && height <= kLargestSide &&
                      bytesPerLine >= width * 4 && offset % kPixelAlignment == 0 &&
                      offset <= quint64(mapping->size) &&
                      quint64(bytesPerLine) * height <= quint64(mapping->size) - offset &&
                      std::isfinite(pixelRatio) && pixelRatio >= 0.5 && pixelRatio <= 8;
    if (!fits)
        return {};
    QImage image(mapping->data + offset, int(width), int(height), bytesPerLine, kFormat,
                 releaseMapping, new SharedMapping(mapping));
    image.setDevicePixelRatio(pixelRatio);
    return image;
}

} // namespace

DrawnEmojiCache::DrawnEmojiCache(QString folder)
    : folder(std::move(folder)) {}

std::optional<DrawnEmojiCache::Images> DrawnEmojiCache::load(const Drawing& drawing) const {
    auto mapping = std::make_shared<MappedFile>();
    mapping->file.setFileName(fileFor(drawing));
    if (!mapping->file.open(QIODevice::ReadOnly))
        return std::nullopt;
    mapping->size = mapping->file.size();
    mapping->data = mapping->file.map(0, mapping->size);
    if (!mapping->data)
        return std::nullopt;
    BoundedReader reader(mapping->data, mapping->size);
    const uchar* magic = reader.bytes(sizeof kMagic);
    if (!magic || std::memcmp(magic, kMagic, sizeof kMagic) != 0 ||
        reader.block() != identityOf(drawing))
        return std::nullopt;
    const auto count = reader.number<quint32>();
    if (count > quint32(drawing.texts.size()))
        return std::nullopt;
    Images images;
    images.reserve(count);
    for (quint32 entry = 0; entry < count && !reader.failed(); ++entry) {
        const QString key = QString::fromUtf8(reader.block());
        const auto width = reader.number<quint32>();
        const auto height = reader.number<quint32>();
        const auto bytesPerLine = reader.number<quint32>();
        const auto pixelRatio = reader.number<double>();
        const auto offset = reader.number<quint64>();
        const bool measuredEmpty = width == 0 && height == 0;
        QImage image = measuredEmpty
                           ? QImage()
                           : imageAt(mapping, offset, width, height, bytesPerLine, pixelRatio);
        if (!measuredEmpty && image.isNull())
            return std::nullopt;
        images.append({key, image});
    }
    if (reader.failed())
        return std::nullopt;
    return images;
}

bool DrawnEmojiCache::save(const Drawing& drawing, const Images& images) const {
    QByteArray index(kMagic, sizeof kMagic);
    appendBlock(index, identityOf(drawing));
    append<quint32>(index, quint32(images.size()));
    qsizetype entriesSize = 0;
    for (const auto& [key, image] : images)
        entriesSize += 4 + key.toUtf8().size() + 4 * 3 + 8 + 8;
    qsizetype pixelsAt = aligned(index.size() + entriesSize);
    QList<QImage> converted;
    for (const auto& [key, image] : images) {
        const QImage pixels = image.isNull() ? QImage() : image.convertToFormat(kFormat);
        appendBlock(index, key.toUtf8());
        append<quint32>(index, quint32(pixels.width()));
        append<quint32>(index, quint32(pixels.height()));
        append<quint32>(index, quint32(pixels.bytesPerLine()));
        append<double>(index, pixels.isNull() ? 1.0 : pixels.devicePixelRatio());
        append<quint64>(index, pixels.isNull() ? 0 : quint64(pixelsAt));
        if (!pixels.isNull())
            pixelsAt = aligned(pixelsAt + pixels.sizeInBytes());
        converted.append(pixels);
    }
    if (!QDir().mkpath(folder))
        return false;
    QSaveFile file(fileFor(drawing));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(index);
    for (const QImage& pixels : converted) {
        if (pixels.isNull())
            continue;
        file.write(QByteArray(aligned(file.pos()) - file.pos(), '\0'));
        file.write(reinterpret_cast<const char*>(pixels.constBits()), pixels.sizeInBytes());
    }
    return file.commit();
}

// One file per size and density: another catalogue or font replaces it instead of adding one.
QString DrawnEmojiCache::fileFor(const Drawing& drawing) const {
    return QStringLiteral("%1/emoji-%2pt-%3x.images")
        .arg(folder)
        .arg(qint64(std::trunc(drawing.size)))
        .arg(drawing.pixelRatio);
}

// The font file is known by its path, size and time of change, so an upgraded font is drawn
// anew; Qt's version stands for how it draws.
QByteArray DrawnEmojiCache::identityOf(const Drawing& drawing) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QFileInfo font(drawing.fontFile.value_or(QString()));
    const QString fontStamp = drawing.fontFile ? QStringLiteral("%1 %2 %3")
                                                     .arg(font.absoluteFilePath())
                                                     .arg(font.size())
                                                     .arg(font.lastModified().toMSecsSinceEpoch())
                                               : QStringLiteral("no emoji font");
    for (const QString& part :
         {fontStamp, drawing.applicationFont, QString::number(drawing.size, 'g', 17),
          QString::number(drawing.pixelRatio, 'g', 17), QStringLiteral(QT_VERSION_STR)}) {
        hash.addData(part.toUtf8());
        hash.addData(QByteArrayView("\0", 1));
    }
    for (const QString& text : drawing.texts) {
        hash.addData(text.toUtf8());
        hash.addData(QByteArrayView("\0", 1));
    }
    return hash.result().toHex();
}
