// The headless engine's demo recorder and player. A recording keeps, frame by frame, the frame
// time and what the layer's RecordPlayers reported of the recorded player, with the player's
// position; a playback places the demo's player as each frame recorded it. Demo files live in
// the home folder's "Demos/" and have a text form of this project's own (data/Levels/DEMO.md).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "headless/EntityStore.h"
#include "headless/HeadlessConsole.h"
#include "platform/FS.h"
#include "platform/SYSTEM.h"

namespace grim::headless {

// One frame of a demo: its frame time, whether a player was recorded, and the player's state.
struct DemoFrame {
    double delta = 0;
    bool player = false;
    Vec3 pos;
    double angleCode = 0, health = 0, armor = 0;
    bool operator==(const DemoFrame&) const = default;
};

struct Demo {
    std::string level;
    std::vector<DemoFrame> frames;
};

// The text of a demo, and its strict reading: nothing for an empty, binary, cut-off or malformed
// text, with the reason.
std::string WriteDemo(const Demo& demo);
std::optional<Demo> ReadDemo(std::string_view text, std::string& error);

class HeadlessDemo {
public:
    static constexpr std::size_t kMaxFrames = 10'000'000;
    static constexpr std::uint64_t kMaxFileBytes = 1ull << 30;

    HeadlessDemo(EntityStore& store, HeadlessConsole& console, FS& files, SYSTEM& system)
        : store_(store), console_(console), files_(files), system_(system) {}

    // The path of a demo name in the home folder; nothing for a name that is no plain file name.
    static std::optional<std::string> PathOf(std::string_view name);

    // ---- recording ----
    void StartRecording(const std::string& level);
    bool IsRecording() const { return recording_; }
    // Closes the frame: the player that RecordPlayers reported this frame, at its position now.
    void EndFrame(double delta);
    // Writes the recording to the demo name's file, whole; false (with a log line) when it cannot.
    bool StopRecording(std::string_view name);
    const Demo& Recorded() const { return recorded_; }

    // ---- playback ----
    // Reads a demo by its name; false with the reason when it cannot be played.
    bool StartPlayback(std::string_view name, std::string& error);
    const Demo& Playing() const { return playing_; }
    // Places the demo's player as frame `i` recorded it (the console reports a demo playing).
    void PlaceFrame(std::size_t i);
    // The demo's player as it stands now, with the frame's recorded values.
    DemoFrame Replayed(std::size_t i) const;
    void StopPlayback();

private:
    EntityStore& store_;
    HeadlessConsole& console_;
    FS& files_;
    SYSTEM& system_;
    bool recording_ = false;
    Demo recorded_, playing_;
    EntityHandle pawn_ = NoEntity;
};

}  // namespace grim::headless
