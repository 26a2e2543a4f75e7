// The host program's core: a session on the headless engine, driven by script steps, one a line.
// The program and the tests share it.
#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Main/Session.h"
#include "headless/HeadlessEngine.h"

namespace grim::host {

struct Options {
    std::string dataDir = "data";
    std::string homeDir;  // empty: a temporary folder is not made; files under home do not exist
    std::string mode = "single";
    std::string lang = "english";
    std::uint64_t seed = 1;
    double fps = 30;
};

class Host {
public:
    explicit Host(const Options& opt, std::ostream& out);

    // Runs one script line; false when the step cannot run (the reason is printed).
    bool RunLine(const std::string& line);
    // Runs a whole script; false when a step could not run.
    bool RunScript(std::istream& in);
    // The main job: plays the bundled data for a few seconds and prints a summary line.
    bool RunMainJob();
    // True when every `expect` held.
    bool ExpectationsHeld() const { return expectFailures_ == 0; }

    void RunFrames(int n, double delta);
    headless::HeadlessEngine& Engine() { return engine_; }
    Session& S() { return *session_; }

    // Operations that `call` can name: "Class:Method" to a function of the arguments.
    using Operation = std::function<bool(Host&, const std::vector<std::string>&)>;
    static const std::map<std::string, Operation>& Operations();

private:
    std::string Format(const std::string& path) const;

    Options opt_;
    std::ostream& out_;
    headless::HeadlessEngine engine_;
    std::unique_ptr<Session> session_;
    std::vector<int> keysToRelease_;
    int expectFailures_ = 0;
};

// Parses the command line into options and an optional script path ("-" for standard input);
// false with a message for a bad option.
bool ParseArgs(int argc, char** argv, Options& opt, std::string& script, std::string& error);

}  // namespace grim::host
