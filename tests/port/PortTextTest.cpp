// The port's text conversion: the column of the language, the code-page tables, and texts that
// are no well-formed UTF-8.
#include <gtest/gtest.h>

#include "port/PortText.h"

namespace grim::test {
namespace {

struct TextCase {
    std::string language;
    std::string text;      // given in the language's column (and as the English text "en")
    std::string expected;  // bytes after conversion
};

std::string Convert(const std::string& language, const std::string& text) {
    PortText t;
    t.SetLanguage(language);
    // Every column carries the same text, so that only the conversion shows.
    return t.L(text.empty() ? "en" : text, text, text, text, text, text, text, text);
}

TEST(PortText, ConvertsEachCharacterByTheLanguagesTable) {
    const TextCase cases[] = {
        {"polish", "Wył.", "Wy\xB3."},
        {"french", "Flou d’impact", "Flou d'impact"},
        {"czech", "ř", "\xF8"},
        {"russian", "я", "\xBE"},
        {"russian", "ѕ", "\xBE"},
        {"russian", "Экран", "\xDD\xEA\xF0\xE0\xED"},
        {"german", "Größe €",
         "Gr\xF6\xDF"
         "e ?"},
        {"spanish", "\xC2\xA0", "\xA0"},
        // English has no table: the bytes pass as they are.
        {"english", "Größe", "Größe"},
        {"klingon", "я", "я"},
        // A lead byte cut off, at the end or before a byte that continues nothing, passes; so do
        // bytes that lead nothing (0xFF, 0xC0, a lone continuation byte).
        {"german", "a\xC3", "a\xC3"},
        {"german", "\xE2\x82", "\xE2\x82"},
        {"german",
         "\xC3"
         "A",
         "\xC3"
         "A"},
        {"russian", "\xF0\x9F\x98", "\xF0\x9F\x98"},
        {"german", "\xFF\xC0\x80\x80", "\xFF\xC0\x80\x80"},
        // Well-formed but missing from the table: one "?" for the whole character.
        {"russian", "\xF0\x9F\x98\x80!", "?!"},
        {"german", "\x7F\x01", "\x7F\x01"},
    };
    for (const TextCase& c : cases) EXPECT_EQ(Convert(c.language, c.text), c.expected) << c.language << " " << c.text;
}

TEST(PortText, TakesTheColumnOfTheLanguageAndEnglishForAnEmptyText) {
    const std::pair<std::string, std::string> cases[] = {
        {"english", "en"}, {"russian", "ru"}, {"german", "de"}, {"french", "fr"}, {"italian", "it"},
        {"spanish", "es"}, {"czech", "cs"},   {"polish", "pl"}, {"", "en"},       {"POLISH", "en"},
    };
    for (const auto& [language, text] : cases) {
        PortText t;
        t.SetLanguage(language);
        EXPECT_EQ(t.L("en", "ru", "de", "fr", "it", "es", "cs", "pl"), text) << language;
    }
    PortText ru;
    ru.SetLanguage("russian");
    EXPECT_EQ(ru.L("Off", "", "Aus", "", "", "", "", ""), "Off");
}

TEST(PortText, ALongTextIsConvertedWhole) {
    PortText t;
    t.SetLanguage("polish");
    std::string text, expected;
    for (int i = 0; i < 5000; ++i) text += "ł", expected += '\xB3';
    EXPECT_EQ(t.L("x", "", "", "", "", "", "", text), expected);
}

}  // namespace
}  // namespace grim::test
