#pragma once

#include "Views/EmojiSelectionAction.h"

#include "Models/Emoji.h"
#include "Models/EmojiCategory.h"

class EmojiGridViewController;

// Told about the grid's selections and about the category that scrolled to the top.
class EmojiGridViewControllerDelegate {
public:
    // The picker learns of selections from the grid's notification; this call is for others.
    virtual void emojiGridViewControllerDidSelectEmoji(EmojiGridViewController* controller,
                                                       const Emoji& emoji,
                                                       EmojiSelectionAction action) {
        Q_UNUSED(controller);
        Q_UNUSED(emoji);
        Q_UNUSED(action);
    }
    virtual void emojiGridViewControllerDidScrollToCategory(EmojiGridViewController* controller,
                                                            const EmojiCategory& category) = 0;

protected:
    ~EmojiGridViewControllerDelegate() = default;
};
