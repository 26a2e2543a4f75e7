// INP of the headless engine, with the engine's built-in key names.
#include "headless/HeadlessInput.h"

#include <cctype>

namespace grim::headless {

namespace {

// Answers what is pressed from a snapshot of the running frame. The press and release calls change
// only the held sets; BeginFrame copies these into what Action, UIAction and Key read, so it must
// run once per frame, and a press let go before the next BeginFrame is never seen. RemoveAction
// and Reset change the snapshot and leave the held input alone. Beside this, two name tables,
// filled by the constructor, lead from short to engine names and back.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The engine's key names: the console's short name and the engine's long name.
struct KeyName {
    const char* shortName;
    const char* engName;
};
constexpr KeyName kKeyNames[] = {
    {"Enter", "Return"},
    {"RCtrl", "Right Ctrl"},
    {"LCtrl", "Left Ctrl"},
    {"RShift", "Right Shift"},
    {"LShift", "Left Shift"},
    {"Alt", "Alt"},
    {"Up", "Cursor Up"},
    {"Down", "Cursor Down"},
    {"Left", "Cursor Left"},
    {"Right", "Cursor Right"},
    {"Space", "Space"},
    {"Esc", "Escape"},
    {"Tab", "Tab"},
    {"Backspace", "Backspace"},
    {"Insert", "Insert"},
    {"Delete", "Delete"},
    {"Home", "Home"},
    {"End", "End"},
    {"PgUp", "Page Up"},
    {"PgDn", "Page Down"},
    {"LBracket", "["},
    {"RBracket", "]"},
    {"Semicolon", ";"},
    {"Quote", "'"},
    {"Minus", "-"},
    {"Plus", "="},
    {"BSlash", "\\"},
    {"Tilde", "~"},
    {"Comma", ","},
    {"Period", "."},
    {"Slash", "/"},
    {"NumpadMulti", "Num *"},
    {"NumpadAdd", "Num +"},
    {"NumpadSub", "Num -"},
    {"NumpadDec", "Num ."},
    {"NumpadDiv", "Num /"},
    {"Mouse1", "Mouse 1"},
    {"Mouse2", "Mouse 2"},
    {"Mouse3", "Mouse 3"},
    {"MWheelUp", "Mouse Wheel Up"},
    {"MWheelDown", "Mouse Wheel Down"},
};

}  // namespace

HeadlessInput::HeadlessInput() {
    for (const KeyName& k : kKeyNames) AddKeyName(k.shortName, k.engName);
    for (char c = 'A'; c <= 'Z'; ++c) AddKeyName(std::string(1, c), std::string(1, c));
    for (char c = '0'; c <= '9'; ++c) AddKeyName(std::string(1, c), std::string(1, c));
    for (int i = 1; i <= 12; ++i) AddKeyName("F" + std::to_string(i), "F" + std::to_string(i));
}

void HeadlessInput::AddKeyName(const std::string& shortName, const std::string& engName) {
    // Only the short name is folded to capitals, so "pgup" and "PgUp" both find "Page Up", while
    // engine names must match letter for letter.
    shortToEng_[Upper(shortName)] = engName;
    engToShort_[engName] = shortName;
}

void HeadlessInput::BeginFrame(double realDelta) {
    frameActions_ = heldActions_;
    frameUIActions_ = heldUIActions_;
    // Known keys are aged before new ones come in, since a key added first would turn from 1 to 2
    // in the same frame. A key held for two frames and then let go reads 1, 2, 0; one released and
    // pressed again between two frames stays at 2.
    for (auto it = keyState_.begin(); it != keyState_.end();) {
        if (!heldKeys_.count(it->first)) {
            it = keyState_.erase(it);
        } else {
            it->second = 2;
            ++it;
        }
    }
    // Keys already at 2 are left alone by try_emplace; only new ones get 1.
    for (int code : heldKeys_) keyState_.try_emplace(code, 1);
    realTime_ += realDelta;
}

void HeadlessInput::PressAction(std::uint32_t action) {
    heldActions_ |= action;
}
void HeadlessInput::ReleaseAction(std::uint32_t action) {
    heldActions_ &= ~action;
}
void HeadlessInput::PressUIAction(std::uint32_t a) {
    heldUIActions_.insert(a);
}
void HeadlessInput::ReleaseUIAction(std::uint32_t a) {
    heldUIActions_.erase(a);
}
void HeadlessInput::PressKey(int code) {
    heldKeys_.insert(code);
}
void HeadlessInput::ReleaseKey(int code) {
    heldKeys_.erase(code);
}

bool HeadlessInput::Action(std::uint32_t action) const {
    // True when at least one of the given bits is down.
    return (frameActions_ & action) != 0;
}
bool HeadlessInput::UIAction(std::uint32_t a) const {
    return frameUIActions_.count(a) != 0;
}
void HeadlessInput::RemoveAction(std::uint32_t action) {
    // Hides the action until the next BeginFrame, which brings it back if it is still held.
    frameActions_ &= ~action;
}

int HeadlessInput::Key(int code) const {
    auto it = keyState_.find(code);
    return it == keyState_.end() ? 0 : it->second;
}

double HeadlessInput::GetTime() const {
    // A time source, once set, takes the place of the summed frame times.
    return timeSource_ ? timeSource_() : realTime_;
}
double HeadlessInput::GetTimeMultiplier() const {
    return timeMultiplier_;
}
void HeadlessInput::SetTimeMultiplier(double m) {
    timeMultiplier_ = m;
}
void HeadlessInput::TakeScreenshot() {
    ++screenshots_;
}

std::string HeadlessInput::GetEngNameByShortName(const std::string& shortName) const {
    auto it = shortToEng_.find(Upper(shortName));
    return it == shortToEng_.end() ? "None" : it->second;
}

std::string HeadlessInput::GetShortNameByEngName(const std::string& engName) const {
    auto it = engToShort_.find(engName);
    return it == engToShort_.end() ? "None" : it->second;
}

void HeadlessInput::BindKeyCommand(const std::string& shortName, const std::string& line) {
    // A second command for the same name replaces the first.
    keyBinds_[shortName] = line;
}

void HeadlessInput::LoadBindings() {
    bindingsLoaded_ = true;
}
void HeadlessInput::ResetTimer() {
    ++timerResets_;
}

void HeadlessInput::Reset() {
    // What the frame reports is forgotten; what the driver still holds is reported again next frame.
    frameActions_ = 0;
    frameUIActions_.clear();
    // A key still held has no state left and so counts as newly pressed, 1, in the next frame.
    keyState_.clear();
    ++resets_;
}

}  // namespace grim::headless
