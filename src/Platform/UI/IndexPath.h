#pragma once

#include <QDebug>
#include <QHashFunctions>

#include <compare>

// The position of one element of a collection view: its section, then its place in the section.
struct IndexPath {
    int section = 0;
    int item = 0;

    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

inline size_t qHash(const IndexPath& indexPath, size_t seed = 0) {
    return qHashMulti(seed, indexPath.section, indexPath.item);
}

inline QDebug operator<<(QDebug debug, const IndexPath& indexPath) {
    QDebugStateSaver saver(debug);
    debug.nospace() << "IndexPath(" << indexPath.section << ", " << indexPath.item << ')';
    return debug;
}
