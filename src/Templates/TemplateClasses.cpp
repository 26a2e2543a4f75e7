// The table of template classes, one line each: the template key and its class.
#include "Templates/TemplateClasses.h"

#include <memory>
#include <string_view>

#include "Main/Game/CardProcesses.h"
#include "Templates/Items/AlastorItems.h"
#include "Templates/Items/ElectroItems.h"
#include "Templates/Items/GiantItems.h"
#include "Templates/Items/GrimHead.h"
#include "Templates/Items/IGrimVane.h"
#include "Templates/Items/KingItems.h"
#include "Templates/Items/LoonyPark_RotGrate.h"
#include "Templates/Items/Pickups.h"
#include "Templates/Items/Rocket.h"
#include "Templates/Items/SpiderItems.h"
#include "Templates/Items/VampItems.h"
#include "Templates/Monsters/Alastor/Alastor.h"
#include "Templates/Monsters/AlastorKing/AlastorKing.h"
#include "Templates/Monsters/CryptGhoul/CryptGhoul.h"
#include "Templates/Monsters/Giant/Giant.h"
#include "Templates/Monsters/HellAngel_V3/HellAngel_V3.h"
#include "Templates/Monsters/Lucifer/Lucifer.h"
#include "Templates/Monsters/Panzer_Spider/Panzer_Spider.h"
#include "Templates/Monsters/StoneGolem/StoneGolem.h"
#include "Templates/Monsters/Swamp/Swamp.h"
#include "Templates/Monsters/Swamp/SwampItems.h"
#include "Templates/Monsters/Thor/Thor.h"
#include "Templates/Monsters/Vamp/Vamp.h"
#include "Templates/Monsters/Zombie_Soldier/Zombie_Soldier.h"
#include "Templates/Weapons/DriverElectro/DriverElectro.h"
#include "Templates/Weapons/GrimVane/GrimVane.h"
#include "Templates/Weapons/MiniGunRL/MiniGunRL.h"
#include "Templates/Weapons/RifleFlameThrower/RifleFlameThrower.h"
#include "stock/Classes.h"
#include "stock/EarthQuake.h"
#include "stock/EndLevel.h"
#include "stock/MusicFade.h"
#include "stock/PlayerHit.h"
#include "stock/SpawnPoint.h"
#include "stock/StockClasses.h"

namespace grim {

namespace {

// Ties each template key to a function that builds the right C++ object, so data that knows only a
// key can get an instance of its class. Make is instantiated once per class named in the table,
// and its address is stored beside the key. AddTemplateClasses then walks the table and passes
// every pair to the registry, which needs no knowledge of the concrete types. Several keys may
// share one class: the four gold, relic and treasure items are all MoneyItem. A class must be
// default constructible and convertible to CObject, or its line doesn't compile.
template <class T>
std::unique_ptr<CObject> Make() {
    // The new object is held as its own type first and converted to a CObject pointer on return,
    // so the caller owns it and sees only the base. No template data reaches the constructor;
    // whatever depends on it has to be set later, as Zombie_Soldier does in OnInitTemplate.
    return std::make_unique<T>();
}

// One row of the table. Both members are plain constants, which lets the whole table be constexpr:
// it exists before any code runs and doesn't depend on the order in which static objects are set
// up.
struct TemplateClass {
    // Spelled in full with its suffix, since other code asks for the same text: the vampire's
    // earthquake clones "TEarthquake.CProcess" and gives up when the result isn't a TEarthquake.
    // The key needn't resemble the class, as "TStomp.CProcess" builds an EarthQuake. The view
    // points at a string literal, so it stays valid for the whole run.
    std::string_view key;
    // A bare function pointer and not a finished object, so a row costs nothing until someone
    // calls it, and each call gives a separate instance.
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
    {"AlastorKing.CActor",            &Make<AlastorKing>},
    {"WallPart.CItem",                &Make<WallPart>},
    {"KingFireball.CItem",            &Make<KingFireball>},
    {"Vamp.CActor",                   &Make<Vamp>},
    {"VampBlood.CItem",               &Make<VampBlood>},
    {"VampStone.CItem",               &Make<VampStone>},
    {"TEarthquake.CProcess",          &Make<TEarthquake>},
    {"Alastor.CActor",                &Make<Alastor>},
    {"MonkStatue.CItem",              &Make<MonkStatue>},
    {"FireBallAlastor.CItem",         &Make<Rocket>},
    {"PMusicFade.CProcess",           &Make<PMusicFade>},
    {"TPlayerHit.CProcess",           &Make<TPlayerHit>},
    {"Panzer_Spider.CActor",          &Make<Panzer_Spider>},
    {"SpiderFireball.CItem",          &Make<SpiderFireball>},
    {"Swamp.CActor",                  &Make<Swamp>},
    {"StoneX.CItem",                  &Make<StoneX>},
    {"Bubble.CItem",                  &Make<Bubble>},
    {"BubbleV2.CItem",                &Make<BubbleV2>},
    {"SwampTentacle.CActor",          &Make<SwampTentacle>},
    {"SwampLights.CItem",             &Make<SwampLights>},
    {"SwampLightFlame.CItem",         &Make<SwampLightFlame>},
    {"Thor.CActor",                   &Make<Thor>},
    {"ThorMlot.CItem",                &Make<ThorMlot>},
    {"Giant.CActor",                  &Make<Giant>},
    {"GiantStake.CItem",              &Make<GiantStake>},
    {"Zombie_Soldier_MStar_forGiant.CActor", &Make<Zombie_Soldier_MStar_forGiant>},
    // The last level's.
    {"Lucifer.CActor",                &Make<Lucifer>},
    {"Spawn.CSpawnPoint",             &Make<CSpawnPoint>},
    {"MonsterSpawn.CAction",          &Make<MonsterSpawnAction>},
    {"EndOfGame.CEnvironment",        &Make<EndOfGame>},
};
// clang-format on

}  // namespace

// Has no state and makes no check of its own for repeated keys, so a new row must bring a key that
// the table doesn't hold yet.
void AddTemplateClasses(ClassRegistry& classes) {
    // The view is copied into a std::string for the call, while the function pointer is passed as
    // it is. Nothing is built by this loop itself.
    for (const TemplateClass& t : kTemplateClasses) classes.AddTemplateClass(std::string(t.key), t.make);
}

}  // namespace grim
