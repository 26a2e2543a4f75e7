// Test fixture for walking and flying: actors with a brain whose clock runs, exact speeds, and a
// model of the fixture's own with walk, run and flight animations ("strider").
#pragma once

#include <string>
#include <vector>

#include "Classes/ActorWorld.h"

namespace grim::test {

// An actor template that gets its brain when it is made, as monster templates do.
struct Walker : Derived<Walker, CActor> {
    static void DeclareHooks(HookList<Walker>& h) { h.Add(&CActorHooks::OnInitTemplate, &Walker::OnInitTemplate); }
    void OnInitTemplate() { SetAIBrain(); }
};

struct WalkWorld : ActorWorld {
    WalkWorld();
    // A walker on the strider model with the fixture's template data (`subClass` adds entries to
    // its s_SubClass), then `extra`. The walk moves at the actor's own speed, unless
    // `rootMotion` gives it a moving curve.
    Walker& Make(const std::string& extra = "", bool rootMotion = false, const std::string& subClass = "");
    // Loads a map of the given lines (boxes, floors, waypoints) into the world.
    void LoadMap(const std::string& lines);
    // The waypoints the next path query gives.
    void NextPath(std::vector<Vec3> points);
    // The velocity the actor's pawn was last told to walk at.
    Vec3 PawnVelocity(const CActor& a) const;
    // Places the actor's entity (for an actor without pawn: its ground point).
    void MoveEntity(const CActor& a, Vec3 p);
    // Runs a frame for each of `moves`, the entity of an actor without pawn moved that much
    // along +z before it: the frame in which the walk or flight ended, 0 when it went on.
    int FramesUntilStopped(const CActor& a, const std::vector<double>& moves);
};

bool IsFinite(Vec3 v);

}  // namespace grim::test
