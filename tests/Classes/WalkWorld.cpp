// The walking fixture: its model and its actors.
#include "Classes/WalkWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace grim::test {

// The model file is written here, before Make can spawn an actor that names it. Only walk, run and
// sidestep carry a velocity, so root motion can come from no other animation of this model.
WalkWorld::WalkWorld() {
    Write("Models/strider.model",
          "m.Joints = {{\"root\", {0, 1, 0}}, {\"k_head\", {0, 1.8, 0.1}}}\n"
          "m.Animations = {idle = {length = 2}, walk = {length = 1, velocity = {0, 0, 1.5}}, "
          "walk2 = {length = 1}, walk3 = {length = 1}, run = {length = 1, velocity = {0, 0, 3}}, "
          "fly = {length = 1}, flyFast = {length = 1}, sidestep = {length = 1, velocity = {1, 1, 0}}}\n");
    s->AiBrainClass.reset(std::make_unique<CAiBrain>());
}

// `subClass` is pasted inside the s_SubClass braces, so it must begin with a comma, as in ", walk
// = {...}". `extra` runs last and wins: an extra that assigns o.s_SubClass replaces the fixture's
// whole table.
Walker& WalkWorld::Make(const std::string& extra, bool rootMotion, const std::string& subClass) {
    const std::string curve = rootMotion ? "true" : "false";
    return Spawn<Walker>("walker",
                         "o.Model = \"strider\"\n"
                         "o.AiParams = {aiGoals = {}, attackRange = 2}\n"
                         "o.randomizeWalks = 0\n"
                         "o.s_SubClass = {Animations = {idle = {1.0, false}, walk = {1.0, " +
                             curve + "}, run = {1.0, " + curve +
                             "}, fly = {1.0, false}, flyFast = {1.0, false}, sidestep = {1.0, true, {}, 0, true}}, "
                             "flyWalk = \"fly\", flyRun = \"flyFast\"" +
                             subClass + "}\n" + extra);
}

void WalkWorld::LoadMap(const std::string& lines) {
    Write("Maps/walk.map", lines);
    EXPECT_TRUE(eng.World().LoadMap("../Data/Maps/walk.map"));
}

void WalkWorld::NextPath(std::vector<Vec3> points) {
    eng.Paths().SetNextPath(std::move(points));
}

// An actor without an entity or a pawn also gives zero, so a zero here shows a standing pawn only
// when the actor was made with one.
Vec3 WalkWorld::PawnVelocity(const CActor& a) const {
    const headless::EntityState* e = eng.FindEntity(a._Entity);
    return e && e->po ? e->po->velocity : Vec3{};
}

void WalkWorld::MoveEntity(const CActor& a, Vec3 p) {
    eng.engine().entity->SetPosition(a._Entity, p);
}

// `p` is read once and then summed, so whatever the frames do to the entity does not shift the
// next placement: moves of 0.5, 0.5, 0.5 put it 0.5, 1.0 and 1.5 from the start. Frames count from
// 1, which leaves 0 free for "went on".
int WalkWorld::FramesUntilStopped(const CActor& a, const std::vector<double>& moves) {
    Vec3 p = eng.engine().entity->GetPosition(a._Entity);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        p.z += moves[i];
        MoveEntity(a, p);
        Steps(1);
        if (!a._isWalking) return static_cast<int>(i) + 1;
    }
    return 0;
}

bool IsFinite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace grim::test
