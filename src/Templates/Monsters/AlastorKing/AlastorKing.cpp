// AlastorKing's hooks, its damage gate and its animation events: see AlastorKing.h.
#include "Templates/Monsters/AlastorKing/AlastorKing.h"

#include <cmath>
#include <numbers>

#include "Classes/CPlayer/CPlayer.h"
#include "Levels/BossLevels.h"
#include "Main/Definitions.h"
#include "Main/Game/Game.h"
#include "Main/GameContext.h"
#include "stock/Cache.h"
#include "stock/EarthQuake.h"
#include "stock/Explosion.h"

namespace grim {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr const char* kGolemModel = "stonegolem";
constexpr const char* kWallPart = "WallPart.CItem";
constexpr const char* kThorHit = "FX_Thorhit.CActor";
constexpr int kWallParts = 9;
constexpr double kWallSpeed = 22;

// Anything that is no table yields nil, so lookups can be nested: RawOf(RawOf(raw, "a"), "b") is
// nil when either level is absent, and callers need no check in between.
const Value& RawOf(const Value& raw, std::string_view key) {
    const Table* t = raw.AsTable();
    return t ? t->Get(key) : NilValue();
}
// NaN and infinity count as absent, so every value_or fallback below also covers them and no such
// number reaches a tunable read through here.
std::optional<double> NumberOf(const Value& v) {
    if (v.IsNumber() && std::isfinite(v.AsNumber())) return v.AsNumber();
    return std::nullopt;
}
// An empty string counts as absent; a later `if (HitDecal)` therefore means there is a name to
// use.
std::optional<std::string> TextOfValue(const Value& v) {
    if (v.IsString() && !v.AsString().empty()) return v.AsString();
    return std::nullopt;
}

// Hamilton product: the result turns a vector by `b` first and then by `a`. The order of the
// arguments matters, as FromNormalX shows.
Quat Mul(const Quat& a, const Quat& b) {
    return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z, a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x, a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

// The rotation whose x axis points along `n`: +x is turned onto +z, and +z onto n.
Quat FromNormalX(Vec3 n) {
    // A turn of -90 degrees about y, written with half angles: +x goes to (cos(-90°), 0,
    // -sin(-90°)) = (0, 0, 1). It stands on the right of the product because it must act before
    // the turn onto `n`.
    const Quat xToZ{std::cos(-kPi / 4), 0, std::sin(-kPi / 4), 0};
    return Mul(QuatFromNormal(n), xToZ);
}

// Unit vector on the ground plane: yaw 0 gives +z and yaw pi/2 gives +x. FireballCreate's atan2(x,
// z) is the inverse of this convention.
Vec3 Heading(double yaw) {
    return {std::sin(yaw), 0, std::cos(yaw)};
}

// The IsActor test must come before the cast. Only the model is compared, so a dead golem still
// counts here, whereas Stun filters by health and AI itself.
bool IsGolem(const CObject* o) {
    return o && o->IsActor() && static_cast<const CActor*>(o)->Model == kGolemModel;
}

}  // namespace

AlastorKing::AlastorKing() {
    _CustomAiStates.emplace_back(std::make_unique<GroundAttackAlastorB>());
    ending = EndingOf("AlastorKing");
}

// Handles and lists show as nil while they mean nothing: NoEntity, wings that are not burning, no
// open volley. An open volley with no ball yet shows as an empty table instead.
void AlastorKing::DeclareFields(FieldList<AlastorKing>& f) {
    f.Add("_canRotate", &AlastorKing::_canRotate)
        .Add("_gotDamage", &AlastorKing::_gotDamage)
        .Custom("_flameFX",
                [](const AlastorKing& k) { return k._flameFX == NoEntity ? Value() : Value(double(k._flameFX)); })
        .Custom("_wingsPFX", [](const AlastorKing& k) { return k._wingsBurning ? ToValue(k._wingsPFX) : Value(); })
        .Custom("_fireballs",
                [](const AlastorKing& k) {
                    if (!k._volley) return Value();
                    Value v = Value::NewTable();
                    for (const Ref<CObject>& r : k._fireballs) v.AsTable()->list.push_back(RefName(r));
                    return v;
                })
        .Custom("_fPFX", [](const AlastorKing& k) { return k._volley ? ToValue(k._fPFX) : Value(); })
        .Custom("_immPFX", [](const AlastorKing& k) { return k._immPFX.empty() ? Value() : ToValue(k._immPFX); })
        .Add("_lastDamageFromFire", &AlastorKing::_lastDamageFromFire)
        .Add("_delayExplTime", &AlastorKing::_delayExplTime)
        .Custom("_sp", [](const AlastorKing& k) { return k._sp == NoEntity ? Value() : Value(double(k._sp)); });
}

void AlastorKing::DeclareMethods(MethodList<AlastorKing>& m) {
    using A = std::span<const Value>;
    // The second argument is optional; Stomp takes a missing factor as 1.
    m.Add("Stomp", [](AlastorKing& k, A a) { k.Stomp(EventArgs(a).Text(0), EventArgs(a).Number(1)); })
        .Add("EnableRotate", [](AlastorKing& k, A) { k._canRotate = true; })
        .Add("DisableRotate", [](AlastorKing& k, A) { k._canRotate = false; })
        .Add("StrikeGround", [](AlastorKing& k, A) { k.StrikeGround(); })
        .Add("BurnWings", [](AlastorKing& k, A) { k.BurnWings(); })
        .Add("BurnWing", [](AlastorKing& k, A) { k.BurnWing(); })
        .Add("Firewall", [](AlastorKing& k, A) { k.Firewall(); })
        .Add("FireballCreate", [](AlastorKing& k, A) { k.FireballCreate(); })
        .Add("FireballsThrow", [](AlastorKing& k, A) { k.FireballsThrow(); })
        .Add("StartFlame", [](AlastorKing& k, A) { k.StartFlame(); })
        .Add("EndFlame", [](AlastorKing& k, A) { k.EndFlame(); })
        .Add("SphereOfFireFX", [](AlastorKing& k, A) { k.SphereOfFireFX(); })
        .Add("Shockwave", [](AlastorKing& k, A) { k.Shockwave(); });
}

// ---- set-up ----

void AlastorKing::OnInitTemplate() {
    BossActor::OnInitTemplate();
    ReadTunables();
}

// Fills each tunable from the object's fields, the subclass record or the AI parameters. What is
// missing becomes 0 or an empty optional, which the attacks take as no effect, so they need not
// test where a value came from.
void AlastorKing::ReadTunables() {
    const Value& raw = s_SubClass->raw;
    auto warn = [&](const std::string& m) {
        if (HasContext()) Ctx().E.sys->Log("AlastorKing '" + (_Name.empty() ? BaseObj : _Name) + "': " + m);
    };
    // The template's own record: its top-level tunables sit in the object's bag or in s_SubClass.
    auto number = [&](std::string_view key) {
        // The object's own field wins. If it is absent or no finite number, the subclass record is
        // asked, so an unusable field does not hide a usable record entry.
        if (auto v = NumberOf(GetField(key))) return v;
        return NumberOf(RawOf(raw, key));
    };
    auto text = [&](std::string_view key) {
        if (auto v = TextOfValue(GetField(key))) return v;
        return TextOfValue(RawOf(raw, key));
    };
    HitDecal = text("HitDecal");
    FXwhenHit = text("FXwhenHit");
    StompTimeOut = number("StompTimeOut").value_or(0);
    StompRange = number("StompRange").value_or(0);
    CameraMov = number("CameraMov").value_or(0);
    CameraRot = number("CameraRot").value_or(0);
    flameDamage = number("flameDamage").value_or(0);
    // Kept apart from the lookup so that a plain absence stays silent; the warning is for a field
    // that is present but unusable when the record has no number either.
    const Value up = GetField("velocityUpOnDeath");
    if (auto v = number("velocityUpOnDeath")) {
        velocityUpOnDeath = *v;
    } else {
        velocityUpOnDeath = 0;
        if (!up.IsNil()) warn("velocityUpOnDeath is no finite number; the body is given no upward speed at death");
    }
    // The table is taken whole from one source: a ShockWave field that is a table replaces the
    // record's one, and its missing keys are not filled from there.
    Value shock = GetField("ShockWave");
    if (!shock.IsTable()) shock = RawOf(raw, "ShockWave");
    // Cleared first, so that reading again leaves nothing from an earlier record.
    ShockWave = {};
    if (shock.IsTable()) {
        ShockWave.FXwhenHit = TextOfValue(RawOf(shock, "FXwhenHit"));
        ShockWave.HitDecal = TextOfValue(RawOf(shock, "HitDecal"));
        // The scale falls back to 1, the neutral factor, unlike its neighbours. A missing range of
        // 0 switches off the push, since no distance is below 0.
        ShockWave.FXwhenHitScale = NumberOf(RawOf(shock, "FXwhenHitScale")).value_or(1);
        ShockWave.eqTimeOut = NumberOf(RawOf(shock, "eqTimeOut")).value_or(0);
        ShockWave.eqRange = NumberOf(RawOf(shock, "eqRange")).value_or(0);
        ShockWave.eqCameraMove = NumberOf(RawOf(shock, "eqCameraMove")).value_or(0);
        ShockWave.range = NumberOf(RawOf(shock, "range")).value_or(0);
        ShockWave.playerHitStr = NumberOf(RawOf(shock, "playerHitStr")).value_or(0);
        ShockWave.explosionStren = NumberOf(RawOf(shock, "explosionStren")).value_or(0);
    } else {
        warn("no ShockWave record; its shockwave pushes and hurts nothing");
    }
    distWhenSphereAttack = AiNumber(*this, "distWhenSphereAttack").value_or(0);
    walkDamage = AiNumber(*this, "walkDamage").value_or(0);
    strikeDamage = AiNumber(*this, "strikeDamage").value_or(0);
    // Two levels can be absent, the parameters and the value in them; the finite test is repeated
    // here because this one does not pass through NumberOf.
    throwVelocity =
        AiParams && AiParams->throwVelocity && std::isfinite(*AiParams->throwVelocity) ? *AiParams->throwVelocity : 0;
    ThrowableItem = AiParams ? AiParams->ThrowableItem : std::nullopt;
    wingJoints.clear();
    if (AiParams) {
        if (const Table* t = RawOf(AiParams->raw, "wingJoints").AsTable()) {
            for (const Value& j : t->Sequence())
                if (j.IsString()) wingJoints.push_back(j.AsString());
        }
    }
    // Runs parallel to wingJoints: slot i holds the effect on joint i, NoEntity while it is unlit.
    // Both must change size together.
    _wingsPFX.assign(wingJoints.size(), NoEntity);
    // Room for the volleys and effects, so that a fight step allocates nothing.
    _fireballs.reserve(16);
    // One effect for each hand, as FireballCreate binds them.
    _fPFX.reserve(2);
    _immPFX.reserve(8);
    golems_.value.reserve(32);
}

void AlastorKing::OnPrecache() {
    if (!HasContext()) return;
    Precache& cache = GameCtx(*this).GetPrecache();
    // HitDecal comes from ReadTunables, so the tunables must have been read before this runs for
    // the decal to be cached.
    if (HitDecal) cache.PrecacheDecal(*HitDecal);
    cache.PrecacheItem(kWallPart);
    cache.PrecacheActor(kThorHit);
}

void AlastorKing::OnCreateEntity() {
    if (!HasContext()) return;
    CGame& game = GameCtx(*this).Game;
    WriteBossCompass(game, CompassSlot::Alastorking);
    SetBossBar(game, Health, Health);
    _lastDamageFromFire = 0;
    game.showCompassArrow = false;
    _moveWithAnimationDoNotUpdateAngle = true;
    // OnTick lowers this before testing it for below zero, so the first walking blast comes on the
    // third moving tick: 2 to 1, 0, -1.
    _delayExplTime = 2;
    // A start point that is already set is kept; ArenaCentre falls back on it.
    if (!_startPoint) _startPoint = Pos;
}

void AlastorKing::OnApply() {
    // _sp doubles as the mark that the spawn effect and sound have been done, so applying again
    // repeats neither.
    if (_sp != NoEntity || !HasContext() || _Entity == NoEntity) return;
    auto def = s_SubClass->ParticlesDefinitions.find("spawn");
    if (def != s_SubClass->ParticlesDefinitions.end())
        _sp = AddPFX(def->second.pfx, def->second.scale.value_or(1), Pos);
    // From here _sp may equal the boss's own entity. It then means done without an effect and is
    // no handle of a separate effect.
    if (_sp == NoEntity) _sp = _Entity;  // once per boss, effect or not
    PlayRandomSound2D(Value("Spawn"));
}

// Without a brain the clock reads 0, and the flame's waiting time then never runs out, so no burn
// is dealt.
double AlastorKing::Now() const {
    const CAiBrain* b = Brain();
    return b ? b->_currentTime : 0;
}

Vec3 AlastorKing::ArenaCentre() {
    if (HasContext()) {
        // Looked up on every call rather than stored; the first point of the object is taken, not
        // an average of its points.
        if (const CObject* area = Ctx().GObjects.Find("arenaCentre")) {
            const std::vector<LevelPoint> points = PointsOf(*area);
            if (!points.empty()) return points.front().at;
        }
        // One log line per boss, however often the centre is asked for.
        if (!arenaWarned_) {
            arenaWarned_ = true;
            Ctx().E.sys->Log("AlastorKing '" + _Name +
                             "': the level has no arenaCentre with a point; its start point stands for the centre");
        }
    }
    return _startPoint.value_or(Pos);
}

// ---- per frame and per step ----

void AlastorKing::OnTick(double delta) {
    if (!HasContext() || _Entity == NoEntity) return;
    GameContext& S = GameCtx(*this);
    if (_flameFX != NoEntity) {
        // The joints move with the animation, so the flame is turned along head to jaw and moved
        // anew each tick. If either point is not finite, it keeps its last place.
        const auto [head, jaw] = FlamePos();
        if (Finite(head) && Finite(jaw)) {
            S.E.entity->SetQuaternion(_flameFX, FromNormalX(Sub(jaw, head)));
            S.E.entity->SetPosition(_flameFX, head);
        }
    }
    if (_isWalking.value_or(false) || _moveWithAnimation) {
        // Counts ticks, not seconds; `delta` plays no part. After a blast, 4 gives the next one on
        // the fifth moving tick and 12 on the thirteenth.
        _delayExplTime -= 1;
        if (_delayExplTime < 0) {
            _delayExplTime = _flying.value_or(false) ? 4 : 12;
            // Seven units ahead of the boss and six above its ground point.
            const Vec3 at = Add(Add(Ground(), grim::Scale(Heading(angle), 7)), {0, 6, 0});
            Blast(at, 5000, 8, false, AttackTypes::Rocket, walkDamage);
        }
    }
}

void AlastorKing::CustomUpdate() {
    if (!HasContext()) return;
    SetBossBarValue(GameCtx(*this).Game, Health);
    // The damage test runs here, while OnTick only moves the effect; both hang on _flameFX, so
    // EndFlame stops them together.
    if (_flameFX != NoEntity) CheckDamageFromFlame();
}

// The damage gate. Two kinds of hit get through: those of a golem at any time, and those of others
// while the Stuned animation plays. The guard and the boss's own hits are tested first and hold
// even then.
DamageOverride AlastorKing::CustomOnDamage(int, Vec3, CObject* attacker, double, int attackType, Vec3) {
    if (OutOfLevelGuard(attackType)) return {.skip = true, .damage = std::nullopt};
    if (attacker == this) return {.skip = true, .damage = std::nullopt};
    if (IsGolem(attacker)) {
        // The flag lets only the first golem hit shake the ground until Stun resets it: of two
        // hits in a row, both pass the gate but one quake is made.
        if (Animation != KingModeName(KingMode::Stuned) && !_gotDamage.value_or(false)) {
            Quake(Ground(), 20, 100, 0.4, 0.4);
            _gotDamage = true;
        }
        return {};
    }
    if (Animation == KingModeName(KingMode::Stuned)) return {};
    return {.skip = true, .damage = std::nullopt};
}

bool AlastorKing::CustomOnDeath(CObject*) {
    if (!HasContext()) return false;
    GameContext& S = GameCtx(*this);
    ClearBossCompass(S.Game);
    // Sets the whole velocity, so sideways motion ends and the body leaves straight up, or stops
    // if the tunable is 0.
    if (_Entity != NoEntity) S.E.entity->SetVelocity(_Entity, {0, velocityUpOnDeath, 0});
    EndFlame();
    StartEndingCountdown();
    return false;
}

void AlastorKing::Stun() {
    GameContext& S = GameCtx(*this);
    // Opens the way for the next golem hit to be noted by CustomOnDamage.
    _gotDamage.reset();
    SetAnim(KingModeName(KingMode::Stuned), false);
    // The golems are gathered first: their deaths may add objects to the registry.
    auto& golems = golems_.value;
    golems.clear();
    S.GObjects.Actors([&](CObject& o) {
        const auto& a = static_cast<const CActor&>(o);
        if (a.Model == kGolemModel && a.Health > 0 && a.AIenabled) golems.emplace_back(&o);
    });
    // A golem's death can remove another one gathered here, so each reference is resolved just
    // before its hit.
    for (const Ref<CObject>& g : golems) {
        if (CObject* golem = g.get()) golem->OnDamage({99999, this, AttackTypes::StickyBomb});
    }
    // Drops the references now but keeps the reserved room for the next stun.
    golems.clear();
}

// ---- helpers ----

void AlastorKing::Quake(Vec3 at, double timeOut, double range, double move, double rot) {
    if (!HasContext() || !Finite(at)) return;
    // A null or differently typed process fails the cast, and the quake is then left out without a
    // log line.
    if (auto* quake = dynamic_cast<EarthQuake*>(GameCtx(*this).Game._EarthQuakeProc.get()))
        quake->Add(at, timeOut, range, move, rot, 1.0);
}

void AlastorKing::Blast(Vec3 at, double strength, double range, bool own, int type, double damage) {
    if (!HasContext() || !Finite(at)) return;
    GameContext& S = GameCtx(*this);
    // Stays empty unless `own` is set, and the explosion then names no source entity. Of the
    // attacks here only Stomp passes true.
    std::optional<double> by;
    if (own && _Entity != NoEntity) by = static_cast<double>(_Entity);
    Explosion2(S, at, strength, range, by, type, damage);
}

// Gives the two ends of the flame's axis in world space, each offset in its joint's own frame.
// Callers must have a context and a valid entity, and must check that the points are finite.
std::pair<Vec3, Vec3> AlastorKing::FlamePos() const {
    const GameContext& S = GameCtx(*this);
    const int head = S.E.mdl->GetJointIndex(_Entity, "k_glowa");
    const int jaw = S.E.mdl->GetJointIndex(_Entity, "k_szczeka");
    return {S.E.mdl->TransformPointByJoint(_Entity, head, {0, -2, 0}),
            S.E.mdl->TransformPointByJoint(_Entity, jaw, {0, 4, 0})};
}

// ---- animation events ----

void AlastorKing::Stomp(const std::string& joint, std::optional<double> factor) {
    if (!HasContext() || _Entity == NoEntity) return;
    // Scales the quake's range and camera motion but neither its duration nor the blast: a factor
    // of 0.5 halves the shaking, while the damage stays 200.
    const double p = factor.value_or(1.0);
    const Vec3 at = GetJointPos(joint);
    Quake(at, StompTimeOut, StompRange * p, CameraMov * p, CameraRot * p);
    Blast(Add(at, {0, 3, 0}), 1000, 5, true, AttackTypes::Rocket, 200);
    BindFX("step", std::nullopt, Value(joint));
}

void AlastorKing::StrikeGround() {
    if (!HasContext() || _Entity == NoEntity) return;
    GameContext& S = GameCtx(*this);
    const Vec3 hand = GetJointPos("d_p_5_3");
    // Takes only x and z from the hand and sets the height one unit above the ground, so the blast
    // does not depend on how low the hand swings. Blast checks for finite points itself; the lines
    // below must do so on their own.
    Blast({hand.x, _groundy + 1.0, hand.z}, 5000, 7.5, false, AttackTypes::AIClose, strikeDamage);
    if (FXwhenHit && Finite(hand)) S.AddObject(*FXwhenHit, 1.0, hand, {}, true);
    if (HitDecal && Finite(hand)) {
        // Looks three units down from the hand; with no level geometry that near, no decal is
        // left.
        const auto hit = S.E.world->LineTraceFixedGeom(hand, Sub(hand, {0, 3, 0}));
        if (hit.hit && hit.entity != NoEntity) S.E.impact->SpawnDecal(hit.entity, *HitDecal, hit.point, {0, 1, 0});
    }
}

void AlastorKing::BurnWings() {
    _wingsPFX.assign(wingJoints.size(), NoEntity);
    _wingsBurning = true;
    // The timer works through the name registered in DeclareMethods, so renaming BurnWing there
    // breaks it. Firewall ends it with ReleaseTimers.
    AddTimer("BurnWing", 0.1);
}

void AlastorKing::BurnWing() {
    if (!HasContext() || wingJoints.empty()) return;
    if (_wingsPFX.size() != wingJoints.size()) _wingsPFX.assign(wingJoints.size(), NoEntity);
    const std::size_t i = PickIndex(Ctx().Rng, wingJoints.size());
    // The pick is random, so it may fall on a joint already lit; that call then lights nothing,
    // which keeps one effect per joint.
    if (_wingsPFX[i] != NoEntity) return;
    _wingsPFX[i] = BindFX("wings", std::nullopt, Value(wingJoints[i]));
    _wingsBurning = true;
}

void AlastorKing::Firewall() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    // Slots are emptied as well as released, so that BurnWing sees the joints as unlit and no
    // stale handle is released twice.
    for (EntityHandle& fx : _wingsPFX) {
        if (fx != NoEntity) S.E.entity->Release(fx);
        fx = NoEntity;
    }
    ReleaseTimers();
    const Vec3 H = Heading(angle);
    // One sideways step of 4 units, at right angles to the heading. Part i stands i - 4 steps off,
    // so i = 4 is straight ahead and carries the loop sound for the wall.
    const Vec3 Q = grim::Scale(Heading(angle + kPi / 2), 4);
    const Vec3 base = Add(Add(Ground(), grim::Scale(H, 14)), {0, -1, 0});
    for (int i = 1; i <= kWallParts; ++i) {
        const Vec3 at = Add(base, grim::Scale(Q, i - 4));
        if (!Finite(at)) return;
        auto made = S.Templates.CloneTemplate(kWallPart);
        if (!made) {
            S.E.sys->Log("AlastorKing '" + _Name + "': no WallPart.CItem template; the wall of fire does not go out");
            // The same template would be missing for the other parts too, so one failure ends the
            // loop with a single log line.
            break;
        }
        made->SetField("Pos", ToValue(at));
        made->ObjOwner = Ref<CObject>(this);
        // Ownership passes to the registry and `made` is empty afterwards; only `part` may be used
        // from here.
        CObject* part = S.GObjects.Add(S.TempObjName(), std::move(made));
        part->Apply();
        part->Synchronize(0);
        if (part->_Entity == NoEntity) continue;
        // All parts get the same velocity, so the row keeps its shape as it advances.
        S.E.entity->SetVelocity(part->_Entity, grim::Scale(H, kWallSpeed));
        if (i == 4)
            S.E.sound->BindSound(part->_Entity, "actor/kingalastor/alastor_firewall-loop", 20, 40, true, -1, false,
                                 false);
    }
    _wingsBurning = false;
}

void AlastorKing::FireballCreate() {
    if (!HasContext() || _Entity == NoEntity) return;
    GameContext& S = GameCtx(*this);
    // The first call of a volley opens it and lights both hands once; later calls only add balls
    // until FireballsThrow closes it.
    if (!_volley) {
        _volley = true;
        _fireballs.clear();
        _fPFX.clear();
        _fPFX.push_back(BindFX("createFireballs", std::nullopt, Value("dlo_lewa_root")));
        _fPFX.push_back(BindFX("createFireballs", std::nullopt, Value("dlo_prawa_root")));
    }
    auto made = ThrowableItem ? S.Templates.CloneTemplate(*ThrowableItem) : nullptr;
    if (!made) {
        S.E.sys->Log("AlastorKing '" + _Name + "': no fireball template '" + ThrowableItem.value_or("") +
                     "' (ThrowableItem); no fireball");
        return;
    }
    // The balls already made choose the hand: the first and third rise from the left joint, the
    // others from the right. A ball that could not be made does not advance the count.
    const std::size_t n = _fireballs.size();
    const Vec3 hand = GetJointPos(n == 0 || n == 2 ? "dlo_lewa_root" : "dlo_prawa_root");
    const Vec3 at = Add(hand, {0, 20, 0});
    if (!Finite(at)) return;
    made->SetField("Pos", ToValue(at));
    made->ObjOwner = Ref<CObject>(this);
    // Held back until FireballsThrow gives it a target and enables it.
    made->SetField("_enabled", Value(false));
    CObject* ball = S.GObjects.Add(S.TempObjName(), std::move(made));
    ball->Apply();
    ball->Synchronize(0);
    // With y at 4 and the others within 1, the ball rises at most about 19 degrees off the
    // vertical, and the length is at least 4, so the division never meets zero.
    Vec3 dir{S.FRand(-1, 1), 4, S.FRand(-1, 1)};
    dir = grim::Scale(dir, 1 / Length(dir));
    const Vec3 vel = grim::Scale(dir, throwVelocity * S.FRand(0.45, 0.5));
    if (ball->_Entity != NoEntity) S.E.entity->SetVelocity(ball->_Entity, vel);
    ball->SetField("_rot", Value(S.FRand(0, 6.28)));
    ball->SetField("_velInitial", ToValue(vel));
    ball->SetField("randomizeTargetPos", Value(S.FRand(-4, 4)));
    // Heading and pitch are taken from the launch velocity, so they agree with the way the ball is
    // already moving.
    ball->SetField("_lastAngle", Value(std::atan2(vel.x, vel.z)));
    ball->SetField("_lastPitch", Value(std::atan2(vel.y, std::hypot(vel.x, vel.z))));
    _fireballs.emplace_back(ball);
    if (ball->_Entity != NoEntity)
        S.E.sound->BindSound(ball->_Entity, "actor/kingalastor/alastor_attack1-fireball", 60, 200, false, -1, false,
                             true);
}

void AlastorKing::FireballsThrow() {
    if (!HasContext() || !_volley) return;
    GameContext& S = GameCtx(*this);
    for (EntityHandle fx : _fPFX) S.E.entity->Release(fx);
    _fPFX.clear();
    CPlayer* player = S.Player.get();
    // The target is passed by name, and is nil when there is no player; the balls are enabled all
    // the same.
    const Value target = player ? Value(player->_Name) : Value();
    for (const Ref<CObject>& r : _fireballs) {
        // A ball may have vanished between its creation and the throw, and is then passed over.
        if (CObject* ball = r.get()) {
            ball->SetField("_target", target);
            ball->SetField("_enabled", Value(true));
        }
    }
    _fireballs.clear();
    _volley = false;
}

void AlastorKing::StartFlame() {
    // One flame at a time: a second start does nothing until EndFlame has cleared the handle.
    if (_flameFX != NoEntity || !HasContext() || _Entity == NoEntity) return;
    const auto [head, jaw] = FlamePos();
    if (!Finite(head) || !Finite(jaw)) return;
    auto def = s_SubClass->ParticlesDefinitions.find("flame");
    if (def == s_SubClass->ParticlesDefinitions.end()) return;
    _flameFX = GameCtx(*this).AddPFX(def->second.pfx, def->second.scale.value_or(1), jaw, FromNormalX(Sub(jaw, head)));
}

void AlastorKing::EndFlame() {
    // Makes a repeated end harmless, as when death calls this after the animation already has.
    if (_flameFX == NoEntity || !HasContext()) return;
    Ctx().E.entity->Release(_flameFX);
    _flameFX = NoEntity;
}

void AlastorKing::CheckDamageFromFlame() {
    GameContext& S = GameCtx(*this);
    CPlayer* player = S.Player.get();
    if (!player || _Entity == NoEntity) return;
    const auto [head, jaw] = FlamePos();
    const Vec3 d = Sub(jaw, head);
    const double len = Length(d);
    // Written as a negation so that NaN is caught together with zero, before the division.
    if (!(len > 0) || !std::isfinite(len)) return;
    const Vec3 dir = grim::Scale(d, 1 / len);
    const Vec3 target{player->_groundx, player->_groundy + 1.5, player->_groundz};
    // Tests five spheres of radius 9 along the flame, centred 5, 14, 23, 32 and 41 units from the
    // jaw. They overlap, and the flame reaches about 50 units.
    for (double k = 5; k < 45; k += 9) {
        if (Length(Sub(Add(jaw, grim::Scale(dir, k)), target)) >= 9) continue;
        const double now = Now();
        // After a burn at clock 100 the next needs a clock above 110. The return below comes with
        // or without a burn, so overlapping spheres cannot hurt twice in one call.
        if (_lastDamageFromFire + 10 < now) {
            _lastDamageFromFire = now;
            DamageCall burn;
            burn.damage = flameDamage;
            burn.attacker = this;
            player->OnDamage(burn);
        }
        return;
    }
}

void AlastorKing::SphereOfFireFX() {
    if (!HasContext()) return;
    auto def = s_SubClass->ParticlesDefinitions.find("attackGolem");
    if (def == s_SubClass->ParticlesDefinitions.end()) return;
    // The joint names are read from the raw record, while the effect and its scale come from the
    // parsed definition; both must be there for anything to appear.
    const Value& joints = RawOf(RawOf(s_SubClass->raw, "ParticlesDefinitions"), "attackGolem");
    const Table* list = RawOf(joints, "joints").AsTable();
    if (!list) return;
    for (const Value& j : list->Sequence()) {
        if (!j.IsString()) continue;
        const EntityHandle fx = AddPFX(def->second.pfx, def->second.scale);
        if (fx == NoEntity) continue;
        Ctx().E.entity->RegisterChild(_Entity, fx, false, Ctx().E.mdl->GetJointIndex(_Entity, j.AsString()));
        // Kept so that Shockwave can release them when the sphere bursts.
        _immPFX.push_back(fx);
    }
}

void AlastorKing::Shockwave() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    const ShockWaveRecord& w = ShockWave;
    // Centred five units below the ground, which shortens the reach along it: with a range of 13,
    // a player on level ground is hit within 12 units, as 12² + 5² = 13².
    const Vec3 V = Sub(Ground(), {0, 5, 0});
    if (!Finite(V)) return;
    if (w.FXwhenHit) S.AddObject(*w.FXwhenHit, w.FXwhenHitScale, V, {}, true);
    Quake(V, w.eqTimeOut, w.eqRange, w.eqCameraMove, w.eqCameraMove);
    if (w.HitDecal) {
        // Runs from 5 units above the ground point to 55 below it, to find what the decal goes on.
        const auto hit = S.E.world->LineTraceFixedGeom(Add(V, {0, 10, 0}), Sub(V, {0, 50, 0}));
        if (hit.hit && hit.entity != NoEntity) S.E.impact->SpawnDecal(hit.entity, *w.HitDecal, V, {0, 1, 0});
    }
    if (CPlayer* player = S.Player.get(); player && player->_Entity != NoEntity) {
        const Vec3 p{player->_groundx, player->_groundy, player->_groundz};
        // A player already in the air is not pushed again, though the blast below still goes off.
        if (Length(Sub(p, V)) < w.range && !S.E.impact->PO_IsFlying(player->_Entity)) {
            S.E.impact->PO_SetPlayerFlying(player->_Entity, 0.3);
            const double h = std::hypot(p.x - V.x, p.z - V.z);
            // The horizontal part has length 1 and the lift is 1.2, so the push is about 1.56
            // times playerHitStr before the random factor. A player exactly at the centre goes
            // straight up, which avoids dividing by zero.
            const Vec3 u = h > 0 ? Vec3{(p.x - V.x) / h, 1.2, (p.z - V.z) / h} : Vec3{0, 1.2, 0};
            S.E.entity->SetVelocity(player->_Entity, grim::Scale(u, w.playerHitStr * S.FRand(0.9, 1.1)));
        }
    }
    Blast(V, w.explosionStren, w.range, false, AttackTypes::StickyBomb, 200);
    for (EntityHandle fx : _immPFX) S.E.entity->Release(fx);
    _immPFX.clear();
}

}  // namespace grim
