// The table of template classes, one line each: the template key and its class.
#include "Templates/TemplateClasses.h"

#include <memory>
#include <string_view>

#include "Main/Game/CardProcesses.h"
#include "Templates/Items/ElectroItems.h"
#include "Templates/Items/GiantItems.h"
#include "Templates/Items/GrimHead.h"
#include "Templates/Items/IGrimVane.h"
#include "Templates/Items/LoonyPark_RotGrate.h"
#include "Templates/Items/Pickups.h"
#include "Templates/Items/Rocket.h"
#include "Templates/Monsters/CryptGhoul/CryptGhoul.h"
#include "Templates/Monsters/Giant/Giant.h"
#include "Templates/Monsters/HellAngel_V3/HellAngel_V3.h"
#include "Templates/Monsters/StoneGolem/StoneGolem.h"
#include "Templates/Monsters/Zombie_Soldier/Zombie_Soldier.h"
#include "Templates/Weapons/DriverElectro/DriverElectro.h"
#include "Templates/Weapons/GrimVane/GrimVane.h"
#include "Templates/Weapons/MiniGunRL/MiniGunRL.h"
#include "Templates/Weapons/RifleFlameThrower/RifleFlameThrower.h"
#include "stock/Classes.h"
#include "stock/EarthQuake.h"
#include "stock/EndLevel.h"
#include "stock/StockClasses.h"

namespace grim {

namespace {

template <class T>
std::unique_ptr<CObject> Make() {
    return std::make_unique<T>();
}

struct TemplateClass {
    std::string_view key;
    std::unique_ptr<CObject> (*make)();
};

// clang-format off
constexpr TemplateClass kTemplateClasses[] = {
    {"FadeInOut.CProcess",            &Make<FadeInOut>},
    {"CryptGhoul.CActor",             &Make<CryptGhoul>},
    {"TStomp.CProcess",               &Make<EarthQuake>},
    {"GoldCoin.CItem",                &Make<MoneyItem>},
    {"HolyRelic.CItem",               &Make<MoneyItem>},
    {"TreasureGold.CItem",            &Make<MoneyItem>},
    {"TreasureSilver.CItem",          &Make<MoneyItem>},
    {"Energy.CItem",                  &Make<HealthItem>},
    {"Shells.CItem",                  &Make<AmmoItem>},
    {"MegaPack.CItem",                &Make<AmmoItem>},
    {"ArmorWeak.CItem",               &Make<ArmorItem>},
    {"ArmorMedium.CItem",             &Make<ArmorItem>},
    {"ArmorStrong.CItem",             &Make<ArmorItem>},
    {"PBulletTimeControler.CProcess", &Make<PBulletTimeControler>},
    {"DemonFX.CProcess",              &Make<DemonFX>},
    {"LoonyPark_RotGrate.CItem",      &Make<LoonyPark_RotGrate>},
    {"MiniGunRL.CWeapon",             &Make<MiniGunRL>},
    {"Rocket.CItem",                  &Make<Rocket>},
    {"EndLevel.CProcess",             &Make<EndLevel>},
    {"HellAngel_V3.CActor",           &Make<HellAngel_V3>},
    {"Zombie_Soldier.CActor",         &Make<Zombie_Soldier>},
    {"AngelRocket.CItem",             &Make<Rocket>},
    {"StoneGolem.CActor",             &Make<StoneGolem>},
    {"DriverElectro.CWeapon",         &Make<DriverElectro>},
    {"ShurikenW.CItem",               &Make<ShurikenW>},
    {"ElectroDisk.CItem",             &Make<ElectroDisk>},
    {"RifleFlameThrower.CWeapon",     &Make<RifleFlameThrower>},
    {"GrimVane.CWeapon",              &Make<GrimVane>},
    {"GrimHead.CItem",                &Make<GrimHead>},
    {"IGrimVane.CItem",               &Make<IGrimVane>},
    {"Giant.CActor",                  &Make<Giant>},
    {"GiantStake.CItem",              &Make<GiantStake>},
    {"Zombie_Soldier_MStar_forGiant.CActor", &Make<Zombie_Soldier_MStar_forGiant>},
};
// clang-format on

}  // namespace

void AddTemplateClasses(ClassRegistry& classes) {
    for (const TemplateClass& t : kTemplateClasses) classes.AddTemplateClass(std::string(t.key), t.make);
}

}  // namespace grim
