#pragma once

#include <QString>

// Why a manifest download gave no catalogue.
class ManifestError {
public:
    enum class Kind { NetworkError, HttpError, ParsingError, NoData };

    static ManifestError networkError(const QString& underlying);
    static ManifestError httpError(int statusCode);
    static ManifestError parsingError(const QString& underlying);
    static ManifestError noData();

    Kind kind() const { return errorKind; }
    // The HTTP status of an httpError; 0 otherwise.
    int statusCode() const { return status; }
    // The transport or decoder error carried by networkError and parsingError.
    QString underlying() const { return underlyingError; }

    // The user-facing text, e.g. "HTTP error: status code 404".
    QString description() const;
    // The case name with its payload, e.g. "httpError(statusCode: 404)".
    QString debugDescription() const;

    friend bool operator==(const ManifestError&, const ManifestError&) = default;

private:
    ManifestError(Kind kind, int statusCode, QString underlying);

    Kind errorKind;
    int status;
    QString underlyingError;
};
