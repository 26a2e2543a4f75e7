// PORTHOST of the headless engine: a stand-in of the port's native host. It records every command
// that reaches it through an open under "__port__/" (HeadlessFiles hands them over, so nothing
// touches the disk), in the order sent, and calls the layer's Rejoin at the start of the frame
// after a "rejoin".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PORTHOST.h"

namespace grim::headless {

class HeadlessPortHost final : public PORTHOST {
public:
    void SetCallbacks(PortHostCallbacks* callbacks) override { callbacks_ = callbacks; }

    // A command as the host takes it from an open.
    void Receive(std::string_view command);
    // The start of a frame: a "rejoin" of an earlier frame calls the layer back now.
    void BeginFrame();
    // The host calling Sync, as a test or the host program asks; nothing without a layer.
    void CallSync(std::optional<double> touchVisible, std::optional<double> displayHz);

    const std::vector<std::string>& Commands() const { return commands_; }
    void ClearCommands() { commands_.clear(); }
    int Rejoins() const { return rejoins_; }
    // Benchmarks keep no record: the commands are then only counted.
    void KeepRecord(bool on) { keep_ = on; }
    std::uint64_t Received() const { return received_; }

private:
    PortHostCallbacks* callbacks_ = nullptr;
    std::vector<std::string> commands_;
    bool rejoinPending_ = false;
    int rejoins_ = 0;
    bool keep_ = true;
    std::uint64_t received_ = 0;
};

}  // namespace grim::headless
