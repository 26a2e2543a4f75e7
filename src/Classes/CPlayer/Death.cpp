// The death of a player as every machine sees it: the real pass of the kill bookkeeping, the
// player's reset, the corpse (ragdoll or gibs), the announcer's streaks and the death sounds.
#include <array>
#include <numbers>

#include "Classes/CPlayer/PlayerNet.h"
#include "Main/GameContext.h"
#include "Main/MatchRules.h"
#include "stock/Explosion.h"
#include "stock/Kit.h"

namespace grim {

namespace {

constexpr int kStreakGood = 5, kStreakExcellent = 10;

// The gib's blood: a joint and the sign of its quarter turn.
struct GibBleed {
    const char* joint;
    double sign;
};
constexpr std::array<GibBleed, 7> kGibBleeds{
    {{"r_l_arm", -1}, {"r_p_arm", 1}, {"n_l_bio", -1}, {"n_p_bio", 1}, {"k_head", -1}, {"k_chest", 1}, {"root", -1}}};

// The local player's own death, on its machine.
void LocalPlayerDeath(GameContext& S, CPlayer& p) {
    CGame& g = S.Game;
    if (g.GMode != GModes::SingleGame) {
        if (CObject* old = g._procStats.get()) S.GObjects.ToKill(old);
        g._procStats = Ref<CObject>(S.AddObject("EndOfMatch.CProcess", 1, {}, {}, true));
        return;
    }
    g.EnableBulletTime(false);
    g.EnableDemon(false);
    if (S.Lev && S.Lev->Hooks->CustomOnPlayerDeath) {
        std::shared_ptr<CLevel> lev = S.Lev;  // the hook may replace the level
        lev->Hooks->CustomOnPlayerDeath(*lev);
    }
    if (CObject* death = S.AddObject("TDeathPlayer.CProcess", 1, {}, {}, true)) death->ObjOwner = Ref<CObject>(&p);
}

Vec3 ChestPoint(GameContext& S, EntityHandle dead) {
    const int chest = S.E.mdl->GetJointIndex(dead, "k_chest");
    return chest >= 0 ? S.E.mdl->TransformPointByJoint(dead, chest, {}) : S.E.entity->GetPosition(dead);
}

// Blown apart: a bloody gib thrown by a small explosion, bleeding at seven joints.
void Gib(GameContext& S, EntityHandle dead, Vec3 at) {
    S.E.body->RemoveRagdoll(dead);
    if (S.E.sys->IsDedicatedServer()) return;
    const EntityHandle gib = S.E.body->MakeGib(dead, ECollisionGroups::Particles, std::nullopt);
    if (gib != NoEntity) {
        S.E.entity->PO_SetMass(gib, 80);
        S.E.mdl->SetMaterial(gib, "palskinned_bloody");
    }
    // The explosion only throws the pieces: its damage is 0, so it pushes bodies and hurts nobody.
    const double strength = 3000 * S.FRand(0.8, 1.2);
    S.E.bodies->Explosion({at.x, at.y + 1, at.z}, strength, 2);
    if (gib != NoEntity) {
        S.E.body->SetTimeToDie(gib, 3);
        for (const GibBleed& b : kGibBleeds) {
            const int joint = S.E.mdl->GetJointIndex(gib, b.joint);
            const EntityHandle fx = S.AddPFX("FX_gib_blood", 0.3, at);
            if (fx == NoEntity) continue;
            S.E.entity->RegisterChild(gib, fx, false, joint);
            S.E.particle->SetParentOffset(fx, {}, JointId{joint, b.joint}, Vec3{0, 0, std::numbers::pi / 2 * b.sign});
        }
    }
    S.AddPFX("gibExplosion", 0.4, ChestPoint(S, dead));
}

// What is left of the dead on this machine: hidden, then a ragdoll or gibs in a network game.
void Corpse(GameContext& S, CPlayer* p, EntityHandle dead, bool gib) {
    const Vec3 at = S.E.entity->GetPosition(dead);
    const Vec3 normal{S.FRand(-1, 1), 0, S.FRand(-1, 1)};
    if (CActor* blood = p ? p : S.Player.get()) blood->BloodFX({at.x, at.y + 1.7, at.z}, normal);
    S.E.entity->PO_Enable(dead, false);
    S.E.entity->EnableDraw(dead, false);
    if (S.Game.GMode == GModes::SingleGame) return;
    S.E.entity->KillAllChildren(dead, ETypes::Sound);
    S.E.entity->KillAllChildrenByName(dead, "fx_weaponmodifier");
    if (S.Cfg.Get("LowQualityMultiplayerSFX").Truthy()) {
        S.AddPFX("gibExplosion", 0.5, ChestPoint(S, dead));
    } else if (gib) {
        Gib(S, dead, at);
    } else {
        S.E.body->RecreateRagdollIfNone(dead);
        S.E.body->SetRagdollCollisionGroup(dead, ECollisionGroups::Particles);
        if (!S.E.sys->IsDedicatedServer()) S.E.body->EnableRagdoll(dead, true, ECollisionGroups::Particles);
        S.E.entity->EnableDraw(dead, true);
    }
}

// The announcer's streak of the local player: deaths count it down, kills of others up; it swings
// to 0 on the first event of the other kind and never passes 10 either way.
void Announce(GameContext& S, int deadID, int killerID) {
    CPlayer* local = S.Player.get();
    if (!local) return;
    int& streak = local->Comments;
    std::string sound;
    if (deadID == local->ClientID) {
        if (streak > 0) streak = 0;
        --streak;
        if (streak == -kStreakGood) {
            sound = "multiplayer/lucifer/Lucifer_bad0" + std::to_string(DrawWhole(S.Rng, 1, 4));
        } else if (streak == -kStreakExcellent) {
            sound = "multiplayer/lucifer/Lucifer_verybad0" + std::to_string(DrawWhole(S.Rng, 1, 2));
            streak = -kStreakGood;
        }
    } else if (killerID == local->ClientID) {
        if (streak < 0) streak = 0;
        ++streak;
        if (streak == kStreakGood) {
            sound = "multiplayer/lucifer/Lucifer_good0" + std::to_string(DrawWhole(S.Rng, 1, 5));
        } else if (streak == kStreakExcellent) {
            sound = "multiplayer/lucifer/Lucifer_excellent0" + std::to_string(DrawWhole(S.Rng, 1, 2));
            streak = kStreakGood;
        }
    }
    if (!sound.empty()) S.E.sound->Play2D(sound, 100, true);
}

EntityHandle RecordEntity(const Table* r) {
    const Value& v = r ? r->Get("_Entity") : NilValue();
    const auto e = v.IsNumber() ? WholeNumber<EntityHandle>(v.AsNumber()) : std::nullopt;
    return e.value_or(NoEntity);
}

}  // namespace

void ClientOnDeath(GameContext& S, std::span<const Value> a) {
    const int deadID = ByteArg(a[0]);
    const int killerID = ByteArg(a[1]);
    const int type = a[2].IsNumber() ? ByteArg(a[2]) : 255;
    const bool gib = a[3].AsNumber() == 1;
    const double score = a[4].AsNumber();
    const bool single = S.Game.GMode == GModes::SingleGame;
    Table* D = PlayerStatsRecord(S, deadID);
    EntityHandle dead = RecordEntity(D);
    Common_UpdateStats(S, false, deadID, killerID, type, score);
    CPlayer* p = S.Game.FindPlayerByClientID(deadID);
    if (p) {
        p->ResetStatusAfterDeath();
        dead = p->_Entity;
        if (gib) p->_gibbed = true;
        if (S.Player.get() == p) LocalPlayerDeath(S, *p);
    }
    if (D) D->Set("_Entity", Value());
    const bool corpse = dead != NoEntity && S.E.entity->Exists(dead);
    if (corpse) Corpse(S, p, dead, gib);
    Announce(S, deadID, killerID);
    // The record's animation process, named by its registry name, starts over.
    if (const Value& proc = D ? D->Get("_animproc") : NilValue(); proc.IsString()) {
        if (CObject* anim = S.GObjects.Find(proc.AsString())) anim->CallMethod("Reset");
    }
    if (single) {
        S.E.sound->Play2D("hero/hero_death" + std::to_string(DrawWhole(S.Rng, 1, 2)), 100, true);
    } else if (corpse) {
        PlayerSoundAt(S, p, gib ? "Death_Gib" : type == AttackTypes::TeleFrag ? "Death_Telefrag" : "Death", dead);
    }
    if (p) p->_Entity = NoEntity;
    if (corpse) S.E.entity->KillAllChildren(dead);
}

}  // namespace grim
