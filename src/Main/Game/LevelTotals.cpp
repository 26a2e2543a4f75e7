// The level totals that the statistics show: countable monsters and their souls, secrets, gold,
// holy items, ammunition and armour pick-ups and destructible objects, counted once at load.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Main/Session.h"

namespace grim {

namespace {

// A count from data: a missing one is 1 (the stock classes' default), one that is not a number 0.
double CountOf(const Value& v) {
    if (v.IsNil()) return 1;
    return v.IsNumber() && std::isfinite(v.AsNumber()) ? v.AsNumber() : 0;
}

// An amount of gold from data: anything but a finite number is worth nothing.
double AmountOf(const Value& v) {
    return v.IsNumber() && std::isfinite(v.AsNumber()) ? v.AsNumber() : 0;
}

// The totals while they are being counted: amounts are summed exactly and only the sums are
// rounded, and capped at the ends of the range so that absurd data cannot overflow a total.
struct Sums {
    explicit Sums(const GameLevelTotals& t)
        : actors(t.TotalActors),
          souls(t.TotalSouls),
          money(t.TotalMoney),
          ammo(t.TotalAmmo),
          armor(t.TotalArmor),
          destroyed(t.TotalDestroyed),
          holy(t.TotalHolyItems),
          secrets(t.TotalSecrets) {}
    void StoreIn(GameLevelTotals& t) const {
        Store(t.TotalActors, actors);
        Store(t.TotalSouls, souls);
        Store(t.TotalMoney, money);
        Store(t.TotalAmmo, ammo);
        Store(t.TotalArmor, armor);
        Store(t.TotalDestroyed, destroyed);
        Store(t.TotalHolyItems, holy);
        Store(t.TotalSecrets, secrets);
    }
    static void Store(int& total, double sum) {
        if (std::isnan(sum)) return;  // only overflows both ways give this: keep what stood
        total = static_cast<int>(std::clamp(std::round(sum), static_cast<double>(std::numeric_limits<int>::min()),
                                            static_cast<double>(std::numeric_limits<int>::max())));
    }
    double actors, souls, money, ammo, armor, destroyed, holy, secrets;
};

}  // namespace

void CGame::CountMoneyAndActorsOnLevel() {
    const double factor = TreasureFoundFactor;
    Sums sums(*this);
    auto AddTo = [](double& sum, double n) { sum += n; };
    S.GObjects.Elements([&](CObject& o) {
        if (o._Class == "CSpawnPoint") {
            const Value key = o.GetField("SpawnTemplate");
            const CObject* t = key.IsString() ? S.Templates.Find(key.AsString()) : nullptr;
            if (!t) {
                S.E.sys->MsgBox("Template: " + (key.IsString() ? key.AsString() : std::string("nil")) + " not exist.");
            } else if (!t->GetField("NotCountable").Truthy() && !o.GetField("NotCountable").Truthy() &&
                       t->_Class == "CActor") {
                const double n = CountOf(o.GetField("GroupCount")) * CountOf(o.GetField("GroupSize"));
                AddTo(sums.actors, n);
                if (t->GetField("throwHeart").Truthy()) AddTo(sums.souls, n);
            }
        }
        if (o._Class == "CActor" && !o.GetField("NotCountable").Truthy() && AmountOf(o.GetField("Health")) > 0) {
            AddTo(sums.actors, 1);
            if (o.GetField("throwHeart").Truthy()) AddTo(sums.souls, 1);
        }
        if (o.BaseObj == "SecretArea.CBox") AddTo(sums.secrets, 1);
        if (o._Class != "CItem") return;
        if (o.GetField("isHolyItem").Truthy()) {
            AddTo(sums.holy, 1);
            AddTo(sums.money, AmountOf(o.GetField("Value")) * factor);
        } else if (o.GetField("Value").Truthy()) {
            AddTo(sums.money, AmountOf(o.GetField("Value")) * factor);
        } else if (o.GetField("AmmoAdd").Truthy() || o.BaseObj == "MegaPack.CItem") {
            AddTo(sums.ammo, 1);
        } else if (o.GetField("ArmorAdd").Truthy()) {
            AddTo(sums.armor, 1);
        } else if (o.GetField("DestroyPack").Truthy()) {
            if (!o.GetField("NotCountable").Truthy()) AddTo(sums.destroyed, 1);
            // Held: a declared field reads back as a fresh value, which the table must outlive.
            const Value destroyValue = o.GetField("Destroy");
            const Table* destroy = destroyValue.AsTable();
            const Table* treasures = destroy ? destroy->Get("Treasures").AsTable() : nullptr;
            if (!treasures) return;
            double sum = 0;
            const std::size_t count = treasures->Length();
            for (std::size_t i = 1; i <= count; ++i) {
                const Table* entry = treasures->At(i).AsTable();
                const Value amount = entry ? entry->At(1) : Value();
                const Value kind = entry ? entry->At(2) : Value();
                // Only a pair (count, kind) is a treasure; anything else is passed over.
                if (!amount.IsNumber() || !std::isfinite(amount.AsNumber()) || !kind.IsString()) {
                    Print("WARNING: " + o._Name + " treasure " + std::to_string(i) +
                          " is not a count and a kind; skipped.");
                    continue;
                }
                const double n = amount.AsNumber();
                if (kind.AsString() == "g") {
                    sum += 2 * n;
                } else if (kind.AsString() == "s") {
                    sum += n;
                } else {
                    sum += n;
                    Print("WARNING: " + o._Name + " gold type: " + kind.AsString() + ", adding: " + FormatNumber(n) +
                          ". Overall gold count may be wrong.");
                }
            }
            AddTo(sums.money, sum * factor);
        }
    });
    sums.StoreIn(*this);
}

}  // namespace grim
