// Panzer_Spider's attack events and its frame hook: the shockwave (also the death blow), the
// stomps, the leg-tip explosions, the flame and the bite. See Panzer_Spider.h.
#include <cmath>

#include "Classes/CItem/CItem.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/Definitions.h"
#include "Main/Game/Game.h"
#include "Main/GameContext.h"
#include "Templates/Monsters/Panzer_Spider/Panzer_Spider.h"
#include "stock/EarthQuake.h"
#include "stock/Explosion.h"
#include "stock/Kit.h"

namespace grim {

namespace {

constexpr double kFlameRadius = 6.5;
// Sphere centres lie 6, 12.5, 19 and 25.5 along the flame; the next, 32, is past the reach. With
// radius 6.5 neighbouring spheres overlap, so there is no gap on the axis.
constexpr double kFlameFirst = 6, kFlameStep = 6.5, kFlameReach = 29;

// The rotation that turns the X axis onto `d`; none for a zero or non-finite direction.
std::optional<Quat> XAxisTo(Vec3 d) {
    const double l = Length(d);
    // Written as a negated comparison so that a NaN length is rejected too; the division below
    // then cannot be by zero.
    if (!(l > 1e-9) || !std::isfinite(l)) return std::nullopt;
    d = grim::Scale(d, 1 / l);
    // Half-way quaternion from (1, 0, 0) to d: w = 1 + x, axis = (1,0,0) x d = (0, -d.z, d.y).
    Quat q{1 + d.x, 0, -d.z, d.y};
    const double n = std::sqrt(q.w * q.w + q.y * q.y + q.z * q.z);
    // At -X both w and the axis vanish, so the half-way quaternion has no length to divide by.
    if (!(n > 1e-9)) return Quat{0, 0, 1, 0};  // d points along -X: half a turn about Y
    // For d = (0, 0, 1), q is (1, 0, -1, 0) and n is 1.414, which gives (0.707, 0, -0.707, 0): a
    // quarter turn that takes X onto Z.
    return Quat{q.w / n, 0, q.y / n, q.z / n};
}

void Quake(GameContext& S, Vec3 at, double timeOut, double range, double cam) {
    // The cast gives null when no earthquake process of this type is there, and the quake is then
    // skipped.
    if (auto* eq = dynamic_cast<EarthQuake*>(S.Game._EarthQuakeProc.get())) eq->Add(at, timeOut, range, cam, cam, 1.0);
}

// The health of an object of the registry that can take damage; nothing for one without any.
std::optional<double> HealthOf(const CObject& o) {
    if (o.IsActor()) return static_cast<const CActor&>(o).Health;
    if (const auto* item = dynamic_cast<const CItem*>(&o)) return item->Health;
    if (const auto* player = dynamic_cast<const CPlayer*>(&o)) return player->Health;
    return std::nullopt;
}

}  // namespace

Vec3 Panzer_Spider::JointAt(int which, Vec3 offset) const {
    const GameContext& S = GameCtx(*this);
    // Without an entity there is no joint frame, so the offset is added along the world axes,
    // unrotated.
    if (_Entity == NoEntity) return Add(Pos, offset);
    return S.E.mdl->TransformPointByJoint(_Entity, joints_[which], offset);
}

void Panzer_Spider::Shockwave() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    const Vec3 P = Sub(JointAt(kRoot), {0, 5, 0});
    if (!Finite(P) || !std::isfinite(P.y)) return;
    if (tune.FXwhenHit) S.AddObject(*tune.FXwhenHit, 1.0, P, {}, false);

    // The death blow replaces the rest of the shockwave: only the effect above is still spawned.
    // Both flags change before OnDamage, so code run by that call already sees the blow as dealt
    // and a nested shockwave would not repeat it.
    if (_doDeath.value_or(false)) {
        _doDeath.reset();
        _deathDone = true;
        DamageCall blow;
        blow.damage = 99999;
        OnDamage(blow);
        return;
    }
    Quake(S, P, tune.eqTimeOut, tune.eqRange, tune.eqCameraMove);

    // Stays empty without a HitDecal, and the ground explosion at the end then does not happen
    // either.
    std::optional<WORLD::TraceHit> ground;
    if (tune.HitDecal) {
        ground = S.E.world->LineTraceFixedGeom(Add(P, {0, 2, 0}), Sub(P, {0, 6, 0}));
        if (ground->hit && ground->entity != NoEntity)
            S.E.impact->SpawnDecal(ground->entity, *tune.HitDecal, P, {0, 1, 0});
    }

    CPlayer* player = S.Player.get();
    if (player && player->_Entity != NoEntity && tune.range > 0) {
        const Vec3 pp = S.E.entity->GetPosition(player->_Entity);
        const double R = Dist3D(P.x, P.y, P.z, pp.x, pp.y, pp.z);
        // A player already in the air is neither hurt nor pushed, so shockwaves in quick
        // succession do not add up.
        if (R < tune.range && !S.E.impact->PO_IsFlying(player->_Entity)) {
            S.E.impact->PO_SetPlayerFlying(player->_Entity, 0.3);
            DamageCall hit;
            // Falls off linearly to zero at the range: with damage 40 and range 20, a player at
            // distance 5 takes 30.
            hit.damage = tune.damage * (1 - R / tune.range);
            hit.attacker = this;
            player->OnDamage(hit);
            const double h = std::hypot(pp.x - P.x, pp.z - P.z);
            // The horizontal part has length 1 and the lift of 1.2 is added unnormalised; strength
            // 10 gives 10 outwards and 12 up before the random factor. Right above the centre the
            // push is straight up.
            const Vec3 dir = h > 1e-9 ? Vec3{(pp.x - P.x) / h, 1.2, (pp.z - P.z) / h} : Vec3{0, 1.2, 0};
            // Tested again because the damage call above may have cost the player its entity.
            if (player->_Entity != NoEntity)
                S.E.entity->SetVelocity(player->_Entity, grim::Scale(dir, tune.playerHitStr * S.FRand(0.9, 1.1)));
        }
    }
    // Centred 18 below the ground hit. The damage argument is 0, as the player's damage was
    // already dealt above.
    if (ground && ground->hit)
        Explosion2(S, Sub(ground->point, {0, 18, 0}), tune.explosionStren, tune.range, std::nullopt,
                   AttackTypes::Rocket, 0);
}

void Panzer_Spider::Stomp(const std::string& joint, double factor) {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    const Vec3 at = GetJointPos(joint);
    if (!Finite(at) || !std::isfinite(at.y)) return;
    // The factor scales the quake's range and camera shake only; the explosion below is the same
    // for each stomp.
    Quake(S, at, tune.StompTimeOut, tune.StompRange * factor, tune.CameraM * factor);
    Explosion2(S, at, tune.explosionWhenfStreng, tune.explosionWhenWalkRange, std::nullopt, AttackTypes::Step,
               tune.explosionWhenWalkDamage);
    AddPFX("but", 1.2, at);
    const auto hit = S.E.world->LineTraceFixedGeom(Add(at, {0, 1, 0}), Sub(at, {0, 2, 0}));
    if (hit.hit && hit.entity != NoEntity && tune.walkDecal)
        S.E.impact->SpawnDecal(hit.entity, *tune.walkDecal, hit.point, hit.normal);
}

void Panzer_Spider::WalkDamage() {
    if (!HasContext()) return;
    static constexpr JointSlot kOrder[4] = {kLeg1, kLeg2, kLeg4, kLeg3};
    if (_walkDamage < 1 || _walkDamage > 4) _walkDamage = 1;
    const Vec3 at = JointAt(kOrder[_walkDamage - 1]);
    // Advances before the checks, so a leg without a usable position costs one turn and does not
    // stall the cycle. From 3 the fourth leg slot is used, then the third, then 1 again.
    _walkDamage = _walkDamage % 4 + 1;
    if (!Finite(at) || !std::isfinite(at.y) || !(tune.explosionWhenWalkRange > 0)) return;
    Explosion2(GameCtx(*this), at, 0.2 * tune.explosionWhenWalkStreng, 0.7 * tune.explosionWhenWalkRange, std::nullopt,
               AttackTypes::Step, 0.5 * tune.explosionWhenWalkDamage);
}

bool Panzer_Spider::CheckAtak1() {
    if (!HasContext()) return false;
    const Vec3 from = Add(Pos, {0, 7, 0});
    // The heading turned by half a turn: at angle 0 the ray runs 24 units towards -Z. Only fixed
    // geometry blocks it.
    const Vec3 to =
        Add(from, {24 * std::sin(angle + 3.14159265358979323846), 0, 24 * std::cos(angle + 3.14159265358979323846)});
    return !GameCtx(*this).E.world->LineTraceFixedGeom(from, to).hit;
}

void Panzer_Spider::CheckDamageFromAtak4() {
    if (!HasContext()) return;
    // The 3 is applied in the jaw's frame and turns with it; the 4.5 is straight down in the
    // world.
    const Vec3 at = Sub(JointAt(kJaw, {0, 3, 0}), {0, 4.5, 0});
    if (!Finite(at) || !std::isfinite(at.y)) return;
    Explosion2(GameCtx(*this), at, 20, tune.eatRange, std::nullopt, AttackTypes::Step, tune.eatDamage);
}

// ---- the flame ----

void Panzer_Spider::FlameLine(Vec3& start, Vec3& end) const {
    start = JointAt(kJaw, tune.flamePos1);
    end = JointAt(kJaw, tune.flamePos2);
}

void Panzer_Spider::StartFlame() {
    if (!HasContext() || tune.flamePfx.empty()) return;
    GameContext& S = GameCtx(*this);
    Vec3 s, e;
    FlameLine(s, e);
    if (!Finite(s) || !Finite(e) || !std::isfinite(s.y) || !std::isfinite(e.y)) return;
    // The old effect is released before its handle is overwritten, and only once the new line is
    // known to be usable.
    S.E.entity->Release(_flameFX);
    _flameFX = S.AddPFX(tune.flamePfx, tune.flameSize, s, XAxisTo(Sub(e, s)));
    _flameStart = s;
    _flameEnd = e;
}

void Panzer_Spider::OnTick(double) {
    if (_flameFX == NoEntity || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    ENTITY& ent = *S.E.entity;
    // The effect can end by itself; the stale handle is dropped so that it is not moved any more.
    if (!ent.Exists(_flameFX)) {
        _flameFX = NoEntity;
        return;
    }
    Vec3 s, e;
    FlameLine(s, e);
    if (!Finite(s) || !Finite(e) || !std::isfinite(s.y) || !std::isfinite(e.y)) return;
    _flameStart = s;
    _flameEnd = e;
    ent.SetPosition(_flameFX, s);
    // With start and end at one point there is no direction, and the effect keeps its last
    // rotation.
    if (auto q = XAxisTo(Sub(e, s))) ent.SetQuaternion(_flameFX, *q);
}

void Panzer_Spider::EndFlame() {
    if (_flameFX != NoEntity && HasContext()) Ctx().E.entity->Release(_flameFX);
    _flameFX = NoEntity;
}

void Panzer_Spider::CheckFlame() {
    // Needs the line stored by StartFlame and refreshed by OnTick. Only its start and direction
    // count here; its length does not change the reach.
    if (!_flameStart || !_flameEnd || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    const Vec3 s = *_flameStart;
    const Vec3 d = Sub(*_flameEnd, s);
    const double l = Length(d);
    if (!(l > 1e-9) || !std::isfinite(l)) return;
    const Vec3 dir = grim::Scale(d, 1 / l);
    CPlayer* player = S.Player.get();
    const bool playerHere = player && player->_Entity != NoEntity;
    const Vec3 playerPoint = playerHere ? Add(S.E.entity->GetPosition(player->_Entity), {0, 0.5, 0}) : Vec3{};
    bool playerBurnt = false;

    std::vector<CObject*>& marked = flameMarked_.value;
    marked.clear();
    // Targets are gathered before anyone is burnt, so damage calls cannot disturb the walk through
    // the registry.
    S.GObjects.Elements([&](CObject& o) {
        if (o._Entity == NoEntity || o.Killed()) return;
        const auto h = HealthOf(o);
        if (h && *h > 0) marked.push_back(&o);
    });
    auto burn = [&](CObject& o) {
        DamageCall hit;
        hit.damage = tune.fireDamage;
        hit.attacker = this;
        o.OnDamage(hit);
    };
    for (double at = kFlameFirst; at < kFlameReach; at += kFlameStep) {
        const Vec3 c = Add(s, grim::Scale(dir, at));
        if (playerHere && !playerBurnt && Length(Sub(playerPoint, c)) < kFlameRadius) {
            playerBurnt = true;
            burn(*player);
        }
        for (CObject*& o : marked) {
            if (!o) continue;
            CObject* target = o;
            const Vec3 p = S.E.entity->GetPosition(target->_Entity);
            if (Length(Sub(p, c)) >= kFlameRadius) continue;
            // Cleared before the burn, so later spheres skip it: a target 16 along the axis lies
            // within both the 12.5 and the 19 sphere but is hurt once.
            o = nullptr;  // once a check
            burn(*target);
        }
    }
    // Leaves no raw object pointers behind between checks.
    marked.clear();
}

}  // namespace grim
