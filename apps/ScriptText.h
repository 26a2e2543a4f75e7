// The lexical rules of host scripts, shared by the steps and the paths: one definition of white
// space, of comments and of words, so that no two readers of a line can disagree on them.
#pragma once

#include <string>
#include <string_view>

namespace grim::host {

// Space, tab, line feed, carriage return, vertical tab and form feed (the C locale's isspace).
constexpr bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s);

// The line up to its first `#` outside double quotes; a quoted text may hold `#`.
std::string_view StripComment(std::string_view line);

// Takes the first word off `rest`: a run of non-blank characters, in which a double-quoted part
// (with \" and \\ escapes) may hold blanks. `rest` keeps what follows, without leading blanks.
// Empty when `rest` holds only blanks.
std::string_view NextWord(std::string_view& rest);

// A text for a message: control bytes are written \xNN, so that a script cannot steer the terminal.
std::string Visible(std::string_view text);

// A finite number written whole, as from_chars reads it ("30", "0.5", "1e3"); false for anything
// else, "inf" and "nan" among them.
bool ParseFinite(std::string_view text, double& out);

}  // namespace grim::host
