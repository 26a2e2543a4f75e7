// CONSOLE of the headless engine.
#include "headless/HeadlessConsole.h"

namespace grim::headless {

void HeadlessConsole::AddMessage(const std::string& text) {
    messages_.push_back(text);
    if (onMessage_) onMessage_(text);
}

void HeadlessConsole::Print(const std::string& text) {
    printed_.push_back(text);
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

}  // namespace grim::headless
