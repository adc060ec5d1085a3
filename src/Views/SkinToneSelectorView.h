#pragma once

#include "Views/SkinToneButton.h"

#include "Models/Emoji.h"

#include <QList>
#include <QWidget>

#include <optional>

class EmojiDataManager;
class SkinToneSelectorDelegate;

// The row of six tone buttons for one emoji, the preferred tone highlighted. A click makes the
// tone the preferred one and tells the delegate.
class SkinToneSelectorView : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 4;
    static constexpr int margin = 8;
    static constexpr int cornerRadius = 10;

    explicit SkinToneSelectorView(QWidget* parent = nullptr);

    // The tones offered for the emoji: the default, and each tone whose toned text the colour
    // font draws. Only these buttons show.
    static QList<SkinTone> offeredTones(const Emoji& emoji, EmojiDataManager& dataManager);

    void configure(const Emoji& emoji);
    const std::optional<Emoji>& emoji() const { return offeredEmoji; }

    // Not owned: the delegate outlives the view, or clears itself with setDelegate(nullptr).
    void setDelegate(SkinToneSelectorDelegate* newDelegate) { selectorDelegate = newDelegate; }
    SkinToneSelectorDelegate* delegate() const { return selectorDelegate; }

    const QList<SkinToneButton*>& skinToneButtons() const { return buttons; }
    void skinToneButtonClicked(SkinToneButton* button);

    // From the keyboard: the focus starts on the preferred tone (the default when that one is
    // not offered), moves `step` offered tones along without wrapping around, and chooses the
    // tone it is on as a click would.
    std::optional<SkinTone> keyboardTone() const;
    void moveKeyboardFocus(int step);
    void chooseKeyboardTone();

    // 6 buttons of 36 with 5 gaps of 4, inside margins of 8: 252 × 52.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setupView();
    void highlight(SkinTone tone);
    QList<SkinToneButton*> offeredButtons() const;
    void focusKeyboardOn(SkinToneButton* button);

    std::optional<Emoji> offeredEmoji;
    SkinToneSelectorDelegate* selectorDelegate = nullptr;
    QList<SkinToneButton*> buttons;
};
