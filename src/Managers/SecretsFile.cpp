#include "SecretsFile.h"

#include "Platform/Foundation/Bundle.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

QStringView trimmedOfSpacesAndTabs(QStringView line) {
    const auto isBlank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (!line.isEmpty() && isBlank(line.front()))
        line = line.sliced(1);
    while (!line.isEmpty() && isBlank(line.back()))
        line.chop(1);
    return line;
}

} // namespace

std::optional<QString> SecretsFile::firstValue(const QString& text, const QString& key) {
    // Every Unicode line terminator ends a line, so CRLF files read like LF files.
    static const QRegularExpression newline(
        QStringLiteral("[\\n\\x{0B}\\f\\r\\x{85}\\x{2028}\\x{2029}]"));
    for (const QString& rawLine : text.split(newline)) {
        const QStringView line = trimmedOfSpacesAndTabs(rawLine);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QList<QStringView> parts = line.split(u'=');
        if (parts.size() != 2)
            continue;
        if (parts.at(0) == key)
            return parts.at(1).toString();
    }
    return std::nullopt;
}

std::optional<QUrl> SecretsFile::readURL(const QStringList& candidates, const QString& key) {
    for (const QString& path : candidates) {
        const std::optional<QString> text = readUtf8(path);
        if (!text)
            continue;
        if (const std::optional<QString> value = firstValue(*text, key))
            return parseURL(*value);
    }
    return std::nullopt;
}

QStringList SecretsFile::candidatePaths() {
    QStringList paths;
    if (const auto resource =
            Bundle::resourcePath(QStringLiteral("secrets"), QStringLiteral("txt")))
        paths.append(*resource);
    paths.append(Bundle::bundlePath() + QStringLiteral("/Contents/Resources/secrets.txt"));
    return paths;
}

std::optional<QUrl> SecretsFile::parseURL(const QString& value) {
    const QUrl url(value, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    return url;
}

std::optional<QString> SecretsFile::readUtf8(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder(file.readAll());
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
