#include "CharacterCoder.h"

#include "SearchText.h"

void CharacterCoder::encode(QStringView folded, CharacterCodes& codes) {
    SearchText::forEachCharacter(folded, [&](QStringView character) {
        if (isSingleCodePoint(character)) {
            codes.push_back(codePoint(character));
            return;
        }
        const QString cluster = character.toString();
        auto known = clusterCodes.constFind(cluster);
        if (known == clusterCodes.cend())
            known = clusterCodes.insert(
                cluster, static_cast<char32_t>(firstClusterCode + clusterCodes.size()));
        codes.push_back(*known);
    });
}

CharacterCodes CharacterCoder::lookup(QStringView folded) const {
    CharacterCodes codes;
    SearchText::forEachCharacter(folded, [&](QStringView character) {
        if (isSingleCodePoint(character))
            codes.push_back(codePoint(character));
        else
            codes.push_back(clusterCodes.value(character.toString(), unknownCharacter));
    });
    return codes;
}

bool CharacterCoder::isSingleCodePoint(QStringView character) {
    return character.size() == 1 || (character.size() == 2 && character.front().isHighSurrogate() &&
                                     character.back().isLowSurrogate());
}

char32_t CharacterCoder::codePoint(QStringView character) {
    return character.size() == 1 ? character.front().unicode()
                                 : QChar::surrogateToUcs4(character.front(), character.back());
}
