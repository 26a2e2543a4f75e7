// The slot-1 weapon's pick-up ("IGrimVane.CItem"): a halo billboard above it, and on its take the
// weapon of slot 1 with the shurikens and electro of its `Ammo`. In a multiplayer game with the
// weapons-stay setting it stays for the other players. Its slot must be 1 (the weapon's return
// looks the weapon up there): a pick-up of any other slot is refused when it loads, with a log line.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "Classes/CItem/CItem.h"

namespace grim {

class IGrimVane : public Derived<IGrimVane, CItem> {
public:
    static constexpr std::string_view kKey = "IGrimVane.CItem";
    static constexpr int kSlot = 1;

    static void DeclareFields(FieldList<IGrimVane>& f);
    static void DeclareHooks(HookList<IGrimVane>& h) {
        h.Add(&ObjectHooks::OnInitTemplate, &IGrimVane::OnInitTemplate)
            .Add(&ObjectHooks::Client_OnCreateEntity, &IGrimVane::Client_OnCreateEntity)
            .Add(&CItemHooks::OnCreateEntity, &IGrimVane::OnCreateEntity)
            .Add(&CItemHooks::OnTake, &IGrimVane::OnTake)
            .Add(&CItemHooks::OnPrecache, &IGrimVane::OnPrecache);
    }
    // The weapon that the pick-up gives.
    void OnPrecache();
    // Only the item base's own calls synchronise it; its data is checked (slot, amounts).
    void OnInitTemplate();
    void OnCreateEntity();
    // The halo, whatever the letter.
    void Client_OnCreateEntity(EntityHandle e, std::optional<std::string_view> letter);
    // True keeps the item where it stands.
    bool OnTake(CPlayer& player, std::optional<double> delta);
    static void TakeFX(GameContext& S, std::span<const Value> args);

    // The amounts of the pick-up's `Ammo`: a whole number of 0 or more each.
    double Shurikens() const;
    double Electro() const;

    int SlotIndex = kSlot;
    DeepValue Ammo = Value::NewTable();
    // Set at load for a pick-up whose data cannot work: it gives nothing.
    bool _refused = false;
};

}  // namespace grim
