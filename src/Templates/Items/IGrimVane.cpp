// The slot-1 weapon's pick-up: see IGrimVane.h.
#include "Templates/Items/IGrimVane.h"

#include <algorithm>
#include <cmath>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/GameContext.h"
#include "Templates/Weapons/GrimVane/GrimVane.h"
#include "Templates/Weapons/WeaponFX.h"
#include "stock/DataFiles.h"

namespace grim {

namespace {

// The largest amount of one kind a pick-up gives; the player's caps hold it lower still.
constexpr double kMaxAmount = 10000;

// A missing table, a missing kind, text or a number that is not finite and positive all give 0.
// The cap comes before the rounding down: 12.7 gives 12, 0.5 gives 0 and 25000 gives 10000.
double AmountOf(const DeepValue& ammo, std::string_view kind) {
    const Table* t = ammo.AsTable();
    if (!t) return 0;
    const Value& v = t->Get(kind);
    const double n = v.IsNumber() ? v.AsNumber() : 0;
    return std::isfinite(n) && n > 0 ? std::floor(std::min(n, kMaxAmount)) : 0;
}

}  // namespace

void IGrimVane::DeclareFields(FieldList<IGrimVane>& f) {
    f.Add("SlotIndex", &IGrimVane::SlotIndex).Add("Ammo", &IGrimVane::Ammo).Add("_refused", &IGrimVane::_refused);
}

double IGrimVane::Shurikens() const {
    return AmountOf(Ammo, "Shurikens");
}

double IGrimVane::Electro() const {
    return AmountOf(Ammo, "Electro");
}

void IGrimVane::OnPrecache() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    if (!S.Templates.Find(GrimVane::kKey)) S.E.sys->Log("precache: no template " + std::string(GrimVane::kKey));
    S.GetPrecache().PrecacheTemplate(std::string(GrimVane::kKey));
}

void IGrimVane::OnInitTemplate() {
    // The hook is kept in _SynchronizeSlot and its slot cleared before WorkMaskChanged is called,
    // so that call finds the slot already empty.
    _SynchronizeSlot = SynchronizeSlot;
    SynchronizeSlot = nullptr;
    WorkMaskChanged();
    SYSTEM* log = HasContext() ? S().E.sys : nullptr;
    const std::string who = _Name.empty() ? std::string(kKey) : _Name.substr(0, 64);
    if (SlotIndex != kSlot) {
        // The flag is set whether or not there is a log to write to, since OnTake relies on it.
        _refused = true;
        if (log)
            log->Log(who + ": SlotIndex " + std::to_string(SlotIndex) +
                     " refused (the slot-1 weapon's pick-up gives slot 1 only); it gives nothing");
    }
    if (const Table* t = Ammo.AsTable()) {
        for (std::string_view kind : {std::string_view("Shurikens"), std::string_view("Electro")}) {
            const Value& v = t->Get(kind);
            // A kind left out of the data is no mistake: it counts as 0 without a log line.
            if (v.IsNil()) continue;
            // NAN stands for a value that is not a number, so the test below fails for text just
            // as it does for a number out of range.
            const double n = v.IsNumber() ? v.AsNumber() : NAN;
            // This test decides only the log line; the amount itself comes from AmountOf. So -5 is
            // logged and gives 0, 20000 is logged and gives 10000, and 2.5 passes unlogged and
            // gives 2.
            if (log && !(std::isfinite(n) && n >= 0 && n <= kMaxAmount))
                log->Log(who + ": Ammo." + std::string(kind) + " = " + FormatLiteral(v).value_or("?").substr(0, 32) +
                         " refused (a number from 0 to 10000); " + FormatNumber(AmountOf(Ammo, kind)) + " is given");
        }
    }
}

void IGrimVane::OnCreateEntity() {
    GameContext& s = S();
    // Only more shurikens than electro gives "s"; a tie, 0 and 0 included, gives "e".
    const std::string_view letter = Shurikens() > Electro() ? "s" : "e";
    s.E.entity->EnableNetworkSynchronization(_Entity, true);
    s.E.entity->SetSynchroString(_Entity, std::string(kKey) + ":" + std::string(letter));
    Client_OnCreateEntity(_Entity, letter);
}

void IGrimVane::Client_OnCreateEntity(EntityHandle e, std::optional<std::string_view>) {
    if (!HasContext() || e == NoEntity) return;
    GameContext& s = S();
    const EntityHandle halo = s.E.entity->Create(ETypes::Billboard, "Script", "IGrimVane", 1);
    if (!s.E.entity->Exists(halo)) return;
    if (s.E.billboard) {
        CoronaSetup c;
        const double numbers[9] = {1, 0, 0, 0, 0, 0.25, 0, 0, 0};
        std::copy(std::begin(numbers), std::end(numbers), std::begin(c.numbers));
        c.texture = "HUD/weapons/ikona_grimvane";
        c.a = 0;
        c.range = 4;
        c.fade = true;
        s.E.billboard->SetupCorona(halo, c);
    }
    s.E.entity->SetPosition(halo, {0, -0.7, 0});
    s.E.entity->RegisterChild(e, halo, true, 0);
    // The halo enters the world last, once its corona, position and parent are set.
    s.E.world->AddEntity(halo);
}

bool IGrimVane::OnTake(CPlayer& player, std::optional<double>) {
    GameContext& s = S();
    // Returning true here leaves the item in place with nothing given. The slot is tested again
    // beside _refused because SlotIndex is a plain field that may change after loading.
    if (_refused || SlotIndex != kSlot || !s.IsServerOrSingle()) return true;
    const bool single = s.Game.GMode == GModes::SingleGame;
    const bool stay = !single && s.Cfg.Get("WeaponsStay").Truthy();
    // A pick-up that stays gives nothing to a player who already has slot 1, or he could draw
    // ammunition from it without end. One that does not stay also serves as ammunition for a
    // player who has the weapon.
    if (!stay || !player.EnabledWeapons.contains(SlotIndex)) {
        // Nothing is added to the player here: the amounts travel with the effect, and TakeFX does
        // the giving.
        const Value args[] = {static_cast<double>(player._Entity), Shurikens(), Electro()};
        SendWeaponFX(s, "IGrimVane.TakeFX", args);
    }
    return stay;
}

void IGrimVane::TakeFX(GameContext& S, std::span<const Value> args) {
    if (args.size() < 3) return;
    // A message without a whole, real entity number is dropped before it changes anything or makes
    // a sound.
    const auto e = WholeNumber<EntityHandle>(args[0].AsNumber(0));
    if (!e || *e == NoEntity) return;
    if (CPlayer* p = EffectPlayer(S, args[0])) {
        p->EnabledWeapons[kSlot] = std::string(GrimVane::kName);
        // The received amounts are capped again here, whatever the sender did, and added to what
        // the player holds. CheckMaxAmmo has to follow both additions to bring the sums within his
        // limits.
        p->Ammo["Shurikens"] += std::min(ReceivedCount(args[1]), kMaxAmount);
        p->Ammo["Electro"] += std::min(ReceivedCount(args[2]), kMaxAmount);
        p->CheckMaxAmmo();
        // The weapon's client-side take and the pick-up effect are only for this machine's own
        // player.
        if (p == S.Player.get()) {
            p->Client_OnTakeWeapon(kSlot);
            p->PickupFX();
        }
    }
    WeaponSndEnt(S, "IGrimVane", "pickup", *e);
}

}  // namespace grim
