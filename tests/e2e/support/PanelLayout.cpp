#include "PanelLayout.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kSearchBand = 52;
constexpr int kSearchBarMargin = 8;
constexpr int kSearchBarHeight = 36;
constexpr int kMenuButton = 24;
constexpr int kTabBar = 36;
constexpr int kHeader = 28;
constexpr int kItem = 40;
constexpr int kSpacing = 4;
constexpr int kInset = 8;
constexpr QSize kSelector{252, 52};
constexpr int kToneButton = 36;
constexpr int kSelectorGap = 4;

} // namespace

PanelLayout::PanelLayout(QList<int> sectionSizes)
    : sizes(std::move(sectionSizes)) {}

QRect PanelLayout::grid() {
    return {0, kSearchBand, panelSize.width(), panelSize.height() - kSearchBand - kTabBar};
}

QRect PanelLayout::menuButton() {
    const int barRight = panelSize.width() - kSearchBarMargin;
    return {barRight - kInset - kMenuButton,
            kSearchBarMargin + (kSearchBarHeight - kMenuButton) / 2, kMenuButton, kMenuButton};
}

// Inside the field's frame, which starts at the bar's margin.
QRect PanelLayout::magnifier() {
    const QRect button = menuButton();
    return {kSearchBarMargin + 2, button.top(), kMenuButton, button.height()};
}

int PanelLayout::itemsPerRow() {
    return std::max(1, (panelSize.width() - 2 * kInset + kSpacing) / (kItem + kSpacing));
}

int PanelLayout::sectionHeight(int items) {
    const int rows = (items + itemsPerRow() - 1) / itemsPerRow();
    return kHeader + 2 * kInset + rows * kItem + (rows - 1) * kSpacing;
}

int PanelLayout::sectionTop(int section) const {
    int top = grid().top();
    for (int before = 0; before < section; ++before)
        top += sectionHeight(sizes.at(before));
    return top;
}

QRect PanelLayout::header(int section) const {
    return {0, sectionTop(section), panelSize.width(), kHeader};
}

QRect PanelLayout::item(int section, int item) const {
    const int row = item / itemsPerRow();
    const int column = item % itemsPerRow();
    return {kInset + column * (kItem + kSpacing),
            sectionTop(section) + kHeader + kInset + row * (kItem + kSpacing), kItem, kItem};
}

QRect PanelLayout::firstRow(int section) const {
    const int shown = std::min<int>(sizes.at(section), itemsPerRow());
    return item(section, 0).united(item(section, shown - 1));
}

QRect PanelLayout::toneSelector(const QRect& item) {
    const int centredLeft = item.left() + (item.width() - kSelector.width()) / 2;
    const int left = std::clamp(centredLeft, 0, panelSize.width() - kSelector.width());
    return {QPoint(left, item.top() - kSelectorGap - kSelector.height()), kSelector};
}

QRect PanelLayout::toneButton(const QRect& item, int tone) {
    const QRect selector = toneSelector(item);
    return {selector.left() + kInset + tone * (kToneButton + kSpacing), selector.top() + kInset,
            kToneButton, kToneButton};
}
