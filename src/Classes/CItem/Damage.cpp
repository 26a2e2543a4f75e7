// CItem's damage: health lost, the out-of-level kill, the break of items with a pack of parts
// (started by a timer, later after an explosion, so that chains go off a few steps apart), the
// break itself with its explosion, treasures and thrown items, and death zones.
#include <algorithm>
#include <cmath>

#include "Classes/CItem/CItem.h"
#include "Main/GameContext.h"
#include "stock/DataFiles.h"
#include "stock/Explosion.h"

namespace grim {

namespace {

// A whole number drawn from lo to hi, both included.
double DrawWhole(GameContext& S, double lo, double hi) {
    if (hi < lo) return lo;
    return std::floor(lo + S.Rng.Uniform01() * (hi - lo + 1));
}

// The timer's delay in seconds for a number of logic steps; 0 runs at the next timer run.
double StepsToTimer(double steps) {
    return steps / 30;
}

}  // namespace

void CItem::OnDamage(const DamageCall& hit) {
    if (Immortal || _Entity == NoEntity || droppedOut_ || !HasContext() || Killed()) return;
    GameContext& s = S();
    if (!std::isfinite(hit.damage)) {
        s.E.sys->Log(_Name + ": damage that is not a finite number is ignored\n");
        return;
    }
    if (auto h = ItemHooks().CustomOnDamage; h && h(*this, hit)) return;
    if (Health <= 0) return;
    if (hit.attacker != this && Destroy) Destroy->_Strength.reset();
    Health -= hit.damage;
    if (Health > 0) return;
    if (auto h = ItemHooks().CustomOnDeath) h(*this, hit.at.value_or(Pos));
    if (Killed()) return;
    const int type = hit.attackType.value_or(-1);
    if (type == AttackTypes::OutOfLevel) {
        s.GObjects.ToKill(this);
        return;
    }
    if (Model && !Model->empty() && !enableGibWhenHPBelow.IsNil()) {
        // A gibbed item does not break; one whose gib the engine refuses is killed.
        if (!MakeGib()) s.GObjects.ToKill(this);
        return;
    }
    if (!Destroy || !DestroyPack) return;
    if (!NotCountable && !AddedToDestroyedCounter) {
        ++s.Game.PlayerDestroyedItems;
        AddedToDestroyedCounter = true;
    }
    Destroy->_Owner = Ref<CObject>(hit.attacker);
    Destroy->_AttackType = hit.attackType;
    double steps = 0;
    if (type == AttackTypes::Explosion) {
        const DestroyRecord& d = *Destroy;
        steps = d.AverageDelay;
        if (d.AverageVariation && *d.AverageVariation > 0)
            steps =
                std::max(1.0, DrawWhole(s, d.AverageDelay - *d.AverageVariation, d.AverageDelay + *d.AverageVariation));
        if (!std::isfinite(steps) || steps < 0) steps = 0;
    }
    AddTimer("DestroyMe", StepsToTimer(steps));
}

void CItem::DestroyMe() {
    RemoveTimer("DestroyMe");
    if (!Destroy || !HasContext() || Killed()) return;
    GameContext& s = S();
    SyncBySlot();
    DestroyRecord& d = *Destroy;
    double radius = 0;
    if (d.ExplosionStrength > 0) {
        double strength = d.ExplosionStrength;
        if (d.ExplosionStrengthVariation && *d.ExplosionStrengthVariation > 0)
            strength = s.FRand(strength - *d.ExplosionStrengthVariation, strength + *d.ExplosionStrengthVariation);
        if (strength > 0) radius = d.ExplosionRadius;
        if (radius > 0) {
            if (_Entity != NoEntity) s.E.entity->PO_Enable(_Entity, false);
            Explosion(s, Pos, strength, radius, nullptr, AttackTypes::Explosion, d.ExplosionDamage);
        } else {
            radius = 0;
        }
    }
    if (Killed()) return;
    if (s.Game.GMode == GModes::SingleGame) {
        const Value args[] = {static_cast<double>(_Entity), _Name, radius};
        s.Net.Call("CItem.DestroyItemFX", args);
    } else if (BaseObj != "CItem" && s.Templates.Find(BaseObj)) {
        const Value args[] = {static_cast<double>(_Entity), BaseObj, radius};
        s.Net.Call("CItem.DestroyItemFX", args);
    }
    if (s.Game.GMode == GModes::SingleGame) {
        if (auto h = ItemHooks().OnDestroy) h(*this);
        if (!d.Treasures.empty()) GenerateTreasures(s, *this, d.Treasures);
        if (!d.ThrowItem.empty() && _Entity != NoEntity) {
            const Vec3 at = s.E.entity->GetPosition(_Entity);
            const double count = std::clamp(d.ThrowItemCount.value_or(1), 0.0, 100.0);
            const double spread = d.ThrowItemSpread.value_or(0.25);
            for (int i = 0; i < static_cast<int>(count); ++i) {
                const auto pick =
                    static_cast<std::size_t>(std::min(DrawWhole(s, 0, static_cast<double>(d.ThrowItem.size() - 1)),
                                                      static_cast<double>(d.ThrowItem.size() - 1)));
                const Vec3 p{at.x + s.FRand(-spread, spread), at.y + s.FRand(0, spread),
                             at.z + s.FRand(-spread, spread)};
                AddItem(s, d.ThrowItem[pick], std::nullopt, p, true);
            }
            d.ThrowItem.clear();
        }
    }
    if (auto h = ItemHooks().CustomOnDeathAfterDestroy) h(*this);
    if (Killed()) return;
    if (const auto steps = RespawnSteps()) {
        if (_Entity != NoEntity) {
            s.EntityToObject.Erase(_Entity);
            s.E.entity->Release(_Entity);
        }
        _Entity = NoEntity;
        ReleaseTimers();
        Place = 1;
        _Rst = *steps;
    } else {
        s.GObjects.ToKill(this);
    }
}

void CItem::InDeathZone(Vec3 at, const std::string& zone) {
    if (!HasContext() || Killed()) return;
    GameContext& s = S();
    if (zone.find("wat") != std::string::npos) {
        if (!SmallWaterSplash) {
            s.AddObject("FX_splash.CActor", 1.5, at, {}, true);
        } else if (EntityHandle fx = s.AddPFX("HaingunHitWater", 0.3, at); fx != NoEntity) {
            s.ParticleFXArray.push_back(fx);
        }
        const std::string sound =
            SoundInWater ? *SoundInWater : "impacts/water-splash" + FormatNumber(DrawWhole(s, 1, 3));
        s.E.sound->Play3D(sound, at, 20, 50);
    }
    if (_Entity != NoEntity) s.E.entity->RemoveFromIntersectionSolver(_Entity);
    if (DestroyPack && *DestroyPack != "kolek_zlom.dat") {
        // The out-of-level damage kills it, unless its own damage rule keeps it or it is broken
        // already (its break then runs as it would).
        Immortal = false;
        OnDamage({.damage = 99999, .attackType = AttackTypes::OutOfLevel});
        // Counted even when not countable, but once: a break may have counted it already.
        if (!AddedToDestroyedCounter) {
            ++s.Game.PlayerDestroyedItems;
            AddedToDestroyedCounter = true;
        }
        return;
    }
    s.GObjects.ToKill(this);
}

}  // namespace grim
