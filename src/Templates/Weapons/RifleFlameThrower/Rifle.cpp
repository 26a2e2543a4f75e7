// RifleFlameThrower: its tunables, fields and network methods, and the rifle: bursts, reloads,
// a shot's effects on every machine and its trace and damage on the game-logic machine.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Classes/CActor/CActor.h"
#include "Classes/CItem/CItem.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/LogicSounds.h"
#include "Templates/Weapons/DriverElectro/Launch.h"
#include "Templates/Weapons/MiniGunRL/MiniGunRL.h"
#include "Templates/Weapons/RifleFlameThrower/RifleFlameThrower.h"
#include "stock/Burning.h"
#include "stock/EarthQuake.h"
#include "stock/Fields.h"

namespace grim {

namespace {

// clang-format off
constexpr TunableBound<RifleTunables> kBounds[] = {
    {"FireTimeout",    &RifleTunables::FireTimeout,    0, 3000, false},
    {"RifleBurst",     &RifleTunables::RifleBurst,     1, 1000, true},
    {"ReloadTimeout",  &RifleTunables::ReloadTimeout,  0, 3000, false},
    {"RifleRange",     &RifleTunables::RifleRange,     0, 1000, false},
    {"RifleDamage",    &RifleTunables::RifleDamage,    0, 1e6,  false},
    {"EnemyThrowBack", &RifleTunables::EnemyThrowBack, -1e4, 1e4, false},
    {"EnemyThrowUp",   &RifleTunables::EnemyThrowUp,   -1e4, 1e4, false},
    {"AltFireTimeout", &RifleTunables::AltFireTimeout, 1, 300,  false},
    {"FlameDamage",    &RifleTunables::FlameDamage,    0, 1e6,  false},
};
// clang-format on

constexpr double kMaxFlameReach = 100;

// Reads the fan of the flame from the raw table; nothing when it is refused.
bool ReadFlamePoints(const Value& table, std::vector<Vec3>& out, SYSTEM* log, const std::string& where) {
    // An absent list is no error: the default fan stays and nothing is logged. A list that is
    // present is taken whole or not at all, because the points are gathered apart and reach the
    // caller's vector only after the last one has passed.
    const Table* t = table.AsTable();
    if (!t || t->Get("FlameRangePoints").IsNil()) return true;
    const Table* list = t->Get("FlameRangePoints").AsTable();
    const auto refuse = [&](const std::string& why) {
        if (log) log->Log(where + ".FlameRangePoints refused (" + why + "); the default fan is used");
        return false;
    };
    if (!list) return refuse("it is no list");
    const auto items = list->Sequence();
    if (items.empty()) return refuse("it is empty");
    // FlameThrowerTest may make one trace for each point in a single tick, so the length of the
    // list bounds the work of a tick.
    if (items.size() > RifleTunables::kMaxFlamePoints)
        return refuse("more than " + std::to_string(RifleTunables::kMaxFlamePoints) + " points");
    std::vector<Vec3> points;
    points.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Table* p = items[i].AsTable();
        // The coordinates are entries 1 to 3. A missing entry, one that is not a number, or a
        // point that is no table becomes NaN, so a single test below refuses them all.
        const auto c = [&](std::size_t k) { return p && p->At(k).IsNumber() ? p->At(k).AsNumber() : NAN; };
        const Vec3 v{c(1), c(2), c(3)};
        // Finite has to be asked as well, since a comparison with NaN is false and would let it
        // through. The limit holds for each coordinate by itself: {0, 0, 101} is refused, while
        // {100, 100, 100} passes though it lies 173 away.
        if (!Finite(v) || std::fabs(v.x) > kMaxFlameReach || std::fabs(v.y) > kMaxFlameReach ||
            std::fabs(v.z) > kMaxFlameReach)
            return refuse("point " + std::to_string(i + 1) + " is not three finite numbers within " +
                          FormatNumber(kMaxFlameReach));
        points.push_back(v);
    }
    out = std::move(points);
    return true;
}

}  // namespace

// The result starts from the built-in defaults, so a refused fan leaves a usable one. The return
// value of ReadFlamePoints is not needed for that.
RifleTunables RifleTunables::Read(const WeaponTunables& t, const Value& table, SYSTEM* log, const std::string& where) {
    RifleTunables r;
    ReadBoundedTunables<RifleTunables>(t, kBounds, r, log, where);
    ReadFlamePoints(table, r.FlameRangePoints, log, where);
    return r;
}

// The names in quotes are separate from the members, so renaming a member does not rename its
// field. The last six are running counts, raised as shots, hits, flame ticks, burnt objects, gas
// and containers occur.
void RifleFlameThrower::DeclareFields(FieldList<RifleFlameThrower>& f) {
    f.Add("_shotNr", &RifleFlameThrower::_shotNr)
        .Add("_ShotInterval", &RifleFlameThrower::_ShotInterval)
        .Add("_oldmode", &RifleFlameThrower::_oldmode)
        .Add("_LightName", &RifleFlameThrower::_LightName)
        .Add("RifleShots", &RifleFlameThrower::RifleShots)
        .Add("RifleHits", &RifleFlameThrower::RifleHits)
        .Add("FlameTicks", &RifleFlameThrower::FlameTicks)
        .Add("Burned", &RifleFlameThrower::Burned)
        .Add("GasMade", &RifleFlameThrower::GasMade)
        .Add("Containers", &RifleFlameThrower::Containers);
}

// Both sets are built together, which is why Tunables tests only the first. Each call replaces the
// sets, so a reference got from Tunables should not be kept past the next call.
void RifleFlameThrower::ReadTunables() const {
    SYSTEM* log = HasContext() ? Ctx().E.sys : nullptr;
    sp_ = std::make_shared<const RifleTunables>(
        RifleTunables::Read(SubClassOf(false), GetField("s_SubClass"), log, "RifleFlameThrower s_SubClass"));
    mp_ = std::make_shared<const RifleTunables>(
        RifleTunables::Read(SubClassOf(true), GetField("s_MPSubClass"), log, "RifleFlameThrower s_MPSubClass"));
}

// The first use reads the tables if OnCreateEntity has not done so. Without a context the
// single-game set is returned.
const RifleTunables& RifleFlameThrower::Tunables() const {
    if (!sp_) ReadTunables();
    const bool single = !HasContext() || GameCtx(*this).Game.GMode == GModes::SingleGame;
    return single ? *sp_ : *mp_;
}

// Each name must match the string given to SendWeaponFX letter for letter, as the message is tied
// to its handler by that text alone.
void RifleFlameThrower::RegisterNetMethods(GameContext& S) {
    static constexpr WeaponFXMethod kMethods[] = {
        {"RifleFlameThrower.StartFireFX", &RifleFlameThrower::StartFireFX},
        {"RifleFlameThrower.OnReloadFX", &RifleFlameThrower::OnReloadFX},
        {"RifleFlameThrower.StartAltFireFX", &RifleFlameThrower::StartAltFireFX},
        {"RifleFlameThrower.FinishAltFireFX", &RifleFlameThrower::FinishAltFireFX},
        {"RifleFlameThrower.OutOfAmmoFX", &RifleFlameThrower::OutOfAmmoFX},
        {"RifleFlameThrower.ComboFX", &RifleFlameThrower::ComboFX},
    };
    RegisterWeaponFX(S, kMethods);
}

// Sends the shooter's own count along, and StartFireFX takes it over before the burst starts. No
// bullet leaves here; OnUpdate fires them one at a time.
void RifleFlameThrower::Fire(bool) {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    const double count = AmmoCount(*owner, "Rifle");
    if (count > 0) {
        const Value args[] = {static_cast<double>(owner->_Entity), count};
        SendWeaponFX(S, "RifleFlameThrower.StartFireFX", args);
        return;
    }
    // The 1 stands for the rifle; the flamethrower sends 2 in the same place.
    const Value args[] = {static_cast<double>(owner->_Entity), 1};
    SendWeaponFX(S, "RifleFlameThrower.OutOfAmmoFX", args);
    // The empty weapon waits for five shot intervals: a FireTimeout of 4 gives 20.
    ShotTimeOut = 5 * Tunables().FireTimeout;
    _ActionState = "Idle";
    _fire = false;
}

// The burst is over only once OnReloadFX has been handled; it sets the idle state, the reload
// pause and the shot counter.
void RifleFlameThrower::OnFinishFire(const std::string&) {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    const Value args[] = {static_cast<int>(owner->ClientID), static_cast<double>(owner->_Entity),
                          AmmoCount(*owner, "Rifle")};
    SendWeaponFX(GameCtx(*this), "RifleFlameThrower.OnReloadFX", args);
}

// Runs the intervals of both kinds of fire. Ammunition and shot effects are handled on each
// machine that updates the weapon, but hits and the end of a burst are decided only on the server
// or in the single game. The player's State is 6 at rest, 61 with the rifle and 62 with the flame.
void RifleFlameThrower::OnUpdate() {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    const RifleTunables& t = Tunables();
    owner->State = 6;
    if (_ActionState == "Fire") {
        if (AmmoCount(*owner, "Rifle") > 0) {
            // StartFireFX leaves 0 here, so the first bullet goes at once. FireSFX then sets
            // FireTimeout: with 3, bullets leave at updates 1, 4, 7 and so on.
            _ShotInterval -= 1;
            if (_ShotInterval <= 0) {
                PlayLogicSound(S, "FIRE", S.E.entity->GetPosition(owner->_Entity), 12, 26, owner);
                // Must come before the tests for the end below, since it takes the round: the
                // count they read is what is left after this shot.
                FireSFX(S, owner->_Entity);
                if (S.IsServerOrSingle()) {
                    ++RifleShots;
                    HitTest(nullptr);
                    bool end = false;
                    // With a RifleBurst of 5 the fifth shot ends the burst. The modifier starts
                    // the count again instead, so the fire goes on until the rounds run out or the
                    // weapon jams.
                    if (++_shotNr >= t.RifleBurst) {
                        if (owner->HasWeaponModifier) {
                            _shotNr = 0;
                        } else {
                            end = true;
                        }
                    }
                    if (AmmoCount(*owner, "Rifle") <= 0 || owner->_jammed) end = true;
                    if (end) OnFinishFire(_ActionState);
                }
            }
        }
        owner->State = 61;
        return;
    }
    if (_ActionState == "AltFire" && AmmoCount(*owner, "FlameThrower") > 0) {
        _ShotInterval -= 1;
        if (_ShotInterval <= 0) {
            // The fuel is taken before it is tested, so the last unit only ends the flame: from 3
            // units, two ticks burn and the third finishes. Under NoAmmoLoss the count stands
            // still.
            if (!S.Game.NoAmmoLoss) SetAmmoCount(*owner, "FlameThrower", AmmoCount(*owner, "FlameThrower") - 1);
            _ShotInterval = t.AltFireTimeout;
            if (S.IsServerOrSingle()) {
                if (AmmoCount(*owner, "FlameThrower") <= 0) {
                    SetAmmoCount(*owner, "FlameThrower", 0);
                    OnFinishAltFire(_ActionState);
                } else {
                    ++FlameTicks;
                    FlameThrowerTest();
                }
                if (owner->_jammed) OnFinishAltFire(_ActionState);
            }
        }
        owner->State = 62;
        return;
    }
    // Reached when neither kind of fire is at work. A flame with fuel has returned above, so this
    // does not undo the jet that Render shows.
    EnableFX(1);
}

// Works on the player behind the handle and that player's current weapon, not on this object. The
// round is taken whatever weapon is held, while the interval needs this weapon, and the animation,
// flash and shake need the local player besides.
void RifleFlameThrower::FireSFX(GameContext& S, EntityHandle e) {
    if (e == NoEntity) return;
    CPlayer* p = dynamic_cast<CPlayer*>(S.EntityToObject.Find(e));
    if (p) {
        if (!S.Game.NoAmmoLoss) SetAmmoCount(*p, "Rifle", AmmoCount(*p, "Rifle") - 1);
        auto* w = dynamic_cast<RifleFlameThrower*>(p->GetCurWeapon());
        if (w) w->_ShotInterval = w->Tunables().FireTimeout;
        if (w && p == S.Player.get()) {
            w->SetAnim("shot1", true);
            w->MuzzleFlashFX();
            if (auto* quake = dynamic_cast<EarthQuake*>(S.Game._EarthQuakeProc.get()))
                quake->Add(S.E.entity->GetPosition(p->_Entity), 2, 4, 0.1, 0.1, false);
        }
    }
    WeaponSndEnt(S, kName, "rifle_shot", e);
    WeaponSndEnt(S, kName, "rifle_shell", e);
}

// One trace along the view decides the whole shot. Water is told apart only in the single game; in
// other modes it is treated like any other entity.
void RifleFlameThrower::HitTest(CObject*) {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    const RifleTunables& t = Tunables();
    const WORLD::TraceHit hit = owner->Trace(t.RifleRange);
    if (!hit.hit) return;
    const bool single = S.Game.GMode == GModes::SingleGame;
    const Vec3 f = owner->ForwardVector;
    if (hit.entity != NoEntity && single && S.E.impact->IsWater(hit.entity)) {
        if (auto* mg = dynamic_cast<const MiniGunRL*>(S.Templates.Find(MiniGunRL::kKey))) {
            // The splash is the slot-4 template's; it reads nothing of the weapon but its context.
            MiniGunRL splash(*mg);
            splash.SetContext(&S);
            splash.HitWaterSFX(hit.point, hit.normal, f, hit.entity);
        }
    } else if (hit.entity != NoEntity) {
        double damage = t.RifleDamage;
        // Rounded down after each step, not once at the end: a RifleDamage of 7 becomes 10 with
        // the modifier and then 40 with quad, where a single rounding would give 42.
        if (owner->HasWeaponModifier) damage = std::floor(damage * 1.5);
        if (owner->HasQuad) damage = std::floor(damage * 4);
        CObject* obj = S.EntityToObject.Find(hit.entity);
        // Taken before OnDamage, which may end the object; the pointer is fetched again through it
        // afterwards, and a null one simply skips the actor's part.
        const Ref<CObject> target(obj);
        if (obj && obj->TakesDamage() && damage > 0) {
            ++RifleHits;
            obj->OnDamage({.damage = damage,
                           .attacker = owner,
                           .attackType = AttackTypes::Rifle,
                           .at = hit.point,
                           .normal = hit.normal,
                           .body = 0});
        }
        obj = target.get();
        auto* actor = dynamic_cast<CActor*>(obj);
        if (actor) {
            auto* player = dynamic_cast<CPlayer*>(obj);
            const double back = t.EnemyThrowBack * (owner->HasWeaponModifier ? 1.5 : 1);
            // Players can be pushed in any case, other actors unless NeverMove or _disableHits
            // forbids it; an unset _disableHits counts as false. The next test lifts the ban for
            // an actor whose Health is no more than this shot's damage.
            const bool movable = player || (!actor->NeverMove && !actor->_disableHits.value_or(false));
            // The push follows the view, with the lift added on top: a level view along {0, 0, 1},
            // a throw-back of 10 with the modifier and a lift of 3 give {0, 3, 15}.
            if ((movable || actor->Health <= damage) && actor->_Entity != NoEntity)
                S.E.impact->PO_Hit(actor->_Entity, hit.point, {f.x * back, f.y * back + t.EnemyThrowUp, f.z * back});
            // An actor that can burn gets no wall effects, since chips and a bullet hole suit only
            // the others.
            if (!CanBurning(*actor)) HitWallSFX(hit.entity, hit.point, hit.normal);
        } else if (single) {
            HitWallSFX(hit.entity, hit.point, hit.normal);
        }
        // Asked for each struck entity apart from the water above, whether or not it has an object
        // or took damage.
        S.E.impact->CheckStartGlass(hit.entity, hit.point, 0.1, Scaled(f, 50));
    }
    PlayLogicSound(S, "RICOCHET", hit.point, 8, 16, nullptr);
}

namespace {

// One name serves the test and the playing, so the two cannot come to look for different sounds.
constexpr const char* kBulletHitSound = "SoundHitByBullet";

// Whether the object's own data defines the sound of a bullet striking it.
bool HasBulletHitSound(const CObject& o) {
    if (const auto* a = dynamic_cast<const CActor*>(&o))
        return a->s_SubClass->SoundsDefinitions.contains(kBulletHitSound);
    if (const auto* i = dynamic_cast<const CItem*>(&o)) return i->HasSound(kBulletHitSound);
    return false;
}

// That sound of the object, at the point the bullet struck it.
void PlayBulletHitSound(GameContext& S, CObject& o, Vec3 at) {
    if (auto* i = dynamic_cast<CItem*>(&o)) {
        i->Snd3D(kBulletHitSound, at);
        return;
    }
    auto* a = dynamic_cast<CActor*>(&o);
    if (!a) return;
    // The lookup throws when the sound is not defined, so HasBulletHitSound must have said yes for
    // this object first.
    const SoundDefinition& def = a->s_SubClass->SoundsDefinitions.at(kBulletHitSound);
    // A sound may be defined with an empty list of samples; there is then nothing to pick from and
    // the hit stays silent.
    if (def.samples.empty()) return;
    const std::string& sample = a->SampleName(def.samples[PickIndex(S.Rng, def.samples.size())]);
    S.E.sound->Play3D(sample, at, def.dist1.value_or(10), def.dist2.value_or(50));
}

}  // namespace

// Leaves the hole, the dust, a flying chip and perhaps a sound. Without an entity there is no
// hole, but the rest still happens. A point or normal that is not finite is refused before it
// reaches any effect.
void RifleFlameThrower::HitWallSFX(EntityHandle e, Vec3 at, Vec3 n) {
    if (!HasContext() || !Finite(at) || !Finite(n)) return;
    GameContext& S = GameCtx(*this);
    if (e != NoEntity) S.E.impact->SpawnDecal(e, "bullethole", at, n);
    S.AddPFX("RifleHitWall", 0.2, at, std::nullopt, n);
    // The normal bent toward its largest component, the others jittered.
    double c[3] = {n.x, n.y, n.z};
    for (int i = 0; i < 3; ++i) {
        const bool largest = c[i] >= c[(i + 1) % 3] && c[i] >= c[(i + 2) % 3];
        if (!largest) continue;
        // For a floor, {0, 1, 0} becomes 1.5 upward with up to 0.5 either way on the other axes.
        // With the factors of 10 to 15 used below, the chip leaves the floor at 15 to 22.5.
        c[i] += 0.5;
        c[(i + 1) % 3] += 0.5 * DrawWhole(S.Rng, -1, 1);
        c[(i + 2) % 3] += 0.5 * DrawWhole(S.Rng, -1, 1);
    }
    static constexpr double kScales[] = {0.3, 0.5, 0.8};
    // The upper bound is the last index of kScales and must grow with the list.
    const double scale = kScales[DrawWhole(S.Rng, 0, 2)];
    // Only the model is taken from the template: the chip is a bare mesh entity with no object
    // behind it. That is why its short lifetime is set on the body and not through a field of the
    // item.
    const auto* chip = dynamic_cast<const CItem*>(S.Templates.Find("Kamyk.CItem"));
    if (chip && chip->Model) {
        const EntityHandle k = S.E.entity->Create(ETypes::Mesh, *chip->Model, "", scale);
        if (S.E.entity->Exists(k)) {
            S.E.entity->SetPosition(k,
                                    {at.x + S.FRand(-0.2, 0.2), at.y + S.FRand(-0.2, 0.2), at.z + S.FRand(-0.2, 0.2)});
            S.E.world->AddEntity(k);
            S.E.entity->SetVelocity(k, {c[0] * S.FRand(10, 15), c[1] * S.FRand(10, 15), c[2] * S.FRand(10, 15)});
            if (S.E.body) S.E.body->SetTimeToDie(k, S.FRand(1, 2));
        }
    }
    CObject* struck = e != NoEntity ? S.EntityToObject.Find(e) : nullptr;
    // The roll is made only for an object with a sound of its own. When it fails, the ordinary
    // wall sound gets its own roll below, so such an object gives its own sound about half the
    // time, the wall's about a quarter, and otherwise none.
    if (struck && HasBulletHitSound(*struck) && DrawWhole(S.Rng, 1, 100) < 50) {
        PlayBulletHitSound(S, *struck, at);
        return;
    }
    if (DrawWhole(S.Rng, 1, 100) < 50) WeaponSnd3D(S, kName, "bullet_hit_wall", at);
}

// The light stands 1.5 ahead and 1.5 above the head. The view's y is left out, so looking up or
// down does not raise or lower it, though it brings the light nearer.
void RifleFlameThrower::MuzzleFlashFX() {
    CPlayer* owner = Owner();
    if (!owner || !HasContext()) return;
    GameContext& S = GameCtx(*this);
    const Vec3 head = S.E.entity->PO_GetPawnHeadPos(owner->_Entity);
    const Vec3 f = owner->ForwardVector;
    const Vec3 a{head.x + f.x * 1.5, head.y + 1.5, head.z + f.z * 1.5};
    if (!Finite(a)) return;
    // Three numbers of at most 21 characters each and 43 fixed ones make 106, so the line fits
    // with room to spare.
    char line[160];
    std::snprintf(line, sizeof line, "Light:%.14g,%.14g,%.14g,200,200,150, 5, 8 , 1, 0,0.05,0.05", a.x, a.y, a.z);
    if (MuzzleLight(*this, _LightName, _lightEnds, line))
        MuzzleFlash("joint17", {0, 0, 0}, 0.5, std::string("particles/rm"), S.FRand(0, 6.28));
}

// Unlike the start of the flame, this sets the firing state for any player who holds the weapon,
// not just the local one. The shot counter is left alone, as OnReloadFX clears it at the end of a
// burst.
void RifleFlameThrower::StartFireFX(GameContext& S, std::span<const Value> args) {
    if (args.size() < 2) return;
    const auto e = WholeNumber<EntityHandle>(args[0].AsNumber(0));
    if (!e || *e == NoEntity) return;
    if (CPlayer* p = EffectPlayer(S, args[0])) {
        SetAmmoCount(*p, "Rifle", ReceivedCount(args[1]));
        if (auto* w = dynamic_cast<RifleFlameThrower*>(p->GetCurWeapon())) {
            w->_ShotInterval = 0;
            w->_ActionState = "Fire";
        }
    }
    QuadSound(S, *e);
}

// The count is taken over first, so it is right even for a player who has changed weapon; the rest
// needs this weapon. Clearing _shotNr gives the next burst its full length.
void RifleFlameThrower::OnReloadFX(GameContext& S, std::span<const Value> args) {
    if (args.size() < 2) return;
    CPlayer* p = EffectPlayer(S, args[0]);
    if (!p) return;
    SetAmmoCount(*p, "Rifle", ReceivedCount(args[1]));
    auto* w = dynamic_cast<RifleFlameThrower*>(p->GetCurWeapon());
    if (!w) return;
    w->ShotTimeOut = w->Tunables().ReloadTimeout;
    w->_ActionState = "Idle";
    w->_fire = false;
    w->_shotNr = 0;
    if (p == S.Player.get()) w->SetAnim("shot4", false);
}

// The sound depends on the arguments that Fire, AltFire and ComboCheck send, so they are passed on
// as they came.
void RifleFlameThrower::OutOfAmmoFX(GameContext& S, std::span<const Value> args) {
    OutOfAmmoSound(S, kName, args);
}

}  // namespace grim
