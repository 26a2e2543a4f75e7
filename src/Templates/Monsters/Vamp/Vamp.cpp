// Vamp's hooks, its blood, steps and quake: see Vamp.h. Its goals are in VampGoals.cpp.
#include "Templates/Monsters/Vamp/Vamp.h"

#include <cmath>

#include "Classes/CItem/CItem.h"
#include "Levels/BossLevels.h"
#include "Main/Definitions.h"
#include "Main/Game/Game.h"
#include "Main/GameContext.h"
#include "stock/EarthQuake.h"
#include "stock/Explosion.h"

namespace grim {

namespace {

// Sets the vampire boss up from its data and answers the engine's hooks and animation events.
// OnInitTemplate reads the numbers and action tables and decides whether blood is possible; from
// OnCreateEntity on, each update refreshes the boss bar and may shed a drop. Steps and the
// earthquake event both go through Quake to the level's shared process. Death clears the bar and
// compass and ends the running process, and removal plays the burst. Walk points and the stones
// object are looked up on first use and kept.
constexpr const char* kBlood = "VampBlood.CItem";

// A value that is not a table reads as nil, so lookups can be chained on absent data.
const Value& RawOf(const Value& raw, std::string_view key) {
    const Table* t = raw.AsTable();
    return t ? t->Get(key) : NilValue();
}
// Text, NaN and infinity all give the fallback, so no such number reaches the quake or blast
// settings.
double NumberOr(const Value& v, double fallback) {
    return v.IsNumber() && std::isfinite(v.AsNumber()) ? v.AsNumber() : fallback;
}

}  // namespace

Vamp::Vamp() {
    _CustomAiStates.emplace_back(std::make_unique<AttackVampGoal>());
    _CustomAiStates.emplace_back(std::make_unique<AnimVampGoal>());
    _CustomAiStates.emplace_back(std::make_unique<WalkVampGoal>());
    _CustomAiStates.emplace_back(std::make_unique<ThrowVampGoal>());
    _CustomAiStates.emplace_back(std::make_unique<EarthqVampGoal>());
}

void Vamp::DeclareFields(FieldList<Vamp>& f) {
    f.Add("_bloody", &Vamp::_bloody).Custom("_proc", [](const Vamp& v) { return RefName(v._proc); });
}

void Vamp::DeclareMethods(MethodList<Vamp>& m) {
    // Makes the two events callable by name; the first argument of Stomp is the name of the joint
    // that lands.
    m.Add("Stomp", [](Vamp& v, std::span<const Value> a) {
         v.Stomp(EventArgs(a).Text(0));
     }).Add("Eq", [](Vamp& v, std::span<const Value>) { v.Eq(); });
}

void Vamp::OnInitTemplate() {
    BossActor::OnInitTemplate();
    auto warn = [&](const std::string& which) {
        return [this, which](const std::string& m) {
            if (HasContext()) Ctx().E.sys->Log("Vamp '" + (_Name.empty() ? BaseObj : _Name) + "': " + which + ": " + m);
        };
    };
    const Value& ai = AiParams ? AiParams->raw : NilValue();
    actionsWhenEnemy = ReadActions(RawOf(ai, "actionsWhenEnemy"), warn("actionsWhenEnemy"));
    actionsWhenNoEnemy = ReadActions(RawOf(ai, "actionsWhenNoEnemy"), warn("actionsWhenNoEnemy"));
    auto number = [&](std::string_view key) {
        const Value v = GetField(key);
        // The subclass is asked only when the actor's own field is nil. A field that holds text
        // gives 0 and does not fall through to the subclass.
        return NumberOr(v.IsNil() ? RawOf(s_SubClass->raw, key) : v, 0);
    };
    StompTimeOut = number("StompTimeOut");
    StompRange = number("StompRange");
    CameraMov = number("CameraMov");
    CameraRot = number("CameraRot");
    explosionWhenWalkStreng = NumberOr(RawOf(ai, "explosionWhenWalkStreng"), 0);
    explosionWhenWalkRange = NumberOr(RawOf(ai, "explosionWhenWalkRange"), 0);
    explosionWhenWalkDamage = NumberOr(RawOf(ai, "explosionWhenWalkDamage"), 0);
    stones = GetField("stones");
    // A drop that never dies would pile up at six a second: without a lifetime there is no blood.
    bloodOk_ = false;
    if (HasContext()) {
        const CObject* t = Ctx().Templates.Find(kBlood);
        const auto* item = dynamic_cast<const CItem*>(t);
        // A missing lifetime, zero, a negative or an infinite one all leave blood off, with one
        // log line here instead of a failure at each drop.
        if (item && item->TimeToLive && std::isfinite(*item->TimeToLive) && *item->TimeToLive > 0) {
            bloodOk_ = true;
        } else {
            Ctx().E.sys->Log("Vamp '" + (_Name.empty() ? BaseObj : _Name) +
                             "': no VampBlood.CItem item with a TimeToLive above 0; the boss leaves no blood");
        }
    }
}

void Vamp::OnCreateEntity() {
    if (!HasContext()) return;
    CGame& game = GameCtx(*this).Game;
    WriteBossCompass(game, CompassSlot::CurrentBoss);
    // Health at this moment is both the value and the full mark of the bar.
    SetBossBar(game, Health, Health);
    _bloody = true;
}

void Vamp::CustomUpdate() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    SetBossBarValue(S.Game, Health);
    // One update in five sheds a drop: six a second at 30 updates a second.
    if (_bloody && DrawWhole(S.Rng, 1, 5) == 1) Bleed();
}

void Vamp::Bleed() {
    if (!bloodOk_ || _Entity == NoEntity) return;
    GameContext& S = GameCtx(*this);
    const int neck = S.E.mdl->GetJointIndex(_Entity, "k_szyja");
    const Vec3 at = S.E.mdl->TransformPointByJoint(_Entity, neck, {0, 1, 0});
    // A bad joint position would place the item nowhere, so the drop is skipped.
    if (!Finite(at)) return;
    AddedItem drop = AddItem(S, kBlood, 1.5, at, true);
    if (drop.entity == NoEntity) return;
    // Two separate speeds make the drops stray from the heading: facing 45 degrees with 2 and 3,
    // the velocity is about 1.41 and 2.12, which points to 34 degrees.
    const double a = S.FRand(2, 3), b = S.FRand(2, 3);
    S.E.entity->SetVelocity(drop.entity, {std::sin(angle) * a, 0, std::cos(angle) * b});
}

// Stomp's blasts carry the Step type, so this keeps the boss from being hurt by its own feet.
// Other types get an empty override.
DamageOverride Vamp::CustomOnDamage(int, Vec3, CObject*, double, int attackType, Vec3) {
    if (attackType == AttackTypes::Step) return {.skip = true, .damage = std::nullopt};
    return {};
}

// The reference is emptied even without a context, and a second call finds nothing to end.
void Vamp::KillProc() {
    if (CObject* proc = _proc.get(); proc && HasContext()) Ctx().GObjects.ToKill(proc);
    _proc.reset();
}

bool Vamp::CustomOnDeath(CObject*) {
    if (!HasContext()) return false;
    CGame& game = GameCtx(*this).Game;
    ClearBossBar(game);
    ClearBossCompass(game);
    KillProc();
    return false;
}

// Clears the bar again because a removal need not follow a death. The sound plays even when no
// finite point is left for the effect.
void Vamp::CustomDelete() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    ClearBossBar(S.Game);
    // A body whose entity already went bursts where the actor stood.
    const Vec3 root = _Entity != NoEntity ? GetJointPos("root") : Pos;
    if (Finite(root)) S.AddPFX("AlastorSpawnFX", 3.5, root);
    S.E.sound->Play2D("misc/fontain-blowupmetheor", 100, true);
}

// With its gravity off, the stone holds its line instead of sinking on the way to its target.
void Vamp::OnThrow(Vec3, double, std::optional<double>) {
    CObject* stone = _objTakenToThrow.get();
    if (stone && stone->_Entity != NoEntity && HasContext()) Ctx().E.entity->PO_EnableGravity(stone->_Entity, false);
}

// Centres the shake on the ground under the boss. The process belongs to the level, so without
// one, or with one of another type, nothing happens.
void Vamp::Quake(double timeOut, double range, double move, double rot, std::optional<double> a8,
                 std::optional<double> a9) {
    if (!HasContext()) return;
    auto* quake = dynamic_cast<EarthQuake*>(GameCtx(*this).Game._EarthQuakeProc.get());
    if (!quake) return;
    quake->Add({_groundx, _groundy, _groundz}, timeOut, range, move, rot, a8, a9);
}

void Vamp::Stomp(const std::string& joint) {
    if (!HasContext()) return;
    // Comes before the entity check: the shake needs only the ground position, while the blast and
    // dust below need the joint.
    Quake(StompTimeOut, StompRange, CameraMov, CameraRot, 1.0, std::nullopt);
    if (_Entity == NoEntity) return;
    const Vec3 at = GetJointPos(joint);
    if (!Finite(at)) return;
    GameContext& S = GameCtx(*this);
    Explosion2(S, at, explosionWhenWalkStreng, explosionWhenWalkRange, std::nullopt, AttackTypes::Step,
               explosionWhenWalkDamage);
    S.AddPFX("butbig", 1.0, at);
}

// Takes range and camera moves from the step's settings, but a fixed 100 for the time-out in place
// of `StompTimeOut`.
void Vamp::Eq() {
    // A game without its quake process shakes nothing (the process is the level's, not ours).
    Quake(100, StompRange, CameraMov, CameraRot, 2.5, 20);
}

// Returns a reference to the cache, so a caller's view empties when a later call finds no area.
const std::vector<LevelPoint>& Vamp::WalkPoints() {
    std::vector<LevelPoint>& points = walkPoints_.value;
    CAiBrain* brain = Brain();
    const CObject* area = brain ? brain->_walkArea.get() : nullptr;
    if (!area) {
        points.clear();
        // Lets an area assigned later be read afresh.
        walkPointsRead_.value = false;
        return points;
    }
    if (!walkPointsRead_.value) {
        points = PointsOf(*area);
        // A flag and not emptiness marks the read, so an area without points is logged once and
        // not at each call.
        walkPointsRead_.value = true;
        if (points.empty() && HasContext())
            Ctx().E.sys->Log("Vamp '" + _Name + "': its walk area '" + area->_Name +
                             "' has no points; it walks nowhere and quakes where it stands");
    }
    return points;
}

CObject* Vamp::StonesObject() {
    if (!stonesResolved_ && stones.IsString() && HasContext()) {
        // Set before the lookup, so a name that matches nothing is not searched for again. Without
        // a context the flag stays down and the one try is kept for later.
        stonesResolved_ = true;
        stonesObj_ = Ref<CObject>(Ctx().GObjects.Find(stones.AsString()));
    }
    return stonesObj_.get();
}

}  // namespace grim
