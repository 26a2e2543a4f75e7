// Thor's hooks, blows, recharge, lightning and death, and his hammer: see Thor.h. His goals are
// in ThorGoals.cpp.
#include "Templates/Monsters/Thor/Thor.h"

#include <algorithm>
#include <cmath>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Definitions.h"
#include "Main/GameContext.h"
#include "Templates/Monsters/HellAngel_V3/HellAngel_V3.h"
#include "Templates/Weapons/Lightning.h"
#include "stock/Actions.h"
#include "stock/BossBlasts.h"
#include "stock/CLevel.h"
#include "stock/Cache.h"
#include "stock/EarthQuake.h"
#include "stock/Explosion.h"
#include "stock/Kit.h"

namespace grim {

namespace {

constexpr double kDeg = 3.14 / 180;  // the conversion the blows and the recharge use
// The cap on the distance that boom weighs. It tells only when `DamageRange` is larger: with a
// range of 400, a player 350 away counts as 300 away and still takes a quarter of the effect.
constexpr double kMaxFarDistance = 300;

// A missing table, a missing key, a value of another type and a number that is not finite all give
// the fallback, so callers need no check of their own.
double Num(const Table* t, std::string_view key, double fallback = 0) {
    const Value& v = t ? t->Get(key) : NilValue();
    return v.IsNumber() && std::isfinite(v.AsNumber()) ? v.AsNumber() : fallback;
}
// Keeps "not given" apart from 0, which Num cannot do; boom skips the far damage altogether when
// it is not given.
std::optional<double> OptNum(const Table* t, std::string_view key) {
    const Value& v = t ? t->Get(key) : NilValue();
    if (v.IsNumber() && std::isfinite(v.AsNumber())) return v.AsNumber();
    return std::nullopt;
}
// An empty text counts as not given, so no decal or effect is asked for by an empty name.
std::optional<std::string> OptText(const Table* t, std::string_view key) {
    const Value& v = t ? t->Get(key) : NilValue();
    if (v.IsString() && !v.AsString().empty()) return v.AsString();
    return std::nullopt;
}

bool PlayerOnGround(GameContext& S, const CPlayer& p) {
    return p._Entity != NoEntity && S.E.player && S.E.player->FloorCheck(p._Entity);
}

}  // namespace

// ---- the hammer ----

void ThorMlot::DeclareFields(FieldList<ThorMlot>& f) {
    f.Add("_HealthMax", &ThorMlot::_HealthMax).Add("_died", &ThorMlot::_died);
}

void ThorMlot::OnApply(const CItem*) {
    // Taken once, so applying a worn hammer again does not lower the ceiling that Thor's recharge
    // heals up to.
    if (!_HealthMax) _HealthMax = Health;
}

bool ThorMlot::CustomOnDamage(const DamageCall& hit) {
    // The negated comparison drops zero, negative and not-a-number damage alike, so a hit can
    // neither heal the hammer nor spoil its health.
    if (_died || !HasContext() || !(hit.damage > 0)) return true;
    // The blasts of its bearer's own stomps do not wear it down.
    if (const CLevel* lev = S().Lev.get(); lev && hit.attacker && hit.attacker == lev->ObjBoss.get()) return true;
    Health -= hit.damage;
    if (Health > 0) return true;
    Health = 0;
    // Also stops later hits, so the loss is reported once. With 100 health, hits of 60 and 50
    // leave 40 and then 0, never -10, which keeps the boss bar from going below zero.
    _died = true;
    if (const CLevel* lev = S().Lev.get())
        if (auto* thor = dynamic_cast<Thor*>(lev->ObjBoss.get())) thor->_weaponDied = true;
    return true;  // it stays until Thor's drop removes it
}

// ---- Thor ----

Thor::Thor() {
    ending = EndingOf("Thor");
    _CustomAiStates.emplace_back(std::make_unique<IdleThorGoal>());
    _CustomAiStates.emplace_back(std::make_unique<StrikeThorGoal>());
    _CustomAiStates.emplace_back(std::make_unique<WalkAndStrikeThorGoal>());
    _CustomAiStates.emplace_back(std::make_unique<DropHammerGoal>());
    _CustomAiStates.emplace_back(std::make_unique<IdleAnimThorGoal>());
}

void Thor::DeclareFields(FieldList<Thor>& f) {
    f.Add("Hammer", &Thor::HammerData)
        .Add("Fists", &Thor::FistsData)
        .Add("StoneParams", &Thor::StoneParams)
        .Add("lightWhenDestroy", &Thor::lightWhenDestroy)
        .Add("CameraMov", &Thor::CameraMov)
        .Add("CameraRot", &Thor::CameraRot)
        .Add("StompTimeOut", &Thor::StompTimeOut)
        .Add("StompRange", &Thor::StompRange)
        .Add("impulseAfterDeathY", &Thor::impulseAfterDeathY)
        .Add("impulseAfterDeathXZ", &Thor::impulseAfterDeathXZ)
        .Custom("_weaponE", [](const Thor& t) { return RefName(t._weaponE); })
        .Add("_ABdone", &Thor::_ABdone)
        .Add("_weaponDied", &Thor::_weaponDied)
        .Add("_drawLighting", &Thor::_drawLighting)
        .Add("_drawLightingOnce", &Thor::_drawLightingOnce)
        .Add("_fin", &Thor::_fin)
        .Add("_walkedBeforeStrike", &Thor::_walkedBeforeStrike);
}

void Thor::DeclareMethods(MethodList<Thor>& m) {
    m.Add("atak1", [](Thor& t, std::span<const Value>) { t.boom(); })
        .Add("boom", [](Thor& t, std::span<const Value>) { t.boom(); })
        .Add("atak2", [](Thor& t, std::span<const Value>) { t.atak2(); })
        .Add("recharge", [](Thor& t, std::span<const Value>) { t.recharge(); })
        .Add("ParticleWhenRised", [](Thor& t, std::span<const Value>) { t.ParticleWhenRised(); })
        .Add("Stomp",
             [](Thor& t, std::span<const Value> args) {
                 const EventArgs a(args);
                 // The second argument scales the camera shake; an event without it gets the full
                 // shake.
                 t.Stomp(a.Text(0), a.Number(1).value_or(1.0));
             })
        .Add("FootFX", [](Thor& t, std::span<const Value> args) {
            const EventArgs a(args);
            const auto x = a.Number(0), y = a.Number(1), z = a.Number(2);
            // Takes either a point as three numbers or the name of a joint. With fewer than three
            // numbers and no name it does nothing.
            if (x && y && z) {
                t.FootFXAt({*x, *y, *z});
            } else if (!a.Text(0).empty()) {
                t.FootFXAt(t.GetJointPos(a.Text(0)));
            }
        });
}

void Thor::Warn(const std::string& m) const {
    if (HasContext()) Ctx().E.sys->Log("Thor '" + (_Name.empty() ? BaseObj : _Name) + "': " + m);
}

// Turns the raw data tables into the checked records `hammer` and `fists`, so the blows need not
// look up or test values themselves. The base class goes first. Bad values are reported or
// replaced here rather than failing in a fight.
void Thor::OnInitTemplate() {
    BossActor::OnInitTemplate();
    const Table* h = HammerData.AsTable();
    if (!h) Warn("no Hammer record in its data: its blows do nothing");
    hammer.HitDecal = OptText(h, "HitDecal");
    hammer.FXwhenRised = OptText(h, "FXwhenRised");
    hammer.FXwhenHit = OptText(h, "FXwhenHit");
    if (const Value& d = h ? h->Get("FXwhenRised_Displace") : NilValue(); d.IsTable()) {
        Vec3 v;
        if (FromValue(d, v) && Finite(v)) hammer.FXwhenRised_Displace = v;
    }
    hammer.hitAngleDisplace = Num(h, "hitAngleDisplace");
    hammer.hitPosDisplace = Num(h, "hitPosDisplace");
    hammer.stren = Num(h, "stren");
    hammer.distance = Num(h, "distance");
    hammer.random = Num(h, "random");
    hammer.directHitDistance = Num(h, "directHitDistance");
    hammer.DamageWhenPlayerIsClose = Num(h, "DamageWhenPlayerIsClose");
    hammer.DamageRange = Num(h, "DamageRange");
    hammer.PlayerThrowUpMax = Num(h, "PlayerThrowUpMax");
    hammer.DamageWhenPlayerIsFar = OptNum(h, "DamageWhenPlayerIsFar");
    // boom divides by this range, so it leaves out the throw and the far damage when the range is
    // not above 0.
    if (!(hammer.DamageRange > 0))
        Warn("Hammer.DamageRange must be above 0; a blow beyond the direct hit throws and hurts nobody");
    const Table* fi = FistsData.AsTable();
    fists.hitPosDisplace = Num(fi, "hitPosDisplace");
    // The one number of the fists with a default other than 0: a blow without the setting still
    // gives its stones a flight of 1.
    fists.flightTime = Num(fi, "flightTime", 1);
    fists.radius = Num(fi, "radius");
    minYwhenPFXandSound = Num(StoneParams.AsTable(), "minYwhenPFXandSound");
    // Writes only when the key is there, so a missing one leaves the member's own default.
    auto ai = [&](std::string_view key, double& out) {
        if (auto v = AiNumber(*this, key)) out = *v;
    };
    ai("HammerRecharge", HammerRecharge);
    ai("stepDamage", stepDamage);
    ai("walkStep", walkStep);
    ai("stopAfterWalking", stopAfterWalking);
    ai("delayBeetweenAttack", delayBeetweenAttack);
    // The setting may be a number or a boolean. The boolean is read afterwards and wins.
    if (auto v = AiNumber(*this, "GuardStill")) GuardStillData = *v != 0;
    if (AiParams) {
        const Table* t = AiParams->raw.AsTable();
        if (t && t->Get("GuardStill").IsBool()) GuardStillData = t->Get("GuardStill").AsBool();
        if (t && t->Get("useOnlyWaypointsWhenGuard").IsBool())
            useOnlyWaypointsWhenGuard = t->Get("useOnlyWaypointsWhenGuard").AsBool();
    }
    // Written as a negated range so that a value that is not a number fails it too. The share is
    // of the hammer's full health: 1.5 is refused and becomes 0.25, a quarter for each recharge.
    if (!(HammerRecharge >= 0 && HammerRecharge <= 1)) {
        Warn("HammerRecharge must lie from 0 to 1; 0.25 is taken");
        HammerRecharge = 0.25;
    }
    if (!(walkStep > 0)) walkStep = 6;
    if (!(delayBeetweenAttack >= 0)) delayBeetweenAttack = 2;
}

void Thor::OnPrecache() {
    if (hammer.HitDecal && HasContext()) GameCtx(*this).GetPrecache().PrecacheDecal(*hammer.HitDecal);
}

void Thor::OnCreateEntity() {
    if (!HasContext() || _Entity == NoEntity) return;
    GameContext& S = GameCtx(*this);
    if (!S.Templates.Find("DriverElectro.CWeapon")) Warn("no DriverElectro.CWeapon template: no lightning is drawn");
    // The hammer as AddItem makes a collected item, under a name of its own (his name and
    // "_Hammer"), so that a host script can reach it.
    AddedItem made;
    // The cast is tested before the clone is used, so a template of another class counts as no
    // hammer at all.
    if (auto clone = S.Templates.CloneTemplate("ThorMlot.CItem"); dynamic_cast<CItem*>(clone.get())) {
        auto* item = static_cast<CItem*>(clone.get());
        if (item->BaseObj.empty()) item->BaseObj = "ThorMlot.CItem";
        item->SetContext(&S);
        // Multiplies the template's own size: an item of 5 on a Thor of scale 2 becomes 5 x 2 x
        // 0.1 = 1.
        item->Scale *= Scale * 0.1;
        item->Pos = {10, 0, 0};
        // His name with the ending is used only when he has a name and no object holds the result;
        // otherwise a temporary name avoids a clash in the registry.
        const std::string name =
            _Name.empty() || S.GObjects.Find(_Name + "_Hammer") ? S.TempObjName() : _Name + "_Hammer";
        // The registry owns the hammer from here on; `made.item` and `_weaponE` only refer to it.
        // Context, scale and place are set before, so that Apply finds them.
        made.item = static_cast<CItem*>(S.GObjects.Add(name, std::move(clone)));
        made.item->Apply(nullptr);
    }
    auto* mlot = dynamic_cast<ThorMlot*>(made.item);
    if (!made.item) {
        Warn("no ThorMlot.CItem template: he fights with his fists from the start");
        _ABdone = true;
    } else if (!mlot) {
        Warn("his hammer 'ThorMlot.CItem' cannot report its destruction: he never leaves the hammer phase");
    }
    if (made.item) {
        _weaponE = Ref<CObject>(made.item);
        if (made.item->_Entity != NoEntity) {
            // About a quarter turn, in radians. The hammer is then hung on his "mlot" joint and
            // moves with it.
            S.E.entity->SetQuaternion(made.item->_Entity, QuatFromEuler(0, 0, -1.57));
            S.E.entity->RegisterChild(_Entity, made.item->_Entity, true, S.E.mdl->GetJointIndex(_Entity, "mlot"));
        }
    }
    // The hammer depends on this: it looks here both to spare itself its bearer's blasts and to
    // report its destruction.
    if (S.Lev) S.Lev->ObjBoss = Ref<CObject>(this);
    if (!made.item) _ABdone = true;
    const Table* st = StoneParams.AsTable();
    S.E.entity->EnableCollisionsToAll(true, Num(st, "collisionMinimumFrequency"), Num(st, "collisionMinimumStrength"),
                                      Num(st, "miminalMassReportingCollision"),
                                      Num(st, "maximalMassReportingCollision"),
                                      Num(st, "amountReportingCollisions") * 100);
    WriteBossCompass(S.Game, CompassSlot::Thor);
    // The bar starts with the hammer's health as its full length, since that is what must be worn
    // down first. Without a hammer it shows his own.
    if (auto* item = dynamic_cast<CItem*>(_weaponE.get())) {
        SetBossBar(S.Game, item->Health, item->Health);
    } else {
        SetBossBar(S.Game, Health, Health);
    }
}

// Null when the item is gone or is a plain CItem; recharge and Render then leave the hammer alone.
// The boss bar casts to CItem instead, so it works with a plain one too.
ThorMlot* Thor::Hammer() const {
    return dynamic_cast<ThorMlot*>(_weaponE.get());
}

void Thor::CustomUpdate() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    // The bar changes over with `_ABdone`, the same flag that lets damage through to him, so it
    // shows the health that can be lost at the time.
    if (_ABdone) {
        SetBossBarValue(S.Game, Health);
    } else if (auto* item = dynamic_cast<CItem*>(_weaponE.get())) {
        SetBossBarValue(S.Game, item->Health);
    }
}

// Until `_ABdone` every hit on his body is skipped; `_weaponDied` alone does not open him to
// damage.
DamageOverride Thor::CustomOnDamage(int, Vec3, CObject* attacker, double, int, Vec3) {
    // Nor do they hurt Thor himself.
    if (!_ABdone || attacker == this) return {.skip = true, .damage = std::nullopt};
    return {};
}

void Thor::Quake(Vec3 at, double timeOut, double range, double camMove, double camRot, double factor) {
    // Without a running quake process the camera simply does not shake; the rest of the blow goes
    // on.
    if (auto* q = dynamic_cast<EarthQuake*>(GameCtx(*this).Game._EarthQuakeProc.get()))
        q->Add(at, timeOut, range, camMove, camRot, factor);
}

// ---- blows ----

void Thor::boom() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    const double a = angle + hammer.hitAngleDisplace * kDeg;
    const double reach = _ABdone ? fists.hitPosDisplace : hammer.hitPosDisplace;
    // Angle 0 looks along +z, so the sine goes to x and the cosine to z. At angle 0 with a
    // `hitAngleDisplace` of 90 and a reach of 5 the point lies 5 along x and almost 0 along z.
    const Vec3 at{_groundx + std::sin(a) * reach, _groundy, _groundz + std::cos(a) * reach};
    if (!Finite(at)) return;
    if (hammer.FXwhenHit) S.AddObject(*hammer.FXwhenHit, 1.0, at, {}, true);
    CPlayer* p = S.Player.get();
    // Without a player the fists' stones are aimed at the point struck itself, so the blow still
    // has a valid target.
    const Vec3 pg = p ? Vec3{p->_groundx, p->_groundy, p->_groundz} : at;
    if (!_ABdone) {
        // The hammer throws debris upwards; the fists send stones in an arc at the ground under
        // the player.
        ExplosionUp(S, at, hammer.stren, hammer.distance, hammer.stren, hammer.random);
    } else {
        ExplosionParabolic(S, at, fists.flightTime, fists.radius, pg);
    }
    Quake(at, 8, 60, 10 * CameraMov, 10 * CameraRot, 2.0);
    if (hammer.HitDecal) {
        // Looks for fixed ground from 2 above the point to 6 below it, so the mark still finds a
        // floor that is a little uneven. Over a deeper drop there is none.
        const auto hit = S.E.world->LineTraceFixedGeom(Add(at, {0, 2, 0}), Sub(at, {0, 6, 0}));
        if (hit.hit && hit.entity != NoEntity && S.E.impact)
            S.E.impact->SpawnDecal(hit.entity, *hammer.HitDecal, at, {0, 1, 0});
    }
    if (!p || p->_died) return;
    double d = Dist2D(at.x, at.z, pg.x, pg.z);
    // A direct hit deals its full damage and ends here, with no throw, whether the player stands
    // or jumps.
    if (d < hammer.directHitDistance) {
        p->OnDamage({.damage = hammer.DamageWhenPlayerIsClose, .attacker = this, .at = at});
        return;
    }
    // Beyond the direct hit, jumping at the right moment avoids both the throw and the damage.
    if (!PlayerOnGround(S, *p) || !(hammer.DamageRange > 0)) return;
    if (S.E.impact) S.E.impact->PO_SetPlayerFlying(p->_Entity, 0.3);
    d = std::min({d, kMaxFarDistance, hammer.DamageRange});
    // The distance was capped at `DamageRange`, so the share runs from 1 down to 0 and never
    // below. With a range of 40 a player at 10 gets 0.75, and a `PlayerThrowUpMax` of 20 throws
    // him up at 15; at 50 he counts as at 40 and gets 0.
    const double share = 1 - d / hammer.DamageRange;
    if (!_ABdone) {
        Vec3 v = S.E.entity->GetVelocity(p->_Entity);
        // Only the upward speed is replaced; the player keeps his sideways movement. The fists do
        // not throw him.
        v.y = hammer.PlayerThrowUpMax * share;
        S.E.entity->SetVelocity(p->_Entity, v);
    }
    if (hammer.DamageWhenPlayerIsFar)
        p->OnDamage({.damage = *hammer.DamageWhenPlayerIsFar * share, .attacker = this, .at = at});
}

void Thor::atak2() {
    if (!HasContext()) return;
    if (auto* q = dynamic_cast<EarthQuake*>(GameCtx(*this).Game._EarthQuakeProc.get()))
        q->Add(Ground(), 5, 50, CameraMov, CameraRot, 2.0, 10);
}

// He strikes the ground 5 ahead of him and the hammer regains health. The shake and the mark come
// before the hammer is checked, so they appear even when there is nothing left to heal.
void Thor::recharge() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    const double a = angle + 5 * kDeg;
    // With `angle` 0 this lies about 0.44 along x and 4.98 along z.
    const Vec3 at{_groundx + std::sin(a) * 5, _groundy, _groundz + std::cos(a) * 5};
    if (!Finite(at)) return;
    Quake(at, 8, 60, CameraMov, CameraRot, 1.0);
    if (hammer.HitDecal) {
        const auto hit = S.E.world->LineTraceFixedGeom(Add(at, {0, 2, 0}), Sub(at, {0, 6, 0}));
        if (hit.hit && hit.entity != NoEntity && S.E.impact)
            S.E.impact->SpawnDecal(hit.entity, *hammer.HitDecal, at, {0, 1, 0});
    }
    ThorMlot* h = Hammer();
    // A destroyed hammer must not be healed: its loss has been reported already.
    if (!h || h->_died || h->Killed()) return;
    const double max = h->_HealthMax.value_or(h->Health);
    // A share of the full health, not of what is left, and capped there. With 400 at most and
    // 0.25, a hammer at 150 rises to 250 and one at 350 to 400, not 450.
    h->Health = std::min(max, h->Health + HammerRecharge * max);
    _drawLightingOnce = true;
    // Starts the show that Render plays, counted down from 2.0 in seconds. A recharge during a
    // running one starts it over.
    _drawLighting = 2.0;
}

void Thor::ParticleWhenRised() {
    if (_ABdone || !HasContext() || !hammer.FXwhenRised || _Entity == NoEntity) return;
    GameContext& S = GameCtx(*this);
    // The displacement is given as the effect's position because the effect becomes a child of the
    // "mlot" joint right after.
    CObject* fx = S.AddObject(*hammer.FXwhenRised, 1.0, hammer.FXwhenRised_Displace, {}, true);
    if (!fx || fx->_Entity == NoEntity) return;
    S.E.entity->RegisterChild(_Entity, fx->_Entity, true, S.E.mdl->GetJointIndex(_Entity, "mlot"));
    eeffxx = fx->_Entity;
}

void Thor::Stomp(const std::string& joint, double modif) {
    if (!HasContext() || !std::isfinite(modif)) return;
    GameContext& S = GameCtx(*this);
    const Vec3 at = GetJointPos(joint);
    if (!Finite(at)) return;
    // `modif` weakens or strengthens the shake alone: 0.5 halves the camera's movement and turn,
    // while the reach, the blast and its damage stay the same.
    Quake(at, StompTimeOut, StompRange, CameraMov * modif, CameraRot * modif, 1.0);
    Explosion2(S, at, 1000, 5, static_cast<double>(_Entity), AttackTypes::Rocket, stepDamage);
    FootFXAt(at);
}

void Thor::FootFXAt(Vec3 at) {
    if (HasContext() && Finite(at)) AddPFX("but", 0.8, at);
}

// ---- the lightning ----

void Thor::Render(double delta) {
    if (!_drawLighting || !HasContext()) return;
    ThorMlot* h = Hammer();
    if (!h || h->_Entity == NoEntity) {
        // With no hammer there is no point for the bolts to start from, so the show is dropped.
        _drawLighting.reset();
        return;
    }
    GameContext& S = GameCtx(*this);
    const Vec3 start = S.E.mdl->GetJointPos(h->_Entity, S.E.mdl->GetJointIndex(h->_Entity, "mlot1"));
    const CLevel* lev = S.Lev.get();
    const double gun = lev ? lev->GunAmbientMultiplier : 1;
    // The flag confines the sound, the flash and the bright light to one frame; the bolts below
    // may be drawn over several.
    if (_drawLightingOnce) {
        _drawLightingOnce = false;
        h->BindFX("LighintgHitHammer", 1, "", {}, std::nullopt);
        S.E.sound->Play2D(CoinFlip(S.Rng) ? "impacts/lightning_1" : "impacts/lightning_2", 100, true);
        AmbientColor(S, {210, 210, 255}, gun);
        if (CLevel* l = S.Lev.get(); l && l->Hooks && l->Hooks->Flash) l->Hooks->Flash(*l, true);
    }
    // The first frame still has the full 2.0, so bolts appear however long frames are. With frames
    // of 0.02 they are drawn at 2.0, 1.98 and 1.96, each time along a new random path, which makes
    // them flicker.
    if (*_drawLighting > 1.95 && *_drawLighting <= 2.0 && Finite(start)) {
        DrawBolts(start);
        _fin = false;
    }
    // The bright light outlasts the bolts a little. `_fin` makes the return to the level's light
    // happen once instead of in every remaining frame.
    if (*_drawLighting < 1.86 && !_fin) {
        AmbientColor(S, lev ? lev->Ambient : Vec3{}, gun);
        _fin = true;
    }
    *_drawLighting -= std::isfinite(delta) ? delta : 0;
    if (*_drawLighting < 0) {
        _drawLighting.reset();
        _points = {};
    }
}

// Builds a random path upwards from the hammer and draws it three times: once as it is, then twice
// with its points shifted, which gives strands around one core.
void Thor::DrawBolts(Vec3 start) {
    GameContext& S = GameCtx(*this);
    Random& r = S.Rng;
    _points[0] = start;
    for (std::size_t i = 1; i < kThorBoltPoints; ++i) {
        // Near the hammer the path is narrow and its steps are short: points 1 to 7 move at most 1
        // sideways and rise 3 to 6. From point 8 on they stray up to 6 and rise 4 to 8.
        const bool low = i < 8;
        const Vec3 prev = _points[i - 1];
        const double side = low ? 1 : 6;
        _points[i] = {prev.x + FRand(r, -side, side), prev.y + (low ? FRand(r, 3, 6) : FRand(r, 4, 8)),
                      prev.z + FRand(r, -side, side)};
    }
    std::array<Vec3, kThorBoltPoints> bolt = _points;
    for (int b = 0; b < 3; ++b) {
        if (b > 0) {
            // Starts at 1, so all three strands leave the hammer at the same point. The shift is
            // taken from `_points`, not from the strand before, so the third does not drift
            // further away than the second.
            for (std::size_t i = 1; i < 20; ++i) {
                const double j = i < 8 ? 1 : 4;
                bolt[i] = {_points[i].x + FRand(r, -j, j), _points[i].y + FRand(r, -j, j),
                           _points[i].z + FRand(r, -j, j)};
            }
        }
        const std::uint32_t color = PackRGB(static_cast<int>(FRand(r, 75, 85)), static_cast<int>(FRand(r, 85, 105)),
                                            static_cast<int>(FRand(r, 200, 255)));
        DrawBezierLine(S, bolt, 10, 11, FRand(r, 1.4, 1.5), color);
    }
}

// ---- death and removal ----

bool Thor::CustomOnDeath(CObject*) {
    if (!HasContext()) return false;
    GameContext& S = GameCtx(*this);
    // Death begins the ending here, and CustomOnDeathUpdate carries it on step by step.
    _disableDemonic = true;
    StartEndingCountdown();
    const CPlayer* p = S.Player.get();
    if (p && _Entity != NoEntity) {
        const Vec3 root = GetJointPos("root");
        // Points from the player to his body, so he is flung away from the player.
        Vec3 v = Sub(root, p->Pos);
        const double len = Length(v);
        // A length of 0 gives no direction, so the sideways push is then 0 instead of a division
        // by zero. The function needs its namespace because his own member `Scale` hides it.
        v = len > 0 ? grim::Scale(v, 1 / len) : Vec3{};
        // The upward speed comes from the setting alone. With the body 3 along x and 4 along z
        // from the player, the direction is 0.6 and 0.8, and an `impulseAfterDeathXZ` of 10 gives
        // 6 and 8.
        S.E.entity->SetVelocity(_Entity, {v.x * impulseAfterDeathXZ, impulseAfterDeathY, v.z * impulseAfterDeathXZ});
    }
    return false;
}

void Thor::CustomOnDeathUpdate() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    ClearBossBar(S.Game);
    ClearBossCompass(S.Game);
    EndingStep();
}

void Thor::CustomDelete() {
    // Covers a removal without a death, in which CustomOnDeathUpdate never runs and the bar would
    // stay on the screen.
    if (HasContext()) ClearBossBar(GameCtx(*this).Game);
}

}  // namespace grim
