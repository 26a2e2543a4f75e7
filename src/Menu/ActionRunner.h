// ActionRunner: the strict interpreter of the menu's action texts. An action text is one or more
// statements joined by ";": a call of a registered operation (`Obj:Method(args)`, `Lib.Func(args)`),
// a field assignment `Game.Field = literal`, or `if COND then STATEMENTS end` (COND `Game` or
// `Game.Field`). Arguments are literals (numbers, quoted texts, true, false, nil), the names of
// registered screens, or one call. The whole text is checked before any of it runs: an unknown
// name or bad syntax runs nothing and is logged. Action texts are the system's own; outside data
// never becomes part of one.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Menu/MenuRecords.h"

namespace grim {

class Session;

// A value that an action passes: a literal, or a screen named by its registered name.
struct ActionValue {
    Value value;
    MenuScreenRef screen;
};
using ActionArgs = std::span<const ActionValue>;

// One registered operation: its name as written ("GrimMenu:ActivateScreen", "SOUND.StreamPause"),
// its argument counts and its run, which gives the result that a nested call passes on.
struct ActionOp {
    std::string_view name;
    int minArgs, maxArgs;
    ActionValue (*run)(Session& s, ActionArgs args);
};

// The longest action text that is run at all.
inline constexpr std::size_t kMaxActionLength = 4096;

class ActionRunner {
public:
    using ScreenLookup = std::function<MenuScreenRef(std::string_view)>;
    ActionRunner(Session& s, std::span<const ActionOp> ops, ScreenLookup screens);
    ~ActionRunner();

    // Checks and runs an action text; false (with a line in the engine's log naming the fault)
    // when it is refused, in which case none of it ran. "" runs nothing and is no fault.
    bool Run(std::string_view text);
    // Only the check; the reason of a refusal goes to `why`.
    bool Check(std::string_view text, std::string& why) const;

    struct Program;

private:
    std::unique_ptr<Program> Parse(std::string_view text, std::string& why) const;
    void Execute(const Program& p);

    Session& S;
    std::span<const ActionOp> ops_;
    ScreenLookup screens_;
};

}  // namespace grim
