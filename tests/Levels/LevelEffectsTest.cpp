// The campaign levels' effects: collision feedback and its quake throttle, exploding meshes, the
// sound zones, the hazard ground, the hand-held flame, the swamp's set-up, the boss contract of
// the levels, and the fairground's grate.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Levels/CampaignWorld.h"
#include "Templates/Items/LoonyPark_RotGrate.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Whole, differing coordinates show up in the recorded calls as 1,2,3, so a swapped axis would be
// noticed.
constexpr Vec3 kAt{1, 2, 3};

// Works through the throttle by setting the game clock by hand. Calls hands back what was recorded
// since it was last asked, so each check sees only the collisions made after the one before it.
TEST(CollisionFeedback, TheBridgesGroup28QuakesAndExplodesOncePerTwoSteps) {
    CampaignWorld c("C2L1_Bridge");
    c.Game().currentTime = 100;
    c.Lev().OnMeshGroupCollision(28, kAt);
    // The blast reaches the player standing by, who cries out.
    EXPECT_THAT(c.Calls(), ElementsAre("Add(1,2,3,30,200,0.3,0.3,1)", "Explosion2(1,2,3,14000,24,nil,3,120)",
                                       testing::StartsWith("SOUND.Play2D(\"hero/hero_hurt")));
    // The step of the quake is what later collisions are measured against: 101 - 100 = 1 is too
    // soon, 102 - 100 = 2 is enough.
    EXPECT_EQ(c.Lev()._lastTimeQuake, 100);
    // The same step, and the next, hold it back; two steps on it passes again.
    c.Lev().OnMeshGroupCollision(28, kAt);
    c.Game().currentTime = 101;
    c.Lev().OnMeshGroupCollision(28, kAt);
    EXPECT_THAT(c.Calls(), IsEmpty());
    c.Game().currentTime = 102;
    c.Lev().OnMeshGroupCollision(28, kAt);
    // (The explosion also reaches the hero standing near, whose hurt shows in the calls after these.)
    const std::vector<std::string> again = c.Calls();
    // Stops the test here if there are fewer than two calls, because the slice below would
    // otherwise run past the end.
    ASSERT_GE(again.size(), 2u);
    EXPECT_THAT(std::vector<std::string>(again.begin(), again.begin() + 2),
                ElementsAre("Add(1,2,3,30,200,0.3,0.3,1)", "Explosion2(1,2,3,14000,24,nil,3,120)"));
    // Group 70 is never held back: a list-A sound and the level's dust at a third of its size.
    c.S().Rng.Script({0.9});
    // Still step 102, in which group 28 has just quaked, so this also shows that the throttle does
    // not touch group 70.
    c.Lev().OnMeshGroupCollision(70, kAt);
    EXPECT_THAT(c.Calls(),
                ElementsAre("PlaySound3D(\"impacts/silos-explode\",1,2,3,25,125)", "AddPFX(\"or_t\",0.3,1,2,3)"));
    // Group 12 has no reaction on the bridge, so neither sound nor dust may appear.
    c.Lev().OnMeshGroupCollision(12, kAt);
    EXPECT_THAT(c.Calls(), IsEmpty());
}

// Collides with the same group 70 on several levels. Sound, distances and dust differ by level,
// and in Leningrad the sounds come from the level's own ColParamsGroup0.
TEST(CollisionFeedback, GroupSoundsComeFromTheLevelsListOrSetAtItsDistances) {
    struct Case {
        const char* level;
        const char* lines;
        std::vector<std::string> calls;
    };
    // In the last three rows the list is missing, empty or a plain number. Each loses only the
    // sound; the dust is still made.
    const Case cases[] = {
        {"C5L2_Docks",
         "",
         {"PlaySound3D(\"impacts/trashcan-impact1\",1,2,3,40,160)", "AddPFX(\"or_t_black\",0.8,1,2,3)"}},
        {"C3L6_Forest", "", {"PlaySound3D(\"impacts/wood-fallsdown1\",1,2,3,30,150)", "AddPFX(\"butk\",0.3,1,2,3)"}},
        {"C6L4_City", "", {"PlaySound3D(\"impacts/trashcan-impact1\",1,2,3,40,160)", "AddPFX(\"butk\",0.8,1,2,3)"}},
        {"C6L5_Leningrad",
         "o.ColParamsGroup0 = {\"impacts/a\", \"impacts/b\"}\n",
         {"PlaySound3D(\"impacts/a\",1,2,3,50,160)", "AddPFX(\"butk\",0.6,1,2,3)"}},
        // Without a list, or with an empty one, the masonry falls silent.
        {"C6L5_Leningrad", "", {"AddPFX(\"butk\",0.6,1,2,3)"}},
        {"C6L5_Leningrad", "o.ColParamsGroup0 = {}\n", {"AddPFX(\"butk\",0.6,1,2,3)"}},
        {"C6L5_Leningrad", "o.ColParamsGroup0 = 5\n", {"AddPFX(\"butk\",0.6,1,2,3)"}},
    };
    for (const Case& k : cases) {
        CampaignWorld c(k.level, k.lines);
        // A draw of 0.0 picks the first entry of a list, so of impacts/a and impacts/b the first
        // must be heard.
        c.S().Rng.Script({0.0});
        c.Lev().OnMeshGroupCollision(70, kAt);
        EXPECT_EQ(c.Calls(), k.calls) << k.level << " " << k.lines;
    }
}

// Both explosions fall in step 50. The first quakes and sounds, the second only sounds, which
// shows that the throttle covers the quake alone.
TEST(CollisionFeedback, TheCemeterysBreakingStonesSoundEveryTimeAndQuakeWhenThrottlePasses) {
    CampaignWorld c("C1L4_Cemetery");
    c.Game().currentTime = 50;
    // One draw for each stone: 0.3 gives stonebig-impact2 and 0.99 gives stonebig-impact4.
    c.S().Rng.Script({0.3, 0.99});
    c.Lev().Hooks->OnExplodeMesh(c.Lev(), 24, kAt);
    c.Lev().Hooks->OnExplodeMesh(c.Lev(), 24, kAt);
    EXPECT_THAT(c.Calls(),
                ElementsAre("Add(1,2,3,10,15,0.15,0.15,1)", "PlaySound3D(\"impacts/stonebig-impact2\",1,2,3,20,80)",
                            "PlaySound3D(\"impacts/stonebig-impact4\",1,2,3,20,80)"));
    // Only the group decides here: 23 is next to 24 and must stay silent.
    c.Lev().Hooks->OnExplodeMesh(c.Lev(), 23, kAt);
    EXPECT_THAT(c.Calls(), IsEmpty());
}

// Follows StoneParams from the level file to the engine call at the start of play, then sends
// collision messages through the queue to see which of the two bodies gets a reaction.
TEST(CollisionFeedback, StonesAndWoodReportAtFirstPlayAndOnlyTheFasterBodyReachesTheLevel) {
    CampaignWorld c("C1L5_Enclave",
                    "o.StoneParams = {particlesOnCollision = \"butk\", collisionMinimumFrequency = 1, "
                    "collisionMinimumStrength = 3, miminalMassReportingCollision = 40, "
                    "maximalMassReportingCollision = 400, amountReportingCollisions = 0.5, timeToLive = 10, "
                    "timeToLiveRandomize = 2}\n",
                    false);
    // The world was made without loading the level, so the test can load it, drop the calls of
    // loading, and look at those of the start alone.
    ASSERT_EQ(c.Game().LoadLevel("C1L5_Enclave"), std::nullopt);
    c.Calls();
    c.Game().OnPlay(true);
    // Frequency 1, strength 3 and masses 40 to 400 pass through as they are, while the amount 0.5
    // is turned into 50 percent.
    EXPECT_THAT(c.Calls("E"), ElementsAre("EnableCollisionsToAll(true,1,3,40,400,50)"));
    c.Game().OnPlay(true);  // (any start after loading counts only once per level in real play)
    c.Calls();
    // The velocities decide who may report: the stone at 5 is faster than the ground at 1.
    const Vec3 fast{5, 0, 0}, slow{1, 0, 0};
    const EntityHandle stone = c.w.eng.Create(0, "stone"), ground = c.w.eng.Create(0, "ground");
    ENTITY& ent = *c.w.eng.engine().entity;
    // The entities need physics bodies before they are given velocities.
    for (EntityHandle e : {stone, ground}) ent.PO_Create(e, 1, 1, 3);
    ent.SetVelocity(stone, fast);
    ent.SetVelocity(ground, slow);
    c.S().Rng.Script({0.5, 0.0});
    // Sends one collision as the engine would, with the reporter first and its partner in the
    // eighth place. The second to fourth arguments are the point of contact, which comes back as
    // 1,2,3 in the dust and the sound.
    const auto collide = [&](EntityHandle reporter, EntityHandle other) {
        const auto n = [](double v) { return EventArg::Number(v); };
        const EventArg args[] = {n(static_cast<double>(reporter)),
                                 n(1),
                                 n(2),
                                 n(3),
                                 n(0),
                                 n(1),
                                 n(0),
                                 n(static_cast<double>(other)),
                                 n(static_cast<double>(reporter)),
                                 n(static_cast<double>(other))};
        c.S().Game_GetMsg("COLLISION_WITH_OTHER_ENTITY", args);
        // The message is acted on when the queue is executed, so this has to follow before the
        // calls are read.
        c.Game().ExecMsgQueue();
    };
    collide(stone, ground);
    EXPECT_THAT(c.Calls(),
                ElementsAre("AddPFX(\"butk\",0.25,1,2,3)", "PlaySound3D(\"impacts/stonebig-impact1\",1,2,3,40,260)"));
    // The same pair with the slower ground as reporter. Without this rule one impact reported by
    // both bodies would be heard twice.
    collide(ground, stone);
    EXPECT_THAT(c.Calls(), IsEmpty());
}

// Moves the player in and out of the belt's area and reads the sound calls of each timer run. The
// sound is made on entering, faded on leaving, and deleted only if the player is still away at the
// next run.
TEST(SoundZones, TheFactoryBeltFadesInOutAndIsDeletedWithTheLevel) {
    CampaignWorld c("C3L2_Factory", "", false);
    // The area file has to be there before the level is loaded. The player counts as inside it at
    // x = 0 and as outside at x = 50.
    c.w.Write("Levels/C3L2_Factory/CArea/ConveyorBeltSound.CArea", "o.Pos = {-5, 0, -5}\no.Size = {10, 5, 10}\n");
    ASSERT_EQ(c.Game().LoadLevel("C3L2_Factory"), std::nullopt);
    c.Game().OnPlay(true);
    c.Calls();
    Session& s = c.S();
    const auto check = [&](double x) {
        s.PX = x, s.PY = 0, s.PZ = 0;
        // 15 steps of a thirtieth of a second make 0.5 s, so one check is one run of the zone's
        // timer.
        for (int i = 0; i < 15; ++i) c.Step();  // the zone's timer: every 0.5 s
        return c.Calls("SOUND2D");
    };
    // The volume is put to 0 at once and then raised to 100 over 0.5 s; without the first call the
    // loop would start at its full loudness.
    EXPECT_THAT(check(0), ElementsAre("SOUND2D.Create(\"misc/tasmiociag-loop\")", "SOUND2D.DisableRandomize(1)",
                                      "SOUND2D.SetLoopCount(1,0)", "SOUND2D.Play(1)", "SOUND2D.SetVolume(1,0,0)",
                                      "SOUND2D.SetVolume(1,100,0.5)"));
    // Staying inside makes no further calls, so the fade is not begun again at every run.
    EXPECT_THAT(check(0), IsEmpty());
    EXPECT_THAT(check(50), ElementsAre("SOUND2D.SetVolume(1,0,0.5)"));
    EXPECT_THAT(check(0), ElementsAre("SOUND2D.SetVolume(1,100,0.5)"));  // back in: not restarted
    // The first run outside fades the sound out, and the second finds the player still away and
    // deletes it.
    check(50);
    EXPECT_THAT(check(50), ElementsAre("SOUND2D.Delete(1)"));
    // The handle has to be cleared along with the sound, so that the next entry makes a new one.
    EXPECT_EQ(c.Lev()._beltSound, NoSound);
    // Enters once more so that a sound is alive when the level is cleared. Otherwise the count of
    // 0 below would prove nothing.
    check(0);
    EXPECT_TRUE(c.w.eng.Sound2D().Exists(c.Lev()._beltSound));
    c.Game().Clear();
    EXPECT_EQ(c.w.eng.Sound2D().LiveCount(), 0u);
}

TEST(SoundZones, WithoutItsAreaALevelHasNoZoneTimer) {
    CampaignWorld c("C2L1_Bridge");
    EXPECT_FALSE(c.Lev().HasTimers());
    // 30 steps are two periods of a zone's timer, long enough for one to have shown itself.
    for (int i = 0; i < 30; ++i) c.Step();
    EXPECT_THAT(c.Calls("SOUND2D"), IsEmpty());
}

// Stands the player on ground at -30 and then at -26, on either side of the water's limit. Only
// the lower one may slow and hurt.
TEST(HazardGround, TheOrphanageWaterSlowsAndHurtsOnceEvery21Steps) {
    struct Case {
        Vec3 ground;
        double speedFactor;
        bool hurt;
    };
    for (const Case& k : {Case{{-600, -30, 100}, 0.5, true}, Case{{-600, -26, 100}, 1, false}}) {
        CampaignWorld c("C6L1_Orphanage");
        c.StandAt(k.ground);
        // A step moves the clock on before the level looks at it, so the first one falls on 21 and
        // hurts at once. The next are 42 and 63, that is steps 21 and 42 of the loop; 84 lies
        // beyond its 60 steps.
        c.Game().currentTime = 20;
        // A speed factor other than 1 shows that the water multiplies it and does not replace it:
        // 1.5 * 0.5 leaves 0.75 of the player's speed.
        c.Game().SpeedFactor = 1.5;
        const double health = c.Player().Health;
        int hits = 0;
        std::vector<int> at;
        for (int step = 0; step < 60; ++step) {
            const double before = c.Lev()._lastTimeDamage;
            c.Step();
            // A hit is recognised by the change of the damage time, which gives the exact step;
            // health is compared only once, at the end.
            if (c.Lev()._lastTimeDamage != before) at.push_back(step), ++hits;
        }
        double speed = 0, jump = 0;
        c.S().E.sys->GetPlayerSpeed(speed, jump);
        EXPECT_DOUBLE_EQ(speed, c.Player().PlayerSpeed * 1.5 * k.speedFactor);
        if (k.hurt) {
            EXPECT_THAT(at, ElementsAre(0, 21, 42));
            EXPECT_LT(c.Player().Health, health);
        } else {
            EXPECT_EQ(hits, 0);
            EXPECT_EQ(c.Player().Health, health);
        }
    }
}

TEST(HazardGround, TheSwampSlowsBeyond32AndADeadPlayerIsLeftAlone) {
    CampaignWorld c("C2L6_Swamp");
    // At x = 36 the player is past the limit of 32, so the swamp cuts the speed to a fifth.
    c.StandAt({36, 62, 0});
    c.Game().currentTime = 100;
    c.Step();
    double speed = 0, jump = 0;
    c.S().E.sys->GetPlayerSpeed(speed, jump);
    EXPECT_DOUBLE_EQ(speed, c.Player().PlayerSpeed / 5);
    // The clock stood at 100 and the step moved it to 101 before the damage was noted.
    EXPECT_EQ(c.Lev()._lastTimeDamage, 101);
    c.Player().Health = 0;
    // 7 is a mark that no swamp speed would match by chance. If the level still handled a dead
    // player, the step would overwrite it.
    c.S().E.sys->SetPlayerSpeed(7, jump);
    c.Step();
    c.S().E.sys->GetPlayerSpeed(speed, jump);
    EXPECT_EQ(speed, 7);
}

// Builds a small map whose object names are the ones the level looks up, then checks what its
// set-up has collected and hidden.
TEST(LevelSetUps, TheSwampHidesItsFlamesCoronasAndLightsAndKeepsTheFlamesInOrder) {
    CampaignWorld c("C2L6_Swamp", "", false);
    std::string map;
    // Each flame stands at an x equal to its number, so the order of the collected list can be
    // read from the positions.
    for (int i = 1; i <= 6; ++i) map += "SwampFlame_00" + std::to_string(i) + " " + std::to_string(i) + " 60 0\n";
    for (int i = 1; i <= 5; ++i) map += "Corona_Fog_00" + std::to_string(i) + " 0 61 " + std::to_string(i) + "\n";
    map += "swamp_lights_001 0 64 0\n";
    c.w.Write("Maps/swamp.map", map);
    c.w.WriteLevel("C2L6_Swamp", "o.Map = \"swamp.map\"\n");
    ASSERT_EQ(c.Game().LoadLevel("C2L6_Swamp"), std::nullopt);
    c.Game().OnPlay(true);
    // Has to hold before the loop, which reaches into the list by index.
    ASSERT_EQ(c.Lev()._flames.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(c.Lev()._flames[static_cast<std::size_t>(i)].Pos.x, i + 1);
        EXPECT_FALSE(c.w.eng.engine().entity->IsDrawEnabled(c.Lev()._flames[static_cast<std::size_t>(i)].entity));
    }
    // The map lacks the sixth corona: five are kept and the level file is named in the log.
    EXPECT_EQ(c.Lev()._coronas.size(), 5u);
    EXPECT_FALSE(c.w.eng.engine().entity->IsDrawEnabled(c.S().E.world->FindEntityByName("swamp_lights_001")));
    // The level file does not set this, so 2 is the level's own value.
    EXPECT_EQ(c.Lev().swampDamage, 2);
}

// Both flame entities are put at one point reckoned from the camera: 0.7 forward, 0.6 to the left
// and 0.9 down.
TEST(LevelSetUps, TheOrphanageFlameFollowsTheCamera) {
    CampaignWorld c("C6L1_Orphanage");
    ASSERT_NE(c.Lev()._pfx, NoEntity);
    CAM& cam = *c.S().E.cam;
    cam.SetPos({10, 5, 0});
    // The camera is moved and turned away from its start, so an offset taken along the world's
    // axes would miss.
    cam.SetAng(90, 0, 0);
    c.Lev().Tick(1.0 / 30);
    const Vec3 f = cam.GetForwardVector(), r = cam.GetRightVector(), u = cam.GetUpVector();
    // The third coordinate has no camera term because the camera stands at z = 0.
    const Vec3 want{10 + 0.7 * f.x - 0.6 * r.x - 0.9 * u.x, 5 + 0.7 * f.y - 0.6 * r.y - 0.9 * u.y,
                    0.7 * f.z - 0.6 * r.z - 0.9 * u.z};
    for (EntityHandle e : {c.Lev()._pfx, c.Lev()._pfx2}) {
        const Vec3 p = c.w.eng.GetPosition(e);
        EXPECT_NEAR(p.x, want.x, 1e-9);
        EXPECT_NEAR(p.y, want.y, 1e-9);
        EXPECT_NEAR(p.z, want.z, 1e-9);
    }
    // A flame that a restored game no longer has is passed over.
    c.S().E.entity->Release(c.Lev()._pfx);
    // There is nothing to compare here: the tick only has to come through with one of its two
    // entities gone.
    c.Lev().Tick(1.0 / 30);
}

TEST(LevelSetUps, LightsPrecacheAndTheFireCounter) {
    CampaignWorld cemetery("C1L4_Cemetery");
    EXPECT_THAT(cemetery.w.eng.CallLog().Lines(), testing::Contains(testing::HasSubstr("Light.On(")));
    CampaignWorld leningrad("C6L5_Leningrad");
    EXPECT_THAT(leningrad.S().Cache.ParticleFX, ElementsAre("butk"));
    EXPECT_THAT(leningrad.S().Cache.Actors, ElementsAre("RifleFlameThrower.CWeapon"));
    CampaignWorld arena("C6L6_Colloseum");
    EXPECT_EQ(arena.Lev().LiczOgien, 0);
    // Called by its name, as a script would do it. True means that the level knows the method, and
    // the counter shows that it ran once.
    EXPECT_TRUE(arena.Lev().CallMethod("AddFireNum"));
    EXPECT_EQ(arena.Lev().LiczOgien, 1);
}

// Sets the switch on the level itself and runs the step that follows a restore; the light's
// drawing must then agree with the switch.
TEST(LevelSetUps, TheCatacombsLightFollowsItsSwitchWhenASaveIsRestored) {
    CampaignWorld c("C1L3_Catacombs", "", false);
    c.w.Write("Maps/catacombs.map", "vollight_koncowyshape 0 2 40\n");
    c.w.WriteLevel("C1L3_Catacombs", "o.Map = \"catacombs.map\"\n");
    ASSERT_EQ(c.Game().LoadLevel("C1L3_Catacombs"), std::nullopt);
    c.Game().OnPlay(true);
    const EntityHandle light = c.S().E.world->FindEntityByName("vollight_koncowyshape");
    ASSERT_NE(light, NoEntity);
    // Off comes first, so the second pass has to turn the drawing on again and cannot pass on the
    // state left by loading.
    for (bool on : {false, true}) {
        c.Lev()._VolumetricEnabled = on;
        SaveData save;
        c.S().AfterRestore(save);
        EXPECT_EQ(c.S().E.entity->IsDrawEnabled(light), on);
    }
}

// Uses an item on its own, outside the level's objects, so its context and entity are set by hand
// before the hook is called.
TEST(LoonyParkRotGrate, ItsEntityGetsADampedSwitchedOffRagdoll) {
    CampaignWorld c("C6L2_LoonyPark");
    LoonyPark_RotGrate grate;
    grate.SetContext(&c.S());
    grate._Entity = c.w.eng.Create(0, "grate");
    // Drops the calls of loading and of making the entity, leaving only those of the hook.
    c.Calls();
    grate.ItemHooks().OnCreateEntity(grate);
    const std::string e = std::to_string(grate._Entity);
    EXPECT_THAT(c.Calls(), ElementsAre("SetRagdollLinearDamping(" + e + ",0.5)",
                                       "SetRagdollAngularDamping(" + e + ",0.9)", "EnableRagdoll(" + e + ",false,10)"));
}

// Fixture bosses, as small as their contract with the HUD and their level: made, hit by their
// own lightning, and dead.
struct FixtureBoss {
    CampaignWorld& c;
    std::size_t slot;
    const char* name;
    double health;
    void Made() {
        CGame& g = c.Game();
        // All seven places are written afresh, so an icon left by another boss disappears. Slot 3
        // is index 2.
        g._BossCompassIcon.assign(7, "");
        g._BossCompassIcon[slot - 1] = name;
        g.MegaBossHealth = g.MegaBossHealthMax = health;
        // Only the boss of slot 4 touches the compass arrow, and Dies gives it back under the same
        // condition.
        if (slot == 4) g.showCompassArrow = false;
    }
    void Strike() {
        // The hook may be called only where the level defines it; most levels here have no Flash.
        if (c.Lev().Defines(LevelHook_Flash)) c.Lev().Hooks->Flash(c.Lev(), true);
    }
    void Dies() {
        CGame& g = c.Game();
        // The health fields are emptied and not set to 0, so that no boss can be told from a boss
        // with no health left.
        g.MegaBossHealth.reset();
        g.MegaBossHealthMax.reset();
        g._BossCompassIcon.clear();
        if (slot == 4) g.showCompassArrow = true;
    }
};

// The smallest level script with a Flash hook. It counts its calls in a field of the level, where
// a missing field is read as 0, so the first call writes 1.
struct FlashingArena {
    static void Flash(CLevel& lev, bool) { lev.SetField("flashes", lev.GetField("flashes").AsNumber(0) + 1); }
    static void DeclareHooks(HookList<FlashingArena, LevelHooks>& h) { h.Add(&LevelHooks::Flash, &Flash); }
};

TEST(BossContract, ABossWritesTheHudFieldsAndFlashesOnlyALevelThatDefinesFlash) {
    CampaignWorld ruins("C3L5_Ruins");
    FixtureBoss thor{ruins, 3, "Thor", 3000};
    thor.Made();
    EXPECT_EQ(ruins.Game()._BossCompassIcon, (std::vector<std::string>{"", "", "Thor", "", "", "", ""}));
    EXPECT_EQ(ruins.Game().MegaBossHealth, 3000);
    EXPECT_EQ(ruins.Game().MegaBossHealthMax, 3000);
    thor.Strike();  // the ruins' storm is not built here: no Flash, and nothing is called
    EXPECT_TRUE(ruins.Lev().GetField("flashes").IsNil());

    // Static, so the table of hooks outlives the world it is registered with.
    static const LevelHooks arena = HooksOf<FlashingArena, LevelHooks>();
    CampaignWorld flashing("Arena", "", false);
    // The script has to be registered before the level is loaded, which is why the world was made
    // without loading.
    flashing.S().LevelScripts.Add("Arena", arena);
    ASSERT_EQ(flashing.Game().LoadLevel("Arena"), std::nullopt);
    FixtureBoss thor2{flashing, 3, "Thor", 3000};
    thor2.Strike();
    thor2.Strike();
    // Two strikes: the missing field counts as 0, then becomes 1 and 2.
    EXPECT_EQ(flashing.Lev().GetField("flashes"), Value(2));

    CampaignWorld tower("C4L4_Alastor");
    FixtureBoss alastor{tower, 4, "Alastor", 5000};
    alastor.Made();
    EXPECT_EQ(tower.Game().showCompassArrow, false);
    // A field set by its name reaches the member _floorNo, which is read directly further down.
    EXPECT_TRUE(tower.Lev().SetField("_floorNo", 3));  // its floors, as it copies them into the level
    alastor.Dies();
    EXPECT_EQ(tower.Game().showCompassArrow, true);
    EXPECT_FALSE(tower.Game().MegaBossHealth);
    EXPECT_FALSE(tower.Game().MegaBossHealthMax);
    // The boss's death clears the game's fields but leaves the level's own floor number alone.
    EXPECT_EQ(tower.Lev()._floorNo, 3);
}

}  // namespace
}  // namespace grim::test
