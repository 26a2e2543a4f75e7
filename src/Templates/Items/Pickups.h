// The stock pick-up templates of the first level: money (coins, relics and the treasures a break
// spills), health, ammunition and armour. Each is a template class of CItem whose OnTake gives
// the taker what the template's data says.
#pragma once

#include <optional>

#include "Classes/CItem/CItem.h"

namespace grim {

// Money, a relic or a treasure: its worth goes through "CItem.Client_OnTake".
class MoneyItem : public Derived<MoneyItem, CItem> {
public:
    static void DeclareHooks(HookList<MoneyItem>& h) { h.Add(&CItemHooks::OnTake, &MoneyItem::OnTake); }
    bool OnTake(CPlayer& player, std::optional<double> delta);
};

// Health (`HealthAdd`), up to the level's health capacity; a player at the capacity leaves it.
class HealthItem : public Derived<HealthItem, CItem> {
public:
    static void DeclareHooks(HookList<HealthItem>& h) { h.Add(&CItemHooks::OnTake, &HealthItem::OnTake); }
    static void DeclareFields(FieldList<HealthItem>& f);
    bool OnTake(CPlayer& player, std::optional<double> delta);
    double HealthAdd = 0;
};

// Ammunition (`AmmoAdd` by kind, times the ammunition card's factor), within the player's caps.
class AmmoItem : public Derived<AmmoItem, CItem> {
public:
    static void DeclareFields(FieldList<AmmoItem>& f);
    static void DeclareHooks(HookList<AmmoItem>& h) { h.Add(&CItemHooks::OnTake, &AmmoItem::OnTake); }
    bool OnTake(CPlayer& player, std::optional<double> delta);
    DeepValue AmmoAdd;  // counts by kind, as the data gives them
};

// Armour (`ArmorAdd`, `ArmorType`, `RescueFactor`); a player with as much armour leaves it.
class ArmorItem : public Derived<ArmorItem, CItem>, public ArmorPickup {
public:
    static void DeclareHooks(HookList<ArmorItem>& h) { h.Add(&CItemHooks::OnTake, &ArmorItem::OnTake); }
    static void DeclareFields(FieldList<ArmorItem>& f);
    bool OnTake(CPlayer& player, std::optional<double> delta);
};

}  // namespace grim
