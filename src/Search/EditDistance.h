#pragma once

#include "CharacterCoder.h"

// Levenshtein distance (insertions, deletions, substitutions, each costing 1) over encoded
// characters, bounded: anything above the threshold is reported as threshold + 1, and the
// computation stops as soon as that is certain.
class EditDistance {
public:
    static int bounded(CharacterSpan a, CharacterSpan b, int threshold);
};
