// The host program's core: a session on the headless engine, driven by script steps, one a line.
// The program and the tests share it.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "HostCounters.h"
#include "HostKeys.h"
#include "HostOptions.h"
#include "Main/Session.h"
#include "headless/HeadlessEngine.h"

namespace grim::host {

// The most frames that one step runs, and the longest frame time of a step, in seconds.
inline constexpr double kMaxFrames = 10'000'000;
inline constexpr double kMaxFrameTime = 3600;

class Host {
public:
    // Output goes to `out`, errors (of steps, expectations, levels and demos) to `err`.
    Host(const Options& opt, std::ostream& out, std::ostream& err);
    Host(const Options& opt, std::ostream& out) : Host(opt, out, out) {}

    // Runs one script line; false when the step cannot run (the reason is printed).
    bool RunLine(std::string_view line);
    // Runs a script up to its end or to the first step that cannot run; false then.
    bool RunScript(std::istream& in);
    // The main job: plays the first level by the data folder's plan and prints a summary. A listen
    // server plays it with its own local player; a dedicated server without one, skipping (and
    // naming) the steps that need it; a client has none and refuses.
    bool RunMainJob();
    // True when every `expect` held.
    bool ExpectationsHeld() const { return expectFailures_ == 0; }
    // Records what follows as a demo (the steps that drive the game and every frame), and writes
    // it; false when the run played no level or the demo cannot be written.
    void RecordDemo(const std::string& name);
    bool FinishRecording();
    // Plays a demo back: its steps and frames are handed to the game again, and the game's player
    // is compared with each recorded frame; false when the demo or its level cannot be used. A
    // player state that differs from the recording fails like an expectation.
    bool PlayDemo(const std::string& name);

    // Runs frames; what `key` tapped is let go after the first of them.
    void RunFrames(int n, double delta);
    headless::HeadlessEngine& Engine() { return engine_; }
    Session& S() { return *session_; }

    // An operation that `call` names ("Class:Method"): its arguments' usage, and its run, which
    // gives the reason when the arguments are wrong or the game refuses.
    struct Operation {
        std::string_view name, args;
        std::function<std::optional<std::string>(Host&, const std::vector<std::string>&)> run;
    };
    static std::span<const Operation> Operations();

private:
    using StepRun = std::optional<std::string> (Host::*)(std::string_view args);
    struct Step {
        std::string_view word, usage;
        StepRun run;
    };
    static std::span<const Step> Steps();

    std::optional<std::string> Frames(std::string_view args);
    std::optional<std::string> Seconds(std::string_view args);
    std::optional<std::string> Press(std::string_view args);
    std::optional<std::string> Release(std::string_view args);
    std::optional<std::string> Key(std::string_view args);
    std::optional<std::string> Console(std::string_view args);
    std::optional<std::string> Call(std::string_view args);
    std::optional<std::string> Print(std::string_view args);
    std::optional<std::string> Expect(std::string_view args);
    // `draws`: the HUD calls of the last frame, one a line.
    std::optional<std::string> Draws(std::string_view args);
    std::optional<std::string> Event(std::string_view args);
    std::optional<std::string> Menu(std::string_view args);

    // `press` and `release`: the action by name, held until released.
    std::optional<std::string> Hold(std::string_view args, bool down);
    // Holds or lets go of a game or interface action.
    void SetAction(const KeyAction& a, bool down);
    // A log line with the engine's data paths ("../Data/...") shown in the data folder given.
    std::string ShowPaths(const std::string& text) const;
    // Where the running line is: "line N" (a demo's "step N"), after the file's name in the main
    // job's plan and in a demo.
    std::string Where() const;
    // Whether a step needs a local player (a dedicated server skips it in the main job).
    static bool NeedsPlayer(std::string_view word, std::string_view args);
    // Prints the developer log's new lines, with --developer-log.
    void ShowDeveloperLog();
    // A listen server's own player, made as a joining client's would be, at the level's start.
    bool MakeServerPlayer();

    Options opt_;
    std::ostream& out_;
    std::ostream& err_;
    headless::HeadlessEngine engine_;
    HostCounters counters_;  // the session's observer: it outlives the session
    std::unique_ptr<Session> session_;
    std::vector<int> keysToRelease_;
    std::vector<KeyAction> actionsToRelease_;  // tapped by `key`
    std::vector<KeyAction> held_;              // held by `press`, kept when a tap of theirs ends
    int expectFailures_ = 0;
    int lineNumber_ = 0;  // of the script line running; 0 outside a script
    std::uint64_t framesRun_ = 0;
    std::uint64_t framesDrawn_ = 0;  // frames in which the HUD drew
    std::string recordName_;         // the demo being recorded, when not empty
    std::string source_;             // the file of the running lines, when it is the main job's plan
    bool skipPlayerSteps_ = false;   // a dedicated server's main job
    bool playingDemo_ = false;       // the steps come from a demo being played
    bool recordBroken_ = false;      // a step that no demo line can hold was run
    // The main job's --screenshot-at: the seconds its plan has played, and whether the request
    // is still to be made.
    double planSeconds_ = 0;
    bool screenshotDue_ = false;
    std::size_t devShown_ = 0;  // developer log lines printed so far
};

}  // namespace grim::host
