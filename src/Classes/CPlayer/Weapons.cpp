// CPlayer's weapons: the weapon objects by slot, the best and the next weapon with ammunition,
// the automatic change on a pick-up, the ammunition caps, and the weapon change with its two
// network methods.
#include <cmath>

#include "Classes/CPlayer/PlayerNet.h"
#include "Main/GameContext.h"

namespace grim {

namespace {

// Silver card 17 (index 34): the 666-ammunition card.
constexpr int k666CardIndex = 34;

// A weapon number of a list as slot and mode; nothing for an entry that is no weapon number.
std::optional<std::pair<int, int>> DecodeWeapon(const Value& entry) {
    if (!entry.IsNumber()) return std::nullopt;
    const auto n = WholeNumber<int>(entry.AsNumber());
    if (!n || !Weapon2Ammo(*n)) return std::nullopt;
    // The tens are the slot and the last digit the mode: 42 is slot 4, mode 2.
    return std::pair{*n / 10, *n % 10};
}

// The entries of a list setting up to its end marker 0; a setting that is no list has none.
std::span<const Value> ActiveEntries(const Value& list) {
    const Table* t = list.AsTable();
    if (!t) return {};
    std::span<const Value> all = t->Sequence();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // A list of 42, 31, 0, 12 yields 42 and 31; whatever follows the 0 is ignored.
        if (all[i].IsNumber() && all[i].AsNumber() == 0) return all.first(i);
    }
    return all;
}

}  // namespace

bool CPlayer::SlotEnabled(int slot) const {
    auto it = EnabledWeapons.find(slot);
    // An entry with an empty name counts as a disabled slot, just like no entry.
    return it != EnabledWeapons.end() && !it->second.empty();
}

bool CPlayer::HasAmmoFor(int weaponNumber) const {
    const auto kind = Weapon2Ammo(weaponNumber);
    if (!kind) return false;
    // This kind needs no count in Ammo. For the others a missing count is the same as none.
    if (*kind == "Full") return true;
    auto it = Ammo.find(*kind);
    return it != Ammo.end() && it->second > 0;
}

CWeapon* CPlayer::AddWeapon(int slot) {
    // A weapon made once is kept and handed out again, so its state outlives a change of slot.
    if (auto it = Weapons.find(slot); it != Weapons.end() && it->second) return it->second.get();
    if (!HasContext()) return nullptr;
    GameContext& s = S();
    auto name = EnabledWeapons.find(slot);
    std::unique_ptr<CObject> made;
    if (name != EnabledWeapons.end()) made = s.Templates.CloneTemplate(name->second + ".CWeapon");
    auto* weapon = dynamic_cast<CWeapon*>(made.get());
    if (!weapon) {
        s.E.sys->MsgBox("?????");
        return nullptr;
    }
    // Both pointers mean the same object, so the first must let go before the second takes over,
    // or it would be deleted twice.
    made.release();
    std::unique_ptr<CWeapon> owned(weapon);
    // The context has to be set before Apply, which does nothing without it, and Apply must create
    // the entity before ForceAnim can animate it.
    owned->SetContext(&s);
    owned->ObjOwner = Ref<CObject>(this);
    owned->Apply(nullptr);
    owned->ForceAnim("idle", true, std::nullopt, 0.0);
    // The plain pointer is taken now because the move below empties owned; the map stays the
    // owner.
    CWeapon* w = owned.get();
    Weapons[slot] = Owned<CWeapon>(std::move(owned));
    return w;
}

CWeapon* CPlayer::GetCurWeapon() const {
    auto it = Weapons.find(_CurWeaponIndex);
    // The result is null when the current slot has no weapon object yet, and callers test for
    // that.
    return it == Weapons.end() ? nullptr : it->second.get();
}

void CPlayer::DeactivateWeapon() {
    CWeapon* w = GetCurWeapon();
    if (!w) return;
    w->_ActionState = "Idle";
    w->_fire = w->_altfire = w->_combo = false;
    w->ForceAnim("idle", true, std::nullopt, 0.0);
    if (HasContext()) {
        S().E.entity->EnableDraw(w->_Entity, false);
        S().E.world->RemoveEntity(w->_Entity);
    }
    w->OnChangeWeapon();
}

// The first entry that is both enabled and loaded wins, so the order of the list is the
// preference. A pair of -1 means that no entry qualified.
std::pair<int, int> CPlayer::SelectBestWeapon(std::span<const Value> list) const {
    for (const Value& entry : list) {
        if (entry.IsNumber() && entry.AsNumber() == 0) break;
        const auto sm = DecodeWeapon(entry);
        if (sm && SlotEnabled(sm->first) && HasAmmoFor(sm->first * 10 + sm->second)) return *sm;
    }
    return {-1, -1};
}

// An empty mode in the result means to stay with the slot given: no mode was asked for, the weapon
// still has ammunition, or nothing better was found.
std::pair<int, std::optional<int>> CPlayer::TryToSelectNextWeaponWithAmmo(int slot, std::optional<int> mode) const {
    if (!mode) return {slot, std::nullopt};
    if (HasAmmoFor(slot * 10 + *mode)) return {slot, std::nullopt};
    if (!HasContext()) return {slot, std::nullopt};
    for (const Value& entry : ActiveEntries(S().Cfg.Get("WeaponPriority"))) {
        const auto sm = DecodeWeapon(entry);
        if (sm && SlotEnabled(sm->first) && HasAmmoFor(sm->first * 10 + sm->second)) return {sm->first, sm->second};
    }
    return {slot, std::nullopt};
}

void CPlayer::Client_OnTakeWeapon(int slot) {
    if (!HasContext() || !S().Cfg.Get("AutoChangeWeapon").Truthy()) return;
    for (const Value& entry : ActiveEntries(S().Cfg.Get("WeaponPriority"))) {
        const auto sm = DecodeWeapon(entry);
        if (!sm || !HasAmmoFor(sm->first * 10 + sm->second)) continue;
        // The list runs from best to worst, so reaching the current weapon first means the new one
        // is no improvement. With 41 before 31 and slot 3 in hand, picking up slot 4 sends a
        // request; with 31 first it does not.
        if (sm->first == _CurWeaponIndex) return;
        if (sm->first == slot) {
            const Value args[] = {static_cast<double>(_Entity), slot};
            S().Net.Call("CPlayer.WeaponChangeRequest", args);
            return;
        }
    }
}

void CPlayer::CheckMaxAmmo() {
    if (!HasContext()) return;
    GameContext& s = S();
    const CPlayerSubClass& sub = s_SubClass();
    const AmmoTable* caps = &sub.MPMaxAmmo;
    if (s.Game.GMode == GModes::SingleGame)
        caps = s.Game.CardsSelected[k666CardIndex - 1] ? &sub._666Ammo : &sub.MaxAmmo;
    for (auto& [kind, count] : Ammo) {
        // A kind without a cap is not limited, only rounded down. The cap comes before the
        // rounding, so an infinite count with a cap of 100 becomes 100, while one without a cap is
        // emptied.
        if (auto cap = caps->find(kind); cap != caps->end() && count > cap->second) count = cap->second;
        // A count that is no number at all cannot be floored into one: it is emptied.
        count = std::isfinite(count) ? std::floor(count) : 0;
    }
}

// Either starts the change through the network method or, during the cool-down, notes the wish in
// _SwitchToWeapon for InterpretAction to try again.
void CPlayer::TryToChangeWeapon(std::optional<int> slot) {
    if (!slot || !HasContext()) return;
    GameContext& s = S();
    const std::string& mode = s.MPCfg.GameMode;
    if (mode == "Voosh" || mode == "Ember Rush" || s.Game.IsDemon) return;
    const bool special = s.E.player->PO_IsActionState(_Entity, Actions::FireBestWeapon1 | Actions::FireBestWeapon2 |
                                                                   Actions::ForwardRocketJump | Actions::RocketJump);
    if (!SlotEnabled(*slot) || *slot == _CurWeaponIndex) return;
    const CWeapon* cur = GetCurWeapon();
    if (!cur || cur->ShotTimeOut < 0) {
        // The slot to return to after a special action: one already waiting goes before the
        // current. With slot 2 waiting and 4 in hand, a special change to 5 leads back to 2.
        const int back = _SwitchToWeapon.value_or(_CurWeaponIndex);
        _SwitchToWeapon.reset();
        const Value args[] = {static_cast<int>(ClientID), static_cast<double>(_Entity), *slot};
        s.Net.Call("CPlayer.WeaponChangeConfirmation", args);
        // Set after the call because WeaponChangeConfirmation clears _SwitchToWeapon and would
        // wipe out a value stored earlier.
        if (special && *slot != back) _SwitchToWeapon = back;
        return;
    }
    // The first wish made during a cool-down is kept and later ones are dropped. Special actions
    // are not noted; a button still held asks again on the next tick.
    if (!_SwitchToWeapon && !special) _SwitchToWeapon = slot;
}

void CPlayer::WeaponChangeConfirmation(int slot) {
    GameContext& s = S();
    // Fetched before _CurWeaponIndex moves on, since GetCurWeapon goes by that index.
    CWeapon* old = GetCurWeapon();
    _SwitchToWeapon.reset();
    const bool local = s.Player.get() == this;
    if (!s.Game.IsDemon && local) {
        s.E.sound->Play2D("misc/weapon-hide", 100, true);
        s.E.sound->Play2D("misc/weapon-show", 100, true);
    }
    _LastWeaponIndex = _CurWeaponIndex;
    // Must run before the index changes below, or it would hide the new weapon instead of the old.
    DeactivateWeapon();
    CWeapon* now = AddWeapon(slot);
    if (old && old != now) {
        old->OnChangeWeapon();
        old->_ActionState = "Idle";
        old->_fire = old->_altfire = old->_combo = false;
        // A negative cool-down counts as ready, so the weapon put away can fire or be changed as
        // soon as it is back.
        old->ShotTimeOut = -1;
        old->_lastTime.reset();
    }
    // With no last time, the next Tick starts from the present and does not count the time the
    // weapon lay unused.
    if (now) now->_lastTime.reset();
    // The index moves even if no weapon could be made; GetCurWeapon then returns null.
    _CurWeaponIndex = slot;
    // Only the local player's weapon model enters the world.
    if (local && now) s.E.world->AddEntity(now->_Entity);
    // ServerTick passes State on to the engine as a byte, so it has to follow the slot.
    State = slot;
}

namespace {

// A slot argument: a weapon slot 1 to 7, or 10 (the demon weapon).
std::optional<int> SlotArg(const Value& v) {
    const auto n = v.IsNumber() ? WholeNumber<int>(v.AsNumber()) : std::nullopt;
    if (!n || !((*n >= 1 && *n <= 7) || *n == 10)) return std::nullopt;
    return n;
}

}  // namespace

// A change takes two steps: the request reaches the server, where TryToChangeWeapon applies its
// rules, and the confirmation then performs the change on the receiving sides. The argument count
// is tested before any argument is read, so a short call is dropped.
void RegisterPlayerNetMethods(GameContext& S) {
    S.Net.RegisterMethod("CPlayer.WeaponChangeRequest", Delivery::Server, Reliability::Reliable, "eb",
                         [](StockContext& ctx, std::uint8_t sender, std::span<const Value> a) {
                             CPlayer* p = a.size() >= 2 ? PlayerOfArg(ctx, a[0]) : nullptr;
                             const auto slot = a.size() >= 2 ? SlotArg(a[1]) : std::nullopt;
                             // A client asks only for its own player, and only for a weapon slot
                             // (the demon weapon's slot is never asked for).
                             if (!p || !slot || *slot > 7 || p->ClientID != sender || !p->GetCurWeapon()) return;
                             // The request passes the same gate as a pressed slot key, so one that
                             // arrives during the cool-down is remembered, not lost.
                             p->TryToChangeWeapon(slot);
                         });
    S.Net.RegisterMethod("CPlayer.WeaponChangeConfirmation", Delivery::ServerAndSingleClient, Reliability::Reliable,
                         "eb", [](StockContext& ctx, std::uint8_t sender, std::span<const Value> a) {
                             CPlayer* p = a.size() >= 2 ? PlayerOfArg(ctx, a[0]) : nullptr;
                             const auto slot = a.size() >= 2 ? SlotArg(a[1]) : std::nullopt;
                             // Only the server confirms a change.
                             if (!p || !slot || sender != ServerID) return;
                             p->WeaponChangeConfirmation(*slot);
                         });
}

}  // namespace grim
