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

// What a translation cannot show falls back to the manifest's English, so an offending name
// loses only itself and an offending entry its name and keywords together.
bool accepted(bool displayable, const QString& item, const CatalogText::DropReport& reportDrop) {
    if (!displayable && reportDrop)
        reportDrop(
            QStringLiteral("Dropped %1: it holds %2").arg(item, CatalogText::refusedCharacters()));
    return displayable;
}

LocaleCatalog decodeDocument(const QJsonObject& document,
                             const CatalogText::DropReport& reportDrop) {
    LocaleCatalog catalog;
    const QJsonObject categories =
        objectAt(document.value(u"categories"), QStringLiteral("categories"));
    for (auto it = categories.begin(); it != categories.end(); ++it) {
        const QString name = stringAt(it.value(), QStringLiteral("categories.") + it.key());
        if (accepted(CatalogText::isDisplayable(name),
                     QStringLiteral("the name of category \"%1\"").arg(it.key()), reportDrop))
            catalog.categoryNames.insert(it.key(), name);
    }
    const QJsonObject emojis = objectAt(document.value(u"emojis"), QStringLiteral("emojis"));
    for (auto it = emojis.begin(); it != emojis.end(); ++it) {
        const QString where = QStringLiteral("emojis.") + it.key();
        const QJsonObject object = objectAt(it.value(), where);
        LocaleCatalog::Entry entry{
            stringAt(object.value(u"name"), where + QStringLiteral(".name")),
            stringsAt(object.value(u"keywords"), where + QStringLiteral(".keywords"))};
        if (accepted(CatalogText::isDisplayable(entry.name) &&
                         CatalogText::isDisplayable(entry.keywords),
                     QStringLiteral("the name and keywords of emoji \"%1\"").arg(it.key()),
                     reportDrop))
            catalog.emojis.insert(it.key(), std::move(entry));
    }
    return catalog;
}

} // namespace

Result<LocaleCatalog, QString> LocaleCatalog::decode(const QByteArray& json,
                                                     const CatalogText::DropReport& reportDrop) {
    using Outcome = Result<LocaleCatalog, QString>;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Outcome::failure(parseError.errorString());
    if (!document.isObject())
        return Outcome::failure(QStringLiteral("expected an object at the top level"));
    try {
        return Outcome::success(decodeDocument(document.object(), reportDrop));
    } catch (const DecodeFailure& failure) {
        return Outcome::failure(failure.description);
    }
}
