#include "TypedText.h"

#include <QChar>

#include <algorithm>
#include <string>

bool TypedText::holdsControlCharacter(const QString& text) {
    const std::u32string characters = text.toStdU32String();
    return std::any_of(characters.begin(), characters.end(), [](char32_t character) {
        const QChar::Category category = QChar::category(character);
        return category == QChar::Other_Control || category == QChar::Separator_Line ||
               category == QChar::Separator_Paragraph;
    });
}
