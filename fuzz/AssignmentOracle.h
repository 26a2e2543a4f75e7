// Checks of the assignment reader, shared by the fuzz target and the corpus replayer: whatever
// the reader makes of an input must read back equal once written out again, and no input may
// swallow a valid line that follows it.
#pragma once

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "stock/AssignmentReader.h"
#include "stock/Value.h"

namespace grim::fuzzcheck {

inline bool DeepEqual(const Value& a, const Value& b) {
    const Table* ta = a.AsTable();
    const Table* tb = b.AsTable();
    if (!ta || !tb) return !ta && !tb && a == b;
    if (ta->list.size() != tb->list.size() || ta->fields.size() != tb->fields.size()) return false;
    for (std::size_t i = 0; i < ta->list.size(); ++i)
        if (!DeepEqual(ta->list[i], tb->list[i])) return false;
    for (auto ia = ta->fields.begin(), ib = tb->fields.begin(); ia != ta->fields.end(); ++ia, ++ib)
        if (ia->first != ib->first || !DeepEqual(ia->second, ib->second)) return false;
    return true;
}

// Every part of a value, numbers in their shortest exact form, so that nothing is lost.
inline std::string WriteExact(const Value& v) {
    if (v.IsBool()) return v.AsBool() ? "true" : "false";
    if (v.IsNumber()) {
        char buf[64];
        auto res = std::to_chars(buf, buf + sizeof buf, v.AsNumber());
        return std::string(buf, res.ptr);
    }
    if (v.IsString()) return QuoteString(v.AsString());
    if (const Table* t = v.AsTable()) {
        std::string out = "{";
        for (const Value& e : t->list) out += WriteExact(e) + ",";
        for (const auto& [k, e] : t->fields) out += k + " = " + WriteExact(e) + ";";
        return out + "}";
    }
    return "nil";
}

// Empty when the reader's result of `data` survives both writers; else what went wrong.
inline std::string CheckRoundTrip(std::string_view data) {
    std::size_t lines = 1;
    for (char c : data) lines += c == '\n';
    const auto first = ReadAssignments(data, "input", {});
    int lastLine = 0;
    for (const Assignment& a : first) {
        if (!IsAssignmentName(a.record) || !IsAssignmentName(a.field)) return "a name that the grammar refuses";
        if (a.line <= lastLine || a.line > static_cast<int>(lines)) return "line numbers out of order";
        lastLine = a.line;
        if (a.value.IsNil()) return "a nil value";

        const std::string exact = a.record + "." + a.field + " = " + WriteExact(a.value) + "\n";
        std::vector<std::string> log;
        const auto again = ReadAssignments(exact, "exact", [&](const std::string& m) { log.push_back(m); });
        if (again.size() != 1 || !log.empty()) return "exact form not read back: " + exact.substr(0, 200);
        if (!DeepEqual(again[0].value, a.value)) return "exact form read back different: " + exact.substr(0, 200);

        // The configuration writer's form: reading it back and writing again gives the same text.
        const std::string saved = a.record + "." + a.field + " = " + FormatValue(a.value) + "\n";
        const auto reread = ReadAssignments(saved, "saved", {});
        if (reread.size() != 1) return "saved form not read back: " + saved.substr(0, 200);
        const std::string resaved = a.record + "." + a.field + " = " + FormatValue(reread[0].value) + "\n";
        if (resaved != saved) return "saved form changed on a second save: " + saved.substr(0, 200);
    }

    // However the input ends (inside a string, a table, a comment or garbage), a valid line after
    // it is read, with its own line number.
    const std::string followed = std::string(data) + "\nFz.Sentinel = 1\n";
    const auto withLine = ReadAssignments(followed, "input", {});
    if (withLine.empty() || withLine.back().field != "Sentinel" || withLine.back().line != static_cast<int>(lines) + 1)
        return "a valid line after the input was lost";
    return {};
}

}  // namespace grim::fuzzcheck
