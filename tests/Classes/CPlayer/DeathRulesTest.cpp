// The player's damage and death rules around the kill: team damage, the multiplayer corpse and its
// soul, the pre-match fall out of the level, held items at death and deletion, the footstep that
// monsters hear, the record's animation process and the corpse's push on a client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Classes/ItemWorld.h"

namespace grim::test {
namespace {

// The multiplayer soul: it notes whose state it was handed.
class TestSoul : public Derived<TestSoul, CItem> {
public:
    // The method is reached by its name, with untyped arguments. A missing or non-string first
    // argument is noted as "?", so a wrong call shows up as a mismatch in the list instead of a
    // failed conversion here.
    static void DeclareMethods(MethodList<TestSoul>& m) {
        m.Add("GetPlayerState", [](TestSoul& s, std::span<const Value> a) {
            s.handed.push_back(a.empty() || !a[0].IsString() ? "?" : a[0].AsString());
        });
    }
    // One entry for each call, so a soul that is handed its state twice fails the check as well as
    // one that never gets it.
    std::vector<std::string> handed;
};

// An item a player holds: it notes each release and whether its holder was dead by then.
class TestHeld : public Derived<TestHeld, CItem> {
public:
    static void DeclareHooks(HookList<TestHeld>& h) { h.Add(&CItemHooks::UnbindItem, &TestHeld::UnbindItem); }
    // The holder is looked up at the moment of release, so the hook has to run while _blockedBy is
    // still set. A reference that no longer resolves gives null, the cast of null stays null, and
    // the entry reads "gone holder". A holder that is not a CPlayer would be noted the same way.
    void UnbindItem() {
        const auto* holder = dynamic_cast<const CPlayer*>(_blockedBy.get());
        releases.push_back(holder ? (holder->_died ? "dead holder" : "living holder") : "gone holder");
    }
    std::vector<std::string> releases;
};

// An animation process of a statistics record.
class TestAnimProc : public Derived<TestAnimProc, CObject> {
public:
    static void DeclareMethods(MethodList<TestAnimProc>& m) {
        m.Add("Reset", [](TestAnimProc& p, std::span<const Value>) { ++p.resets; });
    }
    int resets = 0;
};

// The id goes into the record as a number, while PlayerStats is keyed by the same id as a string.
// Callers must keep the two equal, as in Set("255", StatsRecord(255, ...)).
Value StatsRecord(int id, int team) {
    Value r = Value::NewTable();
    for (const char* f : {"Score", "Kills", "Deaths", "Spectator"}) r.AsTable()->Set(f, 0);
    r.AsTable()->Set("ClientID", id);
    r.AsTable()->Set("Name", "P" + std::to_string(id));
    r.AsTable()->Set("Team", team);
    return r;
}

// A server with its own player (id 255) and a second player (id 1), each with a record.
struct TwoPlayers : ItemWorld {
    // The second player's ClientID must match the key "1" of its record, because the record is
    // what carries the team. With the default arguments both players are in team 0 and so are
    // team-mates; tests that need opponents pass a different otherTeam.
    explicit TwoPlayers(int myTeam = 0, int otherTeam = 0) : ItemWorld(GModes::MultiplayerServer) {
        other = Game().AddPlayer(eng.CreatePlayer("player_box", false), "", "player_box");
        other->ClientID = 1;
        other->Health = 100;
        Game().PlayerStats.AsTable()->Set("255", StatsRecord(255, myTeam));
        Game().PlayerStats.AsTable()->Set("1", StatsRecord(1, otherTeam));
        P().Health = 100;
    }
    CPlayer* other = nullptr;
};

// Damage is refused only when four things meet: a team mode, TeamDamage off, equal teams and an
// ordinary attack type. Each hurt case breaks exactly one of them. TeleFrag and OutOfLevel go
// through even between team-mates.
TEST(TeamDamage, ATeamMateIsNotHurtInATeamModeWithoutTeamDamage) {
    struct Case {
        const char* mode;
        bool teamDamage;
        int otherTeam;
        int type;
        bool hurt;
    };
    for (const Case c : {Case{"Team Deathmatch", false, 0, AttackTypes::Shotgun, false},
                         Case{"Capture The Flag", false, 0, AttackTypes::Rocket, false},
                         Case{"Team Deathmatch", false, 1, AttackTypes::Shotgun, true},
                         Case{"Team Deathmatch", true, 0, AttackTypes::Shotgun, true},
                         Case{"Free For All", false, 0, AttackTypes::Shotgun, true},
                         Case{"Team Deathmatch", false, 0, AttackTypes::TeleFrag, true},
                         Case{"Team Deathmatch", false, 0, AttackTypes::OutOfLevel, true}}) {
        TwoPlayers w(0, c.otherTeam);
        w.s->MPCfg.GameMode = c.mode;
        w.s->MPCfg.TeamDamage = c.teamDamage;
        // A marker for the refusal path: the value stays set when the damage is taken and is empty
        // after a refusal. The 30 damage leaves the victim alive at 100 health, so no death rules
        // mix into the result.
        w.P()._score = 4;
        w.P().OnDamage({.damage = 30, .attacker = w.other, .attackType = c.type});
        const std::string what = std::string(c.mode) + " " + std::to_string(c.type);
        EXPECT_EQ(w.P().Health < 100, c.hurt) << what;
        EXPECT_EQ(w.P()._score.has_value(), c.hurt) << what;  // a refusal clears the kill's score
    }
    // A player's own blast is not a team-mate's: it is halved, not refused.
    TwoPlayers self;
    // The attacker is the victim, so both trivially share a team with TeamDamage off, yet the hit
    // counts: half of 30 is 15, and 100 - 15 = 85.
    self.s->MPCfg.GameMode = "Team Deathmatch";
    self.P().OnDamage({.damage = 30, .attacker = &self.P(), .attackType = AttackTypes::Rocket});
    EXPECT_EQ(self.P().Health, 85);
}

TEST(MultiplayerCorpse, DiesInThreeSecondsAndItsSoulStartsAtThePawnsCentre) {
    TwoPlayers w;
    // The template must be registered before the kill, since the death makes its soul from this
    // name.
    w.s->Templates.Add("SoulMP.CItem", std::make_unique<TestSoul>());
    const EntityHandle pawn = w.other->_Entity;
    // The pawn is moved away from the origin so that a soul left at a default position cannot pass
    // for one placed at the centre. The centre is read before the kill, while the pawn still
    // stands as a living player's.
    w.eng.Entity().SetPosition(pawn, {2, 0, 5});
    const Vec3 centre = w.eng.Entity().GetCenter(pawn);
    EXPECT_GT(centre.y, 0);  // above the feet
    w.other->OnDamage({.damage = 120, .attacker = &w.P(), .attackType = AttackTypes::Shotgun});
    ASSERT_TRUE(w.other->_died);
    const auto* body = w.eng.Bodies().Ragdoll(pawn);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->timeToDie, 3);
    TestSoul* soul = nullptr;
    // The soul's object name is not known here, so it is found by its type among the registry's
    // objects.
    w.s->GObjects.Elements([&](CObject& o) {
        if (auto* s = dynamic_cast<TestSoul*>(&o)) soul = s;
    });
    ASSERT_NE(soul, nullptr);
    EXPECT_EQ(soul->Pos, centre);
    EXPECT_THAT(soul->handed, ::testing::ElementsAre(w.other->_Name));
    // The timer runs out: the corpse goes.
    w.Frames(91);
    // At 30 frames a second the 3 seconds are 90 frames; the 91st makes sure that the timer has
    // passed its end.
    EXPECT_FALSE(w.eng.Entity().Exists(pawn));
}

// The rescue needs both an OutOfLevel hit and a state before the match. In the other two cases the
// 999 damage does nothing at all: health stays 40, the pawn stays at its place and its child lives
// on. No case ends in a death.
TEST(OutOfLevelBeforeTheMatch, PutsThePlayerBackWithoutTheChildrenOfItsPawn) {
    struct Case {
        int state, type;
        bool back;
    };
    for (const Case c : {Case{GameStates::WarmUp, AttackTypes::OutOfLevel, true},
                         Case{GameStates::Counting, AttackTypes::OutOfLevel, true},
                         Case{GameStates::Finished, AttackTypes::OutOfLevel, false},
                         Case{GameStates::WarmUp, AttackTypes::Shotgun, false}}) {
        PlayerWorld w(GModes::MultiplayerServer);
        w.s->MPCfg.GameState = c.state;
        const EntityHandle pawn = w.P()._Entity;
        w.P().Health = 40;
        w.eng.Entity().SetPosition(pawn, {30, -50, 30});
        const EntityHandle fx = w.eng.Entity().Create(ETypes::ParticleFX, "burn");
        // The effect is tied to the pawn so that its existence afterwards tells whether the return
        // removed the pawn's children.
        w.eng.Entity().RegisterChild(pawn, fx, false, -1);
        w.P().OnDamage({.damage = 999, .attackType = c.type});
        EXPECT_FALSE(w.P()._died) << c.state << " " << c.type;
        EXPECT_EQ(w.P().Health, c.back ? 100 : 40) << c.state << " " << c.type;
        EXPECT_EQ(w.eng.Entity().Exists(fx), !c.back) << c.state << " " << c.type;
        // This is the same place that FindFreeRespawnPoint gives when it finds no usable point.
        EXPECT_EQ(w.eng.GetPosition(pawn) == (Vec3{0, 10, 0}), c.back) << c.state << " " << c.type;
    }
}

TEST(HeldItems, AreReleasedByTheirDeadHolderAtDeathAndWhenTheHolderIsDeleted) {
    ItemWorld w;
    w.s->Templates.Add("Held.CItem", std::make_unique<TestHeld>());
    auto& kept = w.Add<TestHeld>("Held.CItem", "Kept", {0, 0, 0});
    // This reference is what makes the item held: at death and at deletion, the items to release
    // are those whose _blockedBy is the player.
    kept._blockedBy = Ref<CObject>(&w.P());
    w.P().Health = 10;
    w.P().OnDamage({.damage = 50, .attackType = AttackTypes::AIClose});
    ASSERT_TRUE(w.P()._died);
    // The order matters: _died is already set when the item is released, and the reference is
    // cleared only after the hook has read it.
    EXPECT_THAT(kept.releases, ::testing::ElementsAre("dead holder"));
    EXPECT_FALSE(kept._blockedBy);

    // Deleted by the registry: its references no longer resolve, and its items still go free.
    TwoPlayers mp;
    mp.s->Templates.Add("Held.CItem", std::make_unique<TestHeld>());
    auto& mine = mp.Add<TestHeld>("Held.CItem", "Mine", {0, 0, 0});
    auto& theirs = mp.Add<TestHeld>("Held.CItem", "Theirs", {0, 0, 0});
    mine._blockedBy = Ref<CObject>(mp.other);
    theirs._blockedBy = Ref<CObject>(&mp.P());
    // The player goes through the registry here, with no damage and no death before it, so the
    // release cannot come from the death path.
    mp.s->GObjects.ToKill(mp.other);
    mp.s->GObjects.Tick3(0);
    // By now _blockedBy resolves to nothing, so a search for held items that compares resolved
    // pointers would miss this one. The other player's item must stay held, which rules out simply
    // freeing whatever fails to match.
    EXPECT_THAT(mine.releases, ::testing::ElementsAre("gone holder"));
    EXPECT_TRUE(theirs.releases.empty());
    EXPECT_EQ(theirs._blockedBy.get(), &mp.P());
}

TEST(Steps, AStepIsHeardByMonstersAtThePlayerFromEightAndTwelveUnits) {
    PlayerWorld w;
    ENTITY& ent = *w.s->E.entity;
    ent.SetPosition(w.P()._Entity, {4, 1, -2});
    // The ground the step is heard on: a body under the pawn, in the world's tracer.
    const EntityHandle floor = ent.Create(ETypes::Mesh, "rock", "ground", 1);
    ent.SetPosition(floor, {4, 0.7, -2});
    ent.PO_Create(floor, BodyTypes::Fatter, 1, ECollisionGroups::Normal);
    w.s->E.world->AddEntity(floor);
    // The state of a walking player: forward is both held and in CurAction, the jump sound's delay
    // has run out, and the pawn moves at 3 along x.
    w.Hold(Actions::Forward);
    w.P().CurAction = Actions::Forward;
    w.P()._JumpSndDelay = -1;
    w.eng.Entity().SetVelocity(w.P()._Entity, {3, 0, 0});
    w.Game().currentTime = 40;
    // Sounds left from building the world are dropped, so that entry 0 below is the step itself.
    w.s->ActiveSounds.clear();
    w.P().Steps(0.1);
    ASSERT_EQ(w.s->ActiveSounds.size(), 1u);
    const ActiveSound& step = w.s->ActiveSounds[0];
    EXPECT_EQ(step.kind, "STEP");
    EXPECT_EQ(step.at, w.eng.Entity().GetWorldPosition(w.P()._Entity));
    EXPECT_EQ(step.dist1, 8);
    EXPECT_EQ(step.dist2, 12);
    EXPECT_EQ(step.source.get(), &w.P());
    // The game's time is 40, and the sound lasts one step beyond it: 40 + 1 = 41.
    EXPECT_EQ(step.lastStep, 41);  // heard through the next logic step
    EXPECT_EQ(w.P()._Leg, 2);      // the left leg next
    // Exactly one of these two calls makes a sound: the list grows from 1 to 2, and the leg turns
    // back from 2 to 1.
    w.P().Steps(0.5);
    w.P().Steps(0.1);
    EXPECT_EQ(w.s->ActiveSounds.size(), 2u);
    EXPECT_EQ(w.P()._Leg, 1);
}

TEST(DeathOnEveryMachine, TheDeadsAnimationProcessStartsOver) {
    PlayerWorld w(GModes::MultiplayerServer);
    // The registry owns the process from here on; the raw pointer stays good because the object is
    // not killed while the test runs.
    auto* proc = static_cast<TestAnimProc*>(w.s->GObjects.Add("AnimOf7", std::make_unique<TestAnimProc>()));
    struct Case {
        Value animproc;
        int resets;
    };
    // _animproc holds the name of an object, not the object. Only a name that the registry
    // resolves leads to a reset; an unknown name, a number and an absent field are passed over
    // without an error.
    for (const Case& c : {Case{Value("AnimOf7"), 1}, Case{Value("Nobody"), 0}, Case{Value(12), 0}, Case{Value(), 0}}) {
        // All cases share one world and one process, so the count has to start again each time.
        proc->resets = 0;
        Value record = StatsRecord(7, 0);
        record.AsTable()->Set("_animproc", c.animproc);
        w.Game().PlayerStats.AsTable()->Set("7", record);
        // The first argument is the dead player's id, 7, which selects the record stored under
        // "7".
        const Value args[] = {7, 250, AttackTypes::Shotgun, 0, 1, 30};
        w.s->Net.Call("CPlayer.Client_OnDeath", args);
        EXPECT_EQ(proc->resets, c.resets);
    }
}

// The first three cases differ only in the game mode, the last only in x. An infinite coordinate
// is dropped on a client too, before it can reach the physics.
TEST(RagdollSelfExplosion, OnlyAClientPushesTheCorpseAndOnlyByFiniteNumbers) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        int mode;
        double x;
        std::size_t pushes;
    };
    for (const Case c : {Case{GModes::MultiplayerClient, 1, 1}, Case{GModes::MultiplayerServer, 1, 0},
                         Case{GModes::SingleGame, 1, 0}, Case{GModes::MultiplayerClient, inf, 0}}) {
        PlayerWorld w(c.mode);
        const EntityHandle corpse = w.eng.CreatePlayer("player_box", false);
        // In order: the corpse's entity as a number, the place x, y, z, then the strength 900 and
        // the range 4, as the checks below read them back.
        const Value args[] = {static_cast<double>(corpse), c.x, 2, 3, 900, 4};
        w.s->Net.RawCallMethod("CPlayer.RagdollSelfExplosion", args);
        const auto* body = w.eng.Bodies().Ragdoll(corpse);
        // Where no ragdoll was made the lookup gives null, which counts as no push.
        EXPECT_EQ(body ? body->selfExplosions.size() : 0u, c.pushes) << c.mode << " " << c.x;
        if (c.pushes) {
            EXPECT_EQ(body->selfExplosions[0].at, (Vec3{1, 2, 3}));
            EXPECT_EQ(body->selfExplosions[0].strength, 900);
            EXPECT_EQ(body->selfExplosions[0].range, 4);
        }
    }
}

}  // namespace
}  // namespace grim::test
