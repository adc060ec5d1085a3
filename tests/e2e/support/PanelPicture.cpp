#include "PanelPicture.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// An emoji covers far more of its item than this; an empty place shows none.
constexpr int kDrawnItem = 100;
// The left margin of the grid beside a header, where nothing is ever drawn.
constexpr QPoint kBackgroundSample{3, 55};
constexpr int kEdge = 2;

// WCAG 2's relative luminance of an sRGB colour.
double luminance(QRgb colour) {
    const auto linear = [](int channel) {
        const double value = channel / 255.0;
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) +
           0.0722 * linear(qBlue(colour));
}

double contrast(QRgb a, QRgb b) {
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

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

double PanelPicture::symbolContrast(const QRect& panelRect) const {
    const QImage area = part(panelRect).convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, int> counts;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x)
            ++counts[area.pixel(x, y)];
    if (counts.isEmpty())
        return 1;
    QRgb commonest = counts.constBegin().key();
    for (auto each = counts.constBegin(); each != counts.constEnd(); ++each)
        if (each.value() > counts.value(commonest) ||
            (each.value() == counts.value(commonest) && each.key() < commonest))
            commonest = each.key();
    double most = 1;
    for (auto each = counts.constBegin(); each != counts.constEnd(); ++each)
        most = std::max(most, contrast(each.key(), commonest));
    return most;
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
