// Hooks by declaration: what a class binds is what runs, a class derived without hooks of its own
// keeps its base's, and one that declares hooks keeps the rest of its base's set. The refusals
// of slots and members that do not fit are compile checks (tests/compile_checks).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Ai/CAiBrain.h"
#include "Classes/CActor/CActor.h"
#include "stock/CLevel.h"

namespace grim::test {
namespace {

// A monster that binds two hooks, one of them to a member of another name.
struct Howler : Derived<Howler, CActor> {
    static void DeclareHooks(HookList<Howler>& h) {
        h.Add(&CActorHooks::OnTick, &Howler::Tock).Add(&CActorHooks::CustomOnDeath, &Howler::Refuse);
    }
    void Tock(double d) { notes.push_back("Tock " + std::to_string(static_cast<int>(d))); }
    bool Refuse(CObject*) const { return true; }
    std::vector<std::string> notes;
};
// Derived without hooks of its own.
struct Pup : Derived<Pup, Howler> {};
// Derived with one hook of its own that replaces one of its base's.
struct Alpha : Derived<Alpha, Howler> {
    static void DeclareHooks(HookList<Alpha>& h) { h.Add(&CActorHooks::OnTick, &Alpha::Lead); }
    void Lead(double) { notes.push_back("Lead"); }
};

TEST(HooksByDeclaration, WhatAClassBindsRunsAndItsDerivedClassesKeepWhatTheyDoNotReplace) {
    Howler howler;
    Pup pup;
    Alpha alpha;
    struct Case {
        const char* what;
        Howler& obj;
        const char* tick;
    };
    const Case cases[] = {
        {"the class's own binding", howler, "Tock 2"},
        {"a class without hooks of its own has its base's", pup, "Tock 2"},
        {"a class's own binding replaces its base's", alpha, "Lead"},
    };
    for (const Case& c : cases) {
        const CActorHooks& h = c.obj.ActorHooks();
        ASSERT_TRUE(h.OnTick) << c.what;
        h.OnTick(c.obj, 2);
        EXPECT_EQ(c.obj.notes, std::vector<std::string>{c.tick}) << c.what;
        ASSERT_TRUE(h.CustomOnDeath) << c.what << ": the base's other hook stays";
        EXPECT_TRUE(h.CustomOnDeath(c.obj, nullptr)) << c.what;
        EXPECT_FALSE(h.OnApply) << c.what << ": what nobody binds is absent";
    }
    // The plain actor class binds nothing.
    EXPECT_FALSE(CActor().ActorHooks().OnTick);
    EXPECT_FALSE(CActor().ActorHooks().OnInitTemplate);
}

// A level script binds functions; what it does not bind is absent.
struct Chapel {
    static void OnPlay(CLevel& lev, bool first) { lev.AddOn = first; }
    static void DeclareHooks(HookList<Chapel, LevelHooks>& h) { h.Add(&LevelHooks::OnPlay, &Chapel::OnPlay); }
};

TEST(HooksByDeclaration, ALevelScriptsHooksAreTheFunctionsItDeclares) {
    const LevelHooks hooks = HooksOf<Chapel, LevelHooks>();
    ASSERT_TRUE(hooks.OnPlay);
    EXPECT_FALSE(hooks.Attach);
    EXPECT_FALSE(hooks.OnCollision);
    EXPECT_FALSE(hooks.CustomOnPlayerDeath);
    CLevel lev;
    hooks.OnPlay(lev, true);
    EXPECT_TRUE(lev.AddOn);
    // A hook set from a null function is empty, not a call into nothing.
    void (*none)(CLevel&) = nullptr;
    LevelHooks set;
    set.Attach = none;
    EXPECT_FALSE(set.Attach);
}

// A goal with a priority and no other operation.
struct Watch : Derived<Watch, AiGoal> {
    static void DeclareHooks(HookList<Watch>& h) { h.Add(&GoalHooks::Evaluate, &Watch::Evaluate); }
    double Evaluate(CAiBrain&) { return 0.3; }
};

TEST(HooksByDeclaration, AGoalHasTheOperationsItsClassDeclaresAndNoOthers) {
    auto g = AiGoal::New<Watch>();
    CAiBrain brain;
    ASSERT_TRUE(g->Ops().Evaluate);
    EXPECT_EQ(g->Ops().Evaluate(*g, brain), 0.3);
    EXPECT_FALSE(g->Ops().OnInit);
    EXPECT_FALSE(g->Ops().OnUpdate);
    EXPECT_FALSE(g->Ops().OnRelease);
    EXPECT_FALSE(AiGoal().Ops().Evaluate) << "a goal of no class never wins";
}

TEST(HooksByDeclaration, HooksAreEqualWhenTheyRunTheSameMemberOrFunction) {
    using TickHook = Hook<void(Howler&, double)>;
    void (*const plain)(Howler&, double) = [](Howler&, double) {};
    const TickHook tock = TickHook::Member<Howler>(&Howler::Tock);
    struct Case {
        const char* what;
        TickHook a, b;
        bool equal;
    };
    const Case cases[] = {
        {"two empty hooks", {}, nullptr, true},
        {"the same member", tock, TickHook::Member<Howler>(&Howler::Tock), true},
        {"the same function", plain, plain, true},
        {"another member", tock, TickHook::Member<Alpha>(&Alpha::Lead), false},
        {"a member and an empty hook", tock, {}, false},
        {"a member and a function", tock, plain, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.what;
        EXPECT_EQ(c.b == c.a, c.equal) << c.what;
    }
}

}  // namespace
}  // namespace grim::test
