#include "SemanticVersion.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// Release parts, then an optional pre-release and optional build metadata, each a dot-separated
// list of non-empty identifiers.
const QRegularExpression
    versionPattern(QStringLiteral("^(\\d+(?:\\.\\d+)*)"
                                  "(?:-([0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*))?"
                                  "(?:\\+[0-9A-Za-z-]+(?:\\.[0-9A-Za-z-]+)*)?$"));

bool isNumeric(const QString& identifier) {
    return std::all_of(identifier.begin(), identifier.end(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

QString withoutLeadingZeros(const QString& digits) {
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == QLatin1Char('0'))
        ++first;
    return digits.sliced(first);
}

} // namespace

SemanticVersion::SemanticVersion(QString text, QList<quint64> release, QStringList preRelease)
    : text(std::move(text))
    , release(std::move(release))
    , preRelease(std::move(preRelease)) {}

std::optional<SemanticVersion> SemanticVersion::parse(const QString& text) {
    const QRegularExpressionMatch match = versionPattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QList<quint64> release;
    for (const QString& part : match.captured(1).split(QLatin1Char('.'))) {
        bool ok = false;
        release.append(part.toULongLong(&ok));
        if (!ok)
            return std::nullopt;
    }
    const QString preRelease = match.captured(2);
    return SemanticVersion(text, release,
                           preRelease.isEmpty() ? QStringList() : preRelease.split('.'));
}

std::strong_ordering operator<=>(const SemanticVersion& a, const SemanticVersion& b) {
    if (const auto order = SemanticVersion::compareRelease(a.release, b.release); order != 0)
        return order;
    return SemanticVersion::comparePreRelease(a.preRelease, b.preRelease);
}

std::strong_ordering SemanticVersion::compareRelease(const QList<quint64>& a,
                                                     const QList<quint64>& b) {
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const quint64 left = a.value(i, 0);
        const quint64 right = b.value(i, 0);
        if (left != right)
            return left <=> right;
    }
    return std::strong_ordering::equal;
}

// A release follows all of its pre-releases; between pre-releases the first differing
// identifier decides, and a shorter list that is a prefix of the other comes first.
std::strong_ordering SemanticVersion::comparePreRelease(const QStringList& a,
                                                        const QStringList& b) {
    if (a.isEmpty() || b.isEmpty())
        return b.size() <=> a.size();
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        if (const auto order = compareIdentifiers(a[i], b[i]); order != 0)
            return order;
    return a.size() <=> b.size();
}

// Numbers compare as numbers and come before words, which compare in ASCII order.
std::strong_ordering SemanticVersion::compareIdentifiers(const QString& a, const QString& b) {
    const bool aNumeric = isNumeric(a);
    const bool bNumeric = isNumeric(b);
    if (aNumeric != bNumeric)
        return aNumeric ? std::strong_ordering::less : std::strong_ordering::greater;
    if (!aNumeric)
        return QString::compare(a, b, Qt::CaseSensitive) <=> 0;
    // Compared as digit strings, so that no identifier is too long to compare.
    const QString left = withoutLeadingZeros(a);
    const QString right = withoutLeadingZeros(b);
    if (left.size() != right.size())
        return left.size() <=> right.size();
    return QString::compare(left, right) <=> 0;
}
