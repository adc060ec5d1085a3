#include "EmojiFont.h"

#include <QFile>

#include <fontconfig/fontconfig.h>
// Needs the declarations above.
#include <fontconfig/fcfreetype.h>
#include <hb.h>

namespace {

using Pattern = std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)>;

struct FontFace {
    QString file;
    unsigned index = 0;
};

// A font that draws this in colour is an emoji font, not merely a colour font.
constexpr FcChar32 emojiProbe = 0x1F600;

struct BufferDeleter {
    void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};

// Reused between calls: creating a buffer costs more than shaping one emoji.
hb_buffer_t* emptyThreadBuffer() {
    thread_local std::unique_ptr<hb_buffer_t, BufferDeleter> buffer(hb_buffer_create());
    hb_buffer_clear_contents(buffer.get());
    return buffer.get();
}

QString patternString(const FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

bool isColorEmojiFace(const FcPattern* pattern) {
    FcBool color = FcFalse;
    FcCharSet* charset = nullptr;
    return FcPatternGetBool(pattern, FC_COLOR, 0, &color) == FcResultMatch && color &&
           FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset) == FcResultMatch &&
           FcCharSetHasChar(charset, emojiProbe);
}

// What fontconfig picks for the generic "emoji" family; it falls back to any font at all when
// there is no emoji font, hence the check of the match.
std::optional<FontFace> systemColorEmojiFace() {
    Pattern pattern(FcPatternCreate(), &FcPatternDestroy);
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>("emoji"));
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("und-zsye"));
    FcPatternAddBool(pattern.get(), FC_COLOR, FcTrue);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());

    FcResult result = FcResultNoMatch;
    const Pattern match(FcFontMatch(nullptr, pattern.get(), &result), &FcPatternDestroy);
    if (!match || !isColorEmojiFace(match.get()))
        return std::nullopt;
    int index = 0;
    FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
    return FontFace{patternString(match.get(), FC_FILE), static_cast<unsigned>(index)};
}

// The family name as fontconfig reports it, which is the name Qt selects the font by.
QString familyOf(const QString& file, unsigned index) {
    int faces = 0;
    const QByteArray path = QFile::encodeName(file);
    const Pattern pattern(
        FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(path.constData()), index, nullptr, &faces),
        &FcPatternDestroy);
    return pattern ? patternString(pattern.get(), FC_FAMILY) : QString();
}

hb_font_t* loadFont(const QString& file, unsigned index) {
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(QFile::encodeName(file).constData());
    if (!blob)
        return nullptr;
    hb_face_t* face = hb_face_create(blob, index);
    hb_blob_destroy(blob);
    const bool hasGlyphs = hb_face_get_glyph_count(face) > 0;
    hb_font_t* font = hasGlyphs ? hb_font_create(face) : nullptr;
    hb_face_destroy(face);
    if (font)
        hb_font_make_immutable(font);
    return font;
}

EmojiFont systemFont() {
    if (const auto face = systemColorEmojiFace())
        return EmojiFont(face->file, face->index);
    return EmojiFont(std::nullopt);
}

// "ZZ" is a region code no country will ever get: a font that draws it as one glyph draws its
// placeholder flag.
std::optional<uint32_t> placeholderFlagOf(const EmojiFont& font) {
    const std::vector<std::vector<uint32_t>> runs =
        font.glyphRuns(QStringLiteral("\U0001F1FF\U0001F1FF"));
    if (runs.size() != 1 || runs.front().size() != 1 || runs.front().front() == 0)
        return std::nullopt;
    return runs.front().front();
}

} // namespace

EmojiFont& EmojiFont::shared() {
    static EmojiFont font = systemFont();
    return font;
}

EmojiFont::EmojiFont(const std::optional<QString>& fontFile, unsigned faceIndex) {
    if (!fontFile)
        return;
    font_.reset(loadFont(*fontFile, faceIndex));
    if (!font_)
        return;
    fontFile_ = fontFile;
    family_ = familyOf(*fontFile, faceIndex);
    placeholderFlag_ = placeholderFlagOf(*this);
}

EmojiFont::~EmojiFont() = default;

void EmojiFont::FontDeleter::operator()(hb_font_t* font) const {
    hb_font_destroy(font);
}

bool EmojiFont::isAvailable() const {
    return font_ != nullptr;
}

QString EmojiFont::family() const {
    return family_;
}

std::optional<QString> EmojiFont::fontFile() const {
    return fontFile_;
}

std::vector<std::vector<uint32_t>> EmojiFont::glyphRuns(const QString& text) const {
    if (!font_ || text.isEmpty())
        return {};
    hb_buffer_t* buffer = emptyThreadBuffer();
    // Joiners and variation selectors that no ligature consumed select nothing visible: they
    // are not glyphs of their own.
    hb_buffer_set_flags(buffer, HB_BUFFER_FLAG_REMOVE_DEFAULT_IGNORABLES);
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.utf16()),
                        static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font_.get(), buffer, nullptr, 0);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    std::vector<uint32_t> glyphs(count);
    for (unsigned i = 0; i < count; ++i)
        glyphs[i] = infos[i].codepoint;
    return {std::move(glyphs)};
}
