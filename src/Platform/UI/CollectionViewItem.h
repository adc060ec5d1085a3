#pragma once

#include "Platform/UI/CollectionViewReusableView.h"

#include <QPointer>

class CollectionView;

// Base class of the cells of a collection view. A cell is a real widget on the viewport, so a
// subclass handles hover, presses and context clicks itself; it must pass mouse presses and
// releases on to this class, which reports a left click (press and release inside the same cell)
// to the collection view for selection.
class CollectionViewItem : public CollectionViewReusableView {
    Q_OBJECT
public:
    explicit CollectionViewItem(QWidget* parent = nullptr);

    CollectionView* collectionView() const { return owner; }

    bool isSelected() const { return selected; }
    // Set by the collection view; subclasses extend it to show the state.
    virtual void setSelected(bool selected);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class CollectionView;

    QPointer<CollectionView> owner;
    bool selected = false;
};
