#pragma once

#include "Platform/UI/IndexPath.h"

#include <QRect>

// Where the layout puts one element, in content coordinates (origin at the top-left of the
// first section, y growing downwards).
struct CollectionViewLayoutAttributes {
    IndexPath indexPath;
    QRect frame;
};
