#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <compare>
#include <optional>

// A version number ordered by semantic-versioning precedence: numeric release parts compared as
// numbers, missing trailing parts counting as zero ("1.2" equals "1.2.0"), a pre-release
// ("1.0.0-rc.1") before its release, build metadata ("+...") ignored.
class SemanticVersion {
public:
    static std::optional<SemanticVersion> parse(const QString& text);

    QString toString() const { return text; }

    friend std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b);
    friend bool operator==(const SemanticVersion& a, const SemanticVersion& b) {
        return (a <=> b) == 0;
    }

private:
    SemanticVersion(QString text, QList<quint64> release, QStringList preRelease);

    static std::strong_ordering compareRelease(const QList<quint64>& a, const QList<quint64>& b);
    static std::strong_ordering comparePreRelease(const QStringList& a, const QStringList& b);
    static std::strong_ordering compareIdentifiers(const QString& a, const QString& b);

    QString text;
    QList<quint64> release;
    QStringList preRelease;
};
