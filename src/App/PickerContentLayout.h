#pragma once

#include <QLayout>
#include <QPointer>

// The panel's three bands: the search bar 8 points inside the top edge, the tab bar along the
// bottom, and the grid filling what lies between the 52-point search band and the tab bar.
class PickerContentLayout : public QLayout {
public:
    static constexpr int searchBandHeight = 52;
    static constexpr int searchBarMargin = 8;
    static constexpr int searchBarHeight = 36;
    static constexpr int tabBarHeight = 36;

    PickerContentLayout(QWidget* container, QWidget* searchBar, QWidget* grid, QWidget* tabBar);
    ~PickerContentLayout() override;

    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;

private:
    QList<QLayoutItem*> items;
};
