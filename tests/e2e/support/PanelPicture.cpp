#include "PanelPicture.h"

#include <utility>

namespace {

// An emoji covers far more of its item than this; an empty place shows none.
constexpr int kDrawnItem = 100;
// The left margin of the grid beside a header, where nothing is ever drawn.
constexpr QPoint kBackgroundSample{3, 55};
constexpr int kEdge = 2;

} // namespace

PanelPicture::PanelPicture(Screenshot shot, const QRect& panelFrame)
    : shot(std::move(shot))
    , origin(panelFrame.topLeft())
    , background(this->shot.pixel(origin + kBackgroundSample)) {}

int PanelPicture::colourfulPixels(const QRect& panelRect) const {
    return shot.colourfulPixels(onScreen(panelRect));
}

int PanelPicture::drawnPixels(const QRect& panelRect) const {
    return shot.pixelsUnlike(onScreen(panelRect), background);
}

bool PanelPicture::shows(const QRect& panelRect, const QImage& reference) const {
    return reference.size() == panelRect.size() &&
           shot.pixelsDifferentFrom(onScreen(panelRect), reference) == 0;
}

int PanelPicture::darkPixels(const QRect& panelRect) const {
    return shot.darkPixels(onScreen(panelRect));
}

bool PanelPicture::showsSections(const QList<int>& sectionSizes) const {
    const PanelLayout layout(sectionSizes);
    for (int section = 0; section < sectionSizes.size(); ++section) {
        if (!showsItems(layout, section, sectionSizes.at(section)) ||
            !showsNothingAfter(layout, section, sectionSizes.at(section)))
            return false;
    }
    // Between the panel's edges, which are drawn.
    const QRect grid = PanelLayout::grid().adjusted(kEdge, 0, -kEdge, 0);
    const int end = layout.header(int(sectionSizes.size())).top();
    const QRect belowLast(grid.left(), end, grid.width(), grid.bottom() - end);
    return !belowLast.isValid() || drawnPixels(belowLast) == 0;
}

bool PanelPicture::showsItems(const PanelLayout& layout, int section, int items) const {
    for (int item = 0; item < items; ++item) {
        const QRect place = layout.item(section, item);
        if (PanelLayout::grid().contains(place) && drawnPixels(place) < kDrawnItem)
            return false;
    }
    return true;
}

bool PanelPicture::showsNothingAfter(const PanelLayout& layout, int section, int items) const {
    if (items % PanelLayout::itemsPerRow() == 0)
        return true;
    const QRect next = layout.item(section, items);
    return !PanelLayout::grid().contains(next) || drawnPixels(next) == 0;
}

bool PanelPicture::showsToneSelectorOver(const QRect& item, const PanelPicture& before) const {
    const QRect selector = PanelLayout::toneSelector(item);
    if (shows(selector, before.part(selector)))
        return false;
    for (int tone = 0; tone < PanelLayout::toneCount; ++tone) {
        const QRect button = PanelLayout::toneButton(item, tone);
        if (drawnPixels(button) < kDrawnItem)
            return false;
        for (int other = tone + 1; other < PanelLayout::toneCount; ++other) {
            if (shows(PanelLayout::toneButton(item, other), part(button)))
                return false;
        }
    }
    return true;
}
