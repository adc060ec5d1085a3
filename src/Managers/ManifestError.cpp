#include "ManifestError.h"

#include "DownloadErrorText.h"

ManifestError::ManifestError(Kind kind, int statusCode, QString underlying)
    : errorKind(kind)
    , status(statusCode)
    , underlyingError(std::move(underlying)) {}

ManifestError ManifestError::networkError(const QString& underlying) {
    return ManifestError(Kind::NetworkError, 0, underlying);
}

ManifestError ManifestError::httpError(int statusCode) {
    return ManifestError(Kind::HttpError, statusCode, {});
}

ManifestError ManifestError::parsingError(const QString& underlying) {
    return ManifestError(Kind::ParsingError, 0, underlying);
}

ManifestError ManifestError::noData() {
    return ManifestError(Kind::NoData, 0, {});
}

QString ManifestError::description() const {
    switch (errorKind) {
    case Kind::NetworkError:
        return DownloadErrorText::networkError(underlyingError);
    case Kind::HttpError:
        return DownloadErrorText::httpError(status);
    case Kind::ParsingError:
        return QStringLiteral("JSON parsing error: %1").arg(underlyingError);
    case Kind::NoData:
        return DownloadErrorText::noData();
    }
    return {};
}

QString ManifestError::debugDescription() const {
    switch (errorKind) {
    case Kind::NetworkError:
        return QStringLiteral("networkError(%1)").arg(underlyingError);
    case Kind::HttpError:
        return QStringLiteral("httpError(statusCode: %1)").arg(status);
    case Kind::ParsingError:
        return QStringLiteral("parsingError(%1)").arg(underlyingError);
    case Kind::NoData:
        return QStringLiteral("noData");
    }
    return {};
}
