// libFuzzer target of the host's script-line reader: comments, trimming, words, numbers, shown
// texts and record paths, on any line, without a crash and within their contracts.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "HostPaths.h"
#include "Main/Session.h"
#include "ScriptText.h"
#include "headless/HeadlessEngine.h"

namespace {

using namespace grim;
using namespace grim::host;

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "script-line reader broken: %s\n", what);
    __builtin_trap();
}

// An empty part passes unchecked, since an empty view may point anywhere or nowhere. Otherwise
// both of its ends must lie in the whole.
bool Within(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // One session for the whole run, on no folders: the paths read its records.
    static headless::HeadlessEngine eng("", "");
    // Declared after eng so that it is destroyed before it: static locals go in reverse order, and
    // the session is made on that engine.
    static const std::unique_ptr<Session> session = std::make_unique<Session>(eng.engine());

    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    const std::string_view code = StripComment(raw);
    if (code.data() != raw.data() || code.size() > raw.size()) Broken("the comment-free part is no prefix");
    const std::string_view line = Trim(code);
    if (!Within(line, code)) Broken("the trimmed line lies outside the line");
    if (!line.empty() && (IsBlank(line.front()) || IsBlank(line.back()))) Broken("the trimmed line has blank ends");

    std::string_view rest = line;
    for (std::size_t words = 0;; ++words) {
        // A word takes at least one byte, so this stops a NextWord that never runs dry. The line
        // "a b" has 3 bytes and ends on the third pass, with words at 2.
        if (words > line.size()) Broken("more words than bytes");
        const std::size_t before = rest.size();
        const std::string_view word = NextWord(rest);
        if (word.empty()) {
            if (!Trim(rest).empty()) Broken("no word taken from a rest that is not blank");
            break;
        }
        if (rest.size() >= before) Broken("a word taken without shortening the rest");
        if (!Within(word, line) || IsBlank(word.front())) Broken("a word outside the line or starting blank");
        // NextWord must also drop the blanks behind the word, so that the rest is empty or begins
        // with the next word.
        if (!rest.empty() && IsBlank(rest.front())) Broken("the rest starts blank");
        double n = 0;
        if (ParseFinite(word, n) && !std::isfinite(n)) Broken("a number read that is not finite");
        const PathValue v = ReadPath(*session, word);
        (void)v;
    }
    // Runs on the raw bytes, not the trimmed line, so that control bytes in comments and at the
    // ends are tried too.
    for (const char c : Visible(raw)) {
        // Where char is signed, a byte from 0x80 up would be negative and count as below 0x20.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7f) Broken("a control byte left in a shown text");
    }
    return 0;
}
