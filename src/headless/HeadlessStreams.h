// The headless engine's numbered music streams: which music each holds, its volume and whether
// it plays. Nothing is heard; the table is what tests and the host read.
#pragma once

#include <array>
#include <string>

namespace grim::headless {

struct MusicStream {
    std::string name;  // empty: never loaded
    double volume = 0;
    bool playing = false;
};

class StreamTable {
public:
    static constexpr int kStreams = 8;
    // A stream number outside 0 to kStreams - 1 is refused: nothing changes, and the caller logs.
    MusicStream* Find(int stream) {
        return stream >= 0 && stream < kStreams ? &streams_[static_cast<std::size_t>(stream)] : nullptr;
    }
    const MusicStream* Find(int stream) const {
        return stream >= 0 && stream < kStreams ? &streams_[static_cast<std::size_t>(stream)] : nullptr;
    }

private:
    std::array<MusicStream, kStreams> streams_{};
};

}  // namespace grim::headless
