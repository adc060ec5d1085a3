#include "SkinToneSelectorView.h"

#include "Views/SkinTonePreferences.h"
#include "Views/SkinToneSelectorDelegate.h"

#include "Managers/EmojiDataManager.h"
#include "Platform/UI/SystemColor.h"

#include <QHBoxLayout>
#include <QPainter>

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
    highlight(SkinTonePreferences::shared().preferredSkinTone());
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
