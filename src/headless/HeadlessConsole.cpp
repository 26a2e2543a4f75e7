// CONSOLE of the headless engine.
#include "headless/HeadlessConsole.h"

#include "headless/HeadlessDemo.h"

namespace grim::headless {

// Keeps what the console is asked to do in plain members that its readers give back later. Added
// messages and printed lines go to separate lists but share one callback, called after the text is
// stored. Timed playback and recording requests pass a name check first, while DemoPlay stores its
// name as given.
void HeadlessConsole::AddMessage(const std::string& text) {
    messages_.push_back(text);
    if (onMessage_) onMessage_(text);
}

void HeadlessConsole::Print(const std::string& text) {
    printed_.push_back(text);
    // The callback is held by reference, so one that is set after construction is still seen; an
    // empty one is skipped.
    if (onMessage_) onMessage_(text);
}

void HeadlessConsole::SetCurrentText(const std::string& text) {
    text_ = text;
}
void HeadlessConsole::Activate(bool on, int mode) {
    open_ = on, mode_ = mode;
}
bool HeadlessConsole::IsActive() const {
    return open_;
}
void HeadlessConsole::DemoPlay(const std::string& name) {
    demosPlayed_.push_back(name);
}
bool HeadlessConsole::DemoIsPlaying() const {
    return demoPlaying_;
}
void HeadlessConsole::SetMPMsgColor(int r, int g, int b) {
    mpMsgColor_ = {r, g, b};
}
void HeadlessConsole::SetMPMsgPosition(int x, int y) {
    mpMsgPos_ = {x, y};
}
void HeadlessConsole::SetMPMsgFont(const std::string& font, const std::string& fontTexture, int size) {
    mpMsgFont_ = font, mpMsgFontTexture_ = fontTexture, mpMsgFontSize_ = size;
}

bool HeadlessConsole::PlainName(const std::string& name, const char* command) const {
    if (HeadlessDemo::PathOf(name)) return true;
    std::string shown;
    // A refused name may hold odd bytes, so at most its first 64 are logged, with those outside
    // printable ASCII as '?': a newline between a and b shows as a?b.
    for (char c : name.substr(0, 64)) shown += c >= 0x20 && c < 0x7f ? c : '?';
    if (system_) system_->Log(std::string(command) + " takes a plain file name (letters, digits, _ - .), not " + shown);
    return false;
}

bool HeadlessConsole::DemoPlayTimed(const std::string& name, bool timed, bool writeFrames) {
    if (!PlainName(name, "demoplay")) return false;
    demoPlaybacks_.push_back({name, timed, writeFrames});
    return true;
}

bool HeadlessConsole::DemoRecord(const std::string& name) {
    if (!PlainName(name, "demorecord")) return false;
    demoRecordings_.push_back(name);
    return true;
}

void HeadlessConsole::DemoStop() {
    ++demoStops_;
}

}  // namespace grim::headless
