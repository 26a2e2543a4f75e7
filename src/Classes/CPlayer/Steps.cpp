// CPlayer's steps: the walking test, the head bob the camera takes, the footstep sounds of the
// level's acoustic environment and the logic sound "STEP" that monsters hear.
#include <cmath>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/GameContext.h"
#include "Main/LogicSounds.h"
#include "stock/Kit.h"

namespace grim {

namespace {

constexpr double kWalkSpeed = 2;
constexpr double kBobStart = 0.2;
constexpr double kStepTime = 0.5;
constexpr double kStepHeardNear = 8, kStepHeardFar = 12;

// The acoustic environment of the level: its current one, else the level's own.
Value AcousticEnv(const GameContext& S) {
    if (!S.Lev) return Value();
    Value env = S.Lev->GetField("_r_CurAcEnv");
    if (!env.IsTable()) env = S.Lev->GetField("Acoustics");
    return env.IsTable() ? env : Value();
}

}  // namespace

void CPlayer::Steps(double delta) {
    if (_died || !HasContext() || _Entity == NoEntity) return;
    _Walking = false;
    GameContext& s = S();
    const bool single = s.Game.GMode == GModes::SingleGame;
    const Vec3 pos = s.E.entity->GetWorldPosition(_Entity);
    constexpr std::uint32_t moves = Actions::Forward | Actions::Backward | Actions::Left | Actions::Right;
    if (s.Game.CameraFromPlayer && s.E.player->FloorCheck(_Entity) && (CurAction & moves)) {
        const Vec3 v = s.E.entity->GetVelocity(_Entity);
        _Walking = std::hypot(v.x, v.z) > kWalkSpeed;
    }
    if (_JumpSndDelay > 0) {
        _Walking = false;
        _LastStepTime = -1;
    }
    if (s.Player.get() == this && s.E.entity->PO_IsEnabled(_Entity) && _Walking) {
        _WalkTime += delta;
        const double headBob = s.Cfg.Frame().headBob;
        if (_WalkTime > kBobStart) _CamDisplacement = std::sin((_WalkTime - kBobStart) * WalkBobSpeed) * headBob / 500;
    } else {
        _CamDisplacement *= 0.8;
        _WalkTime = 0;
    }
    if (_Walking && _LastStepTime < 0) {
        if (single && (IsOnGround().hit || s.E.player->PO_IsOnLadder(_Entity))) {
            // A level without an acoustic environment has no footstep sounds; the steps still
            // count and monsters still hear them.
            const Value env = AcousticEnv(s);
            if (const Table* e = env.AsTable()) {
                const Table* player = e->Get("Player").AsTable();
                const Value& ground = player ? player->Get("_GroundName") : NilValue();
                if (ground.IsString()) s.E.sound->Play2D(ground.AsString() + (_Leg == 1 ? "_R" : "_L"), 100, true);
                if (e->Get("Spurs").Truthy()) {
                    const int n = DrawWhole(s.Rng, 1, 7);
                    s.E.sound->Play2D("MOVEMENT/ostrogi/ostroga" + std::to_string(n), 100, true);
                }
            }
            _Leg = _Leg == 1 ? 2 : 1;
            PlayLogicSound(s, "STEP", pos, kStepHeardNear, kStepHeardFar, this);
        }
        _LastStepTime = kStepTime;
    }
    _LastStep = pos;
    if (_Walking) _LastStepTime -= delta;
}

}  // namespace grim
