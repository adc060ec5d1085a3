#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct hb_font_t;

// The system's colour emoji font, and text shaping in that font alone: no fallback to other
// fonts, so a glyph the font lacks shows up as glyph id 0.
//
// Shaping is safe from any thread: the loaded font is immutable once built and every thread
// shapes into a buffer of its own.
class EmojiFont {
public:
    // The colour emoji font that fontconfig chooses for the "emoji" family; none when no colour
    // font covering emoji is installed. Loaded once, on first use.
    static EmojiFont& shared();

    // The face at faceIndex in fontFile; no font at all for std::nullopt or an unreadable file,
    // which is how a system without a colour emoji font looks.
    explicit EmojiFont(const std::optional<QString>& fontFile, unsigned faceIndex = 0);
    ~EmojiFont();
    EmojiFont(const EmojiFont&) = delete;
    EmojiFont& operator=(const EmojiFont&) = delete;

    bool isAvailable() const;
    // The font's family name as fontconfig and Qt know it; empty without a font.
    QString family() const;
    std::optional<QString> fontFile() const;

    // The glyph ids of text shaped in this font, one list per run; 0 marks a missing glyph.
    // Empty for empty text or without a font.
    std::vector<std::vector<uint32_t>> glyphRuns(const QString& text) const;
    // The one glyph the font shows for a pair of regional indicators that names no flag it has
    // (Noto draws a flag with a question mark): a flag shaped to it is not drawn. None when the
    // font has no such glyph.
    std::optional<uint32_t> placeholderFlagGlyph() const { return placeholderFlag_; }

private:
    struct FontDeleter {
        void operator()(hb_font_t* font) const;
    };

    std::unique_ptr<hb_font_t, FontDeleter> font_;
    std::optional<QString> fontFile_;
    QString family_;
    std::optional<uint32_t> placeholderFlag_;
};
