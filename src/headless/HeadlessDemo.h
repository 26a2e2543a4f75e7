// The headless engine's demo recorder and player. A recording keeps the seed and mode of the run,
// the host's steps that drove the game between frames, and, frame by frame, the frame time and
// what the layer's RecordPlayers reported of the recorded player, with the player's position; a
// playback hands the same steps and frames to the game again and compares the game's player with
// each recorded frame. Demo files live in the home folder's "Demos/" and have a text form of this
// project's own (data/Levels/DEMO.md).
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

// How far a replayed player state may lie from the recorded one and still be the same: the
// position by axis in metres, the angle code, health and armour.
inline constexpr double kDemoPosTolerance = 0.001, kDemoAngleTolerance = 0.5, kDemoStatTolerance = 0.001;
// Whether a replayed frame's player is the recorded one within the tolerances (the frame time is
// input, not state, and is not compared).
bool SamePlayerState(const DemoFrame& replayed, const DemoFrame& recorded);

// A host step of the run, with the number of frames that ran before it.
struct DemoStep {
    std::size_t beforeFrame = 0;
    std::string line;
    bool operator==(const DemoStep&) const = default;
};

struct Demo {
    std::string level;
    std::uint64_t seed = 1;
    std::string mode = "single";
    std::vector<DemoStep> steps;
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
    // Starts a recording of a run of that seed and mode; the level is named by the first frame
    // that has one (NameLevel).
    void StartRecording(const std::string& level, std::uint64_t seed = 1, const std::string& mode = "single");
    bool IsRecording() const { return recording_; }
    // Names the recording's level unless a frame before named it.
    void NameLevel(const std::string& level);
    // A step that the host ran before the next frame; false (nothing kept) for a text that a
    // demo line cannot hold.
    bool RecordStep(std::string_view line);
    // Closes the frame: the player that RecordPlayers reported this frame, at its position now.
    void EndFrame(double delta);
    // The frame as EndFrame would record it now, without recording it.
    DemoFrame Sample(double delta);
    // Writes the recording to the demo name's file, whole; false (with a log line) when it cannot.
    bool StopRecording(std::string_view name);
    const Demo& Recorded() const { return recorded_; }

    // ---- playback ----
    // Reads a demo by its name; false with the reason when it cannot be played.
    bool StartPlayback(std::string_view name, std::string& error);
    const Demo& Playing() const { return playing_; }
    void StopPlayback();

private:
    EntityStore& store_;
    HeadlessConsole& console_;
    FS& files_;
    SYSTEM& system_;
    bool recording_ = false;
    Demo recorded_, playing_;
};

}  // namespace grim::headless
