#include "SearchWord.h"

#include <QChar>

#include <algorithm>

namespace {

// Clusters of several code points are letters with marks (or emoji): part of a word either way.
bool isWordCharacter(char32_t code) {
    return code > QChar::LastValidCodePoint || QChar::isLetterOrNumber(code);
}

quint64 bitOf(char32_t character) {
    // ASCII letters get bits of their own; everything else is spread by a multiplicative hash.
    const unsigned index = character < 0x80 ? character & 63u : (character * 0x9E3779B1u) >> 26;
    return quint64{1} << index;
}

} // namespace

SearchWord SearchWord::of(CharacterSpan characters) {
    quint64 bits = 0;
    for (const char32_t character : characters)
        bits |= bitOf(character);
    return {characters, bits};
}

bool SearchWord::holdsAsWholeWord(CharacterSpan text, CharacterSpan word) {
    if (word.empty() || word.size() > text.size())
        return false;
    for (size_t start = 0; start + word.size() <= text.size(); ++start) {
        const size_t end = start + word.size();
        if (text[start] == word.front() && (start == 0 || !isWordCharacter(text[start - 1])) &&
            (end == text.size() || !isWordCharacter(text[end])) &&
            std::equal(word.begin(), word.end(), text.begin() + static_cast<std::ptrdiff_t>(start)))
            return true;
    }
    return false;
}
