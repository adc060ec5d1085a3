#pragma once

#include "Views/SkinTone.h"
#include "Views/SkinToneSelectorDelegate.h"

#include "Models/Emoji.h"
#include "Platform/UI/Popover.h"

#include <QObject>
#include <QPointer>
#include <QSize>

#include <functional>

class QWidget;
class SkinToneSelectorView;

// The one owner of the skin-tone popover: at most one is open, for one emoji, next to the tile
// it was opened from. A choice is reported through onSkinToneSelected and closes the popover; a
// click anywhere else closes it and chooses nothing. Main thread only.
class SkinTonePopoverController : public QObject, public SkinToneSelectorDelegate {
    Q_OBJECT
public:
    using SelectionHandler = std::function<void(SkinTone tone, const Emoji& emoji)>;

    static constexpr QSize contentSize{252, 52};

    static SkinTonePopoverController& shared();

    // Replaces whatever popover is open; does nothing for an emoji without skin tones.
    void show(const Emoji& emoji, QWidget* anchor, Popover::Edge preferredEdge);
    void dismiss();

    Popover* popover() const;
    SkinToneSelectorView* selectorView() const;

    // While the selector is open it has the keyboard: Left and Right move between its tones,
    // Return and keypad Enter choose one, Escape closes it (and nothing more), and Up and Down
    // do nothing rather than move the grid behind it. True when the key was taken; always false
    // while no selector is open.
    bool handleKey(quint16 keyCode);

    void skinToneSelectorDidSelect(SkinToneSelectorView* selector, SkinTone tone,
                                   const Emoji& emoji) override;

    // Installed once by the picker; called with the chosen tone and the untoned emoji.
    SelectionHandler onSkinToneSelected;

private:
    SkinTonePopoverController() = default;

    void popoverDidClose(Popover* closed);

    QPointer<Popover> currentPopover;
    QPointer<SkinToneSelectorView> currentSelectorView;
};
