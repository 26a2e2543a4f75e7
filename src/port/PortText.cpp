// The port's text conversion: language column, glyph tables and UTF-8 decoding.
#include "port/PortText.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "port/PortGlyphs.h"

namespace grim {

namespace {

// Turns a text given in eight languages into bytes for a single-byte font. SetLanguage takes both
// the column and the glyph table from one language name; L picks the text of that column and
// passes it to Convert, which decodes UTF-8 and looks each character up in the table. The order of
// these names gives the column numbers, so it must match the order of L's parameters.
constexpr std::array<std::string_view, 8> kColumns = {"english", "russian", "german", "french",
                                                      "italian", "spanish", "czech",  "polish"};

template <std::size_t N>
constexpr bool Sorted(const port_glyphs::Glyph (&t)[N]) {
    for (std::size_t i = 1; i < N; ++i)
        if (!(t[i - 1].ch < t[i].ch)) return false;
    return true;
}
// Convert finds glyphs by binary search, so a table out of order, or with a character twice, stops
// the build here.
static_assert(Sorted(port_glyphs::kWestern) && Sorted(port_glyphs::kCentral) && Sorted(port_glyphs::kRussian));

// The number of continuation bytes that a lead byte wants; 0 for a byte that leads nothing.
int ContinuationsOf(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return 0;
}

bool IsContinuation(unsigned char c) {
    return c >= 0x80 && c <= 0xBF;
}

}  // namespace

int PortText::ColumnOf(std::string_view language) {
    for (std::size_t i = 0; i < kColumns.size(); ++i)
        if (kColumns[i] == language) return static_cast<int>(i) + 1;
    // An unknown name gets column 1 here and an empty table from GlyphsOf, so its English text
    // passes unconverted.
    return 1;
}

std::span<const port_glyphs::Glyph> PortText::GlyphsOf(std::string_view language) {
    if (language == "russian") return port_glyphs::kRussian;
    if (language == "czech" || language == "polish") return port_glyphs::kCentral;
    if (language == "german" || language == "french" || language == "italian" || language == "spanish")
        return port_glyphs::kWestern;
    return {};
}

void PortText::SetLanguage(std::string_view language) {
    column_ = ColumnOf(language);
    glyphs_ = GlyphsOf(language);
}

std::string PortText::L(std::string_view en, std::string_view ru, std::string_view de, std::string_view fr,
                        std::string_view it, std::string_view es, std::string_view cs, std::string_view pl) const {
    const std::array<std::string_view, 8> texts = {en, ru, de, fr, it, es, cs, pl};
    std::string_view text = texts[static_cast<std::size_t>(std::clamp(column_, 1, 8) - 1)];
    return Convert(text.empty() ? en : text);
}

std::string PortText::Convert(std::string_view text) const {
    if (glyphs_.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int more = ContinuationsOf(lead);
        // The lead byte itself takes one place, hence ">": a two-byte character at the very end
        // leaves 2, which is more than 1.
        bool whole = more > 0 && text.size() - i > static_cast<std::size_t>(more);
        for (int k = 1; whole && k <= more; ++k) whole = IsContinuation(static_cast<unsigned char>(text[i + k]));
        if (!whole) {
            // Only one byte is passed on, so the byte after a broken lead is looked at afresh.
            out.push_back(text[i++]);
            continue;
        }
        // The mask keeps the lead's payload bits: for D0 96 it is 0x1F, giving 0x10, and the next
        // step makes (0x10 << 6) | 0x16 = 0x416.
        char32_t ch = lead & (0x7F >> (more + 1));
        for (int k = 1; k <= more; ++k) ch = (ch << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        const auto at = std::lower_bound(glyphs_.begin(), glyphs_.end(), ch,
                                         [](const port_glyphs::Glyph& g, char32_t c) { return g.ch < c; });
        out.push_back(at != glyphs_.end() && at->ch == ch ? static_cast<char>(at->byte) : '?');
        i += static_cast<std::size_t>(more) + 1;
    }
    return out;
}

}  // namespace grim
