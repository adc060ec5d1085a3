#include "SkinToneSelectorView.h"

#include "Views/SkinTonePreferences.h"
#include "Views/SkinToneSelectorDelegate.h"

#include "Managers/EmojiDataManager.h"
#include "Platform/UI/SystemColor.h"

#include <QHBoxLayout>
#include <QPainter>

#include <algorithm>

namespace {
constexpr qreal borderWidth = 0.5;
} // namespace

SkinToneSelectorView::SkinToneSelectorView(QWidget* parent)
    : QWidget(parent) {
    setupView();
}

void SkinToneSelectorView::setupView() {
    setObjectName(QStringLiteral("skinToneSelector"));
    auto* stackView = new QHBoxLayout(this);
    stackView->setContentsMargins(margin, margin, margin, margin);
    stackView->setSpacing(spacing);
    for (const SkinTone& tone : SkinTone::allCases()) {
        auto* button = new SkinToneButton(tone, this);
        button->setAction(this, [this](SkinToneButton* sender) { skinToneButtonClicked(sender); });
        buttons.append(button);
        stackView->addWidget(button);
    }
}

QSize SkinToneSelectorView::sizeHint() const {
    const auto count = static_cast<int>(buttons.size());
    return {count * SkinToneButton::side + (count - 1) * spacing + 2 * margin,
            SkinToneButton::side + 2 * margin};
}

QList<SkinTone> SkinToneSelectorView::offeredTones(const Emoji& emoji,
                                                   EmojiDataManager& dataManager) {
    QList<SkinTone> offered;
    for (const SkinTone& tone : SkinTone::allCases()) {
        const std::optional<Emoji> toned = tone.tonedEmoji(emoji);
        if (tone == SkinTone::defaultTone ||
            (toned && dataManager.isEmojiNativelySupported(*toned)))
            offered.append(tone);
    }
    return offered;
}

void SkinToneSelectorView::configure(const Emoji& emoji) {
    offeredEmoji = emoji;
    const QList<SkinTone> offered = offeredTones(emoji, EmojiDataManager::shared());
    for (SkinToneButton* button : buttons) {
        button->configure(emoji);
        button->setVisible(offered.contains(button->skinTone()));
    }
    const SkinTone preferred = SkinTonePreferences::shared().preferredSkinTone();
    highlight(preferred);
    const QList<SkinToneButton*> shown = offeredButtons();
    const auto preferredButton = std::find_if(
        shown.begin(), shown.end(), [&](SkinToneButton* b) { return b->skinTone() == preferred; });
    focusKeyboardOn(preferredButton != shown.end() ? *preferredButton : shown.first());
}

// The buttons of the offered tones, in tone order; the default tone is always among them.
QList<SkinToneButton*> SkinToneSelectorView::offeredButtons() const {
    QList<SkinToneButton*> shown;
    for (SkinToneButton* button : buttons)
        if (!button->isHidden())
            shown.append(button);
    return shown;
}

void SkinToneSelectorView::focusKeyboardOn(SkinToneButton* focused) {
    for (SkinToneButton* button : buttons)
        button->setKeyboardFocus(button == focused);
}

std::optional<SkinTone> SkinToneSelectorView::keyboardTone() const {
    for (SkinToneButton* button : buttons)
        if (button->hasKeyboardFocus())
            return button->skinTone();
    return std::nullopt;
}

void SkinToneSelectorView::moveKeyboardFocus(int step) {
    const QList<SkinToneButton*> shown = offeredButtons();
    const auto focused = std::find_if(shown.begin(), shown.end(),
                                      [](SkinToneButton* b) { return b->hasKeyboardFocus(); });
    if (focused == shown.end())
        return;
    const qsizetype target =
        std::clamp<qsizetype>(std::distance(shown.begin(), focused) + step, 0, shown.size() - 1);
    focusKeyboardOn(shown.at(target));
}

void SkinToneSelectorView::chooseKeyboardTone() {
    for (SkinToneButton* button : buttons)
        if (button->hasKeyboardFocus()) {
            skinToneButtonClicked(button);
            return;
        }
}

void SkinToneSelectorView::skinToneButtonClicked(SkinToneButton* button) {
    if (!offeredEmoji)
        return;
    const SkinTone tone = button->skinTone();
    SkinTonePreferences::shared().setPreferredSkinTone(tone);
    highlight(tone);
    if (selectorDelegate)
        selectorDelegate->skinToneSelectorDidSelect(this, tone, *offeredEmoji);
}

void SkinToneSelectorView::highlight(SkinTone tone) {
    for (SkinToneButton* button : buttons)
        button->setSelected(button->skinTone() == tone);
}

void SkinToneSelectorView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen border(SystemColor::separator());
    border.setWidthF(borderWidth);
    painter.setPen(border);
    painter.setBrush(SystemColor::controlBackground());
    const qreal inset = borderWidth / 2;
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), cornerRadius,
                            cornerRadius);
}
