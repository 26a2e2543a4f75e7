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
    explicit Host(const Options& opt, std::ostream& out);

    // Runs one script line; false when the step cannot run (the reason is printed).
    bool RunLine(std::string_view line);
    // Runs a script up to its end or to the first step that cannot run; false then.
    bool RunScript(std::istream& in);
    // The main job: plays the first level by the data folder's plan and prints a summary line.
    bool RunMainJob();
    // True when every `expect` held.
    bool ExpectationsHeld() const { return expectFailures_ == 0; }
    // Records the frames that follow as a demo (from the first frame, on the level it plays),
    // and writes it; false when it cannot be written.
    void RecordDemo(const std::string& name) { recordName_ = name; }
    bool FinishRecording();
    // Plays a demo back frame by frame on the level it names; false when the demo or its level
    // cannot be used. A player state that differs from the recording fails like an expectation.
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
    std::optional<std::string> Event(std::string_view args);

    // `press` and `release`: the action by name, held until released.
    std::optional<std::string> Hold(std::string_view args, bool down);
    // Holds or lets go of a game or interface action.
    void SetAction(const KeyAction& a, bool down);
    // A log line with the engine's data paths ("../Data/...") shown in the data folder given.
    std::string ShowPaths(const std::string& text) const;

    Options opt_;
    std::ostream& out_;
    headless::HeadlessEngine engine_;
    HostCounters counters_;  // the session's observer: it outlives the session
    std::unique_ptr<Session> session_;
    std::vector<int> keysToRelease_;
    std::vector<KeyAction> actionsToRelease_;  // tapped by `key`
    std::vector<KeyAction> held_;              // held by `press`, kept when a tap of theirs ends
    int expectFailures_ = 0;
    int lineNumber_ = 0;  // of the script line running; 0 outside a script
    std::uint64_t framesRun_ = 0;
    std::string recordName_;  // the demo being recorded, when not empty
};

}  // namespace grim::host
