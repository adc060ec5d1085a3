#include "LocaleCatalog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

struct DecodeFailure {
    QString description;
};

QJsonObject objectAt(const QJsonValue& value, const QString& where) {
    if (!value.isObject())
        throw DecodeFailure{QStringLiteral("expected an object at \"%1\"").arg(where)};
    return value.toObject();
}

QString stringAt(const QJsonValue& value, const QString& where) {
    if (!value.isString())
        throw DecodeFailure{QStringLiteral("expected a string at \"%1\"").arg(where)};
    return value.toString();
}

QStringList stringsAt(const QJsonValue& value, const QString& where) {
    if (!value.isArray())
        throw DecodeFailure{QStringLiteral("expected an array at \"%1\"").arg(where)};
    QStringList strings;
    const QJsonArray array = value.toArray();
    for (qsizetype i = 0; i < array.size(); ++i)
        strings.append(stringAt(array.at(i), QStringLiteral("%1[%2]").arg(where).arg(i)));
    return strings;
}

LocaleCatalog decodeDocument(const QJsonObject& document) {
    LocaleCatalog catalog;
    const QJsonObject categories =
        objectAt(document.value(u"categories"), QStringLiteral("categories"));
    for (auto it = categories.begin(); it != categories.end(); ++it)
        catalog.categoryNames.insert(it.key(), stringAt(it.value(), QStringLiteral("categories.") + it.key()));
    const QJsonObject emojis = objectAt(document.value(u"emojis"), QStringLiteral("emojis"));
    for (auto it = emojis.begin(); it != emojis.end(); ++it) {
        const QString where = QStringLiteral("emojis.") + it.key();
        const QJsonObject entry = objectAt(it.value(), where);
        catalog.emojis.insert(it.key(),
                              {stringAt(entry.value(u"name"), where + QStringLiteral(".name")),
                               stringsAt(entry.value(u"keywords"), where + QStringLiteral(".keywords"))});
    }
    return catalog;
}

} // namespace

Result<LocaleCatalog, QString> LocaleCatalog::decode(const QByteArray& json) {
    using Outcome = Result<LocaleCatalog, QString>;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Outcome::failure(parseError.errorString());
    if (!document.isObject())
        return Outcome::failure(QStringLiteral("expected an object at the top level"));
    try {
        return Outcome::success(decodeDocument(document.object()));
    } catch (const DecodeFailure& failure) {
        return Outcome::failure(failure.description);
    }
}
