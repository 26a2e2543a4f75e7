// CONSOLE: the console window, its messages and demo playback.
#pragma once

#include <cstdint>
#include <string>

namespace grim {

class CONSOLE {
public:
    virtual ~CONSOLE() = default;
    virtual void AddMessage(const std::string& text) = 0;
    // Writes a line into the console's own scroll-back.
    virtual void Print(const std::string& text) = 0;
    // Replaces the text of the console's edit line.
    virtual void SetCurrentText(const std::string& text) = 0;
    // Opens (true) or closes the console in a ConsoleMode.
    virtual void Activate(bool on, int mode) = 0;
    virtual bool IsActive() const = 0;
    virtual void DemoPlay(const std::string& name) = 0;
    virtual bool DemoIsPlaying() const = 0;
    virtual void SetMPMsgColor(int r, int g, int b) = 0;
    virtual void SetMPMsgPosition(int x, int y) = 0;
    // The multiplayer message line's font, its font texture ("" for none) and size.
    virtual void SetMPMsgFont(const std::string& font, const std::string& fontTexture, int size) = 0;
    // The demo recorder's record of a player in this frame: its entity (-1 for none), its vertical
    // view angle as the demo code (0..65535 over a half turn), its health and armour.
    virtual void DemoRecordPlayer(std::int64_t entity, double angleCode, double health, double armor) = 0;
    // The console's demo commands: a playback (timed, and writing each frame as a picture), a
    // recording into a demo file, and stopping either. The engine refuses a name that is no plain
    // file name, with a line in its log, and answers false.
    virtual bool DemoPlayTimed(const std::string& name, bool timed, bool writeFrames) = 0;
    virtual bool DemoRecord(const std::string& name) = 0;
    virtual void DemoStop() = 0;
    // The text of the edit line.
    virtual std::string GetCurrentText() const = 0;
};

}  // namespace grim
