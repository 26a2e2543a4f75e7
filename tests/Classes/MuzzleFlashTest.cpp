// The weapon's muzzle flash: a sprite a frame at the view model for 0.14 s, with its texture and
// turn drawn anew each frame, and none while the view model is off.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/PlayerWorld.h"

namespace grim::test {
namespace {

std::vector<headless::HeadlessRenderer::Sprite> SpritesOverFrames(PlayerWorld& w, int frames) {
    std::vector<headless::HeadlessRenderer::Sprite> all;
    for (int i = 0; i < frames; ++i) {
        w.Frames(1);
        const auto& s = w.eng.Renderer().Sprites();
        all.insert(all.end(), s.begin(), s.end());
    }
    return all;
}

TEST(MuzzleFlash, DrawsOneSpriteAFrameForAboutASeventhOfASecond) {
    struct Case {
        const char* what;
        std::optional<double> size;
        std::optional<std::string> tex;
        std::optional<double> rot;
        std::vector<double> draws;  // the random draws of the four frames, in order
        std::vector<std::string> textures;
        std::vector<double> rotations;
        double spriteSize;
    };
    const Case cases[] = {
        {"the stock flash, turned at random",
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {0.0, 0.5, 0.5, 0.25, 0.99, 0.0, 0.4, 1.0 - 1e-9},
         {"Items/1", "Items/2", "Items/3", "Items/2"},
         {3.14, 1.57, 0.0, 6.28 * (1.0 - 1e-9)},
         0.6},
        {"a texture stem and a turn of its own, twice the size",
         2.0,
         std::string("flame"),
         1.0,
         {0.0, 0.5, 0.99, 0.2},
         {"flame_00", "flame_02", "flame_04", "flame_01"},
         {1, 1, 1, 1},
         1.2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld w;
        TestGun& gun = w.Gun(1);
        w.s->Cfg.Set("ViewWeaponModel", true);
        w.eng.Entity().SetPosition(gun._Entity, {1, 2, 3});
        gun.MuzzleFlash("no_such_joint", {0, 0, 0.5}, c.size, c.tex, c.rot);
        w.s->Rng.Script(c.draws);
        const auto sprites = SpritesOverFrames(w, 8);
        ASSERT_EQ(sprites.size(), 4u) << "0.14 s at 30 frames a second";
        for (std::size_t i = 0; i < sprites.size(); ++i) {
            EXPECT_EQ(sprites[i].texture, c.textures[i]);
            EXPECT_NEAR(sprites[i].rotation, c.rotations[i], 1e-6);
            EXPECT_DOUBLE_EQ(sprites[i].size, c.spriteSize);
            EXPECT_EQ((std::array{sprites[i].r, sprites[i].g, sprites[i].b, sprites[i].a}),
                      (std::array{150, 150, 150, 255}));
            // The offset is in the model's units, as its joints: the view model is made at a tenth.
            EXPECT_NEAR(sprites[i].at.z, 3.05, 1e-9) << "at the model's origin plus the offset";
        }
    }
}

TEST(MuzzleFlash, NoneWhileTheViewModelIsOffAndNoneOnceTheModelIsGone) {
    PlayerWorld w;
    TestGun& gun = w.Gun(1);
    w.s->Cfg.Set("ViewWeaponModel", false);
    const std::size_t objects = w.s->GObjects.LiveCount();
    gun.MuzzleFlash("muzzle", {0, 0, 0});
    EXPECT_EQ(w.s->GObjects.LiveCount(), objects);

    w.s->Cfg.Set("ViewWeaponModel", true);
    gun.MuzzleFlash("muzzle", {std::nan(""), 0, 0}, std::numeric_limits<double>::infinity(), std::nullopt,
                    std::nan(""));
    gun.Delete();  // the weapon goes (the player's delete) while its flash would still show
    EXPECT_THAT(SpritesOverFrames(w, 2), ::testing::IsEmpty());
    EXPECT_EQ(w.s->GObjects.LiveCount(), objects) << "the flash ended with its weapon";
}

}  // namespace
}  // namespace grim::test
