// The headless engine: a deterministic implementation of every engine library, for the host
// program and the tests. Game time comes only from the frames it is told to run, files only from
// the data and home folders it is given; what it would show or play is recorded for reading.
//
// How it is composed: each engine library of src/platform is one class of its own file pair here
// (HeadlessEntity is ENTITY, HeadlessWorld is WORLD, HeadlessFiles is FS, ...). The libraries that
// read or change entities share one EntityStore; those that need the loaded level share its fixed
// geometry (LevelGeometry: boxes and floors, which pawns stand on and traces hit) and its
// WaypointGraph (which PATH searches), both filled by WORLD's LoadMap. One library that needs
// another (the world reads its maps through FS, the world and the files log through SYSTEM) is
// handed that library's contract interface when it is made. HeadlessEngine owns the store, the
// level data and every library as members, in the order they depend on each other, fills the
// `Engine` record with them, and drives the frame. To add a library: write its class, add it as a
// member after what it needs, set its field of `Engine` in the constructor, and give its state
// readers to tests through its accessor below (Entity(), World(), ...). A library that keeps its
// own records per entity drops them when the store reports the entity's release
// (EntityStore::OnRelease).
//
// The frame, as RunFrame runs it with the frame time (real seconds x the time multiplier): the
// network's arrivals (HeadlessNet), Game_Tick, on a client its input sent to the server; then the physics step, which
// advances every animation clock by the frame time x its time scale, moves every pawn in the world over the frame time
// (by its PO_Move velocity and its body's own, under gravity unless it flies, stopped by the level's geometry:
// headless/ PawnPhysics.h), then moves every child to its parent's joint, parents first, and then advances every
// playing sound by the frame time (ending those at the end of their sample or of a fade to 0, releasing auto-deleted
// sound entities), releases the particle effects that have burnt out (headless/HeadlessParticles.h), and last hands
// what it found (collisions, landings, regions, death zones, glass, and the injected events: headless/HeadlessEvents.h)
// to the game's Game_GetMsg; then Game_Tick2, Game_Tick3, Game_Render, Game_PostRender and Game_GC. So what Game_Tick
// asks of the engine shows from Game_Tick2 on, and Game_Tick of the next frame reads the clocks and positions as the
// step left them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "headless/EntityStore.h"
#include "headless/HeadlessBillboards.h"
#include "headless/HeadlessBoard.h"
#include "headless/HeadlessBodies.h"
#include "headless/HeadlessCamera.h"
#include "headless/HeadlessConsole.h"
#include "headless/HeadlessDemo.h"
#include "headless/HeadlessEditor.h"
#include "headless/HeadlessEngineLog.h"
#include "headless/HeadlessEntity.h"
#include "headless/HeadlessEvents.h"
#include "headless/HeadlessFiles.h"
#include "headless/HeadlessHud.h"
#include "headless/HeadlessImpact.h"
#include "headless/HeadlessInput.h"
#include "headless/HeadlessItemBodies.h"
#include "headless/HeadlessMenus.h"
#include "headless/HeadlessMesh.h"
#include "headless/HeadlessModels.h"
#include "headless/HeadlessMouse.h"
#include "headless/HeadlessNet.h"
#include "headless/HeadlessParticles.h"
#include "headless/HeadlessPaths.h"
#include "headless/HeadlessPhysics.h"
#include "headless/HeadlessPlayer.h"
#include "headless/HeadlessPortHost.h"
#include "headless/HeadlessPreview.h"
#include "headless/HeadlessRenderer.h"
#include "headless/HeadlessRigid.h"
#include "headless/HeadlessScores.h"
#include "headless/HeadlessSound.h"
#include "headless/HeadlessSound2D.h"
#include "headless/HeadlessStrips.h"
#include "headless/HeadlessSystem.h"
#include "headless/HeadlessWaypoints.h"
#include "headless/HeadlessWorld.h"
#include "headless/LevelGeometry.h"
#include "headless/Screenshot.h"
#include "headless/WaypointGraph.h"
#include "platform/Engine.h"

namespace grim::headless {

// Frames with no game in them, for drivers that run only the engine (its clocks and physics).
struct NoGame final : FrameCallbacks {
    void Game_Tick(double) override {}
    void Game_Tick2(double) override {}
    void Game_Tick3(double) override {}
    void Game_Render(double) override {}
    void Game_PostRender(double) override {}
    void Game_GC() override {}
};

class HeadlessEngine {
public:
    // `dataDir` holds the game's data ("../Data/..." paths), `homeDir` the working folder
    // (config.ini, saves, screenshots). Either may be empty: files then simply do not exist.
    HeadlessEngine(std::filesystem::path dataDir = {}, std::filesystem::path homeDir = {});
    // The libraries and the `Engine` record point into this object.
    HeadlessEngine(const HeadlessEngine&) = delete;
    HeadlessEngine& operator=(const HeadlessEngine&) = delete;

    Engine& engine() { return engine_; }

    // Called for every console message and log line as it happens (the host prints them).
    std::function<void(const std::string&)> onConsoleMessage;
    std::function<void(const std::string&)> onLog;

    // ---- the libraries ----
    EntityStore& Store() { return store_; }
    HeadlessEntity& Entity() { return entity_; }
    HeadlessWorld& World() { return world_; }
    HeadlessInput& Input() { return input_; }
    HeadlessMouse& Mouse() { return mouse_; }
    HeadlessCamera& Camera() { return camera_; }
    HeadlessSound& Sound() { return sound_; }
    HeadlessRenderer& Renderer() { return renderer_; }
    HeadlessHud& Hud() { return hud_; }
    HeadlessConsole& Console() { return console_; }
    HeadlessEditor& Editor() { return editor_; }
    HeadlessFiles& Files() { return files_; }
    // The port's host: the commands that the layer sent it, in order.
    HeadlessPortHost& PortHost() { return porthost_; }
    HeadlessSystem& System() { return system_; }
    HeadlessModels& Models() { return models_; }
    HeadlessPhysics& Physics() { return physics_; }
    HeadlessMenus& Menus() { return menus_; }
    HeadlessScores& Scores() { return scores_; }
    HeadlessParticles& Particles() { return particles_; }
    HeadlessPaths& Paths() { return paths_; }
    HeadlessPlayer& Player() { return player_; }
    HeadlessBodies& Bodies() { return bodies_; }
    HeadlessItemBodies& ItemBodies() { return itemBodies_; }
    HeadlessImpact& Impact() { return impact_; }
    HeadlessEvents& Events() { return events_; }
    HeadlessNet& Net() { return net_; }
    HeadlessDemo& Demo() { return demo_; }
    HeadlessMesh& Mesh() { return mesh_; }
    HeadlessSound2D& Sound2D() { return sound2d_; }
    HeadlessStrips& Strips() { return strips_; }
    // The screenshots that INP's TakeScreenshot asks for, taken at the end of the frame.
    HeadlessScreenshots& ScreenshotWriter() { return screenshots_; }
    HeadlessPreview& Preview() { return preview_; }
    HeadlessRigid& Rigid() { return rigid_; }
    HeadlessBillboards& Billboards() { return billboards_; }
    HeadlessBoard& Board() { return board_; }
    HeadlessWaypoints& WaypointPoints() { return wpt_; }
    // The record of calls that only show, shake or sound.
    HeadlessEngineLog& CallLog() { return log_; }
    // The loaded level's fixed geometry and waypoints, as LoadMap left them.
    const LevelGeometry& Geometry() const { return geometry_; }
    const WaypointGraph& Waypoints() const { return waypoints_; }

    // ---- driving the frame, as the engine does ----
    // Runs one frame of `realDelta` real seconds: the input of the frame is latched, real time
    // advances, and the callbacks get realDelta × the time multiplier.
    void RunFrame(FrameCallbacks& game, double realDelta);
    std::uint64_t FrameNumber() const { return frame_; }

    // ---- input and settings, as tests and the host feed them ----
    void PressAction(std::uint32_t action) { input_.PressAction(action); }
    void ReleaseAction(std::uint32_t action) { input_.ReleaseAction(action); }
    void PressUIAction(std::uint32_t uiAction) { input_.PressUIAction(uiAction); }
    void ReleaseUIAction(std::uint32_t uiAction) { input_.ReleaseUIAction(uiAction); }
    void PressKey(int code) { input_.PressKey(code); }
    void ReleaseKey(int code) { input_.ReleaseKey(code); }
    // Registers a key name pair ("RCTRL" <-> "Right Ctrl") beyond the built-in ones.
    void AddKeyName(const std::string& shortName, const std::string& engName) { input_.AddKeyName(shortName, engName); }
    void SetMousePos(double x, double y) { mouse_.SetPos(x, y); }
    void SetScreenSize(int w, int h) { renderer_.SetScreenSize(w, h); }
    void SetForwardVector(Vec3 f) { camera_.SetForwardVector(f); }
    void SetFinalBuild(bool on) { system_.SetFinalBuild(on); }
    void SetDedicatedServer(bool on) { system_.SetDedicatedServer(on); }
    void SetVersions(std::string engine, std::string game) { system_.SetVersions(std::move(engine), std::move(game)); }
    void SetLocalTimestamp(std::string stamp) { system_.SetLocalTimestamp(std::move(stamp)); }
    void SetDemoPlaying(bool on) { console_.SetDemoPlaying(on); }
    // Makes the next writes of files fail, as on a full disk or a read-only file.
    void SetWritesFail(bool on) { files_.SetWritesFail(on); }
    void SetReadOnly(bool on) { files_.SetReadOnly(on); }
    void SetWriteFailure(WriteStatus how) { files_.SetWriteFailure(how); }
    void SetRegistryBonuses(bool b1, bool b2, bool b3) { menus_.SetRegistryBonuses(b1, b2, b3); }

    // ---- what happened, for tests ----
    // A copy of the frame's HUD calls (the live records are HeadlessHud's DrawCalls).
    std::vector<DrawCall> FrameDrawCalls() const { return {hud_.DrawCalls().begin(), hud_.DrawCalls().end()}; }
    const std::vector<PlayedSound>& Sounds() const { return sound_.Played(); }
    const std::vector<std::string>& ConsoleMessages() const { return console_.Messages(); }
    const std::vector<std::string>& LogLines() const { return system_.LogLines(); }
    const std::vector<std::string>& MsgBoxes() const { return system_.MsgBoxes(); }
    const std::vector<std::string>& EditorOutput() const { return editor_.Output(); }
    const std::vector<std::pair<int, int>>& PostedMessages() const { return editor_.Posted(); }
    const std::vector<std::pair<std::string, std::string>>& EditorMessages() const { return editor_.Messages(); }
    const std::vector<std::string>& DemosPlayed() const { return console_.DemosPlayed(); }
    const std::map<std::string, std::string>& KeyBinds() const { return input_.KeyBinds(); }
    int ConsoleMode() const { return console_.Mode(); }
    const std::string& ConsoleCurrentText() const { return console_.CurrentText(); }
    std::tuple<int, int, int> MPMsgColor() const { return console_.MPMsgColor(); }
    std::pair<int, int> MPMsgPosition() const { return console_.MPMsgPosition(); }
    std::pair<std::string, int> MPMsgFont() const { return console_.MPMsgFont(); }
    const std::vector<std::string>& DSConsoleMessages() const { return system_.DSConsoleMessages(); }
    const std::string& DSConsoleCurrentText() const { return system_.DSConsoleCurrentText(); }
    int CollectThreshold() const { return system_.CollectThreshold(); }
    int FullCollections() const { return system_.FullCollections(); }
    int Screenshots() const { return input_.Screenshots(); }
    bool BindingsLoaded() const { return input_.BindingsLoaded(); }
    int InputTimerResets() const { return input_.TimerResets(); }
    int InputResets() const { return input_.Resets(); }
    // Entities that the layer made and has not released; the map's own entities are the world's.
    std::size_t LiveEntityCount() const { return store_.Count() - world_.MapEntityCount(); }
    std::size_t MapEntityCount() const { return world_.MapEntityCount(); }
    const EntityState* FindEntity(EntityHandle e) const { return store_.Find(e); }
    int DecalSystemReloads() const { return entity_.DecalSystemReloads(); }
    const std::string& LoadedMap() const { return world_.LoadedMap(); }
    const WorldSwitches& WorldState() const { return world_.Switches(); }
    std::size_t LiveMaterialCount() const { return hud_.LiveMaterialCount(); }
    const LoadingScreenState& LoadingScreen() const { return menus_.LoadingScreen(); }
    bool MenuActive() const { return menus_.Active(); }
    int MapShown() const { return menus_.MapShown(); }
    const std::vector<int>& WarmUps() const { return physics_.WarmUps(); }
    using SoundProperty = HeadlessSound::Property;
    const std::vector<SoundProperty>& SoundProperties() const { return sound_.Properties(); }
    const std::array<double, 5>& SoundSettings() const { return sound_.Settings(); }
    double SoundSpeedRandomizer() const { return sound_.SpeedRandomizer(); }
    Vec3 ListenerPos() const { return sound_.ListenerPos(); }
    Vec3 ListenerForward() const { return sound_.ListenerForward(); }
    double Sensitivity() const { return mouse_.Sensitivity(); }
    bool MouseShown() const { return mouse_.Shown(); }
    bool CameraInterpolation() const { return camera_.Interpolation(); }
    double CameraFOV() const { return renderer_.CameraFOV(); }
    bool DecalsKept() const { return renderer_.DecalsKept(); }
    bool ScoreTableShown() const { return scores_.Shown(); }
    int ScoreTableClears() const { return scores_.Clears(); }
    const std::filesystem::path& HomeDir() const { return files_.HomeDir(); }
    const std::filesystem::path& DataDir() const { return files_.DataDir(); }
    // Where a game path lies on disk, or nothing when it would leave its folder.
    std::optional<std::filesystem::path> Resolve(const std::string& path) const { return files_.Resolve(path); }

    // ---- library calls that tests make on the engine itself; other calls go through the
    // libraries above ----
    EntityHandle Create(int type, const std::string& resource) { return entity_.Create(type, resource); }
    bool Exists(EntityHandle e) const { return entity_.Exists(e); }
    Vec3 GetPosition(EntityHandle e) const { return entity_.GetPosition(e); }
    bool IsDrawEnabled(EntityHandle e) const { return entity_.IsDrawEnabled(e); }
    bool IsInIntersectionSolver(EntityHandle e) const { return entity_.IsInIntersectionSolver(e); }
    bool IsInWorld(EntityHandle e) const { return world_.IsInWorld(e); }
    EntityHandle FindEntityByName(const std::string& name) const { return world_.FindEntityByName(name); }
    bool Action(std::uint32_t action) const { return input_.Action(action); }
    void SetTimeMultiplier(double m) { input_.SetTimeMultiplier(m); }
    void Lock(bool on) { mouse_.Lock(on); }
    void Show(bool on) { mouse_.Show(on); }
    void SetPos(Vec3 p) { camera_.SetPos(p); }
    bool IsActive() const { return console_.IsActive(); }
    MaterialHandle GetMaterial(const std::string& texture) { return hud_.GetMaterial(texture); }
    EntityHandle CreatePlayer(const std::string& model, bool flag) { return system_.CreatePlayer(model, flag); }
    void GetPlayerSpeed(double& speed, double& jump) const { system_.GetPlayerSpeed(speed, jump); }
    void SetPlayerSpeed(double speed, double jump) { system_.SetPlayerSpeed(speed, jump); }
    void Activate(bool on) { menus_.Activate(on); }

private:
    // The engine's own work between Game_Tick and Game_Tick2 (see the top of this file).
    void PhysicsStep(double delta, FrameCallbacks& game);

    // In dependency order: a library is made after those it is handed.
    HeadlessEngineLog log_;
    EntityStore store_;
    HeadlessSystem system_{store_, onConsoleMessage, onLog};
    HeadlessPortHost porthost_;
    HeadlessFiles files_;
    HeadlessModels models_{store_, files_, system_};
    LevelGeometry geometry_;
    WaypointGraph waypoints_;
    SphereGrid sphereGrid_;  // of the bodies' spheres, shared by the world's and the players' balls' traces
    HeadlessEntity entity_{store_, models_, geometry_};
    HeadlessWorld world_{store_, files_, system_, geometry_, waypoints_, sphereGrid_};
    HeadlessInput input_;
    HeadlessMouse mouse_;
    HeadlessCamera camera_;
    HeadlessSound sound_{store_, entity_, files_, system_};
    HeadlessRenderer renderer_;
    HeadlessHud hud_;
    HeadlessConsole console_{onConsoleMessage};
    HeadlessEditor editor_;
    HeadlessPhysics physics_{store_};
    HeadlessMenus menus_;
    HeadlessScores scores_;
    HeadlessParticles particles_{store_};
    HeadlessPaths paths_{waypoints_};
    HeadlessPlayer player_{store_, system_, geometry_};
    HeadlessBodies bodies_{store_, models_.Catalogue(), geometry_};
    HeadlessItemBodies itemBodies_{store_, bodies_, geometry_};
    HeadlessImpact impact_{store_, geometry_, sphereGrid_};
    HeadlessEvents events_{store_, geometry_};
    HeadlessNet net_{store_, system_};
    HeadlessDemo demo_{store_, console_, files_, system_};
    HeadlessMesh mesh_{store_};
    HeadlessSound2D sound2d_{log_};
    HeadlessStrips strips_{system_};
    HeadlessScreenshots screenshots_{{geometry_, waypoints_, store_, paths_, hud_}, files_, system_};
    int screenshotsSeen_ = 0;  // of INP's requests, those handed on
    HeadlessPreview preview_{log_, camera_};
    HeadlessRigid rigid_{store_, bodies_, impact_};
    HeadlessBillboards billboards_{store_};
    HeadlessBoard board_;
    HeadlessWaypoints wpt_{waypoints_};

    Engine engine_;
    std::uint64_t frame_ = 0;
};

}  // namespace grim::headless
