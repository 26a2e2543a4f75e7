// The stock GenerateTreasures: the coins a broken item spills, as money items round it.
#include <algorithm>
#include <cmath>

#include "Classes/CItem/CItem.h"
#include "Main/GameContext.h"

namespace grim {

namespace {

// The money templates of the coin kinds; the level totals count gold as 2 and silver as 1.
constexpr std::pair<std::string_view, std::string_view> kCoinTemplates[] = {
    {"g", "TreasureGold.CItem"},
    {"s", "TreasureSilver.CItem"},
};
constexpr double kMaxCoinsPerEntry = 100;

}  // namespace

void GenerateTreasures(GameContext& S, const CItem& item, std::span<const DestroyRecord::Treasure> treasures) {
    for (const DestroyRecord::Treasure& t : treasures) {
        const auto* kind = std::find_if(std::begin(kCoinTemplates), std::end(kCoinTemplates),
                                        [&](const auto& c) { return c.first == t.kind; });
        if (kind == std::end(kCoinTemplates)) {
            S.Game.Print("WARNING: " + item._Name + " treasure kind " + t.kind + " unknown; skipped.");
            continue;
        }
        const int count = static_cast<int>(std::clamp(std::floor(t.count), 0.0, kMaxCoinsPerEntry));
        for (int i = 0; i < count; ++i) {
            const Vec3 at{item.Pos.x + S.FRand(-0.5, 0.5), item.Pos.y + 0.3, item.Pos.z + S.FRand(-0.5, 0.5)};
            AddItem(S, kind->second, std::nullopt, at, true);
        }
    }
}

}  // namespace grim
