// The port layer's translation function: the text of the configured language, converted from
// UTF-8 into the single-byte code page of the game's fonts.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace grim {

namespace port_glyphs {
struct Glyph;
}

// The column and the glyph table, fixed from the language at installation.
class PortText {
public:
    // Column 1 English, 2 Russian, 3 German, 4 French, 5 Italian, 6 Spanish, 7 Czech, 8 Polish;
    // any other language name is English.
    static int ColumnOf(std::string_view language);
    // The language's glyph table; empty for a language without one (English).
    static std::span<const port_glyphs::Glyph> GlyphsOf(std::string_view language);

    void SetLanguage(std::string_view language);
    int Column() const { return column_; }

    // The text of the column (English when that text is empty), converted.
    std::string L(std::string_view en, std::string_view ru, std::string_view de, std::string_view fr,
                  std::string_view it, std::string_view es, std::string_view cs, std::string_view pl) const;
    // Every UTF-8 character of two or more bytes becomes its byte of the table, or "?" when the
    // table lacks it; every other byte passes, and so does a lead byte without all its
    // continuation bytes. Nothing is converted without a table.
    std::string Convert(std::string_view text) const;

private:
    int column_ = 1;
    std::span<const port_glyphs::Glyph> glyphs_;
};

}  // namespace grim
