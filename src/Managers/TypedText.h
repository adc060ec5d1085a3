#pragma once

#include <QString>

// What the picker may hand to another application as text, typed, pasted or copied: a line
// break or another control character would act there (a terminal runs the line before it)
// instead of being text, and no emoji holds one.
class TypedText {
public:
    static bool holdsControlCharacter(const QString& text);
};
