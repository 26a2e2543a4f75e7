// The slot-1 weapon's pick-up and the synchro strings of the head and the pick-up: the take, its
// refusals, the halo, and what a client makes of an entity-creation message.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Classes/TemplatePrecache.h"
#include "Main/LevelWorld.h"
#include "Templates/Weapons/GrimVane/GrimVaneWorld.h"
#include "headless/HeadlessBillboards.h"

namespace grim::test {
namespace {

using W = GrimVaneWorld;

// Checks the pick-up from both ends of the network. On the playing side a test fills the pick-up's
// template, puts an item near the hero with AddItem, runs two frames and compares the hero's
// weapons and ammunition and the items left. On the client side an ENTITY_CREATE message carries a
// template key, a colon and a letter, and the test looks for the sounds and child entities that
// this string brings. LiveItems skips items already marked killed, and ChildOfType finds glows and
// halos among an entity's children.
int LiveItems(const W& w, std::string_view key) {
    int n = 0;
    w.s->GObjects.Elements([&](const CObject& o) { n += o.BaseObj == key && !o.Killed(); });
    return n;
}

// The first child of the type is returned; an unknown parent and a parent without such a child
// both give NoEntity.
EntityHandle ChildOfType(const headless::HeadlessEngine& eng, EntityHandle parent, int type) {
    const auto* st = eng.FindEntity(parent);
    if (!st) return NoEntity;
    for (EntityHandle c : st->children) {
        if (const auto* cs = eng.FindEntity(c); cs && cs->type == type) return c;
    }
    return NoEntity;
}

TEST(IGrimVanePickup, ASingleGameTakeGivesTheWeaponAndCappedAmmunitionAndTakesTheItem) {
    W w;
    w.PickupTemplate("o.Ammo = {Shurikens = 5, Electro = 20}\n");
    // Slot 1 is emptied first, so a weapon found there later must have come from the pick-up.
    w.P().EnabledWeapons.erase(1);
    const double cap = CPlayer::s_SubClass().MaxAmmo.at("Electro");
    w.P().Ammo["Shurikens"] = 0;
    // Three below the cap, so the 20 on offer must be cut to 3, while the 5 Shurikens fit whole.
    w.P().Ammo["Electro"] = cap - 3;
    AddItem(*w.s, "IGrimVane.CItem", 1, Vec3{0, 0, 0.5}, true);
    ASSERT_EQ(LiveItems(w, "IGrimVane.CItem"), 1);
    w.Steps(2);
    EXPECT_EQ(w.P().EnabledWeapons.at(1), "GrimVane");
    EXPECT_EQ(w.P().Ammo["Shurikens"], 5);
    EXPECT_EQ(w.P().Ammo["Electro"], cap);
    EXPECT_EQ(w.Sent("IGrimVane.TakeFX"), 1);
    EXPECT_EQ(w.Heard("IGrimVane/pickup"), 1);
    EXPECT_EQ(LiveItems(w, "IGrimVane.CItem"), 0);
}

TEST(IGrimVanePickup, ThePrecacheAsksForThePickUpsWeaponAndTheHeadsGlow) {
    W w;
    w.PickupTemplate("o.Ammo = {Shurikens = 5, Electro = 20}\n");
    ASSERT_NE(w.s->Templates.Find(IGrimVane::kKey), nullptr);
    ASSERT_NE(w.s->Templates.Find(GrimHead::kKey), nullptr);
    PrecacheTemplates(*w.s);
    const Precache& cache = w.s->Cache;
    // The count must be exactly 1, so a name asked for twice fails here just as a missing one
    // does.
    EXPECT_EQ(std::count(cache.Templates.begin(), cache.Templates.end(), "GrimVane.CWeapon"), 1);
    EXPECT_EQ(std::count(cache.ParticleFX.begin(), cache.ParticleFX.end(), "FX_grim_2"), 1);
}

TEST(IGrimVanePickup, BadDataIsRefusedAtLoadWithALogLine) {
    // A wrong slot refuses the whole pick-up, while a bad amount costs no more than that amount:
    // -5 becomes 0, 1e30 becomes 10000, and the weapon is still given.
    struct Case {
        const char* lines;
        const char* logged;
        bool gives;
        double shurikens;
    } cases[] = {
        {"o.SlotIndex = 2\no.Ammo = {Shurikens = 5, Electro = 5}\n", "SlotIndex 2 refused", false, 0},
        {"o.Ammo = {Shurikens = -5, Electro = 10}\n", "Ammo.Shurikens = -5 refused", true, 0},
        {"o.Ammo = {Shurikens = 1e30, Electro = 10}\n", "Ammo.Shurikens = 1e+30 refused", true, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        W w;
        w.PickupTemplate(c.lines);
        EXPECT_TRUE(w.Logged(c.logged));
        w.P().EnabledWeapons.erase(1);
        w.P().Ammo["Shurikens"] = 0;
        AddItem(*w.s, "IGrimVane.CItem", 1, Vec3{0, 0, 0.5}, true);
        w.Steps(2);
        EXPECT_EQ(w.P().EnabledWeapons.contains(1), c.gives);
        // `shurikens` is what the pick-up holds, and the hero's cap still applies: under a cap of
        // 100, the 10000 of the last row would be expected as 100.
        EXPECT_EQ(w.P().Ammo["Shurikens"], std::min(c.shurikens, CPlayer::s_SubClass().MaxAmmo.at("Shurikens")));
        // A refused pick-up stays where it is and gives nothing to anyone.
        EXPECT_EQ(LiveItems(w, "IGrimVane.CItem"), c.gives ? 0 : 1);
    }
}

TEST(IGrimVanePickup, TheEffectOfATakeComesOnlyFromTheServer) {
    EXPECT_FALSE(Network::ClientMaySend("IGrimVane.TakeFX"));
    // An entity of no player only plays the sound; a count that is no whole number of 0 or more
    // gives nothing.
    W w;
    w.P().Ammo["Electro"] = 10;
    const double before = 10;
    // Electro starts at 10, so adding -50 would leave -40 and adding NaN would leave NaN, which
    // equals nothing; either would fail the check.
    const Value bad[] = {static_cast<double>(w.P()._Entity), -50, std::numeric_limits<double>::quiet_NaN()};
    IGrimVane::TakeFX(*w.s, bad);
    EXPECT_EQ(w.P().Ammo["Electro"], before);
    const EntityHandle stranger = w.eng.Entity().Create(ETypes::Model, "m", "", 1);
    const Value other[] = {static_cast<double>(stranger), 5, 5};
    IGrimVane::TakeFX(*w.s, other);
    EXPECT_EQ(w.Heard("IGrimVane/pickup"), 2);
}

TEST(GrimVaneSynchro, ThePickUpsLetterFollowsItsAmountsAndItShowsAHalo) {
    // Equal amounts of 10 give the letter e; 20 Shurikens against 5 Electro give s.
    struct Case {
        const char* ammo;
        const char* synchro;
    } cases[] = {
        {"o.Ammo = {Shurikens = 10, Electro = 10}\n", "IGrimVane.CItem:e"},
        {"o.Ammo = {Shurikens = 20, Electro = 5}\n", "IGrimVane.CItem:s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.synchro);
        W w;
        w.PickupTemplate(c.ammo);
        // No frame runs after this, so the string and the halo must be there as soon as AddItem
        // returns.
        const AddedItem it = AddItem(*w.s, "IGrimVane.CItem", 1, Vec3{5, 0, 5}, true);
        ASSERT_NE(it.entity, NoEntity);
        EXPECT_EQ(w.eng.Entity().GetSynchroString(it.entity), c.synchro);
        const EntityHandle halo = ChildOfType(w.eng, it.entity, ETypes::Billboard);
        ASSERT_NE(halo, NoEntity);
        const CoronaSetup* corona = w.eng.Billboards().Corona(halo);
        ASSERT_NE(corona, nullptr);
        EXPECT_EQ(corona->texture, "HUD/weapons/ikona_grimvane");
        EXPECT_EQ(corona->numbers[5], 0.25);
        EXPECT_EQ(corona->a, 0);
    }
}

TEST(GrimVaneSynchro, AClientMakesTheEffectsThatTheEntitysStringNames) {
    // For the head, s brings the rotor's loop, while both n and the unknown x bring the glow. The
    // pick-up's s brings a halo, and a key without a template brings nothing.
    struct Case {
        std::string synchro;
        bool rotorLoop, glow, halo;
    } cases[] = {
        {"GrimHead.CItem:s", true, false, false}, {"GrimHead.CItem:n", false, true, false},
        {"GrimHead.CItem:x", false, true, false}, {"IGrimVane.CItem:s", false, false, true},
        {"Unknown.CItem:s", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.synchro);
        LevelWorld w({.mode = GModes::MultiplayerClient, .start = false});
        // The world is built without a start, so the game is marked active by hand before the
        // message arrives.
        w.s->Game.Active = true;
        for (std::string_view key : {GrimHead::kKey, IGrimVane::kKey}) {
            std::unique_ptr<CObject> t;
            if (key == GrimHead::kKey) {
                t = std::make_unique<GrimHead>();
            } else {
                t = std::make_unique<IGrimVane>();
            }
            t->SetContext(w.s.get());
            w.s->Templates.Add(std::string(key), std::move(t));
        }
        const EntityHandle e = w.eng.Create(ETypes::Model, "grimhead");
        const EventArg args[] = {EventArg::Number(static_cast<double>(e)), EventArg::Text(c.synchro)};
        w.s->Game_GetMsg("ENTITY_CREATE", args);
        int loops = 0;
        for (const auto& b : w.eng.Sound().BoundSounds()) {
            if (b.parent == e && b.name.ends_with("rotor_loop")) {
                ++loops;
                EXPECT_EQ(b.dist1, 10);
                EXPECT_EQ(b.dist2, 40);
                EXPECT_TRUE(b.loop);
            }
        }
        EXPECT_EQ(loops, c.rotorLoop ? 1 : 0);
        const EntityHandle glow = ChildOfType(w.eng, e, ETypes::ParticleFX);
        EXPECT_EQ(glow != NoEntity, c.glow);
        if (glow != NoEntity) {
            EXPECT_EQ(w.eng.FindEntity(glow)->resource, "FX_grim_2");
        }
        EXPECT_EQ(ChildOfType(w.eng, e, ETypes::Billboard) != NoEntity, c.halo);
    }
}

}  // namespace
}  // namespace grim::test
