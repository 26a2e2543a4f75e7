// The brain fixture: real brains, the player, and the tests' goal classes.
#include "Classes/BrainWorld.h"

namespace grim::test {

double TestGoal::Evaluate(CAiBrain& b) {
    // The function is moved to a local first, so it runs once and a list replaced during the call
    // cannot destroy the function being executed.
    if (auto f = std::move(onEvaluate)) {
        onEvaluate = nullptr;
        f(b);
    }
    return value;
}

void TestGoal::Note(const std::string& what) const {
    if (log) log->push_back(tag + "." + what);
}

BrainWorld::BrainWorld() {
    // The brain class has to be set before a brute is spawned, because its OnInitTemplate asks for
    // a brain.
    s->AiBrainClass.reset(std::make_unique<CAiBrain>());
    AiGoalClasses().Add<TestGoal>("test_goal");
    AiGoalClasses().Add<TestGoalNoRelease>("test_goal_norelease");
    s->Game.CreatePlayerSP();
    PlacePlayer({0, 0, 10});
}

// `extra` comes last, so an assignment in it replaces the whole table above: a test that sets
// o.AiParams must repeat the view values it needs.
std::string BrainWorld::BruteData(const std::string& extra) {
    return "o.Model = \"ghoul\"\n"
           "o.CreatePO = true\n"
           "o.AiParams = {aiGoals = {}, viewDistance = 30, viewDistance360 = 5, viewAngle = 120}\n"
           "o.s_SubClass = {Animations = {idle = {1.0, false, {}}, walk = {1.0, true, {}}, death = {1.0, false, "
           "{}}}}\n" +
           extra;
}

TestGoal* BrainWorld::Goal(CActor& a, std::size_t i) {
    CAiBrain* b = a.Brain();
    if (!b || i >= b->_goals.size()) return nullptr;
    return dynamic_cast<TestGoal*>(b->_goals[i].get());
}

TestGoal& BrainWorld::AddGoal(CActor& a, const std::string& tag, double value) {
    CAiBrain* b = a.Brain();
    b->AddState("test_goal");
    auto* g = static_cast<TestGoal*>(b->_goals.back().get());
    g->tag = tag;
    g->value = value;
    g->log = &goalLog;
    return *g;
}

void BrainWorld::PlacePlayer(Vec3 p) {
    CPlayer& pl = P();
    // The pawn is moved only if it exists, while the ground point is set either way.
    if (pl._Entity != NoEntity) eng.engine().entity->SetPosition(pl._Entity, p);
    pl._groundx = p.x, pl._groundy = p.y, pl._groundz = p.z;
}

}  // namespace grim::test
