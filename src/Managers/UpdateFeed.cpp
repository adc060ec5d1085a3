#include "UpdateFeed.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString versionKey = QStringLiteral("version");
const QString releaseNotesKey = QStringLiteral("releaseNotes");
const QString downloadURLKey = QStringLiteral("downloadURL");

template <typename T> Result<T, QString> failure(const QString& reason) {
    return Result<T, QString>::failure(reason);
}

Result<QString, QString> stringValue(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined())
        return failure<QString>(QStringLiteral("\"%1\" is missing").arg(key));
    if (!value.isString())
        return failure<QString>(QStringLiteral("\"%1\" is not a string").arg(key));
    return Result<QString, QString>::success(value.toString());
}

Result<SemanticVersion, QString> versionValue(const QJsonObject& object) {
    const auto text = stringValue(object, versionKey);
    if (!text.isSuccess())
        return failure<SemanticVersion>(text.error());
    if (const auto version = SemanticVersion::parse(text.value()))
        return Result<SemanticVersion, QString>::success(*version);
    return failure<SemanticVersion>(
        QStringLiteral("\"%1\" is not a version number").arg(text.value()));
}

Result<QUrl, QString> downloadURLValue(const QJsonObject& object) {
    const auto text = stringValue(object, downloadURLKey);
    if (!text.isSuccess())
        return failure<QUrl>(text.error());
    const QUrl url(text.value(), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return failure<QUrl>(QStringLiteral("\"%1\" is not an absolute address").arg(text.value()));
    return Result<QUrl, QString>::success(url);
}

Result<QString, QString> releaseNotesValue(const QJsonObject& object) {
    if (!object.contains(releaseNotesKey))
        return Result<QString, QString>::success(QString());
    return stringValue(object, releaseNotesKey);
}

} // namespace

Result<UpdateFeed, QString> UpdateFeed::decode(const QByteArray& json) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return failure<UpdateFeed>(QStringLiteral("not JSON (%1)").arg(parseError.errorString()));
    if (!document.isObject())
        return failure<UpdateFeed>(QStringLiteral("not a JSON object"));
    const QJsonObject object = document.object();
    const auto version = versionValue(object);
    if (!version.isSuccess())
        return failure<UpdateFeed>(version.error());
    const auto downloadURL = downloadURLValue(object);
    if (!downloadURL.isSuccess())
        return failure<UpdateFeed>(downloadURL.error());
    const auto releaseNotes = releaseNotesValue(object);
    if (!releaseNotes.isSuccess())
        return failure<UpdateFeed>(releaseNotes.error());
    return Result<UpdateFeed, QString>::success(
        UpdateFeed{version.value(), releaseNotes.value(), downloadURL.value()});
}
