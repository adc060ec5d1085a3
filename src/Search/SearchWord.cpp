#include "SearchWord.h"

namespace {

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
