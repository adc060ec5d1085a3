#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One section of the palette: its members are code-point strings in display order.
struct EmojiCategory {
    QString id;
    QString name;
    QString icon;
    std::optional<QString> sfSymbol;
    std::optional<QString> sfSymbolFallback;
    QStringList emojis;

    friend bool operator==(const EmojiCategory&, const EmojiCategory&) = default;
};
