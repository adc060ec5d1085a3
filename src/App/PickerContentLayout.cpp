#include "PickerContentLayout.h"

#include <QWidget>

PickerContentLayout::PickerContentLayout(QWidget* container, QWidget* searchBar, QWidget* grid,
                                         QWidget* tabBar)
    : QLayout(container) {
    setContentsMargins(0, 0, 0, 0);
    // Added in stacking order: later ones in front.
    addWidget(searchBar);
    addWidget(grid);
    addWidget(tabBar);
}

PickerContentLayout::~PickerContentLayout() {
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void PickerContentLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    if (items.size() != 3)
        return;
    items[0]->setGeometry(QRect(rect.left() + searchBarMargin, rect.top() + searchBarMargin,
                                rect.width() - 2 * searchBarMargin, searchBarHeight));
    items[1]->setGeometry(QRect(rect.left(), rect.top() + searchBandHeight, rect.width(),
                                rect.height() - searchBandHeight - tabBarHeight));
    items[2]->setGeometry(
        QRect(rect.left(), rect.bottom() + 1 - tabBarHeight, rect.width(), tabBarHeight));
}

QSize PickerContentLayout::sizeHint() const {
    return {320, 400};
}

void PickerContentLayout::addItem(QLayoutItem* item) {
    items.append(item);
}

QLayoutItem* PickerContentLayout::itemAt(int index) const {
    return items.value(index);
}

QLayoutItem* PickerContentLayout::takeAt(int index) {
    return index >= 0 && index < items.size() ? items.takeAt(index) : nullptr;
}

int PickerContentLayout::count() const {
    return static_cast<int>(items.size());
}
