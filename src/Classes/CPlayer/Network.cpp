// CPlayer's network methods of damage and death as the single game runs them (the player's
// machine is the server: the bodies run at once), and the kill bookkeeping.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"

namespace grim {

namespace {

CPlayer* PlayerOfEntity(Session& S, const Value& v) {
    const auto e = v.IsNumber() ? WholeNumber<EntityHandle>(v.AsNumber()) : std::nullopt;
    return e ? dynamic_cast<CPlayer*>(S.EntityToObject.Find(*e)) : nullptr;
}

constexpr double kHurtSoundLength = 1.0;

int DrawWhole(Session& S, int lo, int hi) {
    return std::min(hi, lo + static_cast<int>(std::floor(S.Rng.Uniform01() * (hi - lo + 1))));
}

void ClientOnDamage(Session& S, std::span<const Value> a) {
    const auto e = WholeNumber<EntityHandle>(a[0].AsNumber());
    if (!e || *e == NoEntity) return;
    const int type = static_cast<int>(a[3].AsNumber());
    const bool single = S.Game.GMode == GModes::SingleGame;
    CPlayer* p = PlayerOfEntity(S, a[0]);
    if (!single && type == AttackTypes::Hurt_Pent) {
        if (p) p->SndEnt("Hurt_Pent", *e);
        return;
    }
    if (p) {
        p->Health = a[1].AsNumber();
        p->Armor = a[2].AsNumber();
        if (S.Player.get() == p) {
            if (type == AttackTypes::Lava) S.E.sound->Play2D("actor/evilmonkv3/evil-fire-hit", 100, true);
            // The damage flash brightens again from where it stands.
            if (!p->TickCountDamage) {
                p->TickCountDamage = 0;
            } else if (*p->TickCountDamage > std::numbers::pi) {
                p->TickCountDamage = 2 * std::numbers::pi - *p->TickCountDamage;
            }
            // A 2D sound has no handle: the last hurt sound counts as playing for a sample's length.
            const double now = S.E.inp->GetTime();
            if (single && (!p->_oldSND || now - *p->_oldSND >= kHurtSoundLength)) {
                const int step = S.Game.currentTime;
                if (type == AttackTypes::AIFar && p->_lastTimePlayedSoundHit + p->minTimeBetweenHit < step) {
                    S.E.sound->Play2D(S.Rng.Uniform01() < 0.5 ? "impacts/bullet-body" : "impacts/bullet-body2", 100, true);
                    p->_lastTimePlayedSoundHit = step;
                }
                S.E.sound->Play2D("hero/hero_hurt_" + std::to_string(DrawWhole(S, 1, 4)), 100, true);
                p->_oldSND = now;
            }
            return;
        }
    }
    if (type == AttackTypes::Lava)
        S.E.sound->Play3D("actor/evilmonkv3/evil-fire-hit", S.E.entity->GetPosition(*e), 20, 40);
}

void ClientOnDeath(Session& S, std::span<const Value> a) {
    const int deadID = static_cast<int>(a[0].AsNumber());
    const int killerID = static_cast<int>(a[1].AsNumber());
    const int type = static_cast<int>(a[2].AsNumber());
    const bool gib = a[3].AsNumber() == 1;
    const double score = a[4].AsNumber();
    const bool single = S.Game.GMode == GModes::SingleGame;
    Common_UpdateStats(S, false, deadID, killerID, type, score);
    CPlayer* p = S.Game.FindPlayerByClientID(deadID);
    EntityHandle dead = NoEntity;
    if (p) {
        dead = p->_Entity;
        p->ResetStatusAfterDeath();
        if (gib) p->_gibbed = true;
        if (S.Player.get() == p && single) {
            S.Game.EnableDemon(false);
            if (S.Lev && S.Lev->Hooks->CustomOnPlayerDeath) {
                std::shared_ptr<CLevel> lev = S.Lev;
                lev->Hooks->CustomOnPlayerDeath(*lev);
            }
            if (CObject* death = S.AddObject("TDeathPlayer.CProcess", 1, {}, {}, true)) death->ObjOwner = Ref<CObject>(p);
        }
    }
    if (dead != NoEntity && S.E.entity->Exists(dead)) {
        const Vec3 at = S.E.entity->GetPosition(dead);
        if (p) p->BloodFX({at.x, at.y + 1.7, at.z}, Vec3{S.FRand(-1, 1), 0, S.FRand(-1, 1)});
        S.E.entity->PO_Enable(dead, false);
        S.E.entity->EnableDraw(dead, false);
    }
    // The announcer's streak of the local player: deaths count down, kills up.
    CPlayer* local = S.Player.get();
    if (local && p == local) {
        if (local->Comments > 0) local->Comments = 0;
        --local->Comments;
        if (local->Comments == -5) {
            S.E.sound->Play2D("multiplayer/lucifer/Lucifer_bad0" + std::to_string(DrawWhole(S, 1, 4)), 100, true);
        } else if (local->Comments == -10) {
            S.E.sound->Play2D("multiplayer/lucifer/Lucifer_verybad0" + std::to_string(DrawWhole(S, 1, 2)), 100, true);
            local->Comments = -5;
        }
    } else if (local && killerID == local->ClientID && killerID != deadID) {
        if (local->Comments < 0) local->Comments = 0;
        ++local->Comments;
        if (local->Comments == 5) {
            S.E.sound->Play2D("multiplayer/lucifer/Lucifer_good0" + std::to_string(DrawWhole(S, 1, 5)), 100, true);
        } else if (local->Comments == 10) {
            S.E.sound->Play2D("multiplayer/lucifer/Lucifer_excellent0" + std::to_string(DrawWhole(S, 1, 2)), 100, true);
            local->Comments = 5;
        }
    }
    if (single) {
        S.E.sound->Play2D("hero/hero_death" + std::to_string(DrawWhole(S, 1, 2)), 100, true);
    } else if (p && dead != NoEntity) {
        p->SndEnt(gib ? "Death_Gib" : type == AttackTypes::TeleFrag ? "Death_Telefrag" : "Death", dead);
    }
    if (p) p->_Entity = NoEntity;
}

}  // namespace

void Common_UpdateStats(Session& S, bool, int deadID, int killerID, int, double) {
    // The statistics records are the stock multiplayer rules' own: the single game has none, so
    // a kill there changes no counter and shows no comment. The multiplayer passes come with the
    // multiplayer player.
    const Table* stats = S.Game.PlayerStats.AsTable();
    if (!stats || (stats->Get(std::to_string(deadID)).IsNil() && stats->Get(std::to_string(killerID)).IsNil())) return;
}

void RegisterPlayerDamageNetMethods(Session& S) {
    Session* s = &S;
    S.Net.RegisterMethod("CPlayer.Client_OnDamage", Delivery::ServerAndAllClients, Reliability::ReliableForSingle,
                         "ebbbbb", [s](StockContext&, std::uint8_t sender, std::span<const Value> a) {
                             if (sender != ServerID) return;  // only the server tells of damage
                             ClientOnDamage(*s, a);
                         });
    S.Net.RegisterMethod("CPlayer.Client_OnDeath", Delivery::ServerAndAllClients, Reliability::Reliable, "bbbbbb",
                         [s](StockContext&, std::uint8_t sender, std::span<const Value> a) {
                             if (sender != ServerID) return;
                             ClientOnDeath(*s, a);
                         });
    // A client pushes a corpse's ragdoll itself; the server and the single game see the real
    // explosion.
    S.Net.RegisterMethod("CPlayer.RagdollSelfExplosion", Delivery::AllClients, Reliability::Reliable, "efffuu",
                         [](StockContext&, std::uint8_t, std::span<const Value>) {});
}

}  // namespace grim
