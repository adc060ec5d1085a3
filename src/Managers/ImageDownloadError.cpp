#include "ImageDownloadError.h"

#include "DownloadErrorText.h"

ImageDownloadError::ImageDownloadError(Kind kind, int statusCode, QString underlying)
    : errorKind(kind)
    , status(statusCode)
    , underlyingError(std::move(underlying)) {}

ImageDownloadError ImageDownloadError::networkError(const QString& underlying) {
    return ImageDownloadError(Kind::NetworkError, 0, underlying);
}

ImageDownloadError ImageDownloadError::httpError(int statusCode) {
    return ImageDownloadError(Kind::HttpError, statusCode, {});
}

ImageDownloadError ImageDownloadError::saveFailed(const QString& underlying) {
    return ImageDownloadError(Kind::SaveFailed, 0, underlying);
}

ImageDownloadError ImageDownloadError::noData() {
    return ImageDownloadError(Kind::NoData, 0, {});
}

ImageDownloadError ImageDownloadError::invalidImage() {
    return ImageDownloadError(Kind::InvalidImage, 0, {});
}

ImageDownloadError ImageDownloadError::invalidCodepoint() {
    return ImageDownloadError(Kind::InvalidCodepoint, 0, {});
}

QString ImageDownloadError::description() const {
    switch (errorKind) {
    case Kind::NetworkError:
        return DownloadErrorText::networkError(underlyingError);
    case Kind::HttpError:
        return DownloadErrorText::httpError(status);
    case Kind::SaveFailed:
        return QStringLiteral("Failed to save image: %1").arg(underlyingError);
    case Kind::NoData:
        return DownloadErrorText::noData();
    case Kind::InvalidImage:
        return QStringLiteral("Downloaded data is not a valid image");
    case Kind::InvalidCodepoint:
        return QStringLiteral("Invalid emoji code point");
    }
    return {};
}
