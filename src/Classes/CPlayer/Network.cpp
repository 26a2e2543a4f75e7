// CPlayer's network methods of health, damage and death, their registration, and what their
// bodies share. Bodies find their player through the entity or client id they are sent, never
// through a receiver; the weapon change's two methods are registered beside the weapons.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "Classes/CPlayer/PlayerNet.h"
#include "Main/GameContext.h"
#include "Main/MatchRules.h"
#include "stock/Kit.h"

namespace grim {

CPlayer* PlayerOfArg(StockContext& ctx, const Value& v) {
    const auto e = v.IsNumber() ? WholeNumber<EntityHandle>(v.AsNumber()) : std::nullopt;
    return e && *e != NoEntity ? dynamic_cast<CPlayer*>(ctx.EntityToObject.Find(*e)) : nullptr;
}

int ByteArg(const Value& v) {
    const double n = v.AsNumber(0);
    return std::isfinite(n) ? static_cast<int>(std::clamp(std::round(n), 0.0, 255.0)) : 0;
}

void PlayerSoundAt(GameContext& S, CPlayer* p, const std::string& id, EntityHandle e) {
    if (CPlayer* voice = p ? p : S.Player.get()) voice->SndEnt(id, e);
}

namespace {

constexpr double kMaxHealth = 255;
// A 2D sound has no handle: the last hurt sound counts as playing for a sample's length.
constexpr double kHurtSoundLength = 1.0;

void AddHealth(GameContext& S, std::span<const Value> a) {
    CPlayer* p = a.size() == 2 ? PlayerOfArg(S, a[0]) : nullptr;
    // An amount that is no positive number would lower or poison the health: it adds nothing.
    const double n = p ? a[1].AsNumber(0) : 0;
    if (!p || p->_died || !std::isfinite(n) || n <= 0) return;
    p->Health = std::min(p->Health + n, kMaxHealth);
}

// The local player's share of a hit: the close-hit shake, the lava sound, the damage flash and
// the single game's hurt sounds.
void LocalPlayerHit(GameContext& S, CPlayer& p, int type) {
    const bool single = S.Game.GMode == GModes::SingleGame;
    if (single && type == AttackTypes::AIClose) {
        auto* shake = dynamic_cast<TPlayerHit*>(p._procHit.get());
        if (!shake) {
            // Made from its template, through the cloning slot that others may wrap.
            std::unique_ptr<CObject> made = S.Templates.CloneTemplate("TPlayerHit.CProcess");
            if (dynamic_cast<TPlayerHit*>(made.get()))
                shake = static_cast<TPlayerHit*>(S.AddObject(std::move(made), 1, {}, {}, true));
            p._procHit = Ref<CObject>(shake);
        }
        const int x = DrawWhole(S.Rng, -5, 5);
        if (shake) shake->Add(1, x, DrawWhole(S.Rng, -3, 3));
    }
    if (type == AttackTypes::Lava) S.E.sound->Play2D("actor/evilmonkv3/evil-fire-hit", 100, true);
    // The damage flash brightens again from where it stands.
    if (!p.TickCountDamage) {
        p.TickCountDamage = 0;
    } else if (*p.TickCountDamage > std::numbers::pi) {
        p.TickCountDamage = 2 * std::numbers::pi - *p.TickCountDamage;
    }
    const double now = S.E.inp->GetTime();
    if (!single || (p._oldSND && now - *p._oldSND < kHurtSoundLength)) return;
    const int step = S.Game.currentTime;
    if (type == AttackTypes::AIFar && p._lastTimePlayedSoundHit + p.minTimeBetweenHit < step) {
        S.E.sound->Play2D(CoinFlip(S.Rng) ? "impacts/bullet-body" : "impacts/bullet-body2", 100, true);
        p._lastTimePlayedSoundHit = step;
    }
    S.E.sound->Play2D("hero/hero_hurt_" + std::to_string(DrawWhole(S.Rng, 1, 4)), 100, true);
    p._oldSND = now;
}

const char* HurtSound(int type, double damage) {
    if (type == AttackTypes::HitGround) return "Hurt_OnHitGround";
    if (damage >= 50) return "Hurt_Big";
    if (damage >= 20) return "Hurt_Medium";
    return damage >= 0 ? "Hurt_Small" : nullptr;
}

void ClientOnDamage(GameContext& S, std::span<const Value> a) {
    const auto e = WholeNumber<EntityHandle>(a[0].AsNumber());
    if (!e || *e == NoEntity) return;
    const int type = ByteArg(a[3]);
    const double damage = a[4].AsNumber();
    const bool single = S.Game.GMode == GModes::SingleGame;
    CPlayer* p = PlayerOfArg(S, a[0]);
    if (!single && type == AttackTypes::Hurt_Pent) return PlayerSoundAt(S, p, "Hurt_Pent", *e);
    const bool local = p && S.Player.get() == p;
    if (p) {
        p->Health = a[1].AsNumber();
        p->Armor = a[2].AsNumber();
        if (local) LocalPlayerHit(S, *p, type);
    }
    if (!S.E.entity->Exists(*e)) return;
    const Vec3 at = S.E.entity->GetPosition(*e);
    if (type == AttackTypes::Lava && !local) S.E.sound->Play3D("actor/evilmonkv3/evil-fire-hit", at, 20, 40);
    if (single) return;
    const bool lowFX = S.Cfg.Get("LowQualityMultiplayerSFX").Truthy();
    if (!lowFX || DrawWhole(S.Rng, 0, 100) > 30) {
        const double nx = S.FRand(-1, 1);
        const Vec3 normal{nx, 0, S.FRand(-1, 1)};
        if (CActor* blood = p ? p : S.Player.get()) blood->BloodFX({at.x, at.y + 1.7, at.z}, normal);
    }
    if (const char* hurt = HurtSound(type, damage)) PlayerSoundAt(S, p, hurt, *e);
}

// The push of a corpse's ragdoll by the blast that killed it; a point or strength that is no
// finite number pushes nothing.
void RagdollSelfExplosion(GameContext& S, std::span<const Value> a) {
    const auto e = WholeNumber<EntityHandle>(a[0].AsNumber());
    if (!e || *e == NoEntity || !S.E.entity->Exists(*e)) return;
    const Vec3 at{a[1].AsNumber(), a[2].AsNumber(), a[3].AsNumber()};
    const double strength = a[4].AsNumber(), range = a[5].AsNumber();
    if (!std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z) || !std::isfinite(strength) ||
        !std::isfinite(range))
        return;
    S.E.body->RagdollSelfExplosion(*e, at, strength, range);
}

}  // namespace

void RegisterPlayerDamageNetMethods(GameContext& S) {
    GameContext* s = &S;
    // Every body here runs only from the server, or locally on it: the registry refuses these
    // methods from a client, and a body checks its sender again.
    S.Net.RegisterMethod("CPlayer.AddHealth", Delivery::ServerAndSingleClient, Reliability::Reliable, "eu",
                         [s](StockContext&, std::uint8_t sender, std::span<const Value> a) {
                             if (sender != ServerID) return;
                             AddHealth(*s, a);
                         });
    S.Net.RegisterMethod("CPlayer.Client_OnDamage", Delivery::ServerAndAllClients, Reliability::ReliableForSingle,
                         "ebbbbb", [s](StockContext&, std::uint8_t sender, std::span<const Value> a) {
                             if (sender != ServerID) return;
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
                         [s](StockContext&, std::uint8_t sender, std::span<const Value> a) {
                             if (sender != ServerID || s->Game.GMode != GModes::MultiplayerClient) return;
                             RagdollSelfExplosion(*s, a);
                         });
}

Vec3 CPlayer::BindPoint(double ox, double oy, double oz) const {
    const double a = -angle;
    return {Pos.x + std::cos(a) * ox - std::sin(a) * oz, Pos.y + oy, Pos.z + std::sin(a) * ox + std::cos(a) * oz};
}

}  // namespace grim
