#pragma once

#include "Models/LocaleCatalog.h"
#include "Models/Manifest.h"

#include <QString>
#include <QStringList>

// The default catalogue, built from the public emoji data into <build>/catalog (scripts/test.sh
// builds it before the tests run). What users see over 1,900 emoji, small fixtures hide.
class DefaultCatalogue {
public:
    static QString directory();
    // Ends the test process with a hint when the catalogue has not been built.
    static const Manifest& manifest();
    // Its names and keywords in `language` (locales/<language>.json); ends the process likewise.
    static LocaleCatalog translation(const QString& language);
    // Its code points with the most used first (popularity.json); ends the process likewise.
    static QStringList popularity();
};
