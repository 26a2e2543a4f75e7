// Test fixture for the slot-1 weapon: a started single game with the hero at the origin (eye at
// (0, 1.7, 0), looking along +z) holding GrimVane, with the weapon's, the head's and the pick-up's
// templates of the fixture's own, and helpers that stand monsters and walls before the hero and
// find the head in flight.
#pragma once

#include <string>
#include <string_view>

#include "Classes/ActorWorld.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Templates/Items/GrimHead.h"
#include "Templates/Items/IGrimVane.h"
#include "Templates/Weapons/GrimVane/GrimVane.h"

namespace grim::test {

struct GrimVaneWorld : ActorWorld {
    // The fixture's tunables, as the template's data gives them.
    static constexpr double kHeadDamage = 40, kSpinDamage = 15, kHeadSpeed = 30, kSpinSpeed = 15;
    static constexpr double kBackSpeed = 30, kRange = 25, kRayDamage = 5, kTolerance = 1;
    static constexpr double kKnifeDamage = 10, kKnifeImpulse = 20;

    // `extra` adds entries to both tables of tunables ("GrimHeadSpeed = 0, "); `head` adds lines
    // to the head's template.
    explicit GrimVaneWorld(const std::string& extra = "", const std::string& head = "");
    CPlayer& P() { return *s->Player.get(); }
    // The hero's slot-1 weapon, current.
    GrimVane& Gun();
    // A monster standing `ahead` metres before the hero's eye, at `side` metres to its right.
    CActor& Target(double ahead, double side = 0, const std::string& lines = "");
    // A wall across the view, its near face `ahead` metres before the eye.
    void Wall(double ahead);
    void Hold(std::uint32_t mask) { eng.Player().PO_SetAction(P()._Entity, mask); }
    // The head in flight (the newest live one), or null.
    GrimHead* FlyingHead() const;
    int Heads() const;
    int Sent(std::string_view method) const;
    // Bound and positional sounds played so far whose sample ends with `sound`.
    int Heard(std::string_view sound);
    bool Logged(std::string_view part) const;
    Vec3 Eye() const { return {0, 1.7, 0}; }
    // The pick-up's template, with the data lines of the test.
    void PickupTemplate(const std::string& lines);
    // Adds a line to the fixture's map and loads it again.
    void MapLine(const std::string& line);

private:
    std::string map_;
};

}  // namespace grim::test
