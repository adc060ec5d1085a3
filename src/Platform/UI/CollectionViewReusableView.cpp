#include "CollectionViewReusableView.h"

CollectionViewReusableView::CollectionViewReusableView(QWidget* parent)
    : QWidget(parent) {}
