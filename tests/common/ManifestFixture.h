#pragma once

#include <QByteArray>
#include <QString>

// The manifests under tests/fixtures/manifests.
class ManifestFixture {
public:
    static QByteArray bytes(const QString& name);
    // valid.json with version "cached", so that a test sees where its manifest came from.
    static QByteArray cachedCopy();
};
