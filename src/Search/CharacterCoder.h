#pragma once

#include <QHash>
#include <QString>
#include <QStringView>

#include <span>
#include <vector>

using CharacterCodes = std::vector<char32_t>;
using CharacterSpan = std::span<const char32_t>;

// Numbers user-perceived characters so that words compare as integer sequences: a character of
// one code point is that code point; a longer cluster (an accent that has no precomposed form,
// an emoji sequence) gets a number of its own above the code space the first time it is seen.
class CharacterCoder {
public:
    // Appends the codes of the characters of `folded` (see SearchText::fold), numbering new ones.
    void encode(QStringView folded, CharacterCodes& codes);
    // The codes of the characters of `folded`, numbering nothing (safe beside other readers).
    CharacterCodes lookup(QStringView folded) const;

private:
    static constexpr char32_t firstClusterCode = 0x110000;
    // Never the code of a real character: what lookup() gives a cluster it has not numbered.
    static constexpr char32_t unknownCharacter = 0xFFFFFFFF;

    static bool isSingleCodePoint(QStringView character);
    static char32_t codePoint(QStringView character);

    QHash<QString, char32_t> clusterCodes;
};
