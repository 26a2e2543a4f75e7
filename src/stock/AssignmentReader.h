// The one reader of assignment files (config.ini, data files of levels, templates and objects,
// save-list information): lines of `Record.Field = literal`, read by a strict grammar, never run.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "stock/Value.h"

namespace grim {

struct Assignment {
    std::string record;
    std::string field;
    Value value;
    int line = 0;  // physical line (from 1) on which the assignment starts
};

// Reads `Record.Field = literal` lines (literal: number, string with the escapes QuoteString writes,
// true, false, or a table {...} of literals and `key = literal` pairs, nested). Never runs anything.
// A line it cannot read is skipped; `log` gets "<fileName>:<line>: <reason>"; reading goes on.
//
// The grammar, precisely:
// - Record and Field are names: a letter or "_", then letters, digits and "_".
// - Blank lines and lines whose first non-blank text is "--" (a comment) are skipped silently; a
//   value may be followed by ";" and by a "--" comment. A leading UTF-8 byte-order mark is ignored.
// - Numbers are decimal ("-12", "0.4", ".5", "1e-3"); they must be finite in a double.
// - Strings are in double quotes. Escapes: \" \\ \' \n \t \r \a \b \f \v, \ddd (one to three
//   decimal digits, at most 255), and a backslash before a line end, which stands for a line feed
//   (so a string spans physical lines). A raw line end inside a string is an error.
// - A table may span lines; its elements are separated by "," or ";" (a trailing one is allowed).
//   An element is a literal (appended to the list part) or `name = literal` (a named field; the
//   last of equal names wins). Tables nest to a depth of at most kMaxTableDepth.
// - After a line that cannot be read, reading resumes at the physical line after the one on which
//   the failed assignment started, so a broken string or table never swallows the lines after it.
std::vector<Assignment> ReadAssignments(std::string_view text, std::string_view fileName,
                                        const std::function<void(const std::string&)>& log);

inline constexpr int kMaxTableDepth = 64;

// The log of one file's bad lines: the first kShown go to `log` as they come, the rest are only
// counted, and their number is logged once, when the file is done (Finish, or at the end of the
// log's life), as "<fileName>: N more bad lines not shown".
class BadLineLog {
public:
    static constexpr int kShown = 20;
    BadLineLog(std::function<void(const std::string&)> log, std::string fileName)
        : log_(std::move(log)), fileName_(std::move(fileName)) {}
    BadLineLog(const BadLineLog&) = delete;
    BadLineLog& operator=(const BadLineLog&) = delete;
    ~BadLineLog() { Finish(); }

    void operator()(const std::string& line);
    void Finish();
    // Bad lines so far, shown or not.
    int Count() const { return count_; }
    // A function for ReadAssignments that logs through this one.
    std::function<void(const std::string&)> Sink() {
        return [this](const std::string& line) { (*this)(line); };
    }

private:
    std::function<void(const std::string&)> log_;
    std::string fileName_;
    int count_ = 0;
    bool finished_ = false;
};

// Whether a text is a name that the reader accepts for a record, field or table key.
bool IsAssignmentName(std::string_view s);

}  // namespace grim
