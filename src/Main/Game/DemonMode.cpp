// Slow motion and demon mode, single game only. Each runs as a process that ends by itself
// (Main/Game/CardProcesses.h); switching either off early ends its process at once.
#include <cmath>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Game/CardProcesses.h"
#include "Main/Session.h"

namespace grim {

namespace {

constexpr int kDemonSlot = 10;
constexpr const char* kDemonWeapon = "DemonGun";

// A caller's time: used when it is a finite number, else the fallback.
double Given(const std::optional<double>& v, double fallback) {
    return v && std::isfinite(*v) ? *v : fallback;
}

// A copy of a process template; a fresh process of its class when the template is missing or of
// another class.
template <class T>
std::unique_ptr<T> CloneProcess(Session& s, std::string_view key) {
    std::unique_ptr<CObject> made = s.Templates.CloneTemplate(key);
    if (auto* p = dynamic_cast<T*>(made.get())) {
        made.release();
        return std::unique_ptr<T>(p);
    }
    return std::make_unique<T>();
}

// Starts a slow-motion process and makes it the game's.
void StartSlowMotion(Session& s, double speed, double fadeIn, double hold, double fadeOut) {
    std::unique_ptr<PBulletTimeControler> proc = CloneProcess<PBulletTimeControler>(s, "PBulletTimeControler.CProcess");
    proc->New(speed, fadeIn, hold, fadeOut);
    ++s.Game.SlowMotionTrace.runs;
    s.Game._BTimeProc = Ref<CObject>(s.AddObject(std::move(proc), 1, {}, {}, true));
    s.Game.BulletTime = true;
}

}  // namespace

void CGame::EnableBulletTime(bool enable) {
    if (GMode != GModes::SingleGame) return;
    if (enable) {
        if (IsDemon || BulletTime) return;
        const Table* tweak = S.Tweak.AsTable() ? S.Tweak.AsTable()->Get("BulletTime").AsTable() : nullptr;
        const double fadeIn = tweak ? tweak->Get("FadeInTime").AsNumber(0.5) : 0.5;
        const double fadeOut = tweak ? tweak->Get("FadeOutTime").AsNumber(0.5) : 0.5;
        StartSlowMotion(S, BulletTimeSlowdown, fadeIn, GoldenEnableTime - fadeIn - fadeOut, fadeOut);
        return;
    }
    if (auto* proc = dynamic_cast<PBulletTimeControler*>(_BTimeProc.get())) {
        proc->Stop();
        S.GObjects.ToKill(proc);
    }
    BulletTime = false;
    _BTimeProc.reset();
}

CObject* CGame::EnableDemon(bool enable, const DemonOptions& opts) {
    if (GMode != GModes::SingleGame) return nullptr;
    CPlayer* player = S.Player.get();
    if (!enable) {
        auto* proc = dynamic_cast<DemonFX*>(_DemonProc.get());
        if (player) {
            player->EnabledWeapons.erase(kDemonSlot);
            // Ended early or at its end, demon mode gives back the weapon held before it.
            if (player->GetCurWeaponSlotIndex() == kDemonSlot) {
                const int back = proc && player->SlotEnabled(proc->prevSlot) ? proc->prevSlot : 1;
                IsDemon = false;  // the change back is no demon's
                player->WeaponChangeConfirmation(back);
            }
        }
        if (proc) S.GObjects.ToKill(proc);
        EnableBulletTime(false);
        IsDemon = false;
        _DemonProc.reset();
        return nullptr;
    }

    EnableDemon(false);
    if (!player || player->_Entity == NoEntity) return nullptr;
    IsDemon = true;
    if (!opts.dontCount.value_or(false)) ++TotalDemonMorphCount;

    std::unique_ptr<DemonFX> fresh = CloneProcess<DemonFX>(S, "DemonFX.CProcess");
    if (opts.time && std::isfinite(*opts.time) && *opts.time >= 0) fresh->EffectTime = *opts.time;
    auto* proc = static_cast<DemonFX*>(S.GObjects.Add(S.TempObjName(), std::move(fresh)));

    double fadeIn = 1, fadeOut = 0.2;
    if (!opts.noBulletTime.value_or(false)) {
        const double speed = Given(opts.bulletTimeSpeed, 0.5);
        fadeIn = Given(opts.fadeTime, proc->FadeInTime);
        fadeOut = Given(opts.fadeTime, proc->FadeOutTime);
        const double fades = fadeIn + fadeOut;
        // Straight in, without EnableBulletTime's refusal during demon mode.
        StartSlowMotion(S, speed, fades, proc->EffectTime - 2 * fades, fades);
    }
    proc->prevSlot = player->GetCurWeaponSlotIndex();
    proc->FadeInTime = fadeIn;
    proc->FadeOutTime = fadeOut;

    player->EnabledWeapons[kDemonSlot] = kDemonWeapon;
    player->WeaponChangeConfirmation(kDemonSlot);
    _DemonProc = Ref<CObject>(proc);
    return proc;
}

}  // namespace grim
