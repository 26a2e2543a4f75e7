// The project's own stand-ins of what the Giant places: the stake that bursts from the ground
// ("GiantStake.CItem", raised by its `initialPosY` above the floor point it is aimed at) and the
// zombie it raises ("Zombie_Soldier_MStar_forGiant.CActor", a zombie soldier whose `Spawn` makes
// it climb out of the ground and hunt). The chain, the meteors and the effect actor are data only.
#pragma once

#include <optional>

#include "Classes/CItem/CItem.h"
#include "Templates/Monsters/Zombie_Soldier/Zombie_Soldier.h"

namespace grim {

class GiantStake : public Derived<GiantStake, CItem> {
public:
    static void DeclareFields(FieldList<GiantStake>& f) { f.Add("initialPosY", &GiantStake::initialPosY); }
    // Metres from the floor point to where the stake stands; a value that is no finite number
    // within 10 m reads as 0.
    double initialPosY = 0;
};

class Zombie_Soldier_MStar_forGiant : public Derived<Zombie_Soldier_MStar_forGiant, Zombie_Soldier> {
public:
    static void DeclareFields(FieldList<Zombie_Soldier_MStar_forGiant>& f) {
        f.Add("_spawned", &Zombie_Soldier_MStar_forGiant::_spawned);
    }
    static void DeclareMethods(MethodList<Zombie_Soldier_MStar_forGiant>& m) {
        m.Add("Spawn", [](Zombie_Soldier_MStar_forGiant& z, std::span<const Value>) { z.Spawn(); });
    }
    // Climbs out of the ground ("spawn") and hunts from then on; once only.
    void Spawn();
    std::optional<bool> _spawned;
};

}  // namespace grim
