#pragma once

#include <QString>

// Why an emoji image could not be fetched into the cache.
class ImageDownloadError {
public:
    enum class Kind { NetworkError, HttpError, SaveFailed, NoData, InvalidImage, InvalidCodepoint };

    static ImageDownloadError networkError(const QString& underlying);
    static ImageDownloadError httpError(int statusCode);
    static ImageDownloadError saveFailed(const QString& underlying);
    static ImageDownloadError noData();
    static ImageDownloadError invalidImage();
    // The code point is not a plain hexadecimal code-point string, so it names no file or URL.
    static ImageDownloadError invalidCodepoint();

    Kind kind() const { return errorKind; }
    // The HTTP status of an httpError; 0 otherwise.
    int statusCode() const { return status; }

    // The user-facing text, e.g. "Downloaded data is not a valid image".
    QString description() const;

    friend bool operator==(const ImageDownloadError&, const ImageDownloadError&) = default;

private:
    ImageDownloadError(Kind kind, int statusCode, QString underlying);

    Kind errorKind;
    int status;
    QString underlyingError;
};
