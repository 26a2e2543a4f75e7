// CItem's network methods: showing and placing an item's entity, the respawn effect, the money
// of a taken item and the break effects. Their bodies find everything through their arguments
// and check them first.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "Classes/CItem/CItem.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/GameContext.h"
#include "stock/Actions.h"
#include "stock/DataFiles.h"
#include "stock/EarthQuake.h"

namespace grim {

namespace {

// A handle travels in a message as a plain number. Anything else gives nothing, so callers test
// the optional before they hand it to the engine.
std::optional<EntityHandle> EntityArg(const Value& v) {
    return v.IsNumber() ? WholeNumber<EntityHandle>(v.AsNumber()) : std::nullopt;
}

// Adds a worth to a counter, rounded and kept within the counter's range.
void AddWorth(int& counter, double worth) {
    // A NaN would pass through the clamp below, and casting it to int is undefined, so a worth
    // that is not finite leaves the counter as it was.
    if (!std::isfinite(worth)) return;
    // Summing as double keeps the addition from overflowing int before the clamp: 10 plus 2.5 is
    // 12.5 and rounds to 13, while 2147483640 plus 100 is held at 2147483647.
    const double sum = std::round(static_cast<double>(counter) + worth);
    counter = static_cast<int>(std::clamp(sum, static_cast<double>(std::numeric_limits<int>::min()),
                                          static_cast<double>(std::numeric_limits<int>::max())));
}

void ShowBody(StockContext& ctx, EntityHandle e, bool show) {
    if (!ctx.E.entity->Exists(e)) return;
    // The headless engine keeps no parts of an entity to refresh before it is shown.
    ctx.E.entity->EnableDraw(e, show);
}

// The arguments are the taker's entity, the item's entity and the bare template name. Money and
// counters need both the player and the template; the sound at the end needs the template and a
// living item entity, whoever took it.
void ClientOnTake(GameContext& S, std::uint8_t sender, std::span<const Value> a) {
    if (sender != ServerID) return;  // only the server hands out money
    const auto pe = EntityArg(a[0]);
    const auto ie = EntityArg(a[1]);
    const std::string& name = a[2].AsString();
    // The name becomes part of a lookup key, so it may hold no dot: "Gold" leads to "Gold.CItem",
    // while "Gold.CPlayer" is refused here.
    if (!IsTemplateName(name)) {
        S.E.sys->Log("CItem.Client_OnTake: template name refused\n");
        return;
    }
    // The cast gives null both for a template that is not loaded and for one of another class.
    const auto* tmpl = dynamic_cast<const CItem*>(S.Templates.Find(name + ".CItem"));
    auto* player = pe ? dynamic_cast<CPlayer*>(S.EntityToObject.Find(*pe)) : nullptr;
    if (player && tmpl) {
        CGame& g = S.Game;
        const double factor = g.TreasureFoundFactor;
        double worth = 0;
        // A bonus value wins over `Value_`. The bonus counter takes it unscaled and the money
        // takes it scaled: a value of 10 with a factor of 2 adds 10 to `BonusItems` and 20 to the
        // money.
        if (tmpl->BonusItemValue) {
            AddWorth(player->BonusItems, *tmpl->BonusItemValue);
            worth = *tmpl->BonusItemValue * factor;
        } else if (tmpl->Value_) {
            worth = *tmpl->Value_ * factor;
        }
        // The same worth goes to the player and to two counters of the game, each rounded by
        // itself, so all three have to change together.
        if (worth != 0) {
            AddWorth(player->Money, worth);
            AddWorth(g.PlayerMoney, worth);
            AddWorth(g.PlayerMoneyFound, worth);
        }
        // This runs whatever the worth is: a loaded template that is not holy raises the game's
        // coin count even when it brings no money.
        if (tmpl->isHolyItem) {
            ++player->HolyItems;
        } else {
            ++g.PlayerCoinsFound;
        }
        player->PickupFX();
    } else if (player) {
        player->PickupFX();  // a template that is not loaded is worth nothing
    }
    if (tmpl && ie && S.E.entity->Exists(*ie)) tmpl->Snd3D("SoundTake", S.E.entity->GetPosition(*ie));
}

// Finds the break record through the object's name, then shakes, scales the velocity, explodes the
// entity and dresses its parts. The message carries only entity, name and quake radius; strength
// and blast radius come from the record.
void DestroyItemFX(GameContext& S, std::span<const Value> a) {
    const auto e = EntityArg(a[0]);
    const std::string& name = a[1].AsString();
    const double radius = a[2].AsNumber();
    // A live object is tried first because it carries its own state, such as `_burning`; its
    // template stands in when no such item is found.
    const CItem* data = dynamic_cast<const CItem*>(S.GObjects.Find(name));
    // The suffix ".CItem" is six characters long, so for "Barrel.CItem" only "Barrel" is tested.
    if (!data && name.ends_with(".CItem") && IsTemplateName(name.substr(0, name.size() - 6)))
        data = dynamic_cast<const CItem*>(S.Templates.Find(name));
    if (!data || !data->Destroy || !e || !S.E.entity->Exists(*e)) return;
    const DestroyRecord& d = *data->Destroy;
    // Read once before the entity is exploded, so quake, effect, sound and light all share the
    // spot of the break.
    const Vec3 at = S.E.entity->GetWorldPosition(*e);
    if (auto* quake = dynamic_cast<EarthQuake*>(S.Game._EarthQuakeProc.get())) quake->Add(at, 6, radius, false);
    if (d.Effect) {
        if (EntityHandle fx = S.AddPFX(*d.Effect, d.EffectScale, at); fx != NoEntity) S.ParticleFXArray.push_back(fx);
    }
    // `_Strength` is varied by up to a tenth either way, so 100 becomes 90 to 110; the fallback
    // `Strength` is used as it stands.
    const double strength = d._Strength ? *d._Strength * S.FRand(0.9, 1.1) : d.Strength;
    // Scaled axis by axis before the explosion: a factor of (1, 0.5, 1) turns a velocity of (4, 6,
    // 0) into (4, 3, 0).
    if (d.VelocityFactor) {
        const Vec3 v = S.E.entity->GetVelocity(*e);
        S.E.entity->SetVelocity(*e, {v.x * d.VelocityFactor->x, v.y * d.VelocityFactor->y, v.z * d.VelocityFactor->z});
    }
    S.E.entity->PO_Enable(*e, false);
    // Stays -1 when nothing is exploded; the lookup further down turns the index into a handle and
    // tests that before any effect is bound.
    int part = -1;
    // The pack name is joined to a file path, so it must pass as a single path part first. A
    // refused pack is logged, and the sound and the light still follow.
    if (data->DestroyPack && IsSafePathPart(*data->DestroyPack)) {
        part = S.E.bodies->ExplodeItem(*e, "../Data/Items/" + *data->DestroyPack, strength, d.Radius,
                                       d.LifetimeAfterExplosion, d.BindEffectTo, d.PartsNoncollidableWithSelf);
    } else if (data->DestroyPack) {
        S.E.sys->Log(data->_Name + ": destroy pack \"" + *data->DestroyPack + "\" is no file of the items folder\n");
    }
    // The parts are new entities and get the item's maps here; for an item with a model, or
    // without a `DetailMap` table, the call returns at once.
    for (EntityHandle p : S.E.bodies->GetLastExplodedEntities()) CItem_ApplyTextures(S, p, *data);
    if (data->_burning || d.BurningParts) {
        for (EntityHandle p : S.E.bodies->GetLastExplodedEntities()) {
            // Each part has its own coin flip, so only some of them burn. The flame is registered
            // as a child of its part.
            if (!CoinFlip(S.Rng)) continue;
            const EntityHandle fx = S.AddPFX("barrel_part_FX", S.FRand(0.15, 0.2), S.E.entity->GetPosition(p));
            if (fx != NoEntity) S.E.entity->RegisterChild(p, fx, true, -1);
        }
    }
    if (const EntityHandle p = S.E.bodies->GetPtrByIndex(part); p != NoEntity) {
        // Each name is a particle definition of the data object; one it lacks starts nothing.
        const auto& defs = data->SubClass().common->ParticlesDefinitions;
        for (const std::string& effect : d.BindEffect) {
            auto def = defs.find(effect);
            if (def == defs.end()) continue;
            const EntityHandle fx =
                S.AddPFX(def->second.pfx, def->second.scale.value_or(1), S.E.entity->GetWorldPosition(p));
            if (fx == NoEntity) continue;
            S.E.entity->RegisterChild(p, fx, true, -1);
            S.E.particle->SetParentOffset(fx, def->second.offset.value_or(Vec3{}), JointId{}, std::nullopt);
        }
    }
    data->Snd3D("DestroySound", at);
    if (d.Light) {
        // A light half a unit above the break, in the stock light action's order of numbers.
        const std::string light = "Light:" + FormatNumber(at.x) + "," + FormatNumber(at.y + 0.5) + "," +
                                  FormatNumber(at.z) + ",255,255,150, 8, 10 , 1, 0.01,0.05,0.01";
        AddAction(S, Value::List({light}));
    }
}

}  // namespace

bool IsTemplateName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    // The cast matters: `isalnum` is undefined for a negative char, which a byte above 127 can be.
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

void RegisterItemNetMethods(GameContext& S) {
    // The handlers that need the whole game keep this pointer, so the context must outlive their
    // registration.
    GameContext* s = &S;
    // The signature letters match how the bodies read the arguments: e is an entity, B a flag, f a
    // number and s a text. Changing one means changing the indices and every caller.
    S.Net.RegisterMethod("CItem.Show", Delivery::ServerAndAllClients, Reliability::Reliable, "eB",
                         [](StockContext& ctx, std::uint8_t, std::span<const Value> a) {
                             if (auto e = EntityArg(a[0])) ShowBody(ctx, *e, a[1].AsBool());
                         });
    // The first flag says whether to show, the second whether to move; the three numbers count
    // only when the second is set.
    S.Net.RegisterMethod("CItem.ShowAndPos", Delivery::ServerAndAllClients, Reliability::Reliable, "eBBfff",
                         [](StockContext& ctx, std::uint8_t, std::span<const Value> a) {
                             const auto e = EntityArg(a[0]);
                             if (!e || !ctx.E.entity->Exists(*e)) return;
                             // Moved before it is shown, so the item does not appear at its old
                             // place first.
                             if (a[2].AsBool())
                                 ctx.E.entity->SetPosition(*e, {a[3].AsNumber(), a[4].AsNumber(), a[5].AsNumber()});
                             ShowBody(ctx, *e, a[1].AsBool());
                         });
    // Delivered to every client and to no server: a single game has no clients, so it shows no
    // respawn effect.
    S.Net.RegisterMethod("CItem.OnRespawn", Delivery::AllClients, Reliability::Reliable, "e",
                         [s](StockContext& ctx, std::uint8_t, std::span<const Value> a) {
                             const auto e = EntityArg(a[0]);
                             if (!e || !ctx.E.entity->Exists(*e) || s->Cfg.Get("LowQualityMultiplayerSFX").Truthy())
                                 return;
                             ctx.AddObject("FX_ItemRespawn.CActor", 1, ctx.E.entity->GetPosition(*e), {}, true);
                         });
    S.Net.RegisterMethod(
        "CItem.Client_OnTake", Delivery::ServerAndSingleClient, Reliability::Reliable, "ees",
        [s](StockContext&, std::uint8_t sender, std::span<const Value> a) { ClientOnTake(*s, sender, a); });
    S.Net.RegisterMethod("CItem.DestroyItemFX", Delivery::ServerAndAllClients, Reliability::Reliable, "esf",
                         [s](StockContext&, std::uint8_t, std::span<const Value> a) { DestroyItemFX(*s, a); });
}

}  // namespace grim
