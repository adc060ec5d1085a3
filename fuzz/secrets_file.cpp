// The "secrets.txt" reader over arbitrary bytes, read from a real file: never crashes, never
// returns a value that a line could not hold, and agrees with the line scan over the same text.
#include "FuzzSupport.h"

#include "Managers/SecretsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <algorithm>

namespace {

const QString key = QStringLiteral("PRODUCTION_BASE_URL");

// In memory when the system has a memory file system: rewriting a file on disk for every input
// would take most of the time.
QString settingsPath() {
    const QString memory = QStringLiteral("/dev/shm");
    static QTemporaryDir dir((QFileInfo(memory).isWritable() ? memory : QDir::tempPath()) +
                             QStringLiteral("/mq-fuzz-XXXXXX"));
    return dir.filePath(QStringLiteral("secrets.txt"));
}

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool isLineBreak(QChar c) {
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) ||
           c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::silenceLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes = FuzzSupport::bytesOf(data, size);
    const std::optional<QString> text = strictUtf8(bytes);

    std::optional<QString> value;
    if (text) {
        value = SecretsFile::firstValue(*text, key);
        if (value) {
            MQ_FUZZ_CHECK(!value->contains(u'='));
            MQ_FUZZ_CHECK(std::none_of(value->begin(), value->end(), isLineBreak));
            MQ_FUZZ_CHECK(text->contains(key + u'=' + *value));
        }
    }

    QFile file(settingsPath());
    MQ_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    MQ_FUZZ_CHECK(file.write(bytes) == bytes.size());
    file.close();
    const std::optional<QUrl> url = SecretsFile::readURL({settingsPath()}, key);
    MQ_FUZZ_CHECK(url == (value ? SecretsFile::parseURL(*value) : std::nullopt));
    if (url)
        MQ_FUZZ_CHECK(url->isValid() && !url->scheme().isEmpty());
    return 0;
}
