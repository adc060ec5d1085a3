#include "SkinTonePopoverController.h"

#include "Views/SkinToneSelectorView.h"

#include "Managers/EmojiDataManager.h"
#include "Platform/Input/VirtualKey.h"

#include <QWidget>

SkinTonePopoverController& SkinTonePopoverController::shared() {
    static SkinTonePopoverController controller;
    return controller;
}

void SkinTonePopoverController::show(const Emoji& emoji, QWidget* anchor,
                                     Popover::Edge preferredEdge) {
    // Only the default tone to offer is no choice.
    if (!emoji.skinTones ||
        SkinToneSelectorView::offeredTones(emoji, EmojiDataManager::shared()).size() < 2)
        return;
    dismiss();

    auto* selector = new SkinToneSelectorView;
    selector->configure(emoji);
    selector->setDelegate(this);
    currentSelectorView = selector;

    auto* popover = new Popover(this);
    popover->setContentSize(contentSize);
    popover->setContentView(selector);
    connect(popover, &Popover::didClose, this, [this, popover] { popoverDidClose(popover); });
    currentPopover = popover;
    popover->show(anchor->rect(), anchor, preferredEdge);
}

Popover* SkinTonePopoverController::popover() const {
    return currentPopover;
}

SkinToneSelectorView* SkinTonePopoverController::selectorView() const {
    return currentSelectorView;
}

bool SkinTonePopoverController::handleKey(quint16 keyCode) {
    if (!currentPopover || !currentPopover->isShown() || !currentSelectorView)
        return false;
    switch (keyCode) {
    case VirtualKey::LeftArrow:
        currentSelectorView->moveKeyboardFocus(-1);
        return true;
    case VirtualKey::RightArrow:
        currentSelectorView->moveKeyboardFocus(1);
        return true;
    case VirtualKey::Return:
    case VirtualKey::KeypadEnter:
        currentSelectorView->chooseKeyboardTone();
        return true;
    case VirtualKey::Escape:
        dismiss();
        return true;
    case VirtualKey::UpArrow:
    case VirtualKey::DownArrow:
        return true;
    default:
        return false;
    }
}

void SkinTonePopoverController::dismiss() {
    if (currentPopover)
        currentPopover->close();
}

void SkinTonePopoverController::skinToneSelectorDidSelect(SkinToneSelectorView*, SkinTone tone,
                                                          const Emoji& emoji) {
    if (onSkinToneSelected)
        onSkinToneSelected(tone, emoji);
    dismiss();
}

// Every close ends here, whether asked for or caused by a click elsewhere. The popover goes
// later: its close may be running inside one of its own widgets' event handlers.
void SkinTonePopoverController::popoverDidClose(Popover* closed) {
    if (currentPopover == closed) {
        currentPopover.clear();
        currentSelectorView.clear();
    }
    closed->deleteLater();
}
