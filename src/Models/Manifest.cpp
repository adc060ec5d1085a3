#include "Manifest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

namespace {

// Thrown inside the decoder only; decode() turns it into one error for the document.
struct DecodeFailure {
    QString description;
};

const char* typeName(QJsonValue::Type type) {
    switch (type) {
    case QJsonValue::Null:
        return "null";
    case QJsonValue::Bool:
        return "a boolean";
    case QJsonValue::Double:
        return "a number";
    case QJsonValue::String:
        return "a string";
    case QJsonValue::Array:
        return "an array";
    case QJsonValue::Object:
        return "an object";
    default:
        return "nothing";
    }
}

QJsonValue required(const QJsonObject& object, const QString& key, QJsonValue::Type type,
                    const QString& path) {
    const QJsonValue value = object.value(key);
    if (value.type() == type)
        return value;
    // Only a failing document pays for naming the place.
    const QString where = path.isEmpty() ? key : path + QLatin1Char('.') + key;
    if (value.isUndefined())
        throw DecodeFailure{QStringLiteral("missing required key \"%1\"").arg(where)};
    throw DecodeFailure{
        QStringLiteral("expected %1 at \"%2\" but found %3")
            .arg(QLatin1String(typeName(type)), where, QLatin1String(typeName(value.type())))};
}

QString requiredString(const QJsonObject& object, const QString& key, const QString& path) {
    return required(object, key, QJsonValue::String, path).toString();
}

std::optional<QString> optionalString(const QJsonObject& object, const QString& key,
                                      const QString& path) {
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    return required(object, key, QJsonValue::String, path).toString();
}

QStringList requiredStrings(const QJsonObject& object, const QString& key, const QString& path) {
    const QJsonArray array = required(object, key, QJsonValue::Array, path).toArray();
    QStringList strings;
    strings.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        if (!array.at(i).isString())
            throw DecodeFailure{
                QStringLiteral("expected a string at \"%1.%2[%3]\"").arg(path, key).arg(i)};
        strings.append(array.at(i).toString());
    }
    return strings;
}

EmojiCategory decodeCategory(const QJsonValue& value, const QString& path) {
    if (!value.isObject())
        throw DecodeFailure{QStringLiteral("expected an object at \"%1\"").arg(path)};
    const QJsonObject object = value.toObject();
    return {requiredString(object, QStringLiteral("id"), path),
            requiredString(object, QStringLiteral("name"), path),
            requiredString(object, QStringLiteral("icon"), path),
            optionalString(object, QStringLiteral("sfSymbol"), path),
            optionalString(object, QStringLiteral("sfSymbolFallback"), path),
            requiredStrings(object, QStringLiteral("emojis"), path)};
}

EmojiData decodeEntry(const QJsonValue& value, const QString& path) {
    if (!value.isObject())
        throw DecodeFailure{QStringLiteral("expected an object at \"%1\"").arg(path)};
    const QJsonObject object = value.toObject();
    return {requiredString(object, QStringLiteral("char"), path),
            requiredString(object, QStringLiteral("name"), path),
            requiredStrings(object, QStringLiteral("keywords"), path),
            requiredString(object, QStringLiteral("category"), path),
            required(object, QStringLiteral("skinTones"), QJsonValue::Bool, path).toBool(),
            optionalString(object, QStringLiteral("ios"), path)};
}

// Why a category that decoded stays out of the catalogue; none when it is accepted.
std::optional<QString> categoryRejection(const EmojiCategory& category) {
    if (!CatalogText::isDisplayable(category.name))
        return QStringLiteral("its name holds ") + CatalogText::refusedCharacters();
    if (!CatalogText::isDisplayableIcon(category.icon))
        return QStringLiteral("its icon is not an emoji");
    return std::nullopt;
}

// Why an entry that decoded stays out of the catalogue; none when it is accepted. Its text is
// what the picker types.
std::optional<QString> entryRejection(const QString& codepoint, const EmojiData& entry) {
    if (!CatalogText::isEmojiSequenceOf(entry.character, codepoint))
        return QStringLiteral("its text is not the emoji sequence its key names");
    if (!CatalogText::isDisplayable(entry.name) || !CatalogText::isDisplayable(entry.keywords))
        return QStringLiteral("its name or a keyword holds ") + CatalogText::refusedCharacters();
    return std::nullopt;
}

// True when the item is kept; otherwise tells why it is not.
bool accepted(const std::optional<QString>& rejection, const QString& item,
              const CatalogText::DropReport& reportDrop) {
    if (!rejection)
        return true;
    if (reportDrop)
        reportDrop(QStringLiteral("Dropped %1 from the catalogue: %2").arg(item, *rejection));
    return false;
}

Manifest decodeDocument(const QJsonObject& root, const CatalogText::DropReport& reportDrop) {
    Manifest manifest;
    manifest.version = requiredString(root, QStringLiteral("version"), {});
    manifest.lastUpdated = requiredString(root, QStringLiteral("lastUpdated"), {});
    const QJsonArray categories =
        required(root, QStringLiteral("categories"), QJsonValue::Array, {}).toArray();
    manifest.categories.reserve(categories.size());
    for (qsizetype i = 0; i < categories.size(); ++i) {
        EmojiCategory category =
            decodeCategory(categories.at(i), QStringLiteral("categories[%1]").arg(i));
        if (accepted(categoryRejection(category),
                     QStringLiteral("category \"%1\"").arg(category.id), reportDrop))
            manifest.categories.append(std::move(category));
    }
    const QJsonObject emojis =
        required(root, QStringLiteral("emojis"), QJsonValue::Object, {}).toObject();
    manifest.emojisDict.reserve(emojis.size());
    for (auto it = emojis.begin(); it != emojis.end(); ++it) {
        EmojiData entry = decodeEntry(it.value(), QStringLiteral("emojis.%1").arg(it.key()));
        if (accepted(entryRejection(it.key(), entry), QStringLiteral("emoji \"%1\"").arg(it.key()),
                     reportDrop))
            manifest.emojisDict.insert(it.key(), std::move(entry));
    }
    return manifest;
}

void insertOptional(QJsonObject& object, const QString& key, const std::optional<QString>& value) {
    if (value)
        object.insert(key, *value);
}

} // namespace

Result<Manifest, QString> Manifest::decode(const QByteArray& json,
                                           const CatalogText::DropReport& reportDrop) {
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Result<Manifest, QString>::failure(
            QStringLiteral("%1 at offset %2").arg(parseError.errorString()).arg(parseError.offset));
    if (!document.isObject())
        return Result<Manifest, QString>::failure(
            QStringLiteral("the document is not a JSON object"));
    try {
        return Result<Manifest, QString>::success(decodeDocument(document.object(), reportDrop));
    } catch (const DecodeFailure& failure) {
        return Result<Manifest, QString>::failure(failure.description);
    }
}

QByteArray Manifest::encode() const {
    QJsonArray categoryArray;
    for (const EmojiCategory& category : categories) {
        QJsonObject object{{QStringLiteral("id"), category.id},
                           {QStringLiteral("name"), category.name},
                           {QStringLiteral("icon"), category.icon},
                           {QStringLiteral("emojis"), QJsonArray::fromStringList(category.emojis)}};
        insertOptional(object, QStringLiteral("sfSymbol"), category.sfSymbol);
        insertOptional(object, QStringLiteral("sfSymbolFallback"), category.sfSymbolFallback);
        categoryArray.append(object);
    }
    QJsonObject emojiObject;
    for (auto it = emojisDict.begin(); it != emojisDict.end(); ++it) {
        const EmojiData& data = it.value();
        QJsonObject entry{{QStringLiteral("char"), data.character},
                          {QStringLiteral("name"), data.name},
                          {QStringLiteral("keywords"), QJsonArray::fromStringList(data.keywords)},
                          {QStringLiteral("category"), data.category},
                          {QStringLiteral("skinTones"), data.skinTones}};
        insertOptional(entry, QStringLiteral("ios"), data.ios);
        emojiObject.insert(it.key(), entry);
    }
    const QJsonObject root{{QStringLiteral("version"), version},
                           {QStringLiteral("lastUpdated"), lastUpdated},
                           {QStringLiteral("categories"), categoryArray},
                           {QStringLiteral("emojis"), emojiObject}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

Emoji Manifest::makeEmoji(const QString& codepoint, const EmojiData& data) {
    return {codepoint,     data.character, data.name, data.keywords,
            data.category, data.skinTones, data.ios};
}

// The hash's own order changes from one process to the next; what the user sees must not.
QList<Emoji> Manifest::allEmojis() const {
    QList<Emoji> result;
    result.reserve(emojisDict.size());
    QSet<QString> listed;
    listed.reserve(emojisDict.size());
    for (const EmojiCategory& category : categories) {
        for (const QString& codepoint : category.emojis) {
            const auto entry = emojisDict.constFind(codepoint);
            if (entry != emojisDict.constEnd() && !listed.contains(codepoint)) {
                listed.insert(codepoint);
                result.append(makeEmoji(entry.key(), entry.value()));
            }
        }
    }
    if (listed.size() == emojisDict.size())
        return result;
    QStringList unlisted;
    for (auto it = emojisDict.begin(); it != emojisDict.end(); ++it)
        if (!listed.contains(it.key()))
            unlisted.append(it.key());
    unlisted.sort();
    for (const QString& codepoint : std::as_const(unlisted))
        result.append(makeEmoji(codepoint, emojisDict.value(codepoint)));
    return result;
}

std::optional<Emoji> Manifest::emoji(const QString& codepoint) const {
    const auto it = emojisDict.constFind(codepoint);
    if (it == emojisDict.constEnd())
        return std::nullopt;
    return makeEmoji(it.key(), it.value());
}

QList<Emoji> Manifest::emojis(const EmojiCategory& category) const {
    QList<Emoji> result;
    result.reserve(category.emojis.size());
    for (const QString& codepoint : category.emojis)
        if (auto found = emoji(codepoint))
            result.append(std::move(*found));
    return result;
}
