#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

// Where the parts of the 320 × 400 panel are, in its own coordinates, with the grid scrolled to
// the top: the search band of 52 at the top, the grid of 320 × 312 below it, the tab bar of 36
// at the bottom. Each grid section is a 28-high header over rows of 40 × 40 items, 4 apart and 8
// inside the section's edges. The skin-tone selector is a 252 × 52 row of six 36 × 36 buttons,
// 4 apart and 8 inside the row, standing 4 above the item it was opened on and kept inside the
// panel.
class PanelLayout {
public:
    static constexpr QSize panelSize{320, 400};
    static constexpr int toneCount = 6;

    // `sectionSizes`: the number of items of each section shown, in order.
    explicit PanelLayout(QList<int> sectionSizes);

    QRect item(int section, int item) const;
    QRect header(int section) const;

    static int itemsPerRow();
    static QRect grid();
    // The search bar's menu button, at the bar's right end.
    static QRect menuButton();
    // The search field's magnifier, at the field's left end.
    static QRect magnifier();
    // The whole row of the items shown in one section's first line.
    QRect firstRow(int section) const;
    static QRect toneSelector(const QRect& item);
    // `tone`: 0 for the default tone, then light to dark.
    static QRect toneButton(const QRect& item, int tone);

private:
    static int sectionHeight(int items);
    int sectionTop(int section) const;

    QList<int> sizes;
};
