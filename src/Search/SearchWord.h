#pragma once

#include "CharacterCoder.h"

#include <QtGlobal>

// A folded, encoded word with a 64-bit summary of the characters it contains. A character whose
// bit one word has and the other lacks must be edited away, so the summaries alone prove most
// catalogue words too far from a query, without the distance table.
struct SearchWord {
    CharacterSpan characters;
    quint64 characterBits = 0;

    static SearchWord of(CharacterSpan characters);
    // True when `word` occurs in `text` with no letter or digit right before or after it.
    static bool holdsAsWholeWord(CharacterSpan text, CharacterSpan word);

    // True when two summaries alone show their words more than `threshold` edits apart.
    // Inline and branch-free: the fuzzy scan asks this for most words of the catalogue.
    static bool summariesFartherThan(quint64 a, quint64 b, int threshold) {
        return hasMoreBitsThan(a & ~b, threshold) | hasMoreBitsThan(b & ~a, threshold);
    }

private:
    static bool hasMoreBitsThan(quint64 bits, int count) {
        for (int i = 0; i < count; ++i)
            bits &= bits - 1; // clears the lowest set bit
        return bits != 0;
    }
};
