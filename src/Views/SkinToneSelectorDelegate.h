#pragma once

#include "Views/SkinTone.h"

#include "Models/Emoji.h"

class SkinToneSelectorView;

// Told which tone the user chose for the emoji the selector offers (given without a tone).
class SkinToneSelectorDelegate {
public:
    virtual void skinToneSelectorDidSelect(SkinToneSelectorView* selector, SkinTone tone,
                                           const Emoji& emoji) = 0;

protected:
    ~SkinToneSelectorDelegate() = default;
};
