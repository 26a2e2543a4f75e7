// CPlayer's damage, death and respawn: the damage rules in their fixed order, the death with its
// score, the release of held items, respawn points, the resets after death, death zones,
// telefrags, fall damage and the floor and view traces.
#include <algorithm>
#include <cmath>

#include "Classes/CItem/CItem.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/GameContext.h"
#include "Main/MatchRules.h"
#include "stock/Kit.h"

namespace grim {

namespace {

// Sent as the killer id when the attacker is missing or is not a player. It differs from 255, the
// value a new player's ClientID starts with.
constexpr int kNoKiller = 250;
constexpr double kDamageByteMax = 254;
// Compared with Health after the hit and before it is set to 0. From 50 health, 90 damage leaves
// -40 and keeps the corpse whole, while 91 leaves -41 and gibs it.
constexpr double kGibBelow = -40;
constexpr double kLastBreathHealth = 33;
constexpr double kTeleFragDistance = 1.8;
constexpr double kCorpseLife = 3;  // seconds a multiplayer corpse stays on the server
// Seconds until a dead multiplayer player asks to come back, and a respawn point stays busy,
// when the tunables give none.
constexpr double kAutorespawnTime = 1;
constexpr double kPointBusyTime = 2;

// A number of a group of the stock tunables, or the fallback.
double TweakNumber(const GameContext& S, const char* group, const char* key, double fallback) {
    // A missing group, a missing key, a value of another type and a number that is not finite all
    // end in the fallback, so callers can use the result as a time without testing it.
    const Table* t = S.Tweak.AsTable();
    const Table* g = t ? t->Get(group).AsTable() : nullptr;
    const Value& v = g ? g->Get(key) : NilValue();
    return v.IsNumber() && std::isfinite(v.AsNumber()) ? v.AsNumber() : fallback;
}

// The single-play difficulty's change of a hit.
double ByDifficulty(int difficulty, double damage) {
    // A hit of 20 becomes 1 at difficulty 0, 10 at 1, 30 at 3 and stays 20 at any other value.
    // Hits of 1 or less pass unchanged at 0 and 1.
    switch (difficulty) {
        case 0:
            return damage > 1 ? 1 : damage;
        case 1:
            return damage > 1 ? damage / 2 : damage;
        case 3:
            return damage * 1.5;
        default:
            return damage;
    }
}

}  // namespace

// The three bits match the handlers this class overrides: OnDamage, InDeathZone and OnHitGround. A
// new handler of this sort needs its bit here too.
unsigned CPlayer::Answers() const {
    return AnswersDamage | AnswersDeathZone | AnswersHitGround;
}

// The order of the rules matters: immunities and mode rules can turn the hit away before armour or
// health change, armour then takes its share, and what remains comes off Health. A hit turned away
// through `refuse` also drops `_score`, so a score set for it does not count for a later death.
void CPlayer::OnDamage(const DamageCall& hit) {
    if (!HasContext()) return;
    GameContext& s = S();
    CGame& g = s.Game;
    const bool single = g.GMode == GModes::SingleGame;
    const int type = hit.attackType.value_or(255);
    const std::string& mode = s.MPCfg.GameMode;
    auto refuse = [this] { _score.reset(); };
    // A NaN would pass into Health, where `Health <= 0` is false for it, and the player could then
    // not die.
    if (!std::isfinite(hit.damage)) {
        s.E.sys->Log("CPlayer:OnDamage: damage that is not a finite number is ignored\n");
        return refuse();
    }
    double damage = hit.damage;
    // Outside the match's play only a fall out of the level does anything: straight back.
    if (s.MPCfg.GameState != GameStates::Playing) {
        if (type == AttackTypes::OutOfLevel && s.MPCfg.GameState != GameStates::Finished) {
            // Busy points are accepted here, so a crowded level still gives a place. With no
            // usable point the result holds its defaults: position 0, 10, 0 and index -1, which
            // matches no point in the next search.
            const RespawnPoint p = FindFreeRespawnPoint(_lastRespawnPoint, true);
            _lastRespawnPoint = p.index;
            if (_Entity != NoEntity) {
                s.E.entity->KillAllChildren(_Entity);
                s.E.entity->EnableDeathZoneTest(_Entity, true);
            }
            // InDeathZone sets Health to 0 before it calls OnDamage, so the player put back into
            // the level needs its health restored.
            Health = 100;
            Respawn(p.at, p.angle);
        }
        return;
    }
    // 2.
    const auto* killer = dynamic_cast<const CPlayer*>(hit.attacker);
    // A player who hurts itself is reported with its own ClientID.
    const int killerID = killer ? killer->ClientID : kNoKiller;
    // Pentagram.
    if (HasPentagram && type != AttackTypes::OutOfLevel && type != AttackTypes::ConsoleKill) {
        // The blocked hit is still reported in multiplayer, under the type Hurt_Pent and with
        // Health and Armor unchanged. Negative damage is sent as 0.
        if (!single) {
            const Value args[] = {static_cast<int>(ClientID), static_cast<double>(_Entity), Health,  Armor,
                                  AttackTypes::Hurt_Pent,     std::max(damage, 0.0),        killerID};
            s.Net.Call("CPlayer.Client_OnDamage", args);
        }
        return refuse();
    }
    // Immunities.
    if (type != AttackTypes::OutOfLevel &&
        (s.GOD || (g.IsDemon && !s.GObjects.Find("Lucifer_001")) || g.PlayerNoDamage))
        return refuse();
    // 5.
    if (damage > 0) WasHurt = true;
    // 6, 7.
    if (single) {
        damage = ByDifficulty(g.Difficulty, damage) * g.PlayerDamageFactor;
        // Scaling may leave a fraction: 3 damage at difficulty 1 gives 1.5, a PlayerDamageFactor
        // of 0.5 makes it 0.75, and this raises it to 1. A hit scaled to exactly 0 stays 0.
        if (damage > 0 && damage < 1) damage = 1;
    } else if (type != AttackTypes::OutOfLevel && type != AttackTypes::TeleFrag) {
        // In this mode other hits count only while the player is off the ground; falls out of the
        // level and telefrags skip this whole branch.
        if (mode == "Ember Rush" && IsOnGround().hit) return refuse();
        // The hit is refused only when both players have a stats record and the teams in them are
        // equal. Without one of the records it goes through. Self-damage is left to the rule
        // further down.
        if (killer && killer != this && MPGameRulesTeams(mode) && !s.MPCfg.TeamDamage) {
            const Table* k = PlayerStatsRecord(s, killerID);
            const Table* d = PlayerStatsRecord(s, ClientID);
            if (k && d && k != d && k->Get("Team") == d->Get("Team")) return refuse();
        }
    }
    // 8.
    if (_died) return;
    // Self-damage.
    if (hit.attacker == this) {
        if (mode == "Ember Rush" && !single) return refuse();
        // Halved before armour, so armour takes its share of the smaller number: 40 becomes 20
        // first.
        damage /= 2;
    }
    // Armour.
    if (!FrozenArmor) {
        // In multiplayer with factor 0.5, a hit of 25 saves 12.5, rounded up to 13: Armor 100
        // drops to 87 and 12 reaches Health. With only 10 Armor left, 10 is saved, 15 gets
        // through, and the type and factor are cleared with the armour.
        double saved = ArmorRescueFactor * damage;
        if (!single) saved = std::ceil(saved);
        if (saved >= Armor) {
            saved = Armor;
            ArmorType = 0;
            ArmorRescueFactor = 0;
        }
        Armor -= saved;
        damage -= saved;
        // Rounding up again keeps multiplayer damage whole when the hit itself had a fraction:
        // 25.5 less 13 saved is 12.5, taken as 13.
        if (!single) damage = std::ceil(damage);
    }
    // 11, 12.
    Health -= damage;
    int gib = 0;
    if (Health <= 0) {
        if (single && g.PlayerRegenerateWhenDying && type != AttackTypes::OutOfLevel) {
            // The player survives at this health and the hit goes on as an ordinary one, reported
            // by Client_OnDamage. Clearing the flag makes the rescue work once for each time it is
            // set.
            Health = kLastBreathHealth;
            g.PlayerRegenerateWhenDying = false;
            s.E.sound->Play2D("specials/resurrection", 100, true);
        } else {
            const Table* tweak = s.Tweak.AsTable();
            const Table* global = tweak ? tweak->Get("GlobalData").AsTable() : nullptr;
            if (Health < kGibBelow && !(global && global->Get("DisableGibs").Truthy())) {
                _gibbed = true;
                gib = 1;
            }
            // Must follow the gib test, which needs the negative remainder.
            Health = 0;
            double speed = 0, jump = 0;
            // Read for the jump value, which is written back as it was; the movement speed returns
            // to PlayerSpeed, so a changed speed does not outlast the death.
            s.E.sys->GetPlayerSpeed(speed, jump);
            s.E.sys->SetPlayerSpeed(PlayerSpeed, jump);
        }
    }
    // 13, 14.
    MinimalHealth = std::min(MinimalHealth, Health);
    // Limits just the reported number, since Health has already been reduced. A hit of 999 that
    // meets no armour is sent as 254.
    damage = std::min(damage, kDamageByteMax);
    // Kept in a local because the death below clears `_Entity` on the object registered for the
    // pawn, while later steps still need the handle.
    const EntityHandle pawn = _Entity;
    if (Health > 0) {
        // 15.
        const Value args[] = {
            static_cast<int>(ClientID), static_cast<double>(pawn), Health, Armor, type, damage, killerID};
        s.Net.Call("CPlayer.Client_OnDamage", args);
    } else {
        // The death.
        _timeToRespawn = TweakNumber(s, "Multiplayer", "PlayerAutorespawnTime", kAutorespawnTime);
        double score = _score.value_or(1);
        _score.reset();
        if (mode == "The Light Bearer" && !single) {
            if (HasQuad) score = 10;
            // Tested after the dead player's own quad, so it wins over the 10. The score is the
            // killer's running count: its third such kill gives 3. ResetStatusAfterDeath sets the
            // count back to 0.
            if (auto* k = dynamic_cast<CPlayer*>(hit.attacker); k && k->HasQuad) score = ++k->QuadedEnemies;
        }
        Common_UpdateStats(s, true, ClientID, killerID, type, score);
        if (!single && pawn != NoEntity) {
            s.E.entity->PO_Enable(pawn, false);
            s.E.entity->RemoveFromIntersectionSolver(pawn);
            s.E.body->SetTimeToDie(pawn, kCorpseLife);
            if (CObject* soul = s.AddObject("SoulMP.CItem", 1, s.E.entity->GetCenter(pawn), {}, true)) {
                const double vx = s.FRand(-5, 5);
                s.E.entity->SetVelocity(soul->_Entity, {vx, 15, s.FRand(-5, 5)});
                // The soul learns whose it is by the dead player's registry name.
                const Value who[] = {_Name};
                soul->CallMethod("GetPlayerState", who);
            }
        }
        // Sets `_died`, so from here on further hits in play stop at the `_died` test and cannot
        // score the same death twice.
        FreeBlockedObjects();
        const Value args[] = {static_cast<int>(ClientID), killerID, type, gib, score, damage};
        s.Net.Call("CPlayer.Client_OnDeath", args);
        if (gib) {
            s.E.entity->Release(pawn);
        } else {
            // An unreleased pawn lives on as a corpse. Its handle moves to `_OldEntity`, with the
            // attack type as the pending ragdoll impulse, because the link to the player is cut
            // next.
            _sendRagdollImpulse = type;
            _OldEntity = pawn;
        }
        // After this the corpse's handle no longer leads to the player through EntityToObject.
        if (pawn != NoEntity) {
            if (CObject* o = s.EntityToObject.Find(pawn)) o->_Entity = NoEntity;
            s.EntityToObject.Erase(pawn);
        }
    }
    // Hit memory and blood.
    if (!single) return;
    if (hit.normal && hit.at) {
        _lastPosHit = *hit.at;
        _lastTimeHit = g.currentTime;
        _lastTimeHitInc = s.E.inp->GetTime();
        // `_lastBlood` keeps these effects more than 2 apart in game time; the BodyBlood particles
        // below have no such limit.
        if (g.currentTime - _lastBlood > 2 && Below(s.Rng, 15)) {
            BloodFX(*hit.at, hit.normal);
            _lastBlood = g.currentTime;
        }
        if (EntityHandle fx = s.AddPFX("BodyBlood", 0.3, *hit.at, std::nullopt, hit.normal); fx != NoEntity)
            s.ParticleFXArray.push_back(fx);
    } else {
        _lastPosHit = pawn != NoEntity ? s.E.entity->GetPosition(pawn) : _lastPosHit;
        _lastTimeHit = g.currentTime;
    }
}

void CPlayer::FreeBlockedObjects() {
    _died = true;  // the items' release relies on it
    if (!HasContext()) return;
    // Taken first: a release may add or kill objects. `Refers` holds while the registry deletes
    // this player, when its references no longer resolve.
    std::vector<Ref<CItem>> held;
    S().GObjects.Elements([&](CObject& o) {
        auto* item = dynamic_cast<CItem*>(&o);
        if (item && item->_blockedBy.Refers(this)) held.emplace_back(item);
    });
    for (const Ref<CItem>& ref : held) {
        // Resolved again for each item, since releasing an earlier one may have removed it.
        CItem* item = ref.get();
        if (!item) continue;
        // The hook runs while `_blockedBy` still names the player; the link is cleared after it.
        if (auto h = item->ItemHooks().UnbindItem) h(*item);
        item->_blockedBy.reset();
    }
}

// Indices count from 1 within the points that pass the filter, in registry order. A successful
// search has a side effect: it marks the chosen point busy.
CPlayer::RespawnPoint CPlayer::FindFreeRespawnPoint(std::optional<int> last, bool always) {
    RespawnPoint none;
    if (!HasContext()) return none;
    GameContext& s = S();
    std::vector<CObject*> points;
    s.GObjects.Elements([&](CObject& o) {
        if (!o._Name.starts_with("PlayerRespawn")) return;
        if (s.MPCfg.GameMode == "Capture The Flag" && o.GetField("Team") != Value(Team)) return;
        points.push_back(&o);
    });
    const int count = static_cast<int>(points.size());
    if (count == 0) return none;
    // With a single point, excluding the last one used would leave nowhere to respawn.
    if (count == 1) last.reset();
    const int start = DrawWhole(s.Rng, 1, count);
    for (int k = 0; k < count; ++k) {
        // Walks once round the list from a random start. With 4 points and start 3 the order is 3,
        // 4, 1, 2.
        const int i = (start - 1 + k) % count + 1;
        CObject& p = *points[static_cast<std::size_t>(i - 1)];
        const bool free = p.GetField("_busyTime").IsNil();
        // `always` lifts only the busy test; the last point used stays excluded.
        if ((!free && !always) || (last && *last == i)) continue;
        const Value pts = p.GetField("Points");
        const Table* list = pts.AsTable();
        const Table* first = list ? list->At(1).AsTable() : nullptr;
        if (!first) continue;
        const Vec3 at{first->Get("X").AsNumber(), first->Get("Y").AsNumber(), first->Get("Z").AsNumber()};
        const double a = first->Get("A").AsNumber(0);
        // A place that is no finite point is no place to stand: the point is passed over.
        if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z) || !std::isfinite(a)) continue;
        p.SetField("_busyTime", TweakNumber(s, "Multiplayer", "RespawnPointBusyTime", kPointBusyTime));
        return {true, at, a, i};
    }
    return none;
}

// Moves the pawn the player already has and does nothing without one. Health, weapons and
// ammunition are left alone; ResetStatus deals with those.
void CPlayer::Respawn(Vec3 at, double angle) {
    if (!HasContext() || _Entity == NoEntity) return;
    GameContext& s = S();
    s.E.entity->PO_Enable(_Entity, true);
    s.E.entity->SetOrientation(_Entity, angle);
    s.E.entity->SetPosition(_Entity, at);
    s.E.entity->SetVelocity(_Entity, {});
    s.E.entity->UnregisterAllChildren(_Entity);
    s.E.entity->EnableDeathZoneTest(_Entity, true);
    s.E.entity->PO_SetPinned(_Entity, false);
    s.E.mdl->SetAnim(_Entity, "idle", true, 1, 0, {}, {});
}

// Leaves the player dead, with `_died` set and Health 0. ResetStatus calls it first for the
// clean-up and then brings both back, so that order must hold.
void CPlayer::ResetStatusAfterDeath() {
    if (!HasContext()) return;
    GameContext& s = S();
    if (CObject* fx = _procDemonFX.get()) s.GObjects.ToKill(fx);
    _procDemonFX.reset();
    _died = true;
    QuadedEnemies = 0;
    _score.reset();
    DeactivateWeapon();
    Health = 0;
    s.GObjects.Elements([&](CObject& o) {
        if (o.BaseObj.starts_with("TDeathPlayer") && o.ObjOwner.get() == this) s.GObjects.ToKill(&o);
    });
}

void CPlayer::ResetStatus(std::optional<int> weaponSlot) {
    if (!HasContext()) return;
    GameContext& s = S();
    s.E.sys->Log("ResetStatus\n");
    ResetStatusAfterDeath();
    _died = false;
    Health = 100;
    _diedInDeathZone.reset();
    // A starting value: the modes below may replace the whole table, and the slot's start
    // ammunition may then overwrite counts in it.
    Ammo = s_SubClass().MPAmmo;
    _sendRagdollImpulse.reset();
    _gibbed.reset();
    Pinned.reset();
    CurAction = 0;
    Armor = 0;
    ArmorType = 0;
    ArmorRescueFactor = 0;
    FrozenArmor = false;
    // Takes the old weapons' entities out of the world but keeps the weapon objects in `Weapons`.
    for (auto& [slot, w] : Weapons) {
        if (slot >= 1 && slot <= 7 && w && w->_Entity != NoEntity) s.E.world->RemoveEntity(w->_Entity);
    }
    const std::map<int, std::string> all = DefaultEnabledWeapons();
    const std::string& mode = s.MPCfg.GameMode;
    if (mode == "Voosh") {
        Ammo = s_SubClass().Ammo;
        EnabledWeapons = all;
    } else if (mode == "Ember Rush") {
        Ammo = s_SubClass().Ammo;
        EnabledWeapons = {{4, all.at(4)}};
        // Without this template the armour stays at the zeros set above.
        if (const auto* armor = dynamic_cast<const ArmorPickup*>(s.Templates.Find("ArmorStrong.CItem"))) {
            Armor = armor->ArmorAdd;
            ArmorType = armor->ArmorType;
            ArmorRescueFactor = armor->RescueFactor;
        }
    } else {
        EnabledWeapons = {{1, all.at(1)}};
        AddWeapon(1);
    }
    // The slot comes on top of the mode's own weapons. A number outside the default set is
    // ignored, which also keeps `all.at` from throwing.
    if (weaponSlot && all.contains(*weaponSlot)) {
        EnabledWeapons[*weaponSlot] = all.at(*weaponSlot);
        AddWeapon(*weaponSlot);
        _CurWeaponIndex = *weaponSlot;
        // Only the local player's current weapon has its entity put into the world.
        if (s.Player.get() == this) {
            if (CWeapon* w = GetCurWeapon()) s.E.world->AddEntity(w->_Entity);
        }
        // Counts are set, not added, for the kinds the table lists.
        if (auto it = s_SubClass().MPStartAmmo.find(*weaponSlot); it != s_SubClass().MPStartAmmo.end()) {
            for (const auto& [kind, n] : it->second) Ammo[kind] = n;
        }
    }
    // Comes last so that warm-up widens whatever the mode gave to the full set of weapons.
    // Ammunition is not changed here.
    if (s.MPCfg.GameState == GameStates::WarmUp) {
        EnabledWeapons = all;
        for (int slot = 1; slot <= 7; ++slot) AddWeapon(slot);
    }
    if (s.Player.get() == this) _waitingForFirstFire = true;
    _frjump.reset();
    State = 3;
}

void CPlayer::InDeathZone(Vec3 at, const std::string& zone) {
    if (!HasContext()) return;
    GameContext& s = S();
    // Stands before the `_died` test, so a body that falls into water still splashes.
    if (zone.find("wat") != std::string::npos) {
        s.AddObject("FX_splash.CActor", 1, {at.x, at.y + 0.5, at.z}, {}, true);
        const int n = DrawWhole(s.Rng, 1, 3);
        s.E.sound->Play3D("impacts/water-splash" + std::to_string(n), at, 20, 40);
    }
    if (_died) return;
    _diedInDeathZone = true;
    // With Health already at 0 the player dies even if armour takes the whole 999 or the
    // difficulty cuts it to 1. Outside play, OnDamage returns the player to a respawn point
    // instead.
    Health = 0;
    OnDamage({.damage = 999, .attackType = AttackTypes::OutOfLevel});
}

void CPlayer::CheckTeleFrag(std::optional<Vec3> at) {
    if (!HasContext()) return;
    GameContext& s = S();
    // The given point comes first, then the pawn's position, then the stored `Pos` for a player
    // without a pawn.
    const Vec3 p = at ? *at : (_Entity != NoEntity ? s.E.entity->GetPosition(_Entity) : Pos);
    for (const Ref<CPlayer>& ref : s.Game.LivePlayers()) {
        CPlayer* other = ref.get();
        if (!other || other == this || other->_Entity == NoEntity || !s.E.entity->PO_IsEnabled(other->_Entity))
            continue;
        const Vec3 q = s.E.entity->GetPosition(other->_Entity);
        // Three times the health leaves room for armour: at 100 health the hit is 300 and still
        // kills when armour takes 200 of it.
        if (Dist3D(p.x, p.y, p.z, q.x, q.y, q.z) < kTeleFragDistance)
            other->OnDamage({.damage = other->Health * 3, .attacker = this, .attackType = AttackTypes::TeleFrag});
    }
}

void CPlayer::OnHitGround(double speed) {
    if (!HasContext() || !std::isfinite(speed)) return;
    GameContext& s = S();
    const bool single = s.Game.GMode == GModes::SingleGame;
    // A multiplayer client stops here, so it neither works out fall damage nor plays the landing
    // sound from this method.
    if (s.Game._loonyProc || (!single && s.MPCfg.GameMode == "Ember Rush") || s.Game.GMode == GModes::MultiplayerClient)
        return;
    if (speed < -collisionMinSpeed) {
        double lower = collisionMinSpeed, upper = collisionMaxSpeed, full = 100;
        if (single) {
            lower = 25;
            upper = 70;
            full = 255;
        }
        const double fall = std::abs(speed);
        // Grows in a straight line from `lower` to `upper`, then stays at `full`. In multiplayer
        // with the default speeds 25 and 75, a fall at 50 gives 100 * 25 / 50 = 50. In single play
        // 47.5 gives 255 * 22.5 / 45 = 127.5, before the difficulty rules.
        const double damage = (fall < upper ? full * (fall - lower) / (upper - lower) : full) * collisionDamageModif;
        OnDamage({.damage = damage, .attackType = AttackTypes::HitGround});
    } else if (speed < -(single ? 8 : 12) && _GroundSndDelay <= 0) {
        SndEnt("Jump_End", _Entity);
        // Holds back further landing sounds until the value is at 0 or below again.
        _GroundSndDelay = 0.7;
    }
}

WORLD::TraceHit CPlayer::TraceToPoint(Vec3 to) const {
    if (!HasContext() || _Entity == NoEntity) return {};
    GameContext& s = S();
    // The pawn's head: its eye height above the pawn's position.
    const Vec3 p = s.E.entity->GetPosition(_Entity);
    const Vec3 head{p.x, p.y + s.E.entity->PO_GetMaxSphereRay(_Entity), p.z};
    // The ray starts inside the player's own pawn and would otherwise be able to hit it. The pawn
    // must be added again before any return, or other traces would miss it.
    s.E.entity->RemoveFromIntersectionSolver(_Entity);
    const WORLD::TraceHit h = s.E.world->LineTrace(head, to);
    s.E.entity->AddToIntersectionSolver(_Entity);
    return h;
}

WORLD::TraceHit CPlayer::Trace(double length) const {
    if (!HasContext() || _Entity == NoEntity || !std::isfinite(length)) return {};
    const Vec3 p = S().E.entity->GetPosition(_Entity);
    const double head = p.y + S().E.entity->PO_GetMaxSphereRay(_Entity);
    // The end point is measured from the same head height at which TraceToPoint starts, so the ray
    // runs exactly along ForwardVector. With a forward of 0, 0, 1 and length 2 it ends 2 units
    // further along z at head height.
    return TraceToPoint(
        {p.x + ForwardVector.x * length, head + ForwardVector.y * length, p.z + ForwardVector.z * length});
}

}  // namespace grim
