// The assignment-file reader: a hand-written scanner of `Record.Field = literal` lines. It keeps
// no state between calls, bounds the nesting of tables and resynchronises at line starts.
#include "stock/AssignmentReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <system_error>

namespace grim {

namespace {

// Reads assignments in one forward pass over the text. ReadAssignments steps over blank and
// comment lines and hands every other line to Parser::Statement, which reads the two names and
// then the value through ParseValue; tables call ParseValue again for their elements. The parser's
// methods share one position, line count and error text. When one of them fails, the position
// stays where the scan stopped, and ReadAssignments sets it to the line after the failed start.
bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsNameChar(char c) {
    return IsNameStart(c) || IsDigit(c);
}
// The line feed is left out because it ends a statement and has to be counted. The carriage return
// is in, so files with CR LF line ends read the same way.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Keeps a long unknown word from filling the log: the first 40 characters are shown, then "...".
constexpr std::size_t kShownNameLength = 40;
// Room made at once for a table's list part, and at most for a file's assignments.
constexpr std::size_t kFirstListRoom = 4;
constexpr std::size_t kMostAssignmentsReserved = 256;

// Holds only a view, so the text must outlive the parser. The methods that read a value start on
// its first character and, on success, leave the position just after its last one.
class Parser {
public:
    explicit Parser(std::string_view s) : s_(s) {}

    bool AtEnd() const { return p_ >= s_.size(); }
    bool Is(char c) const { return p_ < s_.size() && s_[p_] == c; }
    std::size_t Pos() const { return p_; }
    int Line() const { return line_; }
    // Line ends between the old and the new position are not counted here, so the caller must give
    // the line that belongs to the new position.
    void MoveTo(std::size_t p, int line) { p_ = p, line_ = line; }
    const std::string& Error() const { return error_; }

    void SkipByteOrderMark() {
        if (s_.substr(0, 3) == "\xEF\xBB\xBF") p_ = 3;
    }

    // Blanks within a line.
    void SkipBlanks() {
        while (p_ < s_.size() && IsBlank(s_[p_])) ++p_;
    }

    // A "--" comment, up to but not including its line end.
    bool SkipComment() {
        if (p_ + 1 >= s_.size() || s_[p_] != '-' || s_[p_ + 1] != '-') return false;
        const std::size_t nl = s_.find('\n', p_);
        // The line end stays unread, so that whoever reads on counts the line.
        p_ = nl == std::string_view::npos ? s_.size() : nl;
        return true;
    }

    // Inside a table: blanks, line ends and comments.
    void SkipSpace() {
        for (;;) {
            SkipBlanks();
            if (Is('\n')) {
                ++p_, ++line_;
                continue;
            }
            if (!SkipComment()) return;
        }
    }

    // One assignment from the current position to its line end (or the end of the text).
    bool Statement(Assignment& a) {
        error_.clear();
        // Taken before the value is read, since a table or string that spans lines moves line_ on.
        a.line = line_;
        const std::string_view record = Name();
        if (record.empty()) return Fail("expected an assignment such as Record.Field = value");
        // No blanks are skipped on either side of the dot, so "A.b = 1" reads and "A .b = 1"
        // fails.
        if (!Is('.')) return Fail("expected '.' after the record name");
        ++p_;
        const std::string_view field = Name();
        if (field.empty()) return Fail("expected a field name after '.'");
        SkipBlanks();
        if (!Is('=')) return Fail("expected '=' after the field name");
        ++p_;
        SkipBlanks();
        if (!ParseValue(a.value, 0)) return false;
        SkipBlanks();
        if (Is(';')) {
            ++p_;
            SkipBlanks();
        }
        SkipComment();
        // The last line of a text needs no line end.
        if (AtEnd()) {
        } else if (Is('\n')) {
            ++p_, ++line_;
        } else {
            // A second value on the line, as in "A.b = 1 2", makes the whole assignment fail,
            // though the first value was read.
            return Fail("unexpected text after the value");
        }
        a.record.assign(record);
        a.field.assign(field);
        return true;
    }

private:
    bool Fail(std::string reason) {
        error_ = std::move(reason);
        return false;
    }

    std::string_view Name() {
        const std::size_t b = p_;
        if (AtEnd() || !IsNameStart(s_[p_])) return {};
        while (p_ < s_.size() && IsNameChar(s_[p_])) ++p_;
        return s_.substr(b, p_ - b);
    }

    // `depth` counts the tables around the value.
    bool ParseValue(Value& out, int depth) {
        if (AtEnd()) return Fail("expected a value");
        const char c = s_[p_];
        if (c == '"') return ParseString(out);
        if (c == '{') return ParseTable(out, depth + 1);
        // A leading "+" is not in this list, so "+1" is refused.
        if (c == '-' || c == '.' || IsDigit(c)) return ParseNumber(out);
        if (IsNameStart(c)) {
            const std::string_view word = Name();
            if (word == "true") return out = Value(true), true;
            if (word == "false") return out = Value(false), true;
            std::string shown(word.substr(0, kShownNameLength));
            if (word.size() > kShownNameLength) shown += "...";
            return Fail("unknown word '" + shown + "' where a value was expected");
        }
        return Fail("expected a value");
    }

    bool ParseNumber(Value& out) {
        const std::size_t b = p_;
        if (Is('-')) ++p_;
        std::size_t digits = 0;
        while (p_ < s_.size() && IsDigit(s_[p_])) ++p_, ++digits;
        if (Is('.')) {
            ++p_;
            while (p_ < s_.size() && IsDigit(s_[p_])) ++p_, ++digits;
        }
        // Digits on both sides of the point are counted together: "5." and ".5" pass, while "-"
        // and "." have none and fail.
        if (digits == 0) return Fail("expected a value");
        if (Is('e') || Is('E')) {
            ++p_;
            if (Is('+') || Is('-')) ++p_;
            std::size_t expDigits = 0;
            while (p_ < s_.size() && IsDigit(s_[p_])) ++p_, ++expDigits;
            if (expDigits == 0) return Fail("malformed number");
        }
        // Without this test "12ab" or "1.2.3" would give a number and leave the rest to be
        // reported as stray text.
        if (p_ < s_.size() && (IsNameChar(s_[p_]) || s_[p_] == '.')) return Fail("malformed number");
        double d = 0;
        const char* first = s_.data() + b;
        const char* last = s_.data() + p_;
        // from_chars doesn't depend on the locale, so the decimal point is a dot on every system.
        // It must end exactly where the scan above ended.
        const auto res = std::from_chars(first, last, d);
        if (res.ec == std::errc::result_out_of_range) return Fail("number out of range");
        if (res.ec != std::errc() || res.ptr != last || !std::isfinite(d)) return Fail("malformed number");
        out = Value(d);
        return true;
    }

    bool ParseString(Value& out) {
        ++p_;  // the opening quote
        std::string text;
        for (;;) {
            // Plain text is copied in whole runs; only a quote, a backslash or a line end stops
            // the search.
            const std::size_t q = s_.find_first_of("\"\\\n", p_);
            if (q == std::string_view::npos) return Fail("unfinished string");
            text.append(s_.substr(p_, q - p_));
            p_ = q;
            const char c = s_[p_];
            if (c == '"') {
                ++p_;
                out = Value(std::move(text));
                return true;
            }
            if (c == '\n') return Fail("line end inside a string (a backslash must go before it)");
            // A backslash.
            if (p_ + 1 >= s_.size()) return Fail("unfinished string");
            const char e = s_[p_ + 1];
            // Both bytes of the escape are passed before the switch, so the cases that read
            // further, CR LF and decimal codes, start at the byte after e.
            p_ += 2;
            switch (e) {
                case '"':
                    text.push_back('"');
                    break;
                case '\\':
                    text.push_back('\\');
                    break;
                case '\'':
                    text.push_back('\'');
                    break;
                case 'n':
                    text.push_back('\n');
                    break;
                case 't':
                    text.push_back('\t');
                    break;
                case 'r':
                    text.push_back('\r');
                    break;
                case 'a':
                    text.push_back('\a');
                    break;
                case 'b':
                    text.push_back('\b');
                    break;
                case 'f':
                    text.push_back('\f');
                    break;
                case 'v':
                    text.push_back('\v');
                    break;
                case '\n':
                    text.push_back('\n');
                    // The string goes on over a physical line, so the count must follow or later
                    // assignments would carry wrong line numbers.
                    ++line_;
                    break;
                case '\r':
                    // A file saved with CR LF line ends: the escaped line end is one line feed.
                    if (!Is('\n')) return Fail("bad escape in a string");
                    ++p_, ++line_;
                    text.push_back('\n');
                    break;
                default: {
                    if (!IsDigit(e)) return Fail("bad escape in a string");
                    int code = e - '0';
                    // The first digit is already in code, so at most two more are taken: "\0651"
                    // gives 65, the letter A, and then a plain "1".
                    for (int i = 0; i < 2 && p_ < s_.size() && IsDigit(s_[p_]); ++i, ++p_)
                        code = code * 10 + (s_[p_] - '0');
                    if (code > 255) return Fail("escape above \\255 in a string");
                    text.push_back(static_cast<char>(static_cast<unsigned char>(code)));
                }
            }
        }
    }

    // `depth` counts this table and the tables around it.
    bool ParseTable(Value& out, int depth) {
        // The outermost table has depth 1, so 64 nested tables pass and the next one fails. As
        // each level is a recursive call, this also bounds the stack that a file can use.
        if (depth > kMaxTableDepth) return Fail("tables nested deeper than " + std::to_string(kMaxTableDepth));
        ++p_;  // the opening brace
        auto table = std::make_shared<Table>();
        for (;;) {
            SkipSpace();
            if (AtEnd()) return Fail("unfinished table");
            // Tested before each element, which is what admits "{}" and the trailing comma of
            // "{1,}". In "{,}" the comma reaches ParseValue and fails.
            if (Is('}')) {
                ++p_;
                break;
            }
            // A named field, `name = literal`, or a literal of the list part.
            std::string_view key;
            if (IsNameStart(s_[p_])) {
                const std::size_t save = p_;
                const int saveLine = line_;
                key = Name();
                SkipSpace();
                // A name followed by "==" is not taken as a key; it is read again as a value.
                if (Is('=') && !(p_ + 1 < s_.size() && s_[p_ + 1] == '=')) {
                    ++p_;
                    SkipSpace();
                } else {
                    key = {};
                    // A word without "=" may be true or false in the list part, so the scan goes
                    // back for ParseValue to read it. The line goes back too, because SkipSpace
                    // may have counted line ends that will be passed again.
                    MoveTo(save, saveLine);
                }
            }
            Value element;
            if (!ParseValue(element, depth)) return false;
            // A key that was read has at least one character, so an empty one surely means the
            // list part.
            if (key.empty()) {
                // Most lists are short (positions, angles): room for them at once.
                if (table->list.empty()) table->list.reserve(kFirstListRoom);
                table->list.push_back(std::move(element));
            } else {
                table->Set(key, std::move(element));
            }
            SkipSpace();
            if (Is(',') || Is(';')) {
                ++p_;
            } else if (AtEnd()) {
                return Fail("unfinished table");
            } else if (!Is('}')) {
                // Two elements need a separator between them: "{1 2}" fails here. A closing brace
                // is left for the top of the loop.
                return Fail("expected ',' or '}' in a table");
            }
        }
        // Set only once the table is complete; after a failure the elements read so far are
        // dropped with the local table.
        out = Value(std::move(table));
        return true;
    }

    std::string_view s_;
    std::size_t p_ = 0;
    int line_ = 1;
    std::string error_;
};

}  // namespace

void BadLineLog::operator()(const std::string& line) {
    // The count goes up even when nothing is logged, since Finish and Count need the full number.
    if (++count_ <= kShown && log_) log_(line);
}

void BadLineLog::Finish() {
    // The destructor calls Finish as well; the flag keeps the closing line from being logged
    // twice.
    if (finished_) return;
    finished_ = true;
    // With 23 bad lines, 20 were logged as they came and this line reports 3 more.
    if (count_ > kShown && log_) log_(fileName_ + ": " + std::to_string(count_ - kShown) + " more bad lines not shown");
}

bool IsAssignmentName(std::string_view s) {
    if (s.empty() || !IsNameStart(s[0])) return false;
    // The same character tests as in the parser's Name, so a text accepted here is read back as
    // one whole name.
    for (char c : s)
        if (!IsNameChar(c)) return false;
    return true;
}

std::vector<Assignment> ReadAssignments(std::string_view text, std::string_view fileName,
                                        const std::function<void(const std::string&)>& log) {
    std::vector<Assignment> out;
    // About one assignment a line; the bound keeps a huge file from reserving more than it fills.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    out.reserve(std::min(lines, kMostAssignmentsReserved));
    Parser p(text);
    p.SkipByteOrderMark();
    while (!p.AtEnd()) {
        // Kept because a failed statement may stop several lines further down, and recovery has to
        // count from its start.
        const std::size_t start = p.Pos();
        const int startLine = p.Line();
        p.SkipBlanks();
        if (p.AtEnd()) break;
        if (p.Is('\n')) {
            p.MoveTo(p.Pos() + 1, startLine + 1);
            continue;
        }
        // The comment's line end is still ahead; the next pass takes it as a blank line and counts
        // it.
        if (p.SkipComment()) continue;
        Assignment a;
        if (p.Statement(a)) {
            out.push_back(std::move(a));
            continue;
        }
        if (log) log(std::string(fileName) + ":" + std::to_string(startLine) + ": " + p.Error());
        const std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) break;
        p.MoveTo(nl + 1, startLine + 1);
    }
    return out;
}

}  // namespace grim
