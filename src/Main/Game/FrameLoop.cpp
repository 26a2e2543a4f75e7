// The game's frame: the before-physics tick with its fixed 30-step logic clock, the
// after-physics tick, rendering, and the developer log.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"

namespace grim {

namespace {
constexpr double kStepsPerSecond = 30;
constexpr int kCounterWrap = 30000;
constexpr double kGridW = 1024, kGridH = 768;

// The logic clock catches up at most this much time in one frame: after a long stall (a
// debugger, a suspended machine) the game drops the rest instead of running a flood of steps
// in one frame, and no frame time can overflow the step count.
constexpr double kMaxCatchUpSeconds = 10;

// A frame time that is negative or not a number runs no steps and adds no time.
double SaneDelta(double delta) {
    // Infinity also gives 0 here, so it adds nothing, while a long finite frame is cut to the
    // catch-up limit.
    return std::isfinite(delta) && delta > 0 ? delta : 0;
}
}  // namespace

// Turns frame time into whole logic steps and carries the fraction over in TPart. From TPart 0, a
// frame of 0.125 s owes 3.75 steps: Loops is 3 and TPart 0.75. The next such frame owes 4.5, so
// Loops is 4 and TPart 0.5.
void CGame::UpdateTimer(double delta) {
    delta = std::min(SaneDelta(delta), kMaxCatchUpSeconds);
    const double tpart = std::isfinite(TPart) && TPart >= 0 && TPart < 1 ? TPart : 0;
    const double owed = delta * kStepsPerSecond + tpart;
    const double whole = std::floor(owed);
    Loops = static_cast<int>(whole);
    // The remainder stays below 1 even after rounding, which the range check on TPart above relies
    // on in the next frame.
    TPart = std::clamp(owed - whole, 0.0, std::nextafter(1.0, 0.0));
    // LevelTime grows by the capped time, so a long stall adds at most ten seconds to it.
    if (LevelStarted) LevelTime += delta;
    if (++Counter > kCounterWrap) Counter = 0;
}

void CGame::BaseTick(double delta) {
    if (WaitForServer.value_or(false)) return;
    delta = SaneDelta(delta);
    S.DELTA = delta;
    S.E.mouse->GetPos(S.MX, S.MY);
    // Must come before TickObjects and the Update loop, as both run Loops times and would
    // otherwise use the previous frame's count.
    UpdateTimer(delta);
    TickPlayers(delta);
    TickModeWork(delta);
    TickObjects(delta);
    for (int i = 0; i < Loops; ++i) Update();

    S.E.sound->SetPlayerPos(S.E.cam->GetPos());
    S.E.sound->SetPlayerOrientation(S.E.cam->GetForwardVector());
    S.Hud._showSPStats = GMode == GModes::SingleGame && S.E.inp->UIAction(UIActions::Scoreboard);
    S.Hud.Tick(delta);
    ServeRequests();

    if (GMode != GModes::SingleGame) {
        if (S.E.inp->UIAction(UIActions::SayToAll))
            S.E.console->Activate(!S.E.console->IsActive(), ConsoleMode::SayAll);
        if (S.E.inp->UIAction(UIActions::SayToTeam))
            S.E.console->Activate(!S.E.console->IsActive(), ConsoleMode::SayTeam);
        if (_voteTimeLeft > 0) {
            _voteTimeLeft -= delta;
            if (_voteTimeLeft <= 0) {
                // Zero means no vote is running. Setting it before the call makes the outer test
                // fail next frame, so one expiry is handled once.
                _voteTimeLeft = 0;
                CheckVotingStatus();
            }
        }
    }
    if (S.E.inp->UIAction(UIActions::Screenshot)) {
        Print("screenshot saved in Data/Screenshots");
        S.E.inp->TakeScreenshot();
    }
    // Saved last, so that during the next frame's ticks MX and MY hold the new mouse position and
    // OMX and OMY the one before.
    S.OMX = S.MX;
    S.OMY = S.MY;
}

std::vector<Ref<CPlayer>>& CGame::LivePlayers() {
    // Erasing moves the later entries down, so an index, iterator or reference into Players does
    // not survive a call that drops someone.
    std::erase_if(Players, [](const Ref<CPlayer>& p) { return !p; });
    return Players;
}

void CGame::TickPlayers(double delta) {
    CPlayer* local = S.Player.get();
    // With the mouse unlocked the editor has control: its hooks tick, the other players get their
    // server tick, and the local player stands still.
    if (!S.E.mouse->IsLocked()) {
        S.EditorHooks->Tick(delta);
        // Indexing and resolving each time: a tick may add a player or kill one.
        for (std::size_t i = 0; i < LivePlayers().size(); ++i) {
            CPlayer* p = Players[i].get();
            if (p && p != local) p->ServerTick(delta);
        }
        return;
    }
    if (local) {
        if (CameraFromPlayer) {
            S.PX = local->Pos.x;
            S.PY = local->Pos.y;
            S.PZ = local->Pos.z;
        }
        local->ClientTick(delta);
    }
    // A multiplayer client leaves the server half to its server. In the other modes the local
    // player, if listed in Players, gets both halves, client first.
    if (GMode != GModes::MultiplayerClient) {
        // Indexing and resolving each time: a tick may add a player or kill one.
        for (std::size_t i = 0; i < LivePlayers().size(); ++i) {
            if (CPlayer* p = Players[i].get()) p->ServerTick(delta);
        }
    }
}

void CGame::TickModeWork(double delta) {
    if (GMode == GModes::SingleGame) {
        GoldenCardCountdown(delta);
        return;
    }
    if (!Active) return;
    // A MultiplayerServer runs the server, client and common hooks, a DedicatedServer the server
    // and common ones, and a MultiplayerClient the client and common ones.
    if (IsServer()) OnMultiplayerServerTick(delta);
    if (GMode == GModes::MultiplayerServer || GMode == GModes::MultiplayerClient) OnMultiplayerClientTick(delta);
    OnMultiplayerCommonTick(delta);
}

void CGame::GoldenCardCountdown(double delta) {
    // The countdown runs in real time, also in bullet time. With the multiplier at 0 the frame's
    // real time comes from the real clock, so that a use still runs out.
    const double multiplier = S.E.inp->GetTimeMultiplier();
    const double now = S.E.inp->GetTime();
    // The frame time is already scaled, so dividing restores real time: 0.02 s at a multiplier of
    // 0.25 is 0.08 s. A zero multiplier gives infinity or NaN, which the next line replaces.
    double real = delta / multiplier;
    if (!(std::isfinite(multiplier) && multiplier > 0)) real = lastRealTime_ ? now - *lastRealTime_ : 0;
    // Stored every time, even when the division was used, so that the fallback measures one frame
    // and not the time since an earlier slowdown.
    lastRealTime_ = now;
    if (!std::isfinite(real) || real < 0) real = 0;

    GoldenEnabledLeft -= real;
    if (!GoldenEnabled) {
        // Outside a use, the same countdown limits how long the icons stay up. Its end returns
        // GoldenEnabledStart to 0, which the next use requires.
        if (GCIconsDraw && GoldenEnabledLeft <= 0) {
            GCIconsDraw = false;
            GoldenEnabledStart = 0;
            GoldenEnabledLeft = 0;
        }
        if (S.E.inp->Action(Actions::UseCards) && Difficulty > 0 && !IsDemon && GoldenEnabledStart == 0) {
            EnableGoldenCards();
            S.E.inp->RemoveAction(Actions::UseCards);
            GCIconsDraw = true;
        }
        return;
    }
    if (GoldenEnabledLeft <= 0) {
        ResetGoldenCardsVars();
        GoldenEnabled = false;
        GoldenEnabledStart = 0;
        GCIconsDraw = false;
        S.E.sound->Play2D("items/item-quad-timeout", 100, true);
        return;
    }
    const double left = GoldenEnabledLeft;
    // Blinks the icons in the last three seconds: hidden at 2.7, 1.7 and 0.7 s left, shown at 2.2,
    // 1.2 and 0.3.
    const bool hidden = (left > 2.5 && left < 3) || (left > 1.5 && left < 2) || (left > 0.5 && left < 1);
    GCIconsDraw = !hidden;
}

void CGame::TickObjects(double delta) {
    // While inactive, objects are synchronized and killed ones removed, but currentTime does not
    // advance and the frame's steps are dropped for them.
    if (!Active) {
        S.GObjects.Synchronize(delta);
        S.GObjects.DeleteKilled();
        return;
    }
    S.GObjects.Tick(delta);
    // The level object is no registry object: its frame, steps and timers run here.
    std::shared_ptr<CLevel> lev = S.Lev;
    // The local shared pointer keeps this level alive through the whole loop below, even if a step
    // puts another one in S.Lev.
    if (lev) lev->Tick(delta);
    for (int i = 0; i < Loops; ++i) {
        ++currentTime;
        S.GObjects.Update();
        if (lev) lev->Update();
        // A sound still counts during its last step: with lastStep 120 it survives step 120 and
        // goes at step 121.
        std::erase_if(S.ActiveSounds, [this](const ActiveSound& s) { return s.lastStep < currentTime; });
    }
}

void CGame::Update() {
    CPlayer* local = S.Player.get();
    if (!local) return;
    if (local->SoulsCount >= Demon_Counter && !S.GObjects.Find("Lucifer_001")) {
        Demon_Counter = Demon_HowManyCorpses;
        local->SoulsCount = 0;
        EnableDemon(true);
        ++DemonMorphCount;
    } else if (FlashDemon && local->SoulsCount >= Demon_Counter - 2 && local->SoulsCount < Demon_Counter) {
        DemonOptions flash;
        flash.time = 0.7;
        flash.noBulletTime = false;
        flash.fadeTime = 0.2;
        flash.dontCount = true;
        EnableDemon(true, flash);
        FlashDemon = false;
    }
}

void CGame::ServeRequests() {
    CPlayer* local = S.Player.get();
    if (S.E.inp->UIAction(UIActions::QuickSave) && local && !local->_died) {
        if (Difficulty < 3) {
            S.Saves.Save("0", "Quick", Value(), false);
        } else {
            S.E.console->AddMessage(S.Languages.Text(684));
        }
    }
    if (S.E.inp->UIAction(UIActions::QuickLoad)) {
        if (auto slot = S.Saves.FindLastSave("Quick")) S.Saves.Load(*slot, false, false);
    }
    if (S.SaveRequest) {
        // A save takes two frames: the first raises the checkpoint notice, and the next one saves
        // and lowers it.
        if (!S.Hud._showCheckPointInfo) {
            S.Hud._showCheckPointInfo = true;
        } else {
            const SaveRequestT req = *S.SaveRequest;
            S.Saves.Save(req.Slot, req.SType, Value(), req.Demo);
            S.SaveRequest.reset();  // cleared whatever the save's outcome
            S.Hud._showCheckPointInfo = false;
        }
    }
    if (S.LoadRequest) {
        // Copied because the request is reset before its Demo and Slot are read again.
        const LoadRequestT req = *S.LoadRequest;
        S.Saves.Load(req.Slot, req.LoadOnly, req.Demo);
        S.LoadRequest.reset();  // cleared whatever the load's outcome
        if (req.Demo) S.E.console->DemoPlay(req.Slot);
    }
    if (S.StringToDo) {
        // Run from a copy, so that a statement which assigns StringToDo does not destroy the
        // function being executed.
        Statement run = S.StringToDo;
        run(S);
        S.StringToDo = nullptr;  // a statement set while running is dropped with it
    }
}

void CGame::Tick2(double delta) {
    delta = SaneDelta(delta);
    const bool locked = S.E.mouse->IsLocked();
    // The view is placed before the objects' and the local player's second ticks, so both see this
    // frame's camera.
    if (S.Player && CameraFromPlayer && locked) UpdateViewFromPlayer();
    if (Active) S.GObjects.Tick2(delta);
    if (CPlayer* local = S.Player.get(); local && locked) local->ClientTick2(delta);
    S.E.r3d->ScreenSize(S.SCREEN_WIDTH, S.SCREEN_HEIGHT);
    ExecMsgQueue();
}

void CGame::Render(double delta) {
    if (S.E.sys->IsDedicatedServer() || WaitForServer.value_or(false)) return;
    S.GObjects.Render(SaneDelta(delta));
}

void CGame::PostRender(double delta) {
    if (S.E.sys->IsDedicatedServer() || WaitForServer.value_or(false)) return;
    delta = SaneDelta(delta);
    if (S.MPCfg.GameState == GameStates::WarmUp) DrawWarmUpBanner();
    S.GObjects.PostRender(delta);
    if (S.E.mouse->IsLocked()) {
        if (CPlayer* local = S.Player.get()) local->ClientRender(delta);
        S.Hud.Render(delta);
    } else {
        S.EditorHooks->Render(delta);
    }
    if (GCIconsDraw && GCCount > 0) DrawGoldenCardIcons();
}

void CGame::DrawWarmUpBanner() {
    int w = 0, h = 0;
    S.E.r3d->ScreenSize(w, h);
    // Layout is written for a 1024 by 768 grid. At 1920 by 1080, sx is 1.875 and sy 1.40625, so
    // the border starts at 622.5, 28.125.
    const double sx = w / kGridW, sy = h / kGridH;
    HUD& hud = PostRenderEnv ? *PostRenderEnv : *S.E.hud;
    hud.DrawBorder(332 * sx, 20 * sy, 380 * sx, 60 * sy);
    hud.PrintXY(-1, 40.0 * h / kGridH, "Warm Up", "timesbd", 230, 161, 97, 26);
}

void CGame::DrawGoldenCardIcons() {
    int w = 0, h = 0;
    S.E.r3d->ScreenSize(w, h);
    const double sx = w / kGridW, sy = h / kGridH;
    // Centres a row of 60-unit slots on x 512: three cards start at 422, two at 452.
    const double left = 512 - GCCount * 60 / 2.0;
    const double top = kGridH - 96;
    HUD& hud = PostRenderEnv ? *PostRenderEnv : *S.E.hud;
    for (int k = 0; k < 3; ++k) {
        // The first slot is drawn even without a material. A skipped later slot leaves its gap,
        // since the position follows k.
        if (k > 0 && GCIcons[k] == NoMaterial) continue;
        hud.DrawQuadRGBA(GCIcons[k], (left + k * 60) * sx, top * sy, 55 * sx, 92 * sy, GCIconsColor[0], GCIconsColor[1],
                         GCIconsColor[2], 180);
    }
}

CPlayer* CGame::FindPlayerByClientID(int clientId) {
    for (const Ref<CPlayer>& r : LivePlayers()) {
        // No null test is needed, because LivePlayers has just removed the empty references and
        // nothing in this loop changes the list.
        if (CPlayer* p = r.get(); p->ClientID == clientId) return p;
    }
    return nullptr;
}

void CGame::Print(const std::string& text) {
    if (S.E.sys->IsFinalBuild()) return;
    char head[32];
    // Thirty logic steps make a second, so step 45 is headed "1.50: ". The longest int value still
    // fits the buffer.
    std::snprintf(head, sizeof head, "%.2f: ", currentTime / 30.0);
    S.E.editor->OutputText(head + text);
}

void CGame::BaseGC() {
    const bool big = GMode == GModes::SingleGame || GMode == GModes::DedicatedServer;
    S.E.sys->SetCollectThreshold(big ? 30000 : 15000);
}

}  // namespace grim
