// The actor fixture: its model file and the loader's way of making an actor.
#include "Classes/ActorWorld.h"

#include "stock/AssignmentReader.h"

namespace grim::test {

// Sets up a started session in which actors can be spawned from short data lines and stepped frame
// by frame. The constructor writes the one model that spawned actors use and installs a brain
// prototype holding a pointer to this fixture's `brainLog`, so that log must outlive the brains.
// Place takes a prototype through the loader's steps, and GhoulData supplies its usual lines.
ActorWorld::ActorWorld() {
    Write("Models/ghoul.model",
          "m.Joints = {{\"root\", {0, 1, 0}, ragdoll = true}, {\"k_head\", {0, 1.8, 0.1}}, "
          "{\"k_l_foot\", {-0.2, 0, 0}}, {\"k_r_foot\", {0.2, 0, 0}}, {\"r_l_bark\", {-0.3, 1.5, 0}}}\n"
          "m.Animations = {idle = {length = 2}, walk = {length = 1, velocity = {0, 0, 1.5}}, "
          "attack = {length = 1.2}, death = {length = 1.5}, "
          "rotate45L = {length = 0.8}, rotate45R = {length = 0.8}, rotate90L = {length = 0.8}, "
          "rotate90R = {length = 0.8}}\n"
          "m.Materials = {\"skin\", \"eyes\"}\n");
    s->AiBrainClass.reset(std::make_unique<RecordingBrain>(&brainLog));
    s->Game.Active = true;
}

void ActorWorld::Steps(int n) {
    for (int i = 0; i < n; ++i) eng.RunFrame(*s, 1.0 / 30);
}

CActor& ActorWorld::Place(const std::string& name, std::unique_ptr<CActor> proto, const std::string& lines) {
    // The context and the fields come before the template hook, so a hook such as SetAIBrain finds
    // the template's data already set.
    proto->SetContext(s.get());
    for (const Assignment& a : ReadAssignments(lines, "fixture", [](const std::string&) {}))
        proto->SetField(a.field, a.value);
    proto->InitTemplateOnce();
    auto* a = static_cast<CActor*>(s->GObjects.Add(name, std::move(proto)));
    a->Apply();
    return *a;
}

// `extra` goes last, so a field assigned there again overrides the default above it.
std::string GhoulData(const std::string& extra) {
    return "o.Model = \"ghoul\"\n"
           "o.AiParams = {aiGoals = {}, viewDistance = 30, viewDistance360 = 5, viewAngle = 120}\n"
           "o.s_SubClass = {Animations = {idle = {1.0, false, {}}, walk = {1.0, true, {}}, "
           "attack = {1.0, false, {{0.0, \"Note\", \"swing\"}, {0.5, \"Note\", \"hit\"}, {0.5, \"Note\", \"hit2\"}, "
           "{1.0, \"Note\", \"end\"}, {5.0, \"Note\", \"never\"}}}}}\n" +
           extra;
}

}  // namespace grim::test
