#pragma once

#include <Qt>

// What choosing an emoji in the grid does with it: put it on the clipboard, or type it into the
// application the picker was opened from.
class EmojiSelectionAction {
public:
    enum Case { copy, type };

    constexpr EmojiSelectionAction(Case action = type)
        : action(action) {}

    // Alt is the Option key of the picker's vocabulary: held, the emoji is copied.
    static EmojiSelectionAction forModifiers(Qt::KeyboardModifiers modifiers);
    // From the modifiers of the input event the application is handling now.
    static EmojiSelectionAction forCurrentEvent();

    Case value() const { return action; }

    friend bool operator==(EmojiSelectionAction, EmojiSelectionAction) = default;

private:
    Case action;
};
