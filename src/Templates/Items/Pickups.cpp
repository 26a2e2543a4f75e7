// The stock pick-up templates: see Pickups.h.
#include "Templates/Items/Pickups.h"

#include <algorithm>
#include <cmath>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/GameContext.h"

namespace grim {

namespace {

// A finite amount from data, or 0.
double Amount(const Value& v) {
    // A negative number passes through here; it is the caller's test for more than 0 that drops
    // it.
    return v.IsNumber() && std::isfinite(v.AsNumber()) ? v.AsNumber() : 0;
}

// This needs the item's entity for the sound's position, so it is called before OnTake returns. An
// item without an entity still gives the player his effect.
void TakeSound(CItem& item, CPlayer& player) {
    if (item._Entity != NoEntity) item.Snd3D("SoundTake", item.S().E.entity->GetPosition(item._Entity));
    player.PickupFX();
}

}  // namespace

bool MoneyItem::OnTake(CPlayer& player, std::optional<double>) {
    GameContext& s = S();
    std::string name = BaseObj;
    // The six characters of ".CItem" are cut off, so "Coin.CItem" is sent as "Coin"; a name
    // without that ending goes as it is.
    if (name.ends_with(".CItem")) name.resize(name.size() - 6);
    const Value args[] = {static_cast<int>(player.ClientID), static_cast<double>(player._Entity),
                          static_cast<double>(_Entity), name};
    s.Net.Call("CItem.Client_OnTake", args);
    return false;
}

void HealthItem::DeclareFields(FieldList<HealthItem>& f) {
    f.Add("HealthAdd", &HealthItem::HealthAdd);
}

bool HealthItem::OnTake(CPlayer& player, std::optional<double>) {
    const double cap = S().Game.HealthCapacity;
    if (player.Health >= cap || !std::isfinite(HealthAdd) || HealthAdd <= 0) return true;
    // The sum stops at the capacity: with 100, a player at 90 who takes 25 ends at 100.
    player.Health = std::min(player.Health + HealthAdd, cap);
    TakeSound(*this, player);
    return false;
}

void AmmoItem::DeclareFields(FieldList<AmmoItem>& f) {
    f.Add("AmmoAdd", &AmmoItem::AmmoAdd);
}

bool AmmoItem::OnTake(CPlayer& player, std::optional<double>) {
    GameContext& s = S();
    const Table* add = AmmoAdd.AsTable();
    // The mega pack is known by its template name and needs no AmmoAdd: it gives the player
    // class's own amount of each kind.
    const bool mega = BaseObj == "MegaPack.CItem";
    if (!add && !mega) return true;
    const double factor = std::isfinite(s.Game.AmmoFoundFactor) ? s.Game.AmmoFoundFactor : 1;
    // Rounding comes after the factor: 5 at a factor of 1.5 is 7.5 and gives 8. Amounts of 0 or
    // less add nothing.
    auto give = [&](const std::string& kind, double n) {
        if (n > 0 && std::isfinite(n)) player.Ammo[kind] += std::round(n * factor);
    };
    if (mega) {
        for (const auto& [kind, n] : CPlayer::s_SubClass().Ammo) give(kind, n);
    } else {
        // Only the kinds of ammunition there are; any other name in the data is passed over.
        for (const auto& [kind, n] : CPlayer::s_SubClass().Ammo) give(kind, Amount(add->Get(kind)));
    }
    // The additions above ignore the caps, so this has to follow them.
    player.CheckMaxAmmo();
    ++s.Game.PlayerAmmoFound;
    TakeSound(*this, player);
    return false;
}

void ArmorItem::DeclareFields(FieldList<ArmorItem>& f) {
    f.Add("ArmorAdd", &ArmorItem::ArmorAdd)
        .Add("ArmorType", &ArmorItem::ArmorType)
        .Add("RescueFactor", &ArmorItem::RescueFactor);
}

bool ArmorItem::OnTake(CPlayer& player, std::optional<double>) {
    // Armour replaces what the player wears and is not added to it: an item of 50 lifts 30 to 50,
    // and a player with 50 or more leaves it.
    if (!std::isfinite(ArmorAdd) || player.Armor >= ArmorAdd) return true;
    player.Armor = ArmorAdd;
    player.ArmorType = ArmorType;
    // The test for a finite number comes first because clamp would let NaN through. A factor of
    // 1.4 becomes 1, and NaN becomes 0.
    player.ArmorRescueFactor = std::clamp(std::isfinite(RescueFactor) ? RescueFactor : 0.0, 0.0, 1.0);
    ++player.ArmorFound;
    TakeSound(*this, player);
    return false;
}

}  // namespace grim
