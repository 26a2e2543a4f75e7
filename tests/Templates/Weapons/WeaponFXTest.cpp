// The weapon templates' shared conventions: the table of effect methods as registered, the
// ammunition panel's grid, row swap and counts, and the material swap of the view model.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "Templates/Weapons/MiniGunWorld.h"
#include "Templates/Weapons/WeaponFX.h"

namespace grim::test {
namespace {

// Checks the parts that the weapons share, mostly as plain functions called with tables of inputs
// and results. The effect methods' table is tested by its size and by a sample of rows, so adding
// a method changes the number here, and an unknown name must find no row. The panel's functions
// turn counts into digits, grid places into screen points and switch flags into a row order. The
// material test alone needs a game, because the swap depends on settings and on a weapon that has
// an entity.
TEST(WeaponFXTable, HoldsTheTwentyTwoMethodsWithTheirDeliveriesAndSignatures) {
    EXPECT_EQ(WeaponNetRows().size(), 22u);
    struct Case {
        const char* name;
        Delivery delivery;
        Reliability reliability;
        const char* signature;
        bool clientIdFirst;
    } cases[] = {
        {"MiniGunRL.StartAltFireFX", Delivery::ServerAndSingleClient, Reliability::Reliable, "eu", true},
        {"MiniGunRL.FireSFX", Delivery::ServerAndAllClients, Reliability::Reliable, "e", false},
        {"MiniGunRL.OutOfAmmoFX", Delivery::AllClients, Reliability::Reliable, "eb", false},
        {"DriverElectro.FireSFX", Delivery::ServerAndAllClients, Reliability::Reliable, "eeb", false},
        {"DriverElectro.OnChangeLockedEntity", Delivery::SingleClient, Reliability::Reliable, "ee", true},
        {"GrimHead.CL_HitWallSFX", Delivery::AllClients, Reliability::Unreliable, "e", false},
        {"GrimVane.StartFireSFX", Delivery::ServerAndAllClients, Reliability::ReliableForSingle, "e", true},
        {"IGrimVane.TakeFX", Delivery::ServerAndAllClients, Reliability::Reliable, "euu", false},
        {"RifleFlameThrower.ComboFX", Delivery::ServerAndAllClients, Reliability::Reliable, "e", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WeaponNetRow* r = FindWeaponNetRow(c.name);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->delivery, c.delivery);
        EXPECT_EQ(r->reliability, c.reliability);
        EXPECT_EQ(r->signature, c.signature);
        EXPECT_EQ(r->clientIdFirst, c.clientIdFirst);
    }
    EXPECT_EQ(FindWeaponNetRow("MiniGunRL.Nothing"), nullptr);
}

TEST(AmmoPanel, CountsArePaddedAndCutToTheirLastThreeDigits) {
    struct Case {
        double count;
        int digits;
        const char* shown;
    } cases[] = {{1234, 3, "234"}, {7, 3, "007"},   {7, 4, "007"},     {0, 3, "000"},
                 {-5, 3, "000"},   {999, 4, "999"}, {1e300, 3, "000"}, {12.9, 3, "012"}};
    for (const Case& c : cases) {
        // A fresh zeroed buffer for each case keeps digits of the case before out of the result.
        std::array<char, 16> buf{};
        EXPECT_EQ(PanelCount(c.count, c.digits, buf), c.shown) << c.count;
    }
}

TEST(AmmoPanel, PointsFollowTheGridTheScaleAndTheFrame) {
    struct Case {
        double a, b;
        int w, h;
        double hud, frame;
        double x, y;
    } cases[] = {
        {52, 17, 1024, 768, 1, 128, 972, 657},   // the rocket icon
        {118, 16, 1024, 768, 1, 128, 906, 656},  // the rocket counter
        {118, 50, 1024, 768, 1, 128, 906, 690},  // the minigun counter
        {52, 17, 2048, 1536, 2, 128, 1840, 1092},
    };
    for (const Case& c : cases) {
        const Vec3 p = PanelPoint(c.a, c.b, c.w, c.h, c.hud, c.frame);
        EXPECT_DOUBLE_EQ(p.x, c.x);
        EXPECT_DOUBLE_EQ(p.y, c.y);
    }
}

TEST(AmmoPanel, RowsSwapByTheFireSwitchOrExactlyOneFlag) {
    EXPECT_FALSE(PanelRowsSwapped(false, false, false));
    EXPECT_TRUE(PanelRowsSwapped(false, true, false));
    EXPECT_TRUE(PanelRowsSwapped(false, false, true));
    // Two set flags cancel each other, so the rows stay in place.
    EXPECT_FALSE(PanelRowsSwapped(false, true, true));
    // With the first argument set the rows swap even though the two flags cancel.
    EXPECT_TRUE(PanelRowsSwapped(true, true, true));
}

TEST(WeaponMaterial, TheSwapFollowsTheSettingsAndNeedsAnEntity) {
    struct Case {
        bool normalMap, specular;
        const char* drawnAs;  // nullptr: not replaced
    } cases[] = {
        {true, false, "models/crl/crl_pb_no_specular"},
        {true, true, "models/crl/crl_pb"},
        {false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.normalMap) + std::to_string(c.specular));
        MiniGunWorld w;
        // The settings come before Gun, because the replacement is already made by the time Gun
        // returns.
        w.s->Cfg.Set("WeaponNormalMap", c.normalMap);
        w.s->Cfg.Set("WeaponSpecular", c.specular);
        MiniGunRL& g = w.Gun();
        const auto& replaced = w.eng.Models().MaterialReplacements();
        auto it = replaced.find("models/crl/crl_pb");
        if (c.drawnAs) {
            ASSERT_NE(it, replaced.end());
            EXPECT_EQ(it->second, c.drawnAs);
        } else {
            EXPECT_EQ(it, replaced.end());
        }
        const headless::ModelLook* look = w.eng.Models().Look(g._Entity);
        ASSERT_NE(look, nullptr);
        // The look of the weapon's own entity follows the normal map setting, whether or not the
        // material was replaced.
        EXPECT_EQ(look->normalMaps, c.normalMap);
    }
    // A weapon without an entity swaps nothing.
    MiniGunWorld w;
    w.s->Cfg.Set("WeaponNormalMap", true);
    // This weapon is built by hand and never added to a slot, so it has a context but no entity.
    // Gun is not called in this world, so any entry found would come from the call below.
    MiniGunRL bare;
    bare.SetContext(w.s.get());
    bare.ReloadTextures();
    EXPECT_TRUE(w.eng.Models().MaterialReplacements().empty());
}

}  // namespace
}  // namespace grim::test
