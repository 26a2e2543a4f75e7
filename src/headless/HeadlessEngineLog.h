// ENGINELOG of the headless engine: a ring of the newest recorded calls, each kept as its name
// and arguments and written out only when read ("Explosion2(1,2,3,14000,24,nil,3,120)").
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ENGINELOG.h"

namespace grim::headless {

class HeadlessEngineLog final : public ENGINELOG {
public:
    // Records past this many arguments keep the first ones only.
    static constexpr std::size_t kMaxArgs = 13;  // the server listing record has thirteen
    // The newest records kept; older ones are overwritten.
    static constexpr std::size_t kKept = 1024;

    HeadlessEngineLog();
    void Record(std::string_view call, std::initializer_list<CallArg> args) override;

    // Recording can be switched off (benchmarks of the game alone); calls are then not kept.
    void SetEnabled(bool on) { enabled_ = on; }
    // The kept records, oldest first, as text.
    std::vector<std::string> Lines() const;
    // The kept record `i` (0 the oldest kept) as text; empty past the end.
    std::string Line(std::size_t i) const;
    std::size_t Size() const { return total_ < kKept ? static_cast<std::size_t>(total_) : kKept; }
    // Every call recorded since the start or the last Clear, kept or not.
    std::uint64_t Total() const { return total_; }
    void Clear() { total_ = 0; }

private:
    // One record in few cache lines: the call's name and its text arguments back to back in one
    // text (whose room is kept from record to record), and per argument its kind and a number:
    // its value, its flag (0 or 1), or for a text where the text ends.
    struct Entry {
        std::string text;
        std::array<double, kMaxArgs> numbers{};
        std::array<std::uint8_t, kMaxArgs> kinds{};
        std::uint32_t callLength = 0;
        std::uint8_t count = 0;
    };
    static std::string Format(const Entry& e);

    std::vector<Entry> ring_;
    std::uint64_t total_ = 0;
    bool enabled_ = true;
};

}  // namespace grim::headless
