// The hooks as the installation makes them: the HUD fitting, the hit-blur world, the join wraps
// and the frame hooks in place once, the card reset hook only with the gameplay fixes, and the
// first frame's status word after the installation's own commands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "port/PortFitting.h"
#include "port/PortWorld.h"

namespace grim::test {
namespace {

TEST(PortInstallHooks, EachHookIsInPlaceOnceAfterTheInstallation) {
    for (double fixes : {0.0, 2.0}) {
        PortWorld w;
        w.SetValues({{"fixesGameplay", fixes}});
        CPortMenu& port = w.Install();
        ASSERT_TRUE(port.installed);
        EXPECT_EQ(static_cast<bool>(port.ResetSilverCards), fixes != 0);
        for (bool kept :
             {static_cast<bool>(port.CloneTemplate), static_cast<bool>(port.ErrorCallback),
              static_cast<bool>(port.JoinServer), static_cast<bool>(port.GameTick), static_cast<bool>(port.GameGC)})
            EXPECT_TRUE(kept);
        ASSERT_TRUE(port.HudFit && port.World);
        EXPECT_EQ(w.s->Hud.HudEnv, &port.HudFit->HUD);
        EXPECT_EQ(w.s->Game.PostRenderEnv, &port.HudFit->HUD);
        EXPECT_EQ(port.baseVersion, std::optional<std::string>("1.65"));
        EXPECT_EQ(w.s->Cfg.Get("PortDamageBlur"), Value(true));

        // The frame after the installation tells the host the word once; a second installation
        // changes none of it.
        const grim::PortWorld* world = port.World.get();
        w.eng.RunFrame(*w.s, 1.0 / 30);
        w.eng.RunFrame(*w.s, 1.0 / 30);
        InstallPort(*w.s);
        w.eng.RunFrame(*w.s, 1.0 / 30);
        EXPECT_THAT(w.Sent(), ::testing::ElementsAre("player/0"));
        EXPECT_EQ(port.World.get(), world);
    }
}

}  // namespace
}  // namespace grim::test
