#pragma once

#include "PanelLayout.h"
#include "Screenshot.h"

#include <QList>

// What a screenshot shows of the panel, read in the panel's own coordinates.
class PanelPicture {
public:
    PanelPicture(Screenshot shot, const QRect& panelFrame);

    QImage part(const QRect& panelRect) const { return shot.part(onScreen(panelRect)); }
    int colourfulPixels(const QRect& panelRect) const;
    // Pixels drawn on the panel's background.
    int drawnPixels(const QRect& panelRect) const;
    // Whether `panelRect` shows what `reference` shows, to the pixel.
    bool shows(const QRect& panelRect, const QImage& reference) const;
    int darkPixels(const QRect& panelRect) const;
    // How well a symbol in `panelRect` stands out: the contrast ratio (1 to 21, as WCAG
    // reckons it) between the area's commonest colour, its background, and the pixel that
    // differs from it most.
    double symbolContrast(const QRect& panelRect) const;

    // Whether the grid, scrolled to the top, shows sections of exactly these sizes: something
    // in the place of every item it shows whole, and nothing after each section's last item in
    // its row or below the last section.
    bool showsSections(const QList<int>& sectionSizes) const;

    // Whether the skin-tone selector stands over `item`: six buttons, each showing something
    // else (the emoji in another tone), where `before` showed something else again.
    bool showsToneSelectorOver(const QRect& item, const PanelPicture& before) const;

private:
    QRect onScreen(const QRect& panelRect) const { return panelRect.translated(origin); }
    bool showsItems(const PanelLayout& layout, int section, int items) const;
    bool showsNothingAfter(const PanelLayout& layout, int section, int items) const;

    Screenshot shot;
    QPoint origin;
    QColor background;
};
