// Test fixture for the slot-4 weapon: a started single game with the hero holding MiniGunRL (its
// template and the rocket's made here, with tunables of the fixture's own) and helpers that stand
// a monster in front of the hero and count the network calls sent.
#pragma once

#include <string>
#include <string_view>

#include "Classes/ActorWorld.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Templates/Items/Rocket.h"
#include "Templates/Weapons/MiniGunRL/MiniGunRL.h"

namespace grim::test {

struct MiniGunWorld : ActorWorld {
    // The fixture's tunables, as the template's data gives them.
    static constexpr double kFireTimeout = 10, kAltFireTimeout = 2, kMinBurst = 4, kAltFireDamage = 7;
    static constexpr double kThrowBack = 10, kThrowUp = 3, kRocketDamage = 30, kRocketSpeed = 20;

    // `extra` adds entries to both tables of tunables ("FireTimeout = -3, ").
    explicit MiniGunWorld(const std::string& extra = "");
    CPlayer& P() { return *s->Player.get(); }
    // The hero's slot-4 weapon, current, facing +z.
    MiniGunRL& Gun();
    // A monster of the fixture's model standing `ahead` units in front of the hero's head.
    CActor& Target(double ahead, const std::string& lines = "");
    void Hold(std::uint32_t mask) { eng.Player().PO_SetAction(P()._Entity, mask); }
    // Calls of a method sent so far.
    int Sent(std::string_view method) const;
    // Bound sounds played so far whose sample ends with `sound`.
    int Heard(std::string_view sound);
    Vec3 Head() const;
    // The live rockets of the registry.
    int Rockets() const;
    void SetAmmo(std::string_view kind, double n) { SetAmmoCount(P(), kind, n); }
    double Ammo(std::string_view kind) { return AmmoCount(P(), kind); }
    bool Logged(std::string_view part) const;
};

}  // namespace grim::test
