// Alastor's hooks, tunables, damage gate, tower collapses, statues, flame test and ending: see
// Alastor.h. His goals and animation events are in AlastorGoals.cpp.
#include "Templates/Monsters/Alastor/Alastor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Definitions.h"
#include "Main/GameContext.h"
#include "Main/LogicSounds.h"
#include "Templates/Items/AlastorItems.h"
#include "Templates/Monsters/Alastor/AlastorMath.h"
#include "stock/EarthQuake.h"
#include "stock/Explosion.h"
#include "stock/Kit.h"
#include "stock/MusicFade.h"

namespace grim {

namespace {

// Carries the boss through his fight apart from his goals: tunables, damage, the breaking of the
// tower, the statues, the flame and the ending. `CustomOnDamage` sets `_ABdo` when his health runs
// out; `ExplodePhase` breaks the floor numbered `_floorNo` and raises the number, and
// `ExplodePhase2` acts on the raised number, so it has to come second. Once `_floorNo` is 4 and no
// statue lives, the same loss of health kills him. `towerGroups_` confines the work on mesh groups
// to those the level lists.
constexpr double kPi = std::numbers::pi;
constexpr const char* kAmbient[] = {"alastor_ambient-stereo1", "alastor_ambient-stereo2", "alastor_ambient-stereo3"};
constexpr const char* kChargeSound = "actor/alastor/alastor-chargingfigures-stereo-loop";
constexpr double kBlastStrength = 5000;

// A record that is no table gives nil, so a missing sub-table needs no test of its own: the nil
// passes through `NumberOf` or `TextOf` and ends at the caller's default.
const Value& Entry(const Value& record, std::string_view key) {
    const Table* t = record.AsTable();
    return t ? t->Get(key) : NilValue();
}
// NaN and infinity count as absent, so they too give way to the caller's `value_or`. A number
// written as text is not converted.
std::optional<double> NumberOf(const Value& v) {
    if (v.IsNumber() && std::isfinite(v.AsNumber())) return v.AsNumber();
    return std::nullopt;
}
std::optional<std::string> TextOf(const Value& v) {
    if (v.IsString() && !v.AsString().empty()) return v.AsString();
    return std::nullopt;
}

// The level object of the tower, when this level has one.
CLevel* TowerLevel(GameContext& S) {
    // The current level is preferred; otherwise the registry is asked by name. The result is null
    // when neither is the tower, and callers must test it.
    if (S.Lev && S.Lev->_Name == "C4L4_Alastor") return S.Lev.get();
    return dynamic_cast<CLevel*>(S.GObjects.Find("C4L4_Alastor"));
}

// clang-format off
constexpr int kDrawn1[] = {5, 6, 16}, kDrawn2[] = {9, 10, 16, 18}, kDrawn3[] = {12, 8};
constexpr int kColl1[] = {2, 1, 14}, kColl2[] = {6, 5, 16}, kColl3[] = {10, 18, 9};
using L = TowerLifetime;
// All the groups named in `kFloors`, in `ExplodePhase2` and in `OnCreateEntity`. A group added
// there belongs here too, or `ReadTowerGroups` will not report its absence.
constexpr int kTowerGroupsUsed[] = {1, 2, 5, 6, 8, 9, 10, 12, 14, 16, 18};
// Row 0 serves floor 1. The number before the flag names the next floor's group, and it is also
// the first number of the following row: 6 after floor 1, then 10 after floor 2. Change the two
// together.
const TowerFloor kFloors[] = {
    {2,  14,           kDrawn1, kColl1, 6,  true,  200, {{{L::Walls, 14}, {L::Coronas, 1},  {L::Floors, 2}}}},
    {6,  std::nullopt, kDrawn2, kColl2, 10, false, 160, {{{L::Walls, 16}, {L::Coronas, 5},  {L::Floors, 6}}}},
    // The third floor's pieces take the coronas' lifetimes twice, as the tower's data has it.
    {10, std::nullopt, kDrawn3, kColl3, 12, false, 125, {{{L::Coronas, 18}, {L::Coronas, 9}, {L::Floors, 10}}}},
};
// clang-format on

}  // namespace

// Floors count from 1. After the third collapse the number is 4, which gives null, and
// `ExplodePhase` takes that as nothing left to break.
const TowerFloor* TowerFloorOf(int floor) {
    return floor >= 1 && floor <= 3 ? &kFloors[floor - 1] : nullptr;
}

// Height is left out: (0, 9, 0) and (3, 0, 4) are 5 apart.
double HorizontalDistance(Vec3 a, Vec3 b) {
    return Dist2D(a.x, a.z, b.x, b.z);
}

Alastor::Alastor() {
    ending = EndingOf("Alastor");
    _CustomAiStates.emplace_back(std::make_unique<IdleAlastorGoal>());
    _CustomAiStates.emplace_back(std::make_unique<AttackFlyAlastorGoal>());
    _CustomAiStates.emplace_back(std::make_unique<AttackFlameAlastorGoal>());
    _CustomAiStates.emplace_back(std::make_unique<ABAlastorGoal>());
    _CustomAiStates.emplace_back(std::make_unique<GroundAttackAlastorGoal>());
    _CustomAiStates.emplace_back(std::make_unique<BreathAlastorGoal>());
}

void Alastor::DeclareFields(FieldList<Alastor>& f) {
    f.Add("_phase", &Alastor::_phase)
        .Add("_floorNo", &Alastor::_floorNo)
        .Add("_ABdo", &Alastor::_ABdo)
        .Custom("_monks",
                [](const Alastor& a) {
                    // The list is built anew for each reading and holds names from index 1, so
                    // changing it does not change `_monks`.
                    Value list = Value::NewTable();
                    std::size_t i = 0;
                    for (const Ref<CObject>& m : a._monks) list.AsTable()->Set(++i, RefName(m));
                    return list;
                })
        .Add("_pissedOffRatio", &Alastor::_pissedOffRatio)
        .Add("_selfrotate", &Alastor::_selfrotate)
        .Add("_delayExplTime", &Alastor::_delayExplTime)
        .Custom(
            "_flameFX",
            [](const Alastor& a) { return a._flameFX == NoEntity ? Value() : Value(static_cast<double>(a._flameFX)); })
        .Add("_canRotate", &Alastor::_canRotate)
        .Add("HealthOnGround", &Alastor::HealthOnGround)
        .Add("RotateSpeedGround", &Alastor::RotateSpeedGround)
        .Add("fallingRotateSpeed", &Alastor::fallingRotateSpeed)
        .Add("fallingFX", &Alastor::fallingFX)
        .Add("fallingAnim", &Alastor::fallingAnim)
        .Add("havokInfluenceInMonsterMovementOnGround", &Alastor::havokInfluenceInMonsterMovementOnGround)
        .Add("FloorsTimeToDelete", &Alastor::FloorsTimeToDelete)
        .Add("FloorsTimeToDeleteRandomize", &Alastor::FloorsTimeToDeleteRandomize)
        .Add("WallsTimeToDelete", &Alastor::WallsTimeToDelete)
        .Add("WallsTimeToDeleteRandomize", &Alastor::WallsTimeToDeleteRandomize)
        .Add("CoronasTimeToDelete", &Alastor::CoronasTimeToDelete)
        .Add("CoronasTimeToDeleteRandomize", &Alastor::CoronasTimeToDeleteRandomize)
        .Add("floorsCollisionGroup", &Alastor::floorsCollisionGroup)
        .Add("nextFloorCollisionGroup", &Alastor::nextFloorCollisionGroup)
        .Add("enableCollisionsToMeshes", &Alastor::enableCollisionsToMeshes)
        .Add("StompTimeOut", &Alastor::StompTimeOut)
        .Add("StompRange", &Alastor::StompRange)
        .Add("CameraMov", &Alastor::CameraMov)
        .Add("CameraRot", &Alastor::CameraRot)
        .Add("delayBetweenFlyAttacks", &Alastor::delayBetweenFlyAttacks)
        .Add("flameDamage", &Alastor::flameDamage)
        .Add("flamerFX", &Alastor::flamerFX)
        .Add("HitDecal", &Alastor::HitDecal)
        .Add("FXwhenHit", &Alastor::FXwhenHit)
        .Add("_ragdollWhenFalling", &Alastor::_ragdollWhenFalling);
}

void Alastor::DeclareMethods(MethodList<Alastor>& m) {
    m.Add("ExplodePhase", [](Alastor& a, std::span<const Value>) { a.ExplodePhase(); })
        .Add("ExplodePhase2", [](Alastor& a, std::span<const Value>) { a.ExplodePhase2(); })
        .Add("Charge", [](Alastor& a, std::span<const Value>) { a.Charge(); })
        .Add("CheckDamageFromFlame", [](Alastor& a, std::span<const Value>) { a.CheckDamageFromFlame(); })
        .Add("Throw", [](Alastor& a, std::span<const Value>) { a.Throw(); })
        .Add("StrikeGround", [](Alastor& a, std::span<const Value>) { a.StrikeGround(); })
        .Add("StartFlame", [](Alastor& a, std::span<const Value>) { a.StartFlame(); })
        .Add("EndFlame", [](Alastor& a, std::span<const Value>) { a.EndFlame(); })
        .Add("Stomp",
             [](Alastor& a, std::span<const Value> args) {
                 const EventArgs e(args);
                 a.Stomp(e.Text(0), e.Number(1));
             })
        .Add("FootFX", [](Alastor& a, std::span<const Value> args) { a.FootFX(EventArgs(args).Text(0)); })
        .Add("EnableRotate", [](Alastor& a, std::span<const Value>) { a._canRotate = true; })
        .Add("DisableRotate", [](Alastor& a, std::span<const Value>) { a._canRotate = false; });
}

void Alastor::Log(const std::string& line) const {
    if (HasContext()) Ctx().E.sys->Log("Alastor '" + (_Name.empty() ? BaseObj : _Name) + "': " + line);
}

// ---- tunables ----

void Alastor::OnInitTemplate() {
    BossActor::OnInitTemplate();
    ReadTunables();
}

// Fills the members whose data lies in nested tables. An absent or unusable number falls back to
// the default written beside it, so one bad entry does not stop the rest from being read.
void Alastor::ReadTunables() {
    // The negated test catches NaN as well as 0 and negative numbers.
    if (!(HealthOnGround > 0)) {
        Log("HealthOnGround is not above 0; after the fall he keeps the health of his flight");
        HealthOnGround = 0;
    }
    if (AiParams) {
        const Value& raw = AiParams->raw;
        const Value& blast = Entry(raw, "Explosion");
        floorBlast.strength = NumberOf(Entry(blast, "ExplosionStrength")).value_or(0);
        floorBlast.range = NumberOf(Entry(blast, "ExplosionRange")).value_or(0);
        floorBlast.damage = NumberOf(Entry(blast, "Damage")).value_or(0);
        flyDamage = AiNumber(*this, "flyDamage").value_or(0);
        walkDamage = AiNumber(*this, "walkDamage").value_or(0);
        strikeDamage = AiNumber(*this, "strikeDamage").value_or(0);
        breathAttackDistMin = AiNumber(*this, "breathAttackDistMin").value_or(50);
        // The default is the value already held, so data that says nothing leaves the radius and
        // the range as they are.
        towerRadius = AiNumber(*this, "towerRadius").value_or(towerRadius);
        towerRange = AiNumber(*this, "towerRange").value_or(towerRange);
        // These two stay empty when not given, and `ExplodePhase2` then keeps the upper floors'
        // values at the bottom.
        towerRadiusBottom = AiNumber(*this, "towerRadiusBottom");
        towerRangeBottom = AiNumber(*this, "towerRangeBottom");
        // Cleared first, so a second reading does not list the goals twice.
        aiGoalsGround.clear();
        if (const Table* g = Entry(raw, "aiGoalsGround").AsTable()) {
            for (const Value& n : g->Sequence())
                if (n.IsString()) aiGoalsGround.push_back(n.AsString());
        }
        if (aiGoalsGround.empty()) Log("no aiGoalsGround in AiParams: after the fall he has no goals");
    }
    const Value stoneParams = GetField("StoneParams");
    stones.collisionMinimumFrequency = NumberOf(Entry(stoneParams, "collisionMinimumFrequency")).value_or(0);
    stones.collisionMinimumStrength = NumberOf(Entry(stoneParams, "collisionMinimumStrength")).value_or(0);
    stones.miminalMassReportingCollision = NumberOf(Entry(stoneParams, "miminalMassReportingCollision")).value_or(0);
    stones.maximalMassReportingCollision = NumberOf(Entry(stoneParams, "maximalMassReportingCollision")).value_or(0);
    stones.amountReportingCollisions = NumberOf(Entry(stoneParams, "amountReportingCollisions")).value_or(0);
    stones.timeToLive = NumberOf(Entry(stoneParams, "timeToLive")).value_or(0);
    stones.timeToLiveRandomize = NumberOf(Entry(stoneParams, "timeToLiveRandomize")).value_or(0);
    // Two rows a statue: the numbers of its effect's rotation, then of its position.
    particles.clear();
    if (const Table* rows = GetField("particles").AsTable()) {
        const auto seq = rows->Sequence();
        // Rows 0 and 1 serve the first statue, rows 2 and 3 the second. With five rows the loop
        // stops at i = 4, since 5 < 5 fails, and the odd row is dropped.
        for (std::size_t i = 0; i + 1 < seq.size(); i += 2) {
            const Table* q = seq[i].AsTable();
            const Table* p = seq[i + 1].AsTable();
            auto n = [](const Table* t, std::size_t k) { return t ? NumberOf(t->At(k)).value_or(0) : 0.0; };
            Quat rot{n(q, 1), n(q, 2), n(q, 3), n(q, 4)};
            // Four zeros are no rotation, so they become the identity. A row that is no table
            // reads as four zeros and ends here too.
            if (!(rot.w != 0 || rot.x != 0 || rot.y != 0 || rot.z != 0)) rot = Quat{1, 0, 0, 0};
            particles.emplace_back(rot, Vec3{n(p, 1), n(p, 2), n(p, 3)});
        }
    }
    const Value res = GetField("resurectFX");
    if (auto name = TextOf(Entry(res, "name"))) {
        resurectFX = ResurectFX{TextOf(Entry(res, "joint")).value_or(""), *name,
                                NumberOf(Entry(res, "size")).value_or(1), NumberOf(Entry(res, "deltaY")).value_or(0)};
    }
    const Value charge = GetField("chargeFX");
    // Only a named effect is stored. One with a name but no joints is kept, yet `StartCharge` then
    // binds nothing.
    if (auto name = TextOf(Entry(charge, "name"))) {
        ChargeFX c{*name, NumberOf(Entry(charge, "scale")).value_or(1), {}};
        if (const Table* j = Entry(charge, "joints").AsTable()) {
            for (const Value& n : j->Sequence())
                if (n.IsString()) c.joints.push_back(n.AsString());
        }
        chargeFX = std::move(c);
    }
}

void Alastor::OnPrecache() {
    if (!HasContext()) return;
    Precache& cache = GameCtx(*this).GetPrecache();
    if (HitDecal) cache.PrecacheDecal(*HitDecal);
    cache.PrecacheParticleFX("AlastorenergyFX");
    if (flamerFX) cache.PrecacheParticleFX(*flamerFX);
    cache.PrecacheParticleFX("but");
}

// ---- creation ----

void Alastor::OnCreateEntity() {
    if (!HasContext() || _Entity == NoEntity) return;
    GameContext& S = GameCtx(*this);
    ENTITY& ent = *S.E.entity;
    _disableHits = true;
    WriteBossCompass(S.Game, CompassSlot::Alastor);
    SetBossBar(S.Game, Health, Health);
    ent.PO_EnableGravity(_Entity, false);
    // Mirrors what the body was just told. `OnTick` reads the flag, not the body, to decide
    // whether he hovers, so the two must change together.
    _gravityOn = false;
    ent.PO_SetMovedByExplosions(_Entity, false);
    _phase = 0;
    // Matches the count from 1 in `TowerFloorOf`; at 0 `ExplodePhase` would find no floor to
    // break.
    _floorNo = 1;
    S.Game.showCompassArrow = false;
    _delayExplTime = 3;
    _moveWithAnimationDoNotUpdateAngle = true;
    _pissedOffRatio = 0;
    if (enableCollisionsToMeshes) {
        if (HasGroup(1)) ActivateGroup(1, true);
        if (S.Lev) S.Lev->ObjBoss = Ref<CObject>(this);
    }
    ReadTowerGroups();
    if (HasGroup(1)) S.E.world->SetActiveMeshGroup(1, true);
    ent.EnableDeathZoneTest(_Entity, false);
    CreateMonks();
    // The statues exist from the start but stay hidden until `ExplodePhase` breaks the third
    // floor.
    for (const Ref<CObject>& m : _monks)
        if (const CObject* o = m.get(); o && o->_Entity != NoEntity) ent.EnableDraw(o->_Entity, false);
}

void Alastor::OnApply() {
    if (!HasContext() || _Entity == NoEntity) return;
    GameContext& S = GameCtx(*this);
    PlayRandomSound2D(Value::List({Value(kAmbient[0]), Value(kAmbient[1]), Value(kAmbient[2])}));
    // The old loop is released before its handle is overwritten, so a repeated call does not leave
    // two flight sounds running.
    if (_flySound != NoEntity) S.E.entity->Release(_flySound);
    _flySound = S.E.sound->BindSound(_Entity, "actor/alastor/alastor_fly-loop", 16, 60, true, -1, false, false);
}

void Alastor::ReadTowerGroups() {
    // Without a `MeshGroups` list in the level every group counts as present, and the early return
    // leaves it so. Once there is a list, only its members count.
    towerGroups_.set();
    GameContext& S = GameCtx(*this);
    const Value listed = S.Lev ? S.Lev->GetField("MeshGroups") : Value();
    const Table* t = listed.AsTable();
    if (!t) return;
    towerGroups_.reset();
    for (const Value& g : t->Sequence()) {
        const auto n = NumberOf(g);
        // Only whole numbers from 0 to 255 are taken: 2.5 and 256 are passed over.
        if (n && *n >= 0 && *n < 256 && *n == std::floor(*n)) towerGroups_.set(static_cast<std::size_t>(*n));
    }
    std::string missing;
    for (int g : kTowerGroupsUsed) {
        if (HasGroup(g)) continue;
        missing += (missing.empty() ? "" : ", ") + std::to_string(g);
    }
    if (!missing.empty()) Log("the tower has no mesh groups " + missing + ": what they hold does not break or show");
}

// Without a player it gives the boss's own ground point, so the quake still has a centre.
Vec3 Alastor::PlayerGround() const {
    const GameContext& S = GameCtx(*this);
    if (const CPlayer* p = S.Player.get()) return {p->_groundx, p->_groundy, p->_groundz};
    return Ground();
}

// The tower's axis stands at x = 0, z = 0, so the ground point alone gives the distance: (30, 40)
// is 50 away.
double Alastor::HorizontalFromAxis() const {
    return std::hypot(_groundx, _groundz);
}

// Moves `Pos`, the body and the ground point together, because distances and blasts are reckoned
// from the ground point. A point that is not finite is refused before anything changes, and a
// floor position that is not finite leaves the old ground point.
void Alastor::Place(Vec3 p) {
    if (!Finite(p) || !HasContext()) return;
    Pos = p;
    if (_Entity == NoEntity) return;
    ENTITY& ent = *Ctx().E.entity;
    ent.SetPosition(_Entity, p);
    const Vec3 g = ent.PO_GetPawnFloorPos(_Entity);
    if (Finite(g)) _groundx = g.x, _groundy = g.y, _groundz = g.z;
}

// ---- the tower ----

void Alastor::ActivateGroup(int group, bool full) {
    if (!HasContext()) return;
    const Stones& s = stones;
    // With `full` off, the pieces get a mass limit of 1000000 and lifetimes of 0 in place of the
    // values from `StoneParams`. `ExplodePhase` activates the collapsing floor this way and sets
    // its lifetime separately. The amount is multiplied by 100, so 0.5 is passed as 50.
    Ctx().E.physics->ActiveMeshGroupSetActivationParams(
        group, true, s.collisionMinimumFrequency, s.collisionMinimumStrength, s.miminalMassReportingCollision,
        full ? s.maximalMassReportingCollision : 1000000.0, s.amountReportingCollisions * 100,
        full ? s.timeToLive : 0.0, full ? s.timeToLiveRandomize : 0.0);
}

// Centred on the player's ground, not on the boss, so the distance between them does not weaken
// the shake.
void Alastor::QuakeAtPlayer() {
    GameContext& S = GameCtx(*this);
    if (auto* quake = dynamic_cast<EarthQuake*>(S.Game._EarthQuakeProc.get()))
        quake->Add(PlayerGround(), StompTimeOut, StompRange, CameraMov, CameraRot, 1.0);
}

void Alastor::ExplodePhase() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    QuakeAtPlayer();
    S.E.sound->Play2D("actor/giant/giant_hit-ground", 100, true);
    const TowerFloor* floor = TowerFloorOf(_floorNo);
    if (!floor) return;  // the last floor does not break
    WORLD& world = *S.E.world;
    if (_floorNo == 3) {
        for (const Ref<CObject>& m : _monks)
            if (const CObject* o = m.get(); o && o->_Entity != NoEntity) S.E.entity->EnableDraw(o->_Entity, true);
    }
    // Here and below, a group the level lacks skips only its own step; the floor still counts as
    // broken, and the fight goes on.
    if (HasGroup(floor->collapsing)) {
        ActivateGroup(floor->collapsing, false);
        world.SetActiveMeshGroup(floor->collapsing, true);
    }
    if (floor->alsoEnabled && HasGroup(*floor->alsoEnabled)) world.SetActiveMeshGroup(*floor->alsoEnabled, true);
    // These groups are shown but made static for now, and `ExplodePhase2` later activates some of
    // them: of 5, 6 and 16, shown when the first floor breaks, it enables 5.
    for (int g : floor->drawn) {
        if (!HasGroup(g)) continue;
        world.SetMeshGroupDrawn(g, true);
        world.SetStaticMeshGroup(g, true);
    }
    // Both collision groups are optional in the data; when one is unset, its meshes keep the group
    // they have.
    if (floorsCollisionGroup) {
        for (int g : floor->floorsCollision)
            if (HasGroup(g)) world.SetCollisionGroupMeshGroup(g, static_cast<int>(*floorsCollisionGroup));
    }
    if (nextFloorCollisionGroup && HasGroup(floor->nextFloor))
        world.SetCollisionGroupMeshGroup(floor->nextFloor, static_cast<int>(*nextFloorCollisionGroup));
    // The first floor breaks around the boss's ground point at height 200, the other two on the
    // tower's axis at 160 and 125. The blast follows the activation above, so the collapsing group
    // is already active when it comes.
    const Vec3 centre =
        floor->blastAtBoss ? Vec3{_groundx, floor->blastHeight, _groundz} : Vec3{0, floor->blastHeight, 0};
    Explosion2(S, centre, floorBlast.strength, floorBlast.range, std::nullopt, AttackTypes::Rocket, floorBlast.damage);
    for (const TowerLifetime& l : floor->lifetimes) {
        double t = 0, r = 0;
        switch (l.kind) {
            case TowerLifetime::Walls:
                t = WallsTimeToDelete, r = WallsTimeToDeleteRandomize;
                break;
            case TowerLifetime::Coronas:
                t = CoronasTimeToDelete, r = CoronasTimeToDeleteRandomize;
                break;
            case TowerLifetime::Floors:
                t = FloorsTimeToDelete, r = FloorsTimeToDeleteRandomize;
                break;
        }
        if (HasGroup(l.group)) world.SetTimeToDeleteMeshGroup(l.group, t, r, l.kind != TowerLifetime::Floors);
    }
    // Raised only after the row has been used up. The level gets a copy of the new number, which
    // has to stay equal to his own.
    ++_floorNo;
    if (CLevel* lev = TowerLevel(S)) lev->_floorNo = _floorNo;
}

// The second half of a collapse. It sees the number already raised, so case 2 belongs to the fall
// of floor 1, and with the number still at 1 nothing happens. The groups enabled here get the full
// `StoneParams`, lifetimes included.
void Alastor::ExplodePhase2() {
    if (!HasContext()) return;
    WORLD& world = *Ctx().E.world;
    auto enable = [&](int g) {
        if (!HasGroup(g)) return;
        world.SetActiveMeshGroup(g, true);
        ActivateGroup(g, true);
    };
    switch (_floorNo) {
        case 2:
            enable(5);
            break;
        case 3:
            enable(9);
            enable(18);
            break;
        case 4:
            // From here on the bottom's radius and range hold, each replaced only if the data gave
            // one.
            if (towerRadiusBottom) towerRadius = *towerRadiusBottom;
            if (towerRangeBottom) towerRange = *towerRangeBottom;
            enable(8);
            // Group 12 is the floor that remains. This overrides the collision group that
            // `ExplodePhase` may have given it as the next floor.
            if (HasGroup(12)) world.SetCollisionGroupMeshGroup(12, ECollisionGroups::Fixed);
            break;
        default:
            break;
    }
}

// ---- the statues ----

void Alastor::CreateMonks() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    // A body made anew (another model or scale) makes its statues anew: the old ones go.
    for (const Ref<CObject>& m : _monks)
        if (CObject* o = m.get()) S.GObjects.ToKill(o);
    _monks.clear();
    // Without a "monks" object the list stays empty; `LivingMonks` is then 0, and no statue stands
    // between him and death on the last floor.
    const CObject* area = S.GObjects.Find("monks");
    if (!area) return;
    std::size_t row = 0;
    for (const LevelPoint& p : PointsOf(*area)) {
        const double yaw = p.A.value_or(0);
        // The level's angle is turned the other way and moved by a quarter turn: 0 becomes 90
        // degrees, and 90 degrees becomes 0.
        const Quat rot = QuatAboutY(-yaw + kPi / 2);
        CObject* made = S.AddObject("MonkStatue.CItem", 1, {p.at.x, p.at.y + 8, p.at.z}, {}, true);
        auto* statue = dynamic_cast<MonkStatue*>(made);
        if (!statue) {
            Log("the level's monk at (" + FormatNumber(p.at.x) + ", " + FormatNumber(p.at.z) +
                ") is no MonkStatue.CItem; left out");
            if (made) S.GObjects.ToKill(made);
            continue;
        }
        if (statue->_Entity != NoEntity) {
            S.E.entity->SetQuaternion(statue->_Entity, rot);
            S.E.entity->PO_SetPinned(statue->_Entity, true);
        }
        // `StartCharge` lifts this and `EndCharge` restores it, so the statues can be harmed only
        // while he charges.
        statue->Immortal = true;
        if (row < particles.size()) {
            statue->particleQ = particles[row].first;
            statue->particleP = particles[row].second;
        }
        // Counts the statues made, not the points: if the first point fails, the second point's
        // statue takes the first pair of `particles`.
        ++row;
        _monks.emplace_back(statue);
    }
}

int Alastor::LivingMonks() const {
    int n = 0;
    for (const Ref<CObject>& m : _monks) {
        const auto* s = dynamic_cast<const MonkStatue*>(m.get());
        // A statue that has been removed counts as dead, as does one whose health is 0.
        n += s && s->Health > 0;
    }
    return n;
}

void Alastor::Charge() {
    if (!_HealthMax || !(*_HealthMax > 0)) return;
    // Each call restores an eightieth of full health for each living statue: with 8000 and four
    // statues that is 400. The next line trims the excess, so 7900 ends at 8000. With no statue
    // left nothing is gained.
    if (Health < *_HealthMax) Health += *_HealthMax / 80 * LivingMonks();
    Health = std::min(Health, *_HealthMax);
}

void Alastor::StartCharge() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    for (const Ref<CObject>& m : _monks) {
        auto* s = dynamic_cast<MonkStatue*>(m.get());
        if (!s) continue;
        s->Immortal = false;
        if (s->Health > 0) {
            // The old effect is released before its handle is replaced; afterwards there would be
            // nothing left to end it by.
            S.E.entity->Release(s->_pffx);
            s->_pffx = S.AddPFX("AlastorenergyFX", 1.0, RotateVector(s->particleQ, s->particleP));
        }
    }
    SetAnim("charge", false);
    if (chargeFX) {
        // The handles are collected because `EndCharge` has to release each one.
        for (const std::string& j : chargeFX->joints)
            _fxcharge.push_back(BindFX(chargeFX->name, chargeFX->scale, Value(j)));
    }
    // Ends a sound from an earlier charge while its handle is still known.
    StopChargeSound();
    SOUND2D& snd = *S.E.sound2d;
    _soundSampleCharge = snd.Create(kChargeSound);
    if (_soundSampleCharge != NoSound) {
        snd.SetLoopCount(_soundSampleCharge, 0);
        snd.Play(_soundSampleCharge);
    }
}

void Alastor::StopChargeSound() {
    if (_soundSampleCharge == NoSound || !HasContext()) return;
    Ctx().E.sound2d->SetVolume(_soundSampleCharge, 0, 0.1);
    // Forgetting the handle makes a further call harmless, which matters because the end of a
    // charge, his death and his removal all come through here.
    _soundSampleCharge = NoSound;
}

void Alastor::EndCharge() {
    if (!HasContext()) return;
    ENTITY& ent = *Ctx().E.entity;
    StopChargeSound();
    for (EntityHandle fx : _fxcharge) ent.Release(fx);
    _fxcharge.clear();
    for (const Ref<CObject>& m : _monks) {
        auto* s = dynamic_cast<MonkStatue*>(m.get());
        // A statue that died during the charge is passed over and does not become immortal again.
        if (!s || !(s->Health > 0)) continue;
        s->Immortal = true;
        ent.Release(s->_pffx);
        s->_pffx = NoEntity;
    }
}

// ---- damage and death ----

DamageOverride Alastor::CustomOnDamage(int, Vec3 at, CObject* attacker, double damage, int attackType, Vec3 normal) {
    // Each return gives this value: what he loses is taken off `Health` here, and the caller is
    // told to skip its own damage.
    const DamageOverride skip{.skip = true, .damage = std::nullopt};
    if (OutOfLevelGuard(attackType)) return skip;
    // While `_ABdo` is set he takes no damage, so blows that arrive after his health ran out
    // cannot count against the next stage.
    if (attacker == this || _ABdo || !HasContext()) return skip;
    // An explosion's damage carries no surface normal: no blood.
    if (normal.x != 0 || normal.y != 0 || normal.z != 0) BloodFX(at, normal);
    Health -= damage;
    // The hurt sound waits at least 1.5 after the last one. The stored time is pushed up to 0.3
    // ahead to vary the gap: a cry at 10 with a draw of 0.2 stores 10.2, and the next must come
    // after 11.7.
    if (CAiBrain* b = Brain(); b && b->_lastDamageTime + 1.5 < b->_currentTime) {
        PlaySoundHitBinded(Value("hurt"), 50, 200);
        b->_lastDamageTime = b->_currentTime + GameCtx(*this).FRand(0, 0.3);
    }
    // Exactly 0 is not enough: only a blow that takes him below it ends the stage, and his health
    // is then set back to 0.
    if (Health < 0) {
        Health = 0;
        if (_floorNo >= 4 && LivingMonks() == 0) {
            DieOnLastFloor();
            return skip;
        }
        // On the upper floors, or while a statue still lives, he is not killed. The flag marks the
        // stage as lost.
        _ABdo = 1;
    }
    // Angry once below two fifths of his full health; never calmed again.
    if (Health >= 0 && _HealthMax && Health < 0.4 * *_HealthMax) _pissedOffRatio = 0.7;
    return skip;
}

// `CustomOnDamage` returns `skip` right after this call, so the steps of his death are taken here
// one by one, from the ragdoll and the boss bar to the body count and the ending's countdown.
void Alastor::DieOnLastFloor() {
    GameContext& S = GameCtx(*this);
    S.Game.showCompassArrow = true;
    _died = true;
    Stop();
    // The body he moved with is switched off before the ragdoll takes over.
    if (_Entity != NoEntity) S.E.entity->PO_Enable(_Entity, false);
    EnableRagdoll(true, true);
    ClearBossBar(S.Game);
    _deathTimer = DeathTimer;
    BindRandomSound(Value("alastor_death"), 50, 300);
    // Death can come in the middle of an attack or a charge, so the flame and the charging sound
    // are ended here instead of being left to a goal.
    EndFlame();
    StopChargeSound();
    S.Game.BodyCountTotal += 1;
    _disableDemonic = true;
    StartEndingCountdown();
}

void Alastor::CustomDelete() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    ClearBossCompass(S.Game);
    if (_flySound != NoEntity) S.E.entity->Release(_flySound);
    // Cleared so that no later call releases the same handle again.
    _flySound = NoEntity;
    StopChargeSound();
}

// ---- each step and each frame ----

FlameReach Alastor::Reach() const {
    // The order decides: these two animations win over the phase and the floor, then comes phase
    // 0, then the upper floors, and the last line serves the bottom.
    if (Animation == "zieje02" || Animation == "zieje02a") return {9, 60, 1.0, 2.3};
    if (_phase == 0) return {7, 48, 0, 1.8};
    if (_floorNo <= 3) return {5.5, 36, 0, 1.4};
    return {9, 60, 0, 2.3};
}

// Gives the point of joint k_glowa and the unit direction leading to it from k_szyja. It places
// both the visible effect and the damage test, so the two stay in line.
std::optional<std::pair<Vec3, Vec3>> Alastor::FlameLine() const {
    if (_Entity == NoEntity || !HasContext()) return std::nullopt;
    const MDL& mdl = *Ctx().E.mdl;
    const Vec3 neck = mdl.TransformPointByJoint(_Entity, mdl.GetJointIndex(_Entity, "k_szyja"), {});
    const Vec3 head = mdl.TransformPointByJoint(_Entity, mdl.GetJointIndex(_Entity, "k_glowa"), {});
    const Vec3 d = Sub(head, neck);
    const double len = Length(d);
    // Joints that coincide give no direction, and dividing by their distance would fail. An empty
    // result makes the callers leave the flame alone for that step.
    if (!Finite(head) || !(len > 1e-9) || !std::isfinite(len)) return std::nullopt;
    return std::make_pair(head, grim::Scale(d, 1 / len));
}

void Alastor::CheckDamageFromFlame() {
    auto line = FlameLine();
    if (!line || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    CPlayer* player = S.Player.get();
    if (!player || player->_died) return;
    const FlameReach r = Reach();
    const Vec3 start = Add(line->first, {0, r.raise, 0});
    // Aims 1.5 above the player's ground point, at the body instead of the feet.
    const Vec3 target{player->_groundx, player->_groundy + 1.5, player->_groundz};
    // Walks spheres along the flame from 5 outwards. The step equals the radius, so neighbours
    // overlap and leave no gap on the line: with a radius of 2 the centres lie at 5, 7, 9 and so
    // on. The return after a hit keeps one test from burning the player twice.
    for (double i = 5; i < r.reach; i += r.sphere) {
        if (Length(Sub(Add(start, grim::Scale(line->second, i)), target)) < r.sphere) {
            DamageCall burn;
            burn.damage = flameDamage;
            burn.attacker = this;
            player->OnDamage(burn);
            return;
        }
    }
}

void Alastor::CustomUpdate() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    SetBossBarValue(S.Game, Health);
    // A random draw decides whether this update tests the flame, so `flameDamage` is dealt per
    // successful test, not per update.
    if (_flameFX != NoEntity && Below(S.Rng, 15)) CheckDamageFromFlame();
}

void Alastor::BlastAhead(double ahead, double up, double damage) {
    // Angle 0 faces along z: 7 ahead adds 7 to z, and a quarter turn adds it to x instead.
    const Vec3 at{_groundx + std::sin(angle) * ahead, _groundy + up, _groundz + std::cos(angle) * ahead};
    Explosion2(GameCtx(*this), at, kBlastStrength, 8, std::nullopt, AttackTypes::Rocket, damage);
}

void Alastor::OnTick(double delta) {
    if (!HasContext() || _Entity == NoEntity) return;
    GameContext& S = GameCtx(*this);
    ENTITY& ent = *S.E.entity;
    // An effect that has burnt out is left alone: its handle only keeps the flame test going.
    if (_flameFX != NoEntity && ent.Exists(_flameFX)) {
        if (auto line = FlameLine()) {
            ent.SetPosition(_flameFX, line->first);
            ent.SetQuaternion(_flameFX, QuatFromNormalX(line->second));
        }
    }
    // Without gravity a flight's last move would carry him on: between flights he hovers.
    if (!_gravityOn && !_isWalking.value_or(false)) {
        if (const Vec3 v = ent.GetVelocity(_Entity); v.x != 0 || v.y != 0 || v.z != 0) ent.SetVelocity(_Entity, {});
    }
    if (_isWalking.value_or(false) || _moveWithAnimation) {
        // Counts calls, not time. From 4 it passes 3, 2, 1 and 0 and goes off at -1, on the fifth
        // call; from 12 it takes thirteen. The count stands still while he does.
        _delayExplTime -= 1;
        if (_delayExplTime < 0) {
            const bool flying = _flying.value_or(false);
            _delayExplTime = flying ? 4 : 12;
            const double up = flying ? 2 : 6;
            BlastAhead(7, up, walkDamage);
            if (Chances(S.Rng, 14)) {
                const Vec3 at{_groundx + std::sin(angle) * 7, _groundy + up, _groundz + std::cos(angle) * 7};
                PlayLogicSound(S, "EXPLOSION", at, 16, 32, this);
            }
        }
    }
    // Unlike the count above, the spin is scaled by `delta`, so its speed does not depend on the
    // step. A `delta` that is not finite would spoil `angle` for good and is passed over.
    if (_selfrotate && std::isfinite(delta)) {
        angle += fallingRotateSpeed * delta;
        // The wanted angle follows the spin, so no turn back to an old heading is left over.
        _angleDest = angle;
        ent.SetOrientation(_Entity, angle);
    }
}

// ---- the music ----

void Alastor::SwitchMusic() {
    GameContext& S = GameCtx(*this);
    const Value second = S.Lev ? S.Lev->GetField("Music2ndPhase") : Value();
    if (!second.IsString() || second.AsString().empty()) {
        Log("the level names no Music2ndPhase: the music does not change");
        return;
    }
    SOUND& snd = *S.E.sound;
    snd.StreamPlay(1);
    const Value music = S.Cfg.Get("MusicVolume");
    // Without a usable `MusicVolume` the new music rises to 100; a setting of 130 is clamped to
    // 100 as well.
    const double to = music.IsNumber() && std::isfinite(music.AsNumber()) ? music.AsNumber() : 100;
    AddMusicFade(S, 1, snd.StreamGetVolume(1), std::clamp(to, 0.0, 100.0), 0.1, nullptr);
    if (S.Lev) S.Lev->_fade = true;
    // Stream 0 is paused only when its fade is done, so it is not cut off while still heard, and
    // `_fade` stays set until then. The callback captures nothing and works from the context it is
    // given, so it does not need him to exist any more.
    AddMusicFade(S, 0, snd.StreamGetVolume(0), 0, 0.1, [](GameContext& s) {
        s.E.sound->StreamPause(0);
        if (s.Lev) s.Lev->_fade = false;
    });
}

}  // namespace grim
