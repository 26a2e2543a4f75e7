// The headless engine's call record.
#include "headless/HeadlessEngineLog.h"

#include <cstdio>

namespace grim::headless {

HeadlessEngineLog::HeadlessEngineLog() : ring_(kKept) {}

void HeadlessEngineLog::Record(std::string_view call, std::initializer_list<CallArg> args) {
    if (!enabled_) return;
    Entry& e = ring_[static_cast<std::size_t>(total_ % kKept)];
    ++total_;
    e.call.assign(call);
    e.count = 0;
    for (const CallArg& a : args) {
        if (e.count == kMaxArgs) break;
        Arg& out = e.args[e.count++];
        out.kind = a.kind;
        out.number = a.number;
        out.flag = a.flag;
        out.text.assign(a.text);
    }
}

std::string HeadlessEngineLog::Format(const Entry& e) {
    std::string s = e.call + "(";
    for (std::size_t i = 0; i < e.count; ++i) {
        if (i) s += ',';
        const Arg& a = e.args[i];
        switch (a.kind) {
            case CallArg::Kind::Nil:
                s += "nil";
                break;
            case CallArg::Kind::Number: {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.14g", a.number);
                s += buf;
                break;
            }
            case CallArg::Kind::Text:
                s += '"';
                for (char c : a.text) {
                    if (c == '"' || c == '\\') s += '\\';
                    s += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
                }
                s += '"';
                break;
            case CallArg::Kind::Flag:
                s += a.flag ? "true" : "false";
                break;
        }
    }
    return s + ")";
}

std::string HeadlessEngineLog::Line(std::size_t i) const {
    if (i >= Size()) return {};
    const std::uint64_t first = total_ - Size();
    return Format(ring_[static_cast<std::size_t>((first + i) % kKept)]);
}

std::vector<std::string> HeadlessEngineLog::Lines() const {
    std::vector<std::string> out;
    out.reserve(Size());
    for (std::size_t i = 0; i < Size(); ++i) out.push_back(Line(i));
    return out;
}

}  // namespace grim::headless
