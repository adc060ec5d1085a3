#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One emoji as the rest of the picker sees it. Identity is the code-point string alone.
struct Emoji {
    QString codepoint;
    // Every field may be left out of a brace initialiser: an emoji is identified by its code
    // points alone.
    QString character{}; // the displayable text ("char" in the manifest)
    QString name{};
    QStringList keywords{};
    QString category{};
    bool skinTones = false;
    std::optional<QString> ios{};

    friend bool operator==(const Emoji& a, const Emoji& b) { return a.codepoint == b.codepoint; }
};

inline size_t qHash(const Emoji& emoji, size_t seed = 0) {
    return qHash(emoji.codepoint, seed);
}

template <> struct std::hash<Emoji> {
    size_t operator()(const Emoji& emoji) const { return qHash(emoji.codepoint); }
};
