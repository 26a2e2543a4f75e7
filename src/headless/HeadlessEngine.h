// The headless engine: a deterministic implementation of every engine library, for the host
// program and the tests. Game time comes only from the frames it is told to run, files only from
// the data and home folders it is given; what it would show or play is recorded for reading.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/Engine.h"

namespace grim::headless {

// One HUD drawing call of a frame, with its arguments.
struct DrawCall {
    enum Kind { Quad, Border, Text } kind = Quad;
    MaterialHandle material = NoMaterial;
    double x = 0, y = 0, w = 0, h = 0;
    int r = 0, g = 0, b = 0, a = 0;
    std::string text, font;
    int size = 0;
};

struct PlayedSound {
    std::string name;
    double volume = 0;
    bool once = false;
    std::optional<Vec3> at;
};

struct EntityState {
    int type = 0;
    std::string resource;
    Vec3 pos, rot, vel;
    double scale = 1;
    bool visible = true;
    bool gunPass = false;
    bool inWorld = false;
    bool inTracer = true;
    std::string anim;  // the animation last started on its model
    bool animLoop = false;
    bool deathZoneTest = false;
    bool movedByExplosions = true;
    bool pawn = false;       // made by CreatePlayer
    bool mapEntity = false;  // a named entity of the loaded map, owned by the world
};

// The loading screen as the menu library shows it.
struct LoadingScreenState {
    bool active = false;
    int level = 0;
    std::optional<std::string> sketch;
    std::string name;
    int steps = 0, extra = 0;
    int progress = 0;  // steps advanced since it was last opened
    int opened = 0;    // times it was opened
};

// The world-wide switches, as the layer last set them.
struct WorldSwitches {
    bool gameVisible = true, demonFX = false, occlude = true;
    double fog = 0, worldSpeed = 1;
    int lateVBsBegun = 0, lateVBsEnded = 0, entityUpdates = 0, tweaksApplied = 0;
};

class HeadlessEngine final : public ENTITY,
                             public WORLD,
                             public INP,
                             public MOUSE,
                             public CAM,
                             public SOUND,
                             public R3D,
                             public HUD,
                             public CONSOLE,
                             public EDITOR,
                             public FS,
                             public SYSTEM,
                             public MDL,
                             public PHYSICS,
                             public GMENU,
                             public MPSTATS {
public:
    // `dataDir` holds the game's data ("../Data/..." paths), `homeDir` the working folder
    // (config.ini, saves, screenshots). Either may be empty: files then simply do not exist.
    HeadlessEngine(std::filesystem::path dataDir = {}, std::filesystem::path homeDir = {});

    Engine& engine() { return engine_; }

    // ---- driving the frame, as the engine does ----
    // Runs one frame of `realDelta` real seconds: the input of the frame is latched, real time
    // advances, and the callbacks get realDelta × the time multiplier.
    void RunFrame(FrameCallbacks& game, double realDelta);
    std::uint64_t FrameNumber() const { return frame_; }

    // ---- input, as tests and the host feed it ----
    void PressAction(std::uint32_t action);
    void ReleaseAction(std::uint32_t action);
    void PressUIAction(std::uint32_t uiAction);
    void ReleaseUIAction(std::uint32_t uiAction);
    void PressKey(int code);
    void ReleaseKey(int code);
    void SetMousePos(double x, double y) { mouseX_ = x, mouseY_ = y; }
    void SetScreenSize(int w, int h) { screenW_ = w, screenH_ = h; }
    void SetForwardVector(Vec3 f) { camForward_ = f; }
    void SetFinalBuild(bool on) { finalBuild_ = on; }
    void SetDedicatedServer(bool on) { dedicated_ = on; }
    void SetVersions(std::string engine, std::string game) { engineVersion_ = std::move(engine), gameVersion_ = std::move(game); }
    void SetDemoPlaying(bool on) { demoPlaying_ = on; }
    // Makes the next writes of files fail, as on a full disk or a read-only file.
    void SetWritesFail(bool on) { writesFail_ = on; }
    // Registers a key name pair ("RCTRL" <-> "Right Ctrl") beyond the built-in ones.
    void AddKeyName(const std::string& shortName, const std::string& engName);
    void SetRegistryBonuses(bool b1, bool b2, bool b3) { bonus_[0] = b1, bonus_[1] = b2, bonus_[2] = b3; }
    void SetLocalTimestamp(std::string stamp) { timestamp_ = std::move(stamp); }

    // ---- what happened, for tests ----
    const std::vector<DrawCall>& FrameDrawCalls() const { return draws_; }
    const std::vector<PlayedSound>& Sounds() const { return sounds_; }
    const std::vector<std::string>& ConsoleMessages() const { return consoleMessages_; }
    const std::vector<std::string>& LogLines() const { return log_; }
    const std::vector<std::string>& MsgBoxes() const { return msgBoxes_; }
    const std::vector<std::string>& EditorOutput() const { return editorOutput_; }
    const std::vector<std::pair<int, int>>& PostedMessages() const { return posted_; }
    const std::vector<std::string>& DemosPlayed() const { return demosPlayed_; }
    const std::map<std::string, std::string>& KeyBinds() const { return keyBinds_; }
    int ConsoleMode() const { return consoleMode_; }
    int CollectThreshold() const { return collectThreshold_; }
    int FullCollections() const { return fullCollections_; }
    int Screenshots() const { return screenshots_; }
    // Entities that the layer made and has not released; the map's own entities are the world's.
    std::size_t LiveEntityCount() const { return entities_.size() - mapEntities_.size(); }
    std::size_t MapEntityCount() const { return mapEntities_.size(); }
    std::size_t LiveMaterialCount() const { return liveMaterials_.size(); }
    const std::string& LoadedMap() const { return loadedMap_; }
    const LoadingScreenState& LoadingScreen() const { return loading_; }
    const WorldSwitches& WorldState() const { return world_; }
    bool MenuActive() const { return menuActive_; }
    int MapShown() const { return mapShown_; }
    const std::vector<int>& WarmUps() const { return warmUps_; }
    const std::vector<std::pair<std::string, std::string>>& EditorMessages() const { return editorMsgs_; }
    const std::vector<std::string>& DSConsoleMessages() const { return dsConsole_; }
    const std::string& ConsoleCurrentText() const { return consoleText_; }
    const std::string& DSConsoleCurrentText() const { return dsConsoleText_; }
    struct SoundProperty {
        std::string name;
        double value, milliseconds;
    };
    const std::vector<SoundProperty>& SoundProperties() const { return soundProperties_; }
    const std::array<double, 5>& SoundSettings() const { return soundSettings_; }
    double SoundSpeedRandomizer() const { return soundSpeedRandomizer_; }
    double Sensitivity() const { return sensitivity_; }
    bool CameraInterpolation() const { return camInterpolation_; }
    double CameraFOV() const { return fov_; }
    bool DecalsKept() const { return keepDecals_; }
    int DecalSystemReloads() const { return decalReloads_; }
    bool BindingsLoaded() const { return bindingsLoaded_; }
    int InputTimerResets() const { return inputTimerResets_; }
    int InputResets() const { return inputResets_; }
    bool ScoreTableShown() const { return scoreShown_; }
    int ScoreTableClears() const { return scoreClears_; }
    const EntityState* FindEntity(EntityHandle e) const;
    Vec3 ListenerPos() const { return listenerPos_; }
    Vec3 ListenerForward() const { return listenerForward_; }
    const std::filesystem::path& HomeDir() const { return homeDir_; }
    const std::filesystem::path& DataDir() const { return dataDir_; }
    // Where a game path lies on disk, or nothing when it would leave its folder.
    std::optional<std::filesystem::path> Resolve(const std::string& path) const;

    // Called for every console message and log line as it happens (the host prints them).
    std::function<void(const std::string&)> onConsoleMessage;
    std::function<void(const std::string&)> onLog;

    // ---- ENTITY ----
    EntityHandle Create(int type, const std::string& resource) override;
    void Release(EntityHandle e) override;
    bool Exists(EntityHandle e) const override;
    void SetPosition(EntityHandle e, Vec3 p) override;
    Vec3 GetPosition(EntityHandle e) const override;
    void SetRotation(EntityHandle e, Vec3 euler) override;
    Vec3 GetRotation(EntityHandle e) const override;
    void SetVelocity(EntityHandle e, Vec3 v) override;
    Vec3 GetVelocity(EntityHandle e) const override;
    void SetScale(EntityHandle e, double s) override;
    void EnableDraw(EntityHandle e, bool on) override;
    bool IsDrawEnabled(EntityHandle e) const override;
    void EnableGunPass(EntityHandle e, bool on) override;
    void RemoveFromIntersectionSolver(EntityHandle e) override;
    void RemoveRagdollFromIntersectionSolver(EntityHandle e) override;
    void AddToIntersectionSolver(EntityHandle e) override;
    bool IsInIntersectionSolver(EntityHandle e) const override;
    void ReloadDecalSystem() override { ++decalReloads_; }
    void EnableDeathZoneTest(EntityHandle e, bool on) override;
    void PO_SetMovedByExplosions(EntityHandle e, bool on) override;
    // ---- WORLD ----
    void AddEntity(EntityHandle e) override;
    void RemoveEntity(EntityHandle e) override;
    bool IsInWorld(EntityHandle e) const override;
    bool LoadMap(const std::string& path) override;
    EntityHandle FindEntityByName(const std::string& name) const override;
    void LateVBsBegin() override { ++world_.lateVBsBegun; }
    void LateVBsEnd() override { ++world_.lateVBsEnded; }
    void UpdateAllEntities() override { ++world_.entityUpdates; }
    void SetGameVisible(bool on) override { world_.gameVisible = on; }
    void ApplyTweaks() override { ++world_.tweaksApplied; }
    void EnableDemonFX(bool on) override { world_.demonFX = on; }
    void SetupFog(double density) override { world_.fog = density; }
    void EnableOcclude(bool on) override { world_.occlude = on; }
    void SetWorldSpeed(double speed) override { world_.worldSpeed = speed; }
    // ---- INP ----
    bool Action(std::uint32_t action) const override;
    bool UIAction(std::uint32_t uiAction) const override;
    void RemoveAction(std::uint32_t action) override;
    int Key(int code) const override;
    double GetTime() const override { return realTime_; }
    double GetTimeMultiplier() const override { return timeMultiplier_; }
    void SetTimeMultiplier(double m) override { timeMultiplier_ = m; }
    void TakeScreenshot() override { ++screenshots_; }
    std::string GetEngNameByShortName(const std::string& shortName) const override;
    std::string GetShortNameByEngName(const std::string& engName) const override;
    void BindKeyCommand(const std::string& shortName, const std::string& line) override;
    void LoadBindings() override { bindingsLoaded_ = true; }
    void ResetTimer() override { ++inputTimerResets_; }
    void Reset() override;
    // ---- MOUSE ----
    void GetPos(double& x, double& y) const override { x = mouseX_, y = mouseY_; }
    bool IsLocked() const override { return mouseLocked_; }
    void Lock(bool on) override { mouseLocked_ = on; }
    void Show(bool on) override { mouseShown_ = on; }
    void SetSensitivity(double s) override { sensitivity_ = s; }
    // ---- CAM ----
    Vec3 GetPos() const override { return camPos_; }
    void SetPos(Vec3 p) override { camPos_ = p; }
    Vec3 GetForwardVector() const override { return camForward_; }
    void SetAng(double yaw, double pitch, double roll) override;
    void EnableInterpolation(bool on) override { camInterpolation_ = on; }
    // ---- SOUND ----
    void SetPlayerPos(Vec3 p) override { listenerPos_ = p; }
    void SetPlayerOrientation(Vec3 f) override { listenerForward_ = f; }
    void Play2D(const std::string& name, double volume, bool once) override;
    void Play3D(const std::string& name, Vec3 at, double dist1, double dist2) override;
    void SetSoundSpeedRandomizer(double spread) override { soundSpeedRandomizer_ = spread; }
    void SetSoundProperties(const std::string& name, double value, double milliseconds) override {
        soundProperties_.push_back({name, value, milliseconds});
    }
    void ApplySoundSettings(double master, double music, double sfx, double speakers, double pan) override {
        soundSettings_ = {master, music, sfx, speakers, pan};
    }
    // ---- R3D ----
    void ScreenSize(int& w, int& h) const override { w = screenW_, h = screenH_; }
    void SetCameraFOV(double degrees) override { fov_ = degrees; }
    void KeepDecals(bool on) override { keepDecals_ = on; }
    // ---- HUD ----
    MaterialHandle GetMaterial(const std::string& texture) override;
    void ReleaseMaterial(MaterialHandle m) override;
    void DrawQuadRGBA(MaterialHandle m, double x, double y, double w, double h, int r, int g, int b,
                      int a) override;
    void DrawBorder(double x, double y, double w, double h) override;
    void PrintXY(double x, double y, const std::string& text, const std::string& font, int r, int g, int b,
                 int size) override;
    std::string ColorSubstr(const std::string& text, int n) const override;
    // ---- CONSOLE ----
    void AddMessage(const std::string& text) override;
    void SetCurrentText(const std::string& text) override { consoleText_ = text; }
    void Activate(bool on, int mode) override { consoleOpen_ = on, consoleMode_ = mode; }
    bool IsActive() const override { return consoleOpen_; }
    void DemoPlay(const std::string& name) override { demosPlayed_.push_back(name); }
    bool DemoIsPlaying() const override { return demoPlaying_; }
    void SetMPMsgColor(int r, int g, int b) override { mpMsgColor_ = {r, g, b}; }
    void SetMPMsgPosition(int x, int y) override { mpMsgPos_ = {x, y}; }
    void SetMPMsgFont(const std::string& font, int size) override { mpMsgFont_ = font, mpMsgFontSize_ = size; }
    // ---- EDITOR ----
    void OutputText(const std::string& text) override { editorOutput_.push_back(text); }
    void PostMessage(int msg, int param) override { posted_.emplace_back(msg, param); }
    void OnMsg(const std::string& msg, const std::string& arg) override { editorMsgs_.emplace_back(msg, arg); }
    // ---- FS ----
    std::optional<std::string> ReadFile(const std::string& path) const override;
    bool WriteFile(const std::string& path, const std::string& contents) override;
    bool RemoveFile(const std::string& path) override;
    bool Exists(const std::string& path) const override;
    std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern,
                                       bool dirs) const override;
    std::optional<std::uint64_t> GetSize(const std::string& path) const override;
    bool CreateDirectory(const std::string& path) override;
    int DeleteFiles(const std::string& folder, const std::string& pattern) override;
    // ---- SYSTEM ----
    void MsgBox(const std::string& text) override;
    void Log(const std::string& text) override;
    bool IsFinalBuild() const override { return finalBuild_; }
    bool IsDedicatedServer() const override { return dedicated_; }
    std::string GetEngineVersionString() const override { return engineVersion_; }
    std::string GetGrimvaneVersionString() const override { return gameVersion_; }
    bool IsOnyxEdition() const override { return onyx_; }
    void SetCollectThreshold(int kilobytes) override { collectThreshold_ = kilobytes; }
    void FullCollect() override { ++fullCollections_; }
    EntityHandle CreatePlayer(const std::string& model, bool flag) override;
    void GetPlayerSpeed(double& speed, double& jump) const override { speed = playerSpeed_, jump = playerJump_; }
    void SetPlayerSpeed(double speed, double jump) override { playerSpeed_ = speed, playerJump_ = jump; }
    void DSConsole_AddMessage(const std::string& text) override;
    void DSConsole_SetCurrText(const std::string& text) override { dsConsoleText_ = text; }
    std::string LocalTimestamp() const override { return timestamp_; }
    // ---- MDL ----
    int SetAnim(EntityHandle e, const std::string& anim, bool loop) override;
    // ---- PHYSICS ----
    void WarmUp(int steps) override { warmUps_.push_back(steps); }
    // ---- GMENU ----
    void Activate(bool on) override { menuActive_ = on; }
    void ActivateLoadingScreen(bool on, int level, const std::optional<std::string>& sketch,
                               const std::string& name) override;
    void SetLoadingScreenOverall(int steps, int extra) override { loading_.steps = steps, loading_.extra = extra; }
    void LoadingProgress() override { ++loading_.progress; }
    void ShowMap() override { ++mapShown_; }
    bool GetRegistryBonus1() const override { return bonus_[0]; }
    bool GetRegistryBonus2() const override { return bonus_[1]; }
    bool GetRegistryBonus3() const override { return bonus_[2]; }
    // ---- MPSTATS ----
    void ClearAll() override { ++scoreClears_; }
    void Hide() override { scoreShown_ = false; }

    // Console state, exposed for tests.
    std::tuple<int, int, int> MPMsgColor() const { return mpMsgColor_; }
    std::pair<int, int> MPMsgPosition() const { return mpMsgPos_; }
    std::pair<std::string, int> MPMsgFont() const { return {mpMsgFont_, mpMsgFontSize_}; }
    bool MouseShown() const { return mouseShown_; }

private:
    EntityState* Find(EntityHandle e);
    void LatchInput();

    Engine engine_;
    std::filesystem::path dataDir_, homeDir_;

    std::uint64_t frame_ = 0;
    double realTime_ = 0;
    double timeMultiplier_ = 1;

    // Input: what the driver holds, and what the running frame reports.
    std::uint32_t heldActions_ = 0, frameActions_ = 0;
    std::set<std::uint32_t> heldUIActions_, frameUIActions_;
    std::set<int> heldKeys_;
    std::unordered_map<int, int> keyState_;  // code -> 1 (went down this frame) or 2 (held)
    std::map<std::string, std::string> shortToEng_, engToShort_;
    std::map<std::string, std::string> keyBinds_;

    double mouseX_ = 0, mouseY_ = 0;
    bool mouseLocked_ = true, mouseShown_ = false;
    Vec3 camPos_, camForward_{0, 0, 1};
    Vec3 listenerPos_, listenerForward_;
    int screenW_ = 1024, screenH_ = 768;

    EntityHandle nextEntity_ = 1;
    std::unordered_map<EntityHandle, EntityState> entities_;

    std::map<std::string, MaterialHandle> materials_;
    std::set<MaterialHandle> liveMaterials_;
    MaterialHandle nextMaterial_ = 1;
    std::unordered_map<std::string, EntityHandle> mapByName_;
    std::vector<EntityHandle> mapEntities_;
    std::string loadedMap_;
    WorldSwitches world_;
    LoadingScreenState loading_;
    bool menuActive_ = false;
    int mapShown_ = 0;
    std::array<bool, 3> bonus_{};
    std::vector<int> warmUps_;
    std::vector<std::pair<std::string, std::string>> editorMsgs_;
    std::vector<std::string> dsConsole_;
    std::string consoleText_, dsConsoleText_;
    std::vector<SoundProperty> soundProperties_;
    std::array<double, 5> soundSettings_{};
    double soundSpeedRandomizer_ = 0, sensitivity_ = 0, fov_ = 90;
    bool camInterpolation_ = false, keepDecals_ = false, bindingsLoaded_ = false, scoreShown_ = false;
    int decalReloads_ = 0, inputTimerResets_ = 0, inputResets_ = 0, scoreClears_ = 0;
    double playerSpeed_ = 12, playerJump_ = 6;
    std::string timestamp_ = "20000101000000";
    std::vector<DrawCall> draws_;
    std::vector<PlayedSound> sounds_;

    std::vector<std::string> consoleMessages_;
    bool consoleOpen_ = false;
    int consoleMode_ = 0;
    bool demoPlaying_ = false;
    std::vector<std::string> demosPlayed_;
    std::tuple<int, int, int> mpMsgColor_{255, 255, 255};
    std::pair<int, int> mpMsgPos_{0, 0};
    std::string mpMsgFont_;
    int mpMsgFontSize_ = 0;

    std::vector<std::string> editorOutput_;
    std::vector<std::pair<int, int>> posted_;

    std::vector<std::string> log_, msgBoxes_;
    bool finalBuild_ = true, dedicated_ = false, onyx_ = false, writesFail_ = false;
    std::string engineVersion_ = "1.4", gameVersion_ = "1.4";
    int collectThreshold_ = 0, fullCollections_ = 0, screenshots_ = 0;
};

// Whether a file name matches a pattern of "*" and "?" (case-insensitive, as the engine's file
// search is); "*.*" matches every name.
bool MatchPattern(const std::string& pattern, const std::string& name);

}  // namespace grim::headless
