#include "CatalogueList.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

const QString CatalogueList::languagesFileName = QStringLiteral("languages.json");
const QString CatalogueList::popularityFileName = QStringLiteral("popularity.json");

Result<QStringList, QString> CatalogueList::decode(const QByteArray& json) {
    using Outcome = Result<QStringList, QString>;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Outcome::failure(parseError.errorString());
    if (!document.isArray())
        return Outcome::failure(QStringLiteral("expected an array at the top level"));
    QStringList texts;
    const QJsonArray array = document.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isString())
            return Outcome::failure(QStringLiteral("expected a string at [%1]").arg(i));
        texts.append(array.at(i).toString());
    }
    return Outcome::success(texts);
}
