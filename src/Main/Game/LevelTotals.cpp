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

// Adds an amount from data to a total, rounded to a whole number; absurd data caps the total at
// the ends of its range instead of overflowing it.
void AddTo(int& total, double n) {
    if (std::isnan(n)) return;
    const double sum = static_cast<double>(total) + std::round(n);
    total = static_cast<int>(std::clamp(sum, static_cast<double>(std::numeric_limits<int>::min()),
                                        static_cast<double>(std::numeric_limits<int>::max())));
}

}  // namespace

void CGame::CountMoneyAndActorsOnLevel() {
    const double factor = TreasureFoundFactor;
    S.GObjects.Elements([&](CObject& o) {
        if (o._Class == "CSpawnPoint") {
            const Value key = o.GetField("SpawnTemplate");
            const CObject* t = key.IsString() ? S.Templates.Find(key.AsString()) : nullptr;
            if (!t) {
                S.E.sys->MsgBox("Template: " + (key.IsString() ? key.AsString() : std::string("nil")) + " not exist.");
            } else if (!t->GetField("NotCountable").Truthy() && !o.GetField("NotCountable").Truthy() &&
                       t->_Class == "CActor") {
                const double n = CountOf(o.GetField("GroupCount")) * CountOf(o.GetField("GroupSize"));
                AddTo(TotalActors, n);
                if (!t->GetField("throwHeart").IsNil()) AddTo(TotalSouls, n);
            }
        }
        if (o._Class == "CActor" && !o.GetField("NotCountable").Truthy() && AmountOf(o.GetField("Health")) > 0) {
            AddTo(TotalActors, 1);
            if (!o.GetField("throwHeart").IsNil()) AddTo(TotalSouls, 1);
        }
        if (o.BaseObj == "SecretArea.CBox") AddTo(TotalSecrets, 1);
        if (o._Class != "CItem") return;
        if (o.GetField("isHolyItem").Truthy()) {
            AddTo(TotalHolyItems, 1);
            AddTo(TotalMoney, AmountOf(o.GetField("Value")) * factor);
        } else if (o.GetField("Value").Truthy()) {
            AddTo(TotalMoney, AmountOf(o.GetField("Value")) * factor);
        } else if (o.GetField("AmmoAdd").Truthy() || o.BaseObj == "MegaPack.CItem") {
            AddTo(TotalAmmo, 1);
        } else if (o.GetField("ArmorAdd").Truthy()) {
            AddTo(TotalArmor, 1);
        } else if (o.GetField("DestroyPack").Truthy()) {
            if (!o.GetField("NotCountable").Truthy()) AddTo(TotalDestroyed, 1);
            const Table* destroy = o.GetField("Destroy").AsTable();
            const Table* treasures = destroy ? destroy->Get("Treasures").AsTable() : nullptr;
            if (!treasures) return;
            double sum = 0;
            for (std::size_t i = 1; i <= treasures->Length(); ++i) {
                const Table* entry = treasures->At(i).AsTable();
                const Value count = entry ? entry->At(1) : Value();
                const Value kind = entry ? entry->At(2) : Value();
                // Only a pair (count, kind) is a treasure; anything else is passed over.
                if (!count.IsNumber() || !std::isfinite(count.AsNumber()) || !kind.IsString()) {
                    Print("WARNING: " + o._Name + " treasure " + std::to_string(i) +
                          " is not a count and a kind; skipped.");
                    continue;
                }
                const double n = count.AsNumber();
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
            AddTo(TotalMoney, sum * factor);
        }
    });
}

}  // namespace grim
