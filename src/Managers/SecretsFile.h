#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// The application's "secrets.txt": one KEY=value setting per line, "#" comments.
class SecretsFile {
public:
    // The value of the first setting named `key`, exactly as written; absent when none is.
    static std::optional<QString> firstValue(const QString& text, const QString& key);
    // The first setting named `key` across the readable `candidates`, in order, as a URL.
    // Absent when no file has the key or when the first value found is not a URL.
    static std::optional<QUrl> readURL(const QStringList& candidates, const QString& key);
    // Where the application keeps the file, in the order to try.
    static QStringList candidatePaths();
    // An absolute URL (with a scheme) that parses strictly; absent otherwise.
    static std::optional<QUrl> parseURL(const QString& value);

private:
    static std::optional<QString> readUtf8(const QString& path);
};
