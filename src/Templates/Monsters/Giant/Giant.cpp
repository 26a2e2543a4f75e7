// Giant: its set-up and tunables, its damage rule, the foot contact, the animation events of its
// attacks and the break, the tornado's frame effects and its death. The goals are GiantGoals.cpp.
#include "Templates/Monsters/Giant/Giant.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Definitions.h"
#include "Main/GameContext.h"
#include "Templates/Items/GiantItems.h"
#include "stock/Cache.h"
#include "stock/EarthQuake.h"
#include "stock/Explosion.h"

namespace grim {

namespace {

// Reads and checks the Giant's data once, then turns animation events and updates into blows,
// quakes, spawned zombies, spikes and meteors. OnInitTemplate fills `tun` and hands the brain the
// goals of the chained phase; EnterTornadoPhase later swaps that list for the tornado's. A setting
// that failed its check is an empty optional, and the code that needs it does nothing or takes a
// default. Damage goes through OnDamage to StartDeath, which sets `dead_`; from then on
// CustomUpdate waits for the death animation to end and lets ExplodeBody run once. `_shakeCam`
// links TornadoUpdate, which sets it, to OnTick, which acts on it.
constexpr double kPi = std::numbers::pi;
// Added to the player's ground height for the foot contact and the tornado's reach, so those
// ranges are measured to the eye and not to the feet.
constexpr double kEyeHeight = 1.7;
// Spawned zombies per attack and the steps of standing still are bounded, so that bad data can
// neither flood the level nor freeze the Giant for ever.
constexpr int kMaxSpawnCount = 64;
// 18000 steps, the upper bound for both numbers of stopAfterWalkingTime.
constexpr int kMaxStillSteps = 30 * 600;
// SpitMeteor refuses to go on at this count; the counter itself belongs to its caller.
constexpr int kMaxMeteors = 10;

// The goals, by name, in the order of the chained phase's list.
constexpr const char* kChainedGoals[] = {"idleGiant", "strike", "walkAndStrike", "spawn", "abreak", "spikes"};
// The names are matched against the goals that the constructor made, and the order here becomes
// the order in the brain.
constexpr const char* kTornadoGoals[] = {"idleGiant", "sucking", "spikes"};

// One particle effect with its scale and the joint it hangs on; BindTornadoEffects passes over an
// entry whose joint the model lacks.
struct TornadoFX {
    const char* effect;
    double scale;
    const char* joint;
};
// clang-format off
constexpr TornadoFX kTornadoFX[] = {
    {"tornado3_1", 0.5, "t1"}, {"tornado3_1", 0.7, "t2"}, {"tornado3_1", 1.3, "t3"}, {"tornado3_1", 1.5, "t4"},
    {"tornado3_1", 1.6, "t5"},
    {"tornado3", 1.0, "t6"}, {"tornado3", 1.1, "t7"}, {"tornado3", 1.2, "t8"}, {"tornado3", 1.4, "t9"},
    {"tornado3", 1.5, "t10"}, {"tornado3", 1.6, "t11"}, {"tornado3", 1.7, "t12"}, {"tornado3", 1.8, "t13"},
    {"tornado2", 4, "t_r18_1"}, {"tornado2", 4, "t_r18_2"}, {"tornado2", 4, "t_r18_3"}, {"tornado2", 4, "t_r18_4"},
    {"tornado1", 4, "t_r19_1"}, {"tornado1", 4, "t_r19_2"}, {"tornado1", 4, "t_r19_3"}, {"tornado1", 4, "t_r19_4"},
};
// clang-format on

// The joints the fight reads; each one the model lacks is logged when the entity is made, and
// what needs it is skipped.
constexpr const char* kGiantJoints[] = {"s_p_kostka",     "s_l_kostka", "d_l_3_3", "d_l_1_3", "d_p_1_3",
                                        "dlo_prawa_root", "k_szczeka",  "t15",     "t12"};

// A raw value that is no table reads like a missing key, so callers need to test only for nil. The
// result is a reference into the table and is valid only as long as the table is.
const Value& RawOf(const Value& raw, std::string_view key) {
    const Table* t = raw.AsTable();
    return t ? t->Get(key) : NilValue();
}

// The range is tested before the cast, since casting a double beyond the range of int is
// undefined. 3.0 gives 3; 2.5 gives nothing.
std::optional<int> WholeOf(const Value& v, int lo, int hi) {
    if (!v.IsNumber() || !std::isfinite(v.AsNumber())) return std::nullopt;
    const double n = v.AsNumber();
    if (n != std::floor(n) || n < lo || n > hi) return std::nullopt;
    return static_cast<int>(n);
}

// A pair {least, most} of whole numbers within [lo, hi], least not above most.
std::optional<std::array<int, 2>> WholePair(const Value& v, int lo, int hi) {
    // The list must hold exactly two entries. {2, 5} passes, while {5, 2} and {2} give nothing.
    const Table* t = v.AsTable();
    if (!t || t->list.size() != 2) return std::nullopt;
    auto a = WholeOf(t->list[0], lo, hi), b = WholeOf(t->list[1], lo, hi);
    if (!a || !b || *a > *b) return std::nullopt;
    return std::array<int, 2>{*a, *b};
}

// ExplodeBody appends the name to a folder path, so separators and '..' are refused here because
// they could lead out of that folder. A zero character could cut the path short where it is read
// as a C string.
bool SafeItemName(const std::string& s) {
    return !s.empty() && s.find('/') == std::string::npos && s.find('\\') == std::string::npos &&
           s.find("..") == std::string::npos && s.find('\0') == std::string::npos;
}

Vec3 Eye(const CPlayer& p) {
    return {p._groundx, p._groundy + kEyeHeight, p._groundz};
}

double Dist(Vec3 a, Vec3 b) {
    return Length(Sub(a, b));
}

}  // namespace

// `_CustomAiStates` keeps all the goals of both phases. The phases look them up by name, so the
// order here does not decide the order in which the brain sees them.
Giant::Giant() {
    ending = EndingOf("Giant");
    _CustomAiStates.emplace_back(std::make_unique<IdleGiantGoal>());
    _CustomAiStates.emplace_back(std::make_unique<GiantStrikeGoal>());
    _CustomAiStates.emplace_back(std::make_unique<WalkAndStrikeGoal>());
    _CustomAiStates.emplace_back(std::make_unique<GiantSpawnGoal>());
    _CustomAiStates.emplace_back(std::make_unique<ChainBreakGoal>());
    _CustomAiStates.emplace_back(std::make_unique<GiantSpikesGoal>());
    _CustomAiStates.emplace_back(std::make_unique<SuckingGoal>());
    _CustomAiStates.emplace_back(std::make_unique<IdleAnimGoal>());
}

void Giant::DeclareFields(FieldList<Giant>& f) {
    f.Add("StompTimeOut", &Giant::StompTimeOut)
        .Add("StompRange", &Giant::StompRange)
        .Add("CameraMov", &Giant::CameraMov)
        .Add("CameraRot", &Giant::CameraRot)
        .Add("_spikePrecictPlayerVelocity", &Giant::_spikePrecictPlayerVelocity)
        .Add("ABHp", &Giant::ABHp)
        .Add("tornadosuckDistance", &Giant::tornadosuckDistance)
        .Add("tornadoDamage", &Giant::tornadoDamage)
        .Add("tornadosuckStrength", &Giant::tornadosuckStrength)
        .Add("throwFreq", &Giant::throwFreq)
        .Add("throwObjs", &Giant::throwObjs)
        .Add("spitSpeed", &Giant::spitSpeed)
        .Add("spitParticle", &Giant::spitParticle)
        .Add("deathExplosionItem", &Giant::deathExplosionItem)
        .Add("deathExplosionStren", &Giant::deathExplosionStren)
        .Add("deathExplosionRadius", &Giant::deathExplosionRadius)
        .Add("deathExplosionItemScale", &Giant::deathExplosionItemScale)
        .Add("_lastDamageStep", &Giant::_lastDamageStep)
        .Custom("_spawns",
                [](const Giant& g) {
                    // The raised zombies are written out as a list of names; there is no writer,
                    // so the list cannot be set through this field.
                    Value v = Value::NewTable();
                    for (const Ref<CObject>& r : g._spawns) v.AsTable()->list.push_back(RefName(r));
                    return v;
                })
        .Add("_shakeCam", &Giant::_shakeCam)
        .Add("_disableUpdate", &Giant::_disableUpdate)
        .Add("_ABdone", &Giant::_ABdone);
}

void Giant::DeclareMethods(MethodList<Giant>& m) {
    m.Add("Spawn", [](Giant& g, std::span<const Value>) { g.Spawn(); })
        .Add("CreateSpike", [](Giant& g, std::span<const Value>) { g.CreateSpike(); })
        .Add("Stomp",
             [](Giant& g, std::span<const Value> a) {
                 // Arguments come from the animation data. A missing or wrong joint becomes an
                 // empty name, which Stomp logs and Strike passes over, and a missing factor
                 // counts as 1.
                 const std::string joint = !a.empty() && a[0].IsString() ? a[0].AsString() : std::string();
                 std::optional<double> modif;
                 if (a.size() > 1 && a[1].IsNumber() && std::isfinite(a[1].AsNumber())) modif = a[1].AsNumber();
                 g.Stomp(joint, modif);
             })
        .Add("Strike",
             [](Giant& g, std::span<const Value> a) {
                 g.Strike(!a.empty() && a[0].IsString() ? a[0].AsString() : std::string());
             })
        .Add("DestroyChain", [](Giant& g, std::span<const Value>) { g.DestroyChain(); });
}

// ---- set-up ----

void Giant::OnInitTemplate() {
    BossActor::OnInitTemplate();
    auto warn = [&](const std::string& m) {
        // Before the entity has a name of its own, the name of its template is logged.
        if (HasContext()) Ctx().E.sys->Log("Giant '" + (_Name.empty() ? BaseObj : _Name) + "': " + m);
    };
    const Value& ai = AiParams ? AiParams->raw : NilValue();
    // A number of AiParams that must be above 0 (a range) or at least 0 (a damage, a speed).
    auto number = [&](const char* key, bool positive) -> std::optional<double> {
        // A missing key gives nothing without a word, while a bad one is logged too. 0 passes for
        // a damage but not for a range, since nothing lies nearer than 0.
        const Value& v = RawOf(ai, key);
        if (v.IsNil()) return std::nullopt;
        if (!v.IsNumber() || !std::isfinite(v.AsNumber()) || (positive ? !(v.AsNumber() > 0) : v.AsNumber() < 0)) {
            warn(std::string(key) + (positive ? " is no finite number above 0" : " is no finite number of 0 or more") +
                 "; what needs it is left out");
            return std::nullopt;
        }
        return v.AsNumber();
    };
    tun.handRange = number("handRange", true);
    tun.damageHandHit = number("damageHandHit", false);
    tun.strikeForceXZ = number("strikeForceXZ", false);
    tun.strikeForceY = number("strikeForceY", false);
    tun.damageFist = number("damageFist", false);
    tun.touchFeetRange = number("touchFeetRange", true);
    tun.touchFeetDamage = number("touchFeetDamage", false);
    tun.explosionWhenWalkStreng = number("explosionWhenWalkStreng", false);
    tun.explosionWhenWalkRange = number("explosionWhenWalkRange", true);
    tun.explosionWhenWalkDamage = number("explosionWhenWalkDamage", false);
    if (const Value& v = RawOf(ai, "spawnCount"); !v.IsNil()) {
        // Spawn needs the count, the limit and the template together; if one of the three is
        // empty, no zombie is raised.
        tun.spawnCount = WholePair(v, 0, kMaxSpawnCount);
        if (!tun.spawnCount)
            warn("spawnCount is no pair {least, most} of whole numbers from 0 to " + std::to_string(kMaxSpawnCount) +
                 "; no zombies are raised");
    }
    if (const Value& v = RawOf(ai, "MaxActorsOnLevel"); !v.IsNil()) {
        tun.MaxActorsOnLevel = WholeOf(v, 1, 100000);
        if (!tun.MaxActorsOnLevel) warn("MaxActorsOnLevel is no whole number of 1 or more; no zombies are raised");
    }
    if (const Value& v = RawOf(ai, "spawn"); !v.IsNil()) {
        // The template is looked up now, so a wrong name shows when the data is loaded and not in
        // the middle of the fight.
        if (v.IsString() && HasContext() && Ctx().Templates.Find(v.AsString())) {
            tun.spawn = v.AsString();
        } else {
            warn("spawn names no template (" + (v.IsString() ? v.AsString() : std::string("not a text")) +
                 "); no zombies are raised");
        }
    }
    if (!AiParams || !AiParams->walkStep || !(*AiParams->walkStep > 0))
        warn("walkStep of AiParams is no number above 0; the Giant does not wander");
    // Only a true boolean counts; a number or a text leaves the guard off.
    tun.GuardStill = RawOf(ai, "GuardStill").IsBool() && RawOf(ai, "GuardStill").AsBool();
    if (const Value& v = RawOf(ai, "stopAfterWalking"); !v.IsNil()) {
        if (v.IsNumber() && v.AsNumber() >= 0 && v.AsNumber() <= 1) {
            tun.stopAfterWalking = v.AsNumber();
        } else {
            warn("stopAfterWalking is no chance from 0 to 1; the Giant never stands still after a walk");
        }
    }
    if (const Value& v = RawOf(ai, "stopAfterWalkingTime"); !v.IsNil()) {
        if (auto p = WholePair(v, 0, kMaxStillSteps)) {
            tun.stopAfterWalkingTime = *p;
        } else {
            warn("stopAfterWalkingTime is no pair {least, most} of whole steps from 0 to " +
                 std::to_string(kMaxStillSteps) + "; taken as {0, 0}");
        }
    }
    if (const Value& v = RawOf(ai, "delayBeetweenAttack"); !v.IsNil()) {
        if (auto d = WholeOf(v, 0, 3600)) {
            tun.delayBeetweenAttack = *d;
        } else {
            warn("delayBeetweenAttack is no whole number of seconds from 0 to 3600; taken as 0");
        }
    }
    tun.actionsAB = ReadActions(RawOf(ai, "actionsAB"), warn);
    // The template's own fields: a value that cannot work leaves its part out.
    auto positive = [&](std::optional<double>& v, const char* key) {
        // An empty optional is left alone without a warning, since leaving the field out is
        // allowed.
        if (v && !(std::isfinite(*v) && *v > 0)) {
            warn(std::string(key) + " is no finite number above 0; left out");
            v.reset();
        }
    };
    positive(StompTimeOut, "StompTimeOut");
    positive(StompRange, "StompRange");
    positive(tornadosuckDistance, "tornadosuckDistance");
    if (!std::isfinite(_spikePrecictPlayerVelocity) || std::abs(_spikePrecictPlayerVelocity) > 10) {
        warn("_spikePrecictPlayerVelocity is no finite number of seconds within 10; taken as 0");
        _spikePrecictPlayerVelocity = 0;
    }
    if (ABHp && !(std::isfinite(*ABHp) && *ABHp >= 0 && *ABHp <= 1)) {
        warn("ABHp is no share from 0 to 1; the chain never breaks");
        ABHp.reset();
    }
    if (throwFreq && !(std::isfinite(*throwFreq) && *throwFreq >= 0 && *throwFreq <= 1)) {
        warn("throwFreq is no chance from 0 to 1; no meteors are spat");
        throwFreq.reset();
    }
    // An empty list means no lift and is accepted. Otherwise there must be two numbers, because
    // OnTick reads both as the bounds of one draw.
    if (!tornadosuckStrength.empty() &&
        (tornadosuckStrength.size() != 2 || !std::isfinite(tornadosuckStrength[0]) ||
         !std::isfinite(tornadosuckStrength[1]) || std::abs(tornadosuckStrength[0]) > 1000 ||
         std::abs(tornadosuckStrength[1]) > 1000)) {
        warn("tornadosuckStrength is no pair of finite numbers within 1000; the tornado lifts nothing");
        tornadosuckStrength.clear();
    }
    if (deathExplosionItem && !SafeItemName(*deathExplosionItem)) {
        warn("deathExplosionItem '" + *deathExplosionItem +
             "' is no plain name (a path separator or '..'); the body explodes into nothing");
        deathExplosionItem.reset();
    }
    // SpitMeteor draws evenly from what is left, so an unknown name would otherwise waste part of
    // the draws.
    std::erase_if(throwObjs, [&](const std::string& key) {
        if (HasContext() && Ctx().Templates.Find(key)) return false;
        warn("throwObjs names no template '" + key + "'; left out");
        return true;
    });
    // Cleared first, so that running the hook again does not list the meshes twice. ShowTornado
    // switches the meshes named here.
    zasysa.clear();
    if (const Table* t = RawOf(s_SubClass->raw, "zasysa").AsTable()) {
        for (const Value& v : t->list)
            if (v.IsString()) zasysa.push_back(v.AsString());
    }
    // The brain's list is rebuilt in the order of kChainedGoals. The goals are shared and not
    // moved out, so `_CustomAiStates` still has them when EnterTornadoPhase searches it.
    if (CAiBrain* b = Brain()) {
        b->_goals.clear();
        for (const char* name : kChainedGoals) {
            for (const GoalPtr& g : _CustomAiStates)
                if (g && g->name == name) b->_goals.push_back(GoalPtr::Share(g));
        }
    }
}

// The new list is built aside and replaces the old one in a single step. Iterators into
// `brain._goals` are invalid afterwards, so a caller that is walking the list must stop there.
void Giant::EnterTornadoPhase(CAiBrain& brain) {
    std::vector<GoalPtr> goals;
    for (const char* name : kTornadoGoals) {
        for (const GoalPtr& g : _CustomAiStates)
            if (g && g->name == name) goals.push_back(GoalPtr::Share(g));
    }
    brain._goals = std::move(goals);
}

// ResetTornadoLook undoes this by killing the entity's particle children, so no handles need to be
// kept here.
void Giant::BindTornadoEffects() {
    if (!HasContext() || _Entity == NoEntity) return;
    MDL& mdl = *GameCtx(*this).E.mdl;
    for (const TornadoFX& fx : kTornadoFX) {
        if (mdl.GetJointIndex(_Entity, fx.joint) >= 0) BindFX(fx.effect, fx.scale, Value(std::string(fx.joint)));
    }
}

void Giant::OnCreateEntity() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    WriteBossCompass(S.Game, CompassSlot::Giant);
    // Present and full value are the same, so the bar starts full; CustomUpdate then lowers it.
    SetBossBar(S.Game, Health, Health);
    // Far in the past, so the first touch of a foot can hurt at once, even with the brain's clock
    // near 0.
    _lastDamageStep = -100;
    if (_Entity == NoEntity) return;
    // The body collides only with the level's special fixed geometry.
    CActor::PO_Create(std::nullopt, std::nullopt, ECollisionGroups::OnlyWithFixedSpecial);
    S.E.mdl->EnableMeshLighting(_Entity, "transp_tornado", false);
    S.E.mdl->EnableMeshLighting(_Entity, "transp_tornado1", false);
    // The tornado's meshes are part of the model and must be hidden until its phase begins.
    ShowTornado(false);
    for (const char* j : kGiantJoints) {
        if (S.E.mdl->GetJointIndex(_Entity, j) < 0)
            S.E.sys->Log("Giant '" + _Name + "': the model '" + Model + "' has no joint '" + j +
                         "'; what needs it is skipped");
    }
}

void Giant::OnPrecache() {
    if (!HasContext()) return;
    Precache& p = GameCtx(*this).GetPrecache();
    for (const char* fx : {"tornado3_1", "tornado3", "tornado2", "tornado1"}) p.PrecacheParticleFX(fx);
    if (spitParticle) p.PrecacheParticleFX(*spitParticle);
    p.PrecacheItem("GiantChain.CItem");
    p.PrecacheItem("GStone.CItem");
    p.PrecacheActor("Zombie_Soldier_MStar_forGiant.CActor");
}

// ---- helpers ----

const CPlayer* Giant::PlayerOf() const {
    return HasContext() ? GameCtx(*this).Player.get() : nullptr;
}

// Measured on the ground plane only. Without a player the distance is so large that tests for
// nearness fail.
double Giant::DistToPlayer() const {
    const CPlayer* p = PlayerOf();
    if (!p) return 1e9;
    return Dist2D(_groundx, _groundz, p->_groundx, p->_groundz);
}

// Unsigned, in degrees from 0 for straight ahead to 180 for behind. Without a player it gives 0,
// so a caller that needs him must test for him too.
double Giant::GetAngleDistToPlayer() const {
    const CPlayer* p = PlayerOf();
    if (!p) return 0;
    const double to = std::atan2(p->_groundx - _groundx, p->_groundz - _groundz);
    const double d = std::abs(AngDist(angle, to)) * 180 / kPi;
    return std::isfinite(d) ? std::min(d, 180.0) : 0;
}

// The square is centred on the world's origin and not on the Giant: a half of 50 gives x and z
// from -50 to 50. Without a height the Giant's own ground is taken.
Vec3 Giant::RandomArenaPoint(double half, std::optional<double> height) {
    GameContext& S = GameCtx(*this);
    const double x = S.FRand(-half, half), z = S.FRand(-half, half);
    return {x, height.value_or(_groundy), z};
}

// The Giant is named as the attacker. The hit may end the player, so a pointer to him fetched
// before the call must be fetched again after it.
void Giant::HurtPlayer(double amount) {
    if (!HasContext() || !std::isfinite(amount)) return;
    CPlayer* p = GameCtx(*this).Player.get();
    if (!p) return;
    DamageCall hit;
    hit.damage = amount;
    hit.attacker = this;
    p->OnDamage(hit);
}

// Without the earthquake process, or with a joint position that is not finite, nothing shakes and
// the caller goes on.
void Giant::Quake(Vec3 at, double timeOut, double range, double camMove, double camRot) {
    auto* q = dynamic_cast<EarthQuake*>(GameCtx(*this).Game._EarthQuakeProc.get());
    if (q && Finite(at)) q->Add(at, timeOut, range, camMove, camRot, 1.0);
}

void Giant::ShowTornado(bool on) {
    if (!HasContext() || _Entity == NoEntity) return;
    IMPACT& mdl = *GameCtx(*this).E.impact;
    for (const std::string& mesh : zasysa) mdl.SetMeshVisibility(_Entity, mesh, on);
}

// Kills every particle effect bound to the entity, not just the tornado's, and sets the camera's
// displacement back to zero. The sound and `_shakeCam` are left to the caller, as StartDeath
// shows.
void Giant::ResetTornadoLook() {
    if (!HasContext()) return;
    const Engine& E = GameCtx(*this).E;
    if (_Entity != NoEntity) E.entity->KillAllChildren(_Entity, ETypes::ParticleFX);
    ShowTornado(false);
    E.cam->SetPositionDisplacement({});
    E.cam->SetRotationDisplacement({});
}

// ---- damage and death ----

void Giant::OnDamage(const DamageCall& hit) {
    if (!HasContext() || !std::isfinite(hit.damage)) return;
    const int type = hit.attackType.value_or(-1);
    // Demon damage is what StartDeath deals to the other monsters; the Giant himself ignores it,
    // as he does any damage while frozen.
    if (type == AttackTypes::Demon || type == AttackTypes::OutOfLevel || _frozen.value_or(false)) return;
    GameContext& S = GameCtx(*this);
    double damage = hit.damage;
    if (hit.body && S.E.body) {
        if (auto info = S.E.body->GetHavokBodyInfo(*hit.body); info && info->entity == _Entity) {
            const std::string joint = S.E.body->GetJointName(info->entity, info->joint);
            // Hits on either knee count for a third: 100 becomes 33. The body must belong to this
            // entity, or the joint name would be that of another model.
            if (joint == "n_p_kolano" || joint == "n_l_kolano") damage *= 0.33;
        }
    }
    if (!AIenabled || !(Health > 0)) return;
    // Stomp sets off its blast with the type Step, so this line keeps the Giant from being hurt by
    // his own walk.
    if (type == AttackTypes::Step) return;
    CAiBrain* brain = Brain();
    if (hit.attacker && brain) {
        brain->_lastHitByEnemy = Ref<CObject>(hit.attacker);
        // An attacker that is no actor leaves the Giant's own position as the place of the hit.
        brain->_lastHitByEnemyPosAtHit = hit.attacker->IsActor() ? static_cast<CActor*>(hit.attacker)->Pos : Pos;
    }
    Health -= damage;
    if (brain) {
        brain->_lastDamageTime = brain->_currentTime;
        brain->r_lastDamageWho = Ref<CObject>(hit.attacker);
    }
    // StartDeath sets Health to 0 and clears AIenabled, so the test above turns later hits away
    // and the death starts once.
    if (Health <= 0) StartDeath();
}

// The state is changed first and the other monsters are killed afterwards, so whatever their
// deaths set off already finds the Giant dead.
void Giant::StartDeath() {
    GameContext& S = GameCtx(*this);
    AIenabled = false;
    Health = 0;
    dead_ = true;
    // The death is played as an animation and the body is blown up after it, so the ragdoll goes
    // before the animation starts.
    if (_Entity != NoEntity && S.E.body) S.E.body->RemoveRagdoll(_Entity);
    // The target is the world's origin, the same point from which Spawn measures its limit of 115.
    RotateToVector({0, 0, 0});
    SetAnim("zamiera", false);
    ResetTornadoLook();
    StopLastSound();
    if (_soundSampleTornado != NoSound) {
        S.E.sound2d->SetVolume(_soundSampleTornado, 0, 0.2);
        // The sound fades over 0.2 and is let go instead of being deleted, so the fade can finish.
        // The cleared handle keeps CustomDelete from touching it again.
        S.E.sound2d->Forget(_soundSampleTornado);
        _soundSampleTornado = NoSound;
    }
    // An empty value ends the shaking, the damage and the pull in OnTick.
    _shakeCam.reset();
    _disableDemonic = true;
    StartEndingCountdown();
    // Every other living monster dies by its own damage rule, each its own attacker.
    std::vector<Ref<CObject>> doomed;
    // The monsters are gathered before one of them is hurt, because a death may change the list
    // that is being walked.
    S.GObjects.Actors([&](CObject& o) {
        auto& a = static_cast<CActor&>(o);
        if (&a != this && a.Health > 0 && a.Brain()) doomed.emplace_back(&a);
    });
    for (const Ref<CObject>& r : doomed) {
        CObject* o = r.get();
        // A death earlier in the loop may already have removed this one; the Ref then gives null.
        if (!o || o->Killed()) continue;
        DamageCall demon;
        demon.damage = 9999;
        demon.attacker = o;
        demon.attackType = AttackTypes::Demon;
        o->OnDamage(demon);
    }
    WorkMaskChanged();
}

// Runs on each update after the death. The bar is cleared every time because CustomUpdate has just
// written the health into it.
void Giant::CustomOnDeathUpdate() {
    GameContext& S = GameCtx(*this);
    ClearBossBar(S.Game);
    ClearBossCompass(S.Game);
    EndingStep();
}

void Giant::ExplodeBody() {
    GameContext& S = GameCtx(*this);
    // The kill is counted once, even if the body were to explode again.
    if (!bodyCounted_) {
        bodyCounted_ = true;
        ++S.Game.BodyCountTotal;
    }
    // Set before the entity is tested, so CustomUpdate does not come back here on every update
    // when there is no entity.
    _disableUpdate = true;
    ClearBossBar(S.Game);
    if (_Entity == NoEntity) return;
    const Engine& E = S.E;
    // The entity is moved 29 units ahead along its facing below, while the quake stays at the
    // place where he stood. With angle 0 the shift is 29 along +z.
    const Vec3 oldPos = Pos;
    E.entity->EnableDraw(_Entity, false);
    E.entity->SetPosition(_Entity, {Pos.x + 29 * std::sin(angle), Pos.y, Pos.z + 29 * std::cos(angle)});
    E.sound->Play2D("impacts/silos-explode", 100, true);
    E.entity->PO_Enable(_Entity, false);
    if (deathExplosionItem) {
        E.bodies->ExplodeItem(_Entity, "../Data/Items/" + *deathExplosionItem, deathExplosionStren.value_or(0),
                              deathExplosionRadius.value_or(0), 30.0, std::string(), false,
                              deathExplosionItemScale.value_or(1));
    }
    Quake(oldPos, 60, 400, 0.23, 0.23);
    if (deathExplosionItem) {
        // Must follow ExplodeItem, since it asks for the parts of the last explosion; without an
        // item the list could be that of another one.
        for (EntityHandle part : E.bodies->GetLastExplodedEntities()) E.bodies->EnableCollisions(part, true, 1.5, 4.0);
    }
}

void Giant::CustomUpdate() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    SetBossBarValue(S.Game, Health);
    // Tested before AIenabled, which StartDeath has cleared; the other way round the ending would
    // never move on.
    if (dead_) {
        CustomOnDeathUpdate();
        // The body goes once the death animation no longer plays, and `_disableUpdate` keeps that
        // to one time.
        if (!_disableUpdate.value_or(false) && !Plays("zamiera")) ExplodeBody();
        return;
    }
    if (!AIenabled || _Entity == NoEntity || !tun.touchFeetRange) return;
    const CPlayer* p = PlayerOf();
    CAiBrain* brain = Brain();
    if (!p || !brain) return;
    const Vec3 eye = Eye(*p);
    for (const char* ankle : {"s_p_kostka", "s_l_kostka"}) {
        const int j = S.E.mdl->GetJointIndex(_Entity, ankle);
        if (j < 0) continue;
        // Both ankles share one mark, so standing between the feet does not hurt twice: after a
        // hit at 10.0 the next needs a clock past 10.8. The distance runs to the eye, so a range
        // below about 1.7 hardly reaches a player on level ground.
        if (Dist(S.E.mdl->GetJointPos(_Entity, j), eye) < *tun.touchFeetRange &&
            _lastDamageStep + 0.8 < brain->_currentTime) {
            _lastDamageStep = brain->_currentTime;
            HurtPlayer(tun.touchFeetDamage.value_or(0));
        }
    }
}

// Covers a Giant removed while the tornado still sounds; after a normal death the handle is
// already empty.
void Giant::CustomDelete() {
    if (_soundSampleTornado != NoSound && HasContext()) {
        GameCtx(*this).E.sound2d->Delete(_soundSampleTornado);
        _soundSampleTornado = NoSound;
    }
}

// ---- the tornado's frame effects ----

void Giant::TornadoUpdate() {
    // 0 stands for a light shake and 1 for the full tornado; an empty value means none. The 1
    // needs 4 units of free space above the player, so a roof shields him from both damage and
    // pull.
    _shakeCam = 0;
    const CPlayer* p = PlayerOf();
    if (!p) return;
    const Vec3 from = p->Pos;
    if (!GameCtx(*this).E.world->LineTraceFixedGeom(from, Add(from, {0, 4, 0})).hit) _shakeCam = 1;
}

// Does nothing until TornadoUpdate has set `_shakeCam`. The nearer of two tornado joints decides:
// out of reach, or under a roof, the view only trembles, while within reach it is thrown about and
// the player may be hurt and lifted.
void Giant::OnTick(double delta) {
    if (!_shakeCam || !HasContext() || !std::isfinite(delta)) return;
    GameContext& S = GameCtx(*this);
    CAM& cam = *S.E.cam;
    Vec3 ang = cam.GetAng();
    auto lightShake = [&] {
        ang.x += S.FRand(-2, 2);
        ang.y += S.FRand(-1, 1);
    };
    CPlayer* p = S.Player.get();
    std::optional<double> nearest;
    if (*_shakeCam == 1 && p && tornadosuckDistance && _Entity != NoEntity) {
        const Vec3 eye = Eye(*p);
        for (const char* name : {"t15", "t12"}) {
            const int j = S.E.mdl->GetJointIndex(_Entity, name);
            if (j < 0) continue;
            const double d = Dist(S.E.mdl->GetJointPos(_Entity, j), eye);
            if (d < *tornadosuckDistance && (!nearest || d < *nearest)) nearest = d;
        }
    }
    if (!nearest) {
        lightShake();
        cam.SetAng(ang.x, ang.y, ang.z);
        return;
    }
    // Grows from 0 at the edge of the reach to 10 at the joint. With a reach of 20 and a distance
    // of 5 it is 7.5, so the view pitches by 9.5 to 13.5 and turns by up to 11.5 either way.
    const double k = 10 * (*tornadosuckDistance - *nearest) / *tornadosuckDistance;
    ang.x += S.FRand(2 + k, 6 + k);
    ang.y += S.FRand(-4 - k, 4 + k);
    cam.SetAng(ang.x, ang.y, ang.z);
    // The chance is scaled by the length of the tick, so it comes to about two hits a second at
    // any frame rate: a tick of 0.05 gives 0.1.
    if (S.FRand(0, 1) < 2 * delta) HurtPlayer(tornadoDamage.value_or(0));
    p = S.Player.get();  // the hit may have ended the player
    if (!p || p->_Entity == NoEntity || tornadosuckStrength.size() != 2) return;
    // Only a player below the height of -50 is lifted, about one and a half times a second, so he
    // is not thrown ever higher.
    if (p->Pos.y < -50 && S.FRand(0, 1) < 1.5 * delta) {
        const double s1 = tornadosuckStrength[0], s2 = tornadosuckStrength[1];
        // With strengths of 2 and 5 the upward speed lies between 16 and 28. It replaces the old
        // upward speed, while the sideways speed is kept and nudged by up to 5.
        const double u = 4 * S.FRand(s1, s2) + 4 * s1;
        S.E.impact->PO_SetPlayerFlying(p->_Entity, 0.2);
        const Vec3 v = S.E.entity->GetVelocity(p->_Entity);
        S.E.entity->SetVelocity(p->_Entity, {v.x + S.FRand(-5, 5), u, v.z + S.FRand(-5, 5)});
    }
}

// The caller's counter rises only when a meteor has really been made, so a failed try does not use
// up one of the ten.
void Giant::SpitMeteor(int& meteorCount) {
    GameContext& S = GameCtx(*this);
    if (throwObjs.empty() || _Entity == NoEntity || meteorCount >= kMaxMeteors) return;
    const int jaw = S.E.mdl->GetJointIndex(_Entity, "k_szczeka");
    if (jaw < 0) return;
    const Vec3 mouth = S.E.mdl->TransformPointByJoint(_Entity, jaw, {0, 1, 4});
    if (!Finite(mouth)) return;
    const std::string& key = throwObjs[PickIndex(S.Rng, throwObjs.size())];
    auto made = S.Templates.CloneTemplate(key);
    if (!made) return;
    // The position is set before Apply, so the entity is made at the mouth and not at the
    // template's place.
    made->SetField("Pos", ToValue(mouth));
    if (auto* item = dynamic_cast<CItem*>(made.get())) {
        item->Rot = {S.FRand(0, 3.14), S.FRand(0, 3.14), S.FRand(0, 3.14)};
        // Multiplies the template's scale, so the meteors differ in size but none is larger than
        // its template.
        item->Scale *= S.FRand(0.7, 1.0);
    }
    made->ObjOwner = Ref<CObject>(this);
    CObject* obj = S.GObjects.Add(S.TempObjName(), std::move(made));
    obj->Apply();
    const double s = spitSpeed.value_or(0) * S.FRand(0.9, 1.1);
    if (spitParticle) S.AddPFX(*spitParticle, 0.3, mouth, std::nullopt, Vec3{0, 1, 0});
    if (obj->_Entity != NoEntity) {
        const Vec3 w{S.FRand(0, 30), S.FRand(0, 30), S.FRand(0, 30)};
        S.E.bodies->SetAngularVelocity(obj->_Entity, w);
        // Without gravity the meteor keeps the upward speed it is given below and does not fall
        // back by itself.
        S.E.entity->PO_EnableGravity(obj->_Entity, false);
        // Mostly upward, with a sideways part of up to a fifth: a speed of 50 gives up to 10 along
        // x and z.
        const Vec3 v{s * S.FRand(-0.2, 0.2), s, s * S.FRand(-0.2, 0.2)};
        if (Finite(v)) S.E.entity->SetVelocity(obj->_Entity, v);
    }
    if (const CPlayer* p = PlayerOf()) RotateToVector(p->Pos);
    ++meteorCount;
}

// ---- animation events ----

void Giant::Spawn() {
    if (!HasContext() || _Entity == NoEntity) return;
    GameContext& S = GameCtx(*this);
    const Engine& E = S.E;
    if (const CPlayer* p = PlayerOf(); p && tun.handRange) {
        if (const int fist = E.mdl->GetJointIndex(_Entity, "d_p_1_3"); fist >= 0) {
            const Vec3 f = E.mdl->GetJointPos(_Entity, fist);
            // The fist on the ground hurts by flat distance, whatever the heights. It comes before
            // the tests for spawning, so the blow counts even when no zombie can be raised.
            if (Dist2D(f.x, f.z, p->_groundx, p->_groundz) < *tun.handRange) HurtPlayer(tun.damageFist.value_or(0));
        }
    }
    if (!tun.spawnCount || !tun.MaxActorsOnLevel || !tun.spawn) return;
    int count = DrawWhole(S.Rng, (*tun.spawnCount)[0], (*tun.spawnCount)[1]);
    int n = 0;
    S.GObjects.Actors([&](CObject&) { ++n; });
    const int cap = *tun.MaxActorsOnLevel;
    if (n >= cap) return;
    // Fills the level up to the limit and no further: with 18 actors, a limit of 20 and a draw of
    // 5, two are left to raise.
    if (n + count > cap) count = cap - n;
    const int palmJoint = E.mdl->GetJointIndex(_Entity, "dlo_prawa_root");
    if (palmJoint < 0) return;
    const Vec3 palm = E.mdl->GetJointPos(_Entity, palmJoint);
    if (!Finite(palm)) return;
    for (int i = 0; i < count; ++i) {
        const double d = S.FRand(6, 16);
        const double a = S.FRand(0, 2 * kPi);
        // The distance from the palm is the draw times the root of 2, so about 8.5 to 22.6.
        const Vec3 c{palm.x + std::sqrt(2.0) * d * std::sin(a), palm.y, palm.z + std::sqrt(2.0) * d * std::cos(a)};
        // A place too far from the world's origin is dropped without another try, so fewer zombies
        // than drawn may rise.
        if (Dist2D(c.x, c.z, 0, 0) >= 115) continue;
        const WORLD::TraceHit first = E.world->LineTraceFixedGeom(Add(c, {0, 4, 0}), Sub(c, {0, 10, 0}));
        const Vec3 c2 = Add(c, {1, 0, 0});
        const WORLD::TraceHit second = E.world->LineTraceFixedGeom(Add(c2, {0, 4, 0}), Sub(c2, {0, 10, 0}));
        if (!first.hit) continue;
        // A second trace one unit aside looks for lower ground, so a zombie is not set on top of a
        // narrow object; the lower point wins. The first trace must hit in any case.
        Vec3 at = second.hit && second.point.y < first.point.y ? second.point : first.point;
        at.y += 2;
        auto made = S.Templates.CloneTemplate(*tun.spawn);
        auto* zombie = dynamic_cast<CActor*>(made.get());
        if (!zombie) {
            // The template is the same for each zombie, so the rest would fail too and the whole
            // call ends.
            E.sys->Log("Giant '" + _Name + "': the spawn template '" + *tun.spawn + "' is no actor; no zombie");
            return;
        }
        zombie->shadow = 0;
        zombie->Pos = at;
        CObject* obj = S.GObjects.Add(S.TempObjName(), std::move(made));
        obj->Apply();
        // Called after Apply, so the zombie's own Spawn runs on an object that is already in the
        // world.
        obj->CallMethod("Spawn");
        _spawns.emplace_back(obj);
    }
}

// Drives a stake up at the place where the player is about to be. Without a floor within reach
// below that point nothing happens.
void Giant::CreateSpike() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    const CPlayer* p = PlayerOf();
    if (!p) return;
    const double lead = _spikePrecictPlayerVelocity;
    // The lead is a time in seconds: at a speed of 6 along x and a lead of 0.5 the aim lies 3
    // ahead. A lead of 0 aims at where he stands, give or take 0.1.
    const Vec3 aim{p->_groundx + S.FRand(-0.1, 0.1) + p->_velocityx * lead, p->_groundy + 1,
                   p->_groundz + S.FRand(-0.1, 0.1) + p->_velocityz * lead};
    if (!Finite(aim)) return;
    const WORLD::TraceHit down = S.E.world->LineTraceFixedGeom(aim, Sub(aim, {0, 10, 0}));
    if (!down.hit) return;
    Vec3 floor = down.point;
    // A second trace rises from 10 below the found floor to just beneath it. What it hits is a
    // deeper surface, and the stake then starts from there.
    if (const WORLD::TraceHit up = S.E.world->LineTraceFixedGeom(Sub(floor, {0, 10, 0}), Sub(floor, {0, 0.1, 0}));
        up.hit)
        floor = up.point;
    auto made = S.Templates.CloneTemplate("GiantStake.CItem");
    if (!made) {
        S.E.sys->Log("Giant '" + _Name + "': no GiantStake.CItem template; no spike");
        return;
    }
    const auto* stakeTemplate = dynamic_cast<const GiantStake*>(made.get());
    // The start height is read from the clone itself. A value that is not finite or is beyond 10
    // counts as 0, so the stake starts on the floor.
    const double rise =
        stakeTemplate && std::isfinite(stakeTemplate->initialPosY) && std::abs(stakeTemplate->initialPosY) <= 10
            ? stakeTemplate->initialPosY
            : 0;
    const Vec3 at = Add(floor, {0, rise, 0});
    made->SetField("Pos", ToValue(at));
    CObject* stake = S.GObjects.Add(S.TempObjName(), std::move(made));
    stake->Apply();
    stake->ObjOwner = Ref<CObject>(this);
    S.AddObject("FX_sground.CActor", 1.0, floor, {}, false);
    Quake(at, 15, 20, 0.12, 0.12);
}

// The factor scales the quake's range and the camera's movement, but neither the length of the
// quake nor the blast.
void Giant::Stomp(const std::string& joint, std::optional<double> modif) {
    if (!HasContext() || _Entity == NoEntity) return;
    GameContext& S = GameCtx(*this);
    const int j = joint.empty() ? -1 : S.E.mdl->GetJointIndex(_Entity, joint);
    if (j < 0) {
        S.E.sys->Log("Giant '" + _Name + "': Stomp at the joint '" + joint + "' that the model lacks; skipped");
        return;
    }
    const double k = modif.value_or(1.0);
    const Vec3 at = S.E.mdl->GetJointPos(_Entity, j);
    // The quake needs both values and the blast only its range, so either can work without the
    // other.
    if (StompTimeOut && StompRange)
        Quake(at, *StompTimeOut, *StompRange * k, CameraMov.value_or(0) * k, CameraRot.value_or(0) * k);
    if (tun.explosionWhenWalkRange)
        Explosion2(S, Sub(at, {0, 2, 0}), tun.explosionWhenWalkStreng.value_or(0), *tun.explosionWhenWalkRange,
                   std::nullopt, AttackTypes::Step, tun.explosionWhenWalkDamage.value_or(0));
    S.AddPFX("but", 1.2, at);
}

// One blow of the hand: a single distance in space from the joint to a point 1.8 above the
// player's ground. Each call can hurt once, so the animation's events decide how often.
void Giant::Strike(const std::string& joint) {
    if (!HasContext() || _Entity == NoEntity || !tun.handRange) return;
    GameContext& S = GameCtx(*this);
    const int j = joint.empty() ? -1 : S.E.mdl->GetJointIndex(_Entity, joint);
    const CPlayer* p = PlayerOf();
    if (j < 0 || !p) return;
    const Vec3 target{p->_groundx, p->_groundy + 1.8, p->_groundz};
    if (Dist(S.E.mdl->GetJointPos(_Entity, j), target) < *tun.handRange) HurtPlayer(tun.damageFist.value_or(0));
}

void Giant::DestroyChain() {
    if (!HasContext() || _Entity == NoEntity) return;
    GameContext& S = GameCtx(*this);
    const Engine& E = S.E;
    // The chain on the body is hidden and a separate item takes its place at the same position, so
    // it seems to come loose. If the template is missing, the chain just vanishes and the quake
    // still follows.
    E.impact->SetMeshVisibility(_Entity, "polySurfaceShape689", false);
    E.impact->SetMeshVisibility(_Entity, "polySurfaceShape688", false);
    if (auto chain = S.Templates.CloneTemplate("GiantChain.CItem")) {
        if (auto* item = dynamic_cast<CItem*>(chain.get())) item->Rot = {0, -angle, 0};
        chain->SetField("Pos", ToValue(Pos));
        CObject* obj = S.GObjects.Add(S.TempObjName(), std::move(chain));
        obj->Apply();
    } else {
        E.sys->Log("Giant '" + _Name + "': no GiantChain.CItem template; the chain falls as nothing");
    }
    Quake({_groundx, _groundy, _groundz}, 20, 250, 0.25, 0.25);
    auto def = s_SubClass->ParticlesDefinitions.find("chainbreak");
    // Without this particle definition the work ends here, after the chain and the quake.
    if (def == s_SubClass->ParticlesDefinitions.end()) return;
    const double scale = def->second.scale.value_or(1);
    char joint[8];
    // Tries the joints op1, ol1 up to op15, ol15 and puts a burst at each one the model has. The
    // longest name takes five characters with its closing zero, so the buffer of 8 holds it.
    for (int i = 1; i <= 15; ++i) {
        for (const char* side : {"op", "ol"}) {
            std::snprintf(joint, sizeof joint, "%s%d", side, i);
            const int j = E.mdl->GetJointIndex(_Entity, joint);
            if (j < 0) continue;
            S.AddPFX(def->second.pfx, scale, E.mdl->GetJointPos(_Entity, j));
        }
    }
}

}  // namespace grim
