// CPlayer: the player object, local or remote. The frame loop drives its client and server
// ticks; the game makes it (AddPlayer, CreatePlayerSP) and releases its weapons at the level
// clear. Here: the fields those callers read and write, and the class's ammunition tables.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Classes/CActor/CActor.h"
#include "Classes/CWeapon/CWeapon.h"
#include "platform/Types.h"

namespace grim {

// Counts by ammunition kind; every table the player is given lists all eleven kinds.
using AmmoTable = std::map<std::string, double, std::less<>>;

// The class's shared tables (`s_SubClass`): constant, the same for every player.
struct CPlayerSubClass {
    AmmoTable Ammo;    // the full set a new single-player hero starts with
    AmmoTable MPAmmo;  // the empty set of a multiplayer respawn
    AmmoTable AmmoWarning;
    AmmoTable MaxAmmo;    // caps in single play
    AmmoTable MPMaxAmmo;  // caps in multiplayer
    AmmoTable _666Ammo;   // caps and start set with the 666-ammunition card
};

class CPlayer : public Derived<CPlayer, CActor> {
public:
    CPlayer();
    static void DeclareFields(FieldList<CPlayer>& f);

    static const CPlayerSubClass& s_SubClass();

    // The local player's input and view work of a frame, before physics.
    virtual void ClientTick(double delta) {}
    // The authoritative per-frame work, run on the server and in single game for every player.
    virtual void ServerTick(double delta) {}
    // The local player's after-physics work.
    virtual void ClientTick2(double delta) {}
    // The local player's weapon view and HUD parts.
    virtual void ClientRender(double delta) {}

    std::string Name = "No Name";
    double PlayerSpeed = 0;  // the engine's base movement speed, taken when the player is made
    int SoulsCount = 0;
    std::uint8_t ClientID = 255;
    int LevelBodyCount = 0;
    bool HasWeaponModifier = false;
    double _WeaponModifierCounter = 0;
    // Slot to weapon template name: the weapons the player owns.
    std::map<int, std::string> EnabledWeapons;
    AmmoTable Ammo;
    // Slot to the weapon made for it; the player owns them.
    std::map<int, Owned<CWeapon>> Weapons;
};

// The weapon template names of the seven slots, as a new player owns them.
std::map<int, std::string> DefaultEnabledWeapons();

}  // namespace grim
