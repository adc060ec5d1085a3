#pragma once

#include "Models/Manifest.h"

#include <QString>

// The catalogue a benchmark measures: $MQ_CATALOG_DIR, else the default catalogue built into
// <build>/catalog, else the small test catalogue (whose figures say little).
class BenchCatalogue {
public:
    static QString directory();
    static QString manifestPath();
    // False when only the small test catalogue was found.
    static bool isDefault();
    // The decoded manifest; exits the benchmark with a message when it cannot be read.
    static const Manifest& manifest();
};
