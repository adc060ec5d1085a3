#pragma once

#include "CatalogText.h"
#include "Emoji.h"
#include "EmojiCategory.h"
#include "EmojiData.h"

#include "Platform/Foundation/Result.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The whole catalogue, as the manifest document describes it.
struct Manifest {
    QString version;
    QString lastUpdated;
    QList<EmojiCategory> categories;
    QHash<QString, EmojiData> emojisDict;

    // Fails with one description for the whole document when a key is missing or of the wrong
    // type. An emoji whose text is not the emoji sequence of its key, or whose name or keywords
    // CatalogText refuses, and a category whose name or icon it refuses, are left out, each told
    // to `reportDrop`; the rest loads.
    static Result<Manifest, QString> decode(const QByteArray& json,
                                            const CatalogText::DropReport& reportDrop = {});
    // Pretty-printed, optional keys omitted when absent.
    QByteArray encode() const;

    // Every entry once, in catalogue order: the categories in their order, each listing its
    // members in order (an entry listed again keeps its first place), then the entries no
    // category lists, by code point.
    QList<Emoji> allEmojis() const;
    std::optional<Emoji> emoji(const QString& codepoint) const;
    QList<Emoji> emojis(const EmojiCategory& category) const;

    friend bool operator==(const Manifest&, const Manifest&) = default;

private:
    static Emoji makeEmoji(const QString& codepoint, const EmojiData& data);
};
