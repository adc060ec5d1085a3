// Code-point strings to text over arbitrary input: never crashes, yields only well-formed text,
// and the text it yields converts back to itself; a skin tone adds exactly its modifier, and the
// toned form of a joiner sequence differs from the text only by modifiers and dropped FE0Fs.
#include "FuzzSupport.h"

#include "Views/SkinTone.h"

#include <QStringList>

namespace {

// The lower-case form of the text's scalars, as the picker writes code points itself.
QString codepointOf(const QString& text) {
    QStringList pieces;
    for (const char32_t scalar : text.toUcs4())
        pieces.append(QString::number(scalar, 16));
    return pieces.join(u'-');
}

QString withoutScalars(QString text, const QString& first, const QString& second) {
    return text.remove(first).remove(second);
}

bool isWellFormed(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isLowSurrogate())
            return false;
        if (text.at(i).isHighSurrogate() && !(i + 1 < text.size() && text.at(++i).isLowSurrogate()))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString codepoint = QString::fromUtf8(FuzzSupport::bytesOf(data, size));
    const std::optional<QString> text = SkinTone::codepointToChar(codepoint);
    const qsizetype pieces = codepoint.split(u'-', Qt::SkipEmptyParts).size();
    if (text) {
        MQ_FUZZ_CHECK(!text->isEmpty());
        MQ_FUZZ_CHECK(isWellFormed(*text));
        MQ_FUZZ_CHECK(text->toUcs4().size() == pieces);
        MQ_FUZZ_CHECK(SkinTone::codepointToChar(codepointOf(*text)) == text);
    }
    for (const SkinTone tone : SkinTone::allCases()) {
        const std::optional<QString> toned = SkinTone::codepointToChar(tone.apply(codepoint));
        if (tone == SkinTone::defaultTone) {
            MQ_FUZZ_CHECK(toned == text);
            continue;
        }
        const QString modifier = *SkinTone::codepointToChar(tone.rawValue());
        if (text)
            MQ_FUZZ_CHECK(toned == *text + modifier);
        else
            MQ_FUZZ_CHECK(pieces > 0 ? !toned : toned == modifier);
        if (!text)
            continue;
        const std::optional<QString> shown =
            SkinTone::codepointToChar(tone.tonedCodepoint(codepoint));
        const QString selector = QString(QChar(0xFE0F));
        MQ_FUZZ_CHECK(shown && isWellFormed(*shown));
        MQ_FUZZ_CHECK(withoutScalars(*shown, modifier, selector) ==
                      withoutScalars(*text, modifier, selector));
    }
    return 0;
}
