// CONSOLE of the headless engine: the console's lines, edit line and mode, demo playback and the
// multiplayer message style, recorded as the layer set them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/CONSOLE.h"
#include "platform/SYSTEM.h"

namespace grim::headless {

class HeadlessConsole final : public CONSOLE {
public:
    // `onMessage` is called with every message as it is added (the host prints them).
    explicit HeadlessConsole(const std::function<void(const std::string&)>& onMessage) : onMessage_(onMessage) {}

    void AddMessage(const std::string& text) override;
    void Print(const std::string& text) override;
    void SetCurrentText(const std::string& text) override;
    void Activate(bool on, int mode) override;
    bool IsActive() const override;
    void DemoPlay(const std::string& name) override;
    bool DemoIsPlaying() const override;
    void SetMPMsgColor(int r, int g, int b) override;
    void SetMPMsgPosition(int x, int y) override;
    void SetMPMsgFont(const std::string& font, const std::string& fontTexture, int size) override;
    void DemoRecordPlayer(std::int64_t entity, double angleCode, double health, double armor) override {
        demoRecord_ = PlayerRecord{entity, angleCode, health, armor};
    }
    // The last record of a player for the demo recorder, taken (and cleared) once a frame.
    struct PlayerRecord {
        std::int64_t entity = -1;
        double angleCode = 0, health = 0, armor = 0;
    };
    std::optional<PlayerRecord> TakeDemoRecord() { return std::exchange(demoRecord_, std::nullopt); }

    // Playback and recording asked by the console, each refused (with a log line) for a name
    // that is no plain file name; the records below hold what was accepted.
    bool DemoPlayTimed(const std::string& name, bool timed, bool writeFrames) override;
    bool DemoRecord(const std::string& name) override;
    void DemoStop() override;
    std::string GetCurrentText() const override { return text_; }
    // Makes refusals go to the engine's log.
    void SetLog(SYSTEM* system) { system_ = system; }
    struct DemoRequest {
        std::string name;
        bool timed = false, writeFrames = false;
    };
    const std::vector<DemoRequest>& DemoPlaybacks() const { return demoPlaybacks_; }
    const std::vector<std::string>& DemoRecordings() const { return demoRecordings_; }
    int DemoStops() const { return demoStops_; }

    void SetDemoPlaying(bool on) { demoPlaying_ = on; }
    const std::vector<std::string>& Messages() const { return messages_; }
    // The lines written with Print, in order.
    const std::vector<std::string>& Printed() const { return printed_; }
    const std::string& CurrentText() const { return text_; }
    int Mode() const { return mode_; }
    const std::vector<std::string>& DemosPlayed() const { return demosPlayed_; }
    std::tuple<int, int, int> MPMsgColor() const { return mpMsgColor_; }
    std::pair<int, int> MPMsgPosition() const { return mpMsgPos_; }
    std::pair<std::string, int> MPMsgFont() const { return {mpMsgFont_, mpMsgFontSize_}; }
    const std::string& MPMsgFontTexture() const { return mpMsgFontTexture_; }

private:
    const std::function<void(const std::string&)>& onMessage_;
    std::vector<std::string> messages_, printed_;
    std::string text_;
    bool open_ = false;
    int mode_ = 0;
    bool demoPlaying_ = false;
    std::vector<std::string> demosPlayed_;
    std::tuple<int, int, int> mpMsgColor_{255, 255, 255};
    std::pair<int, int> mpMsgPos_{0, 0};
    std::string mpMsgFont_, mpMsgFontTexture_ = "(unset)";
    int mpMsgFontSize_ = 0;
    std::optional<PlayerRecord> demoRecord_;
    SYSTEM* system_ = nullptr;
    std::vector<DemoRequest> demoPlaybacks_;
    std::vector<std::string> demoRecordings_;
    int demoStops_ = 0;
    // True for a plain demo name; else a log line that names the command.
    bool PlainName(const std::string& name, const char* command) const;
};

}  // namespace grim::headless
