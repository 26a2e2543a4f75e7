// SYSTEM of the headless engine: a message box is also a log line.
#include "headless/HeadlessSystem.h"

#include <algorithm>

#include "headless/HeadlessEntity.h"
#include "platform/Codes.h"

namespace grim::headless {

namespace {

// Appends a line to a kept tail, dropping its oldest half once it holds twice the tail.
void KeepTail(std::vector<std::string>& lines, const std::string& text) {
    // Trimming comes before the append, so the list never passes 8192 lines: at 8192 the oldest
    // 4096 go and the new line makes 4097. One erase then serves the next 4095 appends.
    if (lines.size() >= 2 * HeadlessSystem::kLogTail)
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(HeadlessSystem::kLogTail));
    lines.push_back(text);
}

}  // namespace

void HeadlessSystem::MsgBox(const std::string& text) {
    KeepTail(msgBoxes_, text);
    // Going through Log gives the box a prefixed line in the log's tail and passes it to the log
    // hook too.
    Log("MsgBox: " + text);
}

void HeadlessSystem::Log(const std::string& text) {
    KeepTail(log_, text);
    // The line is stored before the hook runs, so a hook that reads LogLines finds it there. An
    // empty hook is skipped, as calling an empty std::function throws.
    if (onLog_) onLog_(text);
}

bool HeadlessSystem::IsFinalBuild() const {
    return finalBuild_;
}
bool HeadlessSystem::IsDedicatedServer() const {
    return dedicated_;
}
std::string HeadlessSystem::GetEngineVersionString() const {
    return engineVersion_;
}
std::string HeadlessSystem::GetGrimvaneVersionString() const {
    return gameVersion_;
}
bool HeadlessSystem::IsOnyxEdition() const {
    return onyx_;
}
void HeadlessSystem::SetCollectThreshold(int kilobytes) {
    collectThreshold_ = kilobytes;
    // A lowered threshold acts at once: with 500 KB in use, setting 400 collects here.
    CollectIfReached();
}
void HeadlessSystem::FullCollect() {
    ++fullCollections_;
    // The minimum keeps a collection from raising the use: 300 KB in use with 500 kept stays 300.
    memoryKB_ = std::min(memoryKB_, keptKB_);
}
void HeadlessSystem::SetMemoryInUse(double kilobytes) {
    memoryKB_ = kilobytes;
    CollectIfReached();
}
// A threshold of 0 or less is the collector's own pacing, which the simulation leaves out.
void HeadlessSystem::CollectIfReached() {
    // The negated comparison also turns away a NaN. Reaching the threshold exactly is enough to
    // collect.
    if (collectThreshold_ <= 0 || !(memoryKB_ >= collectThreshold_)) return;
    ++thresholdCollections_;
    memoryKB_ = std::min(memoryKB_, keptKB_);
}

// The unnamed flag is ignored. Listing the pawn under Bodies is what lets HeadlessWorld's sphere
// traces visit it.
EntityHandle HeadlessSystem::CreatePlayer(const std::string& model, bool) {
    auto [e, s] = store_.Add(ETypes::Model, model);
    s.pawn = true;
    s.po = HeadlessEntity::MakePawn(BodyTypes::Player, 1, ECollisionGroups::PlayerBody);
    store_.List(e, WorkList::Bodies, true);
    store_.List(e, WorkList::Players, true);
    return e;
}

void HeadlessSystem::GetPlayerSpeed(double& speed, double& jump) const {
    speed = playerSpeed_, jump = playerJump_;
}
void HeadlessSystem::SetPlayerSpeed(double speed, double jump) {
    if (callLog) callLog->Record("SetPlayerSpeed", {speed, jump});
    playerSpeed_ = speed, playerJump_ = jump;
}

void HeadlessSystem::DSConsole_AddMessage(const std::string& text) {
    KeepTail(dsConsole_, text);
    if (onConsoleMessage_) onConsoleMessage_(text);
}

void HeadlessSystem::DSConsole_SetCurrText(const std::string& text) {
    dsConsoleText_ = text;
}
std::string HeadlessSystem::LocalTimestamp() const {
    return timestamp_;
}

}  // namespace grim::headless
