// The player fixture: the hero of a started session and the tests' weapon template in every slot.
#include "Classes/PlayerWorld.h"

namespace grim::test {

PlayerWorld::PlayerWorld(int mode) : LevelWorld({.mode = mode}) {
    auto proto = std::make_unique<TestGun>();
    proto->Model = "testgun";
    proto->BaseObj = "TestGun.CWeapon";
    Value anims = Value::NewTable();
    anims.AsTable()->Set("fire", Value::List({2, 0.1}));
    Value tunables = Value::NewTable();
    tunables.AsTable()->Set("Animations", anims);
    proto->SetField("s_SubClass", tunables);
    s->Templates.Add("TestGun.CWeapon", std::move(proto));
    s->Game.CreatePlayerSP();
    for (int slot = 1; slot <= 7; ++slot) P().EnabledWeapons[slot] = "TestGun";
}

TestGun& PlayerWorld::Gun(int slot) {
    return static_cast<TestGun&>(*P().AddWeapon(slot));
}

}  // namespace grim::test
