// SYSTEM of the headless engine: the log and message boxes, build and version answers set by the
// driver, the interpreter's collector settings, player pawns and speed, the dedicated server's
// console.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "headless/EntityStore.h"
#include "platform/ENGINELOG.h"
#include "platform/SYSTEM.h"

namespace grim::headless {

class HeadlessSystem final : public SYSTEM {
public:
    using TextHook = std::function<void(const std::string&)>;
    // Pawns go to `store`; dedicated-server console lines go to `onConsoleMessage`, log lines to
    // `onLog`, as they happen.
    HeadlessSystem(EntityStore& store, const TextHook& onConsoleMessage, const TextHook& onLog)
        : store_(store), onConsoleMessage_(onConsoleMessage), onLog_(onLog) {}

    void MsgBox(const std::string& text) override;
    void Log(const std::string& text) override;
    bool IsFinalBuild() const override;
    bool IsDedicatedServer() const override;
    std::string GetEngineVersionString() const override;
    std::string GetGrimvaneVersionString() const override;
    bool IsOnyxEdition() const override;
    void SetCollectThreshold(int kilobytes) override;
    void FullCollect() override;
    double MemoryInUseKB() const override { return memoryKB_; }
    EntityHandle CreatePlayer(const std::string& model, bool flag) override;
    void GetPlayerSpeed(double& speed, double& jump) const override;
    void SetPlayerSpeed(double speed, double jump) override;
    void DSConsole_AddMessage(const std::string& text) override;
    void DSConsole_SetCurrText(const std::string& text) override;
    std::string LocalTimestamp() const override;
    ENGINELOG* callLog = nullptr;  // the engine's call record, set by the engine

    // ---- the driver's side ----
    void SetFinalBuild(bool on) { finalBuild_ = on; }
    void SetDedicatedServer(bool on) { dedicated_ = on; }
    void SetVersions(std::string engine, std::string game) {
        engineVersion_ = std::move(engine), gameVersion_ = std::move(game);
    }
    void SetLocalTimestamp(std::string stamp) { timestamp_ = std::move(stamp); }

    // The log's most recent lines: at least kLogTail of them once that many were logged, never
    // more than twice as many, so that a flood of lines keeps memory flat (the hook sees them all).
    static constexpr std::size_t kLogTail = 4096;
    const std::vector<std::string>& LogLines() const { return log_; }
    const std::vector<std::string>& MsgBoxes() const { return msgBoxes_; }
    int CollectThreshold() const { return collectThreshold_; }
    int FullCollections() const { return fullCollections_; }
    // The interpreter's memory, simulated: the driver sets what is in use (a collection runs when
    // it reaches the threshold) and what a collection keeps; collections that the threshold set off.
    void SetMemoryInUse(double kilobytes);
    void SetMemoryKeptByCollection(double kilobytes) { keptKB_ = kilobytes; }
    int ThresholdCollections() const { return thresholdCollections_; }
    const std::vector<std::string>& DSConsoleMessages() const { return dsConsole_; }
    const std::string& DSConsoleCurrentText() const { return dsConsoleText_; }

private:
    EntityStore& store_;
    const TextHook& onConsoleMessage_;
    const TextHook& onLog_;
    std::vector<std::string> log_, msgBoxes_;
    bool finalBuild_ = true, dedicated_ = false, onyx_ = false;
    std::string engineVersion_ = "1.4", gameVersion_ = "1.4";
    int collectThreshold_ = 0, fullCollections_ = 0, thresholdCollections_ = 0;
    double memoryKB_ = 0, keptKB_ = 0;
    void CollectIfReached();
    double playerSpeed_ = 12, playerJump_ = 6;
    std::vector<std::string> dsConsole_;
    std::string dsConsoleText_;
    std::string timestamp_ = "20000101000000";
};

}  // namespace grim::headless
