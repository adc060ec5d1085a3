#include "CollectionViewItem.h"

#include "Platform/UI/CollectionView.h"

#include <QMouseEvent>

CollectionViewItem::CollectionViewItem(QWidget* parent)
    : CollectionViewReusableView(parent) {}

void CollectionViewItem::setSelected(bool isSelected) {
    selected = isSelected;
}

void CollectionViewItem::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && owner)
        owner->itemPressed(this);
    event->accept();
}

void CollectionViewItem::mouseReleaseEvent(QMouseEvent* event) {
    const bool inside = rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton && owner)
        owner->itemReleased(this, inside);
    event->accept();
}
