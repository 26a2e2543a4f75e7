// The headless engine's call record.
#include "headless/HeadlessEngineLog.h"

#include <cstdio>

namespace grim::headless {

// Keeps engine calls in a fixed ring of reused entries and builds their text only on reading.
// Record packs the name and text arguments into one string, with numbers or end offsets beside it,
// and Format walks the arguments in the same order to unpack them. The running total alone gives
// both the slot to write and the oldest kept record.
HeadlessEngineLog::HeadlessEngineLog() : ring_(kKept) {
    // Room for the usual record (a call with a sample or model name), so that the first lap of
    // the ring does not grow each record's text as it is first written.
    constexpr std::size_t kTextRoom = 64;
    for (Entry& e : ring_) e.text.reserve(kTextRoom);
}

void HeadlessEngineLog::Record(std::string_view call, std::initializer_list<CallArg> args) {
    if (!enabled_) return;
    Entry& e = ring_[static_cast<std::size_t>(total_ % kKept)];
    ++total_;
    // This drops the overwritten record's text, so it must come before any argument is appended.
    e.text.assign(call);
    e.callLength = static_cast<std::uint32_t>(call.size());
    e.count = 0;
    for (const CallArg& a : args) {
        if (e.count == kMaxArgs) break;
        const std::size_t i = e.count++;
        e.kinds[i] = static_cast<std::uint8_t>(a.kind);
        switch (a.kind) {
            case CallArg::Kind::Nil:
                e.numbers[i] = 0;
                break;
            case CallArg::Kind::Number:
                e.numbers[i] = a.number;
                break;
            case CallArg::Kind::Text:
                e.text.append(a.text);
                // The end offset counts the call's name too: after a 9-letter name, "hit" ends at
                // 12 and a following "ab" at 14.
                e.numbers[i] = static_cast<double>(e.text.size());
                break;
            case CallArg::Kind::Flag:
                e.numbers[i] = a.flag ? 1 : 0;
                break;
        }
    }
}

std::string HeadlessEngineLog::Format(const Entry& e) {
    std::string s = e.text.substr(0, e.callLength) + "(";
    // Only ends are stored, so each text starts where the previous one ended, the first right
    // after the name.
    std::size_t textAt = e.callLength;
    for (std::size_t i = 0; i < e.count; ++i) {
        if (i) s += ',';
        switch (static_cast<CallArg::Kind>(e.kinds[i])) {
            case CallArg::Kind::Nil:
                s += "nil";
                break;
            case CallArg::Kind::Number: {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.14g", e.numbers[i]);
                s += buf;
                break;
            }
            case CallArg::Kind::Text: {
                const auto end = static_cast<std::size_t>(e.numbers[i]);
                s += '"';
                for (std::size_t c = textAt; c < end; ++c) {
                    const char ch = e.text[c];
                    if (ch == '"' || ch == '\\') s += '\\';
                    // Without the cast, bytes from 0x80 up would be negative where char is signed
                    // and turn into '?' as well.
                    s += static_cast<unsigned char>(ch) < 0x20 ? '?' : ch;
                }
                s += '"';
                textAt = end;
                break;
            }
            case CallArg::Kind::Flag:
                s += e.numbers[i] != 0 ? "true" : "false";
                break;
        }
    }
    return s + ")";
}

std::string HeadlessEngineLog::Line(std::size_t i) const {
    if (i >= Size()) return {};
    // After 1030 calls this is 6: index 0 reads slot 6, and index 1023 wraps to slot 5, the
    // newest.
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
