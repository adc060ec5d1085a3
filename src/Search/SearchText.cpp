#include "SearchText.h"

#include <QTextBoundaryFinder>

QString SearchText::fold(const QString& text) {
    return text.toLower().normalized(QString::NormalizationForm_C);
}

QString SearchText::normalizedQuery(const QString& query) {
    // QString::trimmed strips exactly the Unicode White_Space set, line separators included.
    return fold(query.trimmed());
}

void SearchText::forEachCharacter(QStringView text, const std::function<void(QStringView)>& visit) {
    if (isOneUnitPerCharacter(text)) {
        for (qsizetype i = 0; i < text.size(); ++i)
            visit(text.sliced(i, 1));
        return;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        visit(text.sliced(start, end - start));
        start = end;
    }
}

// Almost every catalogue word is Latin text, and below U+0300 (and in the General Punctuation
// quotes and dashes) no character extends or joins its neighbour, CR LF aside. Such text needs
// no boundary analysis, which is most of the index build's cost otherwise.
bool SearchText::isOneUnitPerCharacter(QStringView text) {
    char16_t previous = 0;
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        const bool standsAlone = unit < 0x300 || (unit >= 0x2010 && unit <= 0x2027);
        if (!standsAlone || (previous == u'\r' && unit == u'\n'))
            return false;
        previous = unit;
    }
    return true;
}
