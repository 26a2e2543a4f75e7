// The compass, its markers and glow, the boss bar, and the HUD's other overlays: timer, countdown,
// vote line, centre message and speedmeter.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "Classes/CActor/CActor.h"
#include "Classes/CItem/CItem.h"
#include "HudWorld.h"

namespace grim::test {
namespace {

using headless::DrawCall;

// Draws the HUD against a clock the tests control and checks the recorded draw calls, along with
// sounds, log lines and the HUD's own fields. A test builds a CompassWorld, adds targets or sets
// game values, calls Draw, then looks calls up by texture, by kind or as text. Moving the clock
// between draws steps the target search, the glow and the message time exactly. Find returns a
// pointer into the list it was given, so that list has to stay alive in a variable, or null when
// the texture was not drawn.
const DrawCall* Find(const std::vector<DrawCall>& calls, const std::string& texture) {
    for (const DrawCall& d : calls) {
        if (d.texture == texture) return &d;
    }
    return nullptr;
}

// Returns copies in drawing order, so it can take a temporary list, as in `Texts(w.Draw())`. Where
// a line has a dark copy, as the match timer and the countdown do, the copy comes first and the
// coloured text follows it.
std::vector<DrawCall> Texts(const std::vector<DrawCall>& calls) {
    std::vector<DrawCall> out;
    for (const DrawCall& d : calls) {
        if (d.kind == DrawCall::Text) out.push_back(d);
    }
    return out;
}

struct CompassWorld : HudWorld {
    CompassWorld() {
        AddLocalPlayer();
        // The lambda reads `now` through `this` whenever the input asks for the time, so assigning
        // `now` is enough to move the clock. For the same reason the world must stay where it was
        // built.
        eng.Input().SetTimeSource([this] { return now; });
    }
    CActor& AddMonster(const std::string& name, Vec3 ground) {
        // The collection takes ownership; the returned reference is good as long as the monster
        // stays in it. The position goes into the ground fields, not into Pos as for a checkpoint.
        auto* a = static_cast<CActor*>(s->GObjects.Add(name, std::make_unique<CActor>()));
        a->_groundx = ground.x, a->_groundy = ground.y, a->_groundz = ground.z;
        return *a;
    }
    CItem& AddCheckPoint(const std::string& name, Vec3 at, bool frozen = false) {
        // Filled in before it is moved into the collection; after the move `item` is null and the
        // object is reached through the returned reference.
        auto item = std::make_unique<CItem>();
        item->BaseObj = "CheckPoint.CItem";
        item->Pos = at;
        item->Frozen = frozen;
        return *static_cast<CItem*>(s->GObjects.Add(name, std::move(item)));
    }
    double now = 100;
};

TEST(HudCompass, TheArrowTurnsTowardTheNearestLiveMonster) {
    CompassWorld w;
    w.AddMonster("far", {0, 0, -50});
    w.AddMonster("near", {10, 0, 0});
    auto calls = w.Draw();
    const DrawCall* arrow = Find(calls, "HUD/kompas/strzalka_kompas");
    const DrawCall* shadow = Find(calls, "HUD/kompas/strzalka_kompas_cien");
    ASSERT_TRUE(arrow && shadow);
    EXPECT_STREQ(arrow->call, "DrawQuadRotated");
    EXPECT_EQ(arrow->argc, 8);
    // The arrow must point at the monster at x 10, not at the one at z -50, which gives a quarter
    // turn. The shadow is shifted by 5 and 4 pixels in its corner (495 to 500, 58 to 62) and
    // equally in its pivot (511 to 516, 54 to 58), so that it turns about a point that moved with
    // it.
    EXPECT_EQ(std::tie(arrow->x, arrow->y, arrow->px, arrow->py), std::make_tuple(495.0, 58.0, 511.0, 54.0));
    EXPECT_DOUBLE_EQ(arrow->angle, std::numbers::pi / 2);
    EXPECT_EQ(std::tie(shadow->x, shadow->y, shadow->px, shadow->py), std::make_tuple(500.0, 62.0, 516.0, 58.0));
    EXPECT_EQ(Find(calls, "HUD/kompas/strzalka_glow_next"), nullptr) << "no glow for a monster";
}

TEST(HudCompass, TargetsAreChosenAtOnceInALevelsFirstFrameThenOnceARealSecond) {
    CompassWorld w;
    CActor& a = w.AddMonster("a", {10, 0, 0});
    w.Draw();
    EXPECT_EQ(w.hud().r_closestEnemy.get(), &a);
    CActor& b = w.AddMonster("b", {1, 0, 0});
    // The clock starts at 100, where the first draw searched at once. At 100.9 the old target is
    // kept although b is nearer; at 101 the second is full and b is found.
    w.now += 0.9;
    w.Draw();
    EXPECT_EQ(w.hud().r_closestEnemy.get(), &a) << "no search within the second";
    w.now += 0.1;
    w.Draw();
    EXPECT_EQ(w.hud().r_closestEnemy.get(), &b);
    // b stays in the collection and is still the nearest, so the death flag alone must rule it
    // out.
    b._died = true;
    w.now += 1;
    w.Draw();
    EXPECT_EQ(w.hud().r_closestEnemy.get(), &a) << "only live monsters";
}

TEST(HudCompass, ActiveCheckpointsAreRemovedWhileAMonsterLives) {
    CompassWorld w;
    w.AddMonster("m", {30, 0, 0});
    // Both checkpoints are nearer than the monster at 30, so distance cannot explain why one goes
    // and the other stays: the frozen flag decides.
    w.AddCheckPoint("active", {5, 0, 0});
    w.AddCheckPoint("frozen", {6, 0, 0}, true);
    w.Draw();
    w.Frame(0);  // the removal lands at the end of a frame
    EXPECT_EQ(w.s->GObjects.Find("active"), nullptr);
    EXPECT_NE(w.s->GObjects.Find("frozen"), nullptr);
}

TEST(HudCompass, UpAndDownMarkersTellTheTargetsHeightBeyondTwoUnits) {
    struct Case {
        double y;
        const char* up;
        const char* down;
    };
    // The limit itself is excluded: 2.0 and -2.0 leave both markers in their `wyl` pictures, while
    // 2.01 switches the upper one to `wl` and -2.01 the lower one.
    const Case cases[] = {
        {2.0, "HUD/kompas/wsk_gora_wyl", "HUD/kompas/wsk_dol_wyl"},
        {2.01, "HUD/kompas/wsk_gora_wl", "HUD/kompas/wsk_dol_wyl"},
        {-2.0, "HUD/kompas/wsk_gora_wyl", "HUD/kompas/wsk_dol_wyl"},
        {-2.01, "HUD/kompas/wsk_gora_wyl", "HUD/kompas/wsk_dol_wl"},
    };
    for (const Case& c : cases) {
        // A new world for each case lets its first draw choose the target at once, with no search
        // second to wait out.
        CompassWorld w;
        w.AddMonster("m", {0, c.y, 10});
        auto calls = w.Draw();
        const DrawCall* up = Find(calls, c.up);
        const DrawCall* down = Find(calls, c.down);
        ASSERT_TRUE(up && down) << c.y;
        EXPECT_EQ(std::tie(up->x, up->y), std::make_tuple(495.0, 0.0));
        EXPECT_EQ(std::tie(down->x, down->y), std::make_tuple(495.0, 87.0));
        const int A = w.eng.Hud().GetTransparency();
        // An unlit upper marker is drawn with the HUD's own alpha; the lit one, in the 2.01 case,
        // must differ from it. The lower marker's alpha is not compared.
        EXPECT_EQ(c.y == 2.01 ? up->a != A : up->a == A, true) << c.y;
    }
}

TEST(HudCompass, ACheckpointGlowsAndChimesByItsDistance) {
    CompassWorld w;
    w.AddCheckPoint("cp", {0, 0, 10});
    w.Draw();
    ASSERT_FALSE(w.eng.Sounds().empty());
    EXPECT_EQ(w.eng.Sounds()[0].name, "pickup_health_minisphere");
    // The first draw already plays the chime and starts the glow. The 16 draws that follow cover
    // about 0.53 seconds, in which no second chime may come.
    EXPECT_EQ(w.eng.Sounds()[0].volume, 80);
    EXPECT_TRUE(w.eng.Sounds()[0].once);
    // The glow rises by 18 a frame to its peak and falls by 6 a frame; no chime meanwhile.
    std::vector<double> glow{w.hud()._glowTrans};
    for (int i = 0; i < 16; ++i) {
        w.now += 1.0 / 30;
        auto calls = w.Draw();
        glow.push_back(w.hud()._glowTrans);
        if (i == 0) {
            // On the second draw the glow stands at 18 + 18 = 36, and that value is the alpha of
            // the glow picture.
            const DrawCall* g = Find(calls, "HUD/kompas/strzalka_glow_next");
            ASSERT_TRUE(g);
            EXPECT_EQ(std::tie(g->argc, g->a), std::make_tuple(12, 36));
        }
    }
    // Index n holds the glow after draw n + 1. Index 13 is 14 x 18 = 252; the next step would give
    // 270 and is held at 255; from there it falls by 6 to 249.
    EXPECT_EQ(glow[0], 18);
    EXPECT_EQ(glow[13], 252);
    EXPECT_EQ(glow[14], 255);
    EXPECT_EQ(glow[15], 249);
    EXPECT_EQ(w.eng.Sounds().size(), 1u);
}

TEST(HudCompass, NoChimeFromThirtyUnitsOn) {
    CompassWorld w;
    // The limit is excluded: at exactly 30 no sound is played, yet the glow takes its first step
    // of 18.
    w.AddCheckPoint("cp", {0, 0, 30});
    w.Draw();
    EXPECT_TRUE(w.eng.Sounds().empty());
    EXPECT_EQ(w.hud()._glowTrans, 18) << "the glow still pulses";
}

TEST(HudBoss, TheBarShowsAtLeastOnePercentOfALivingBossAndTheSlotsIcon) {
    struct Case {
        double health, max;
        std::vector<std::string> slots;
        double percent;
        const char* icon;
    };
    // A slot answers to its own name. Thor counts in the third place, the same name in the second
    // gives no icon, and CurrentBoss in the seventh gives `hud_boss`.
    const std::vector<std::string> thor{"", "", "Thor", "", "", "", ""};
    // The percentage is health over full health, held within bounds: 4 of 1000 would be 0.4 and is
    // raised to 1, a health of 0 stays 0, and 2000 of 1000 is held at 100.
    const Case cases[] = {
        {4, 1000, thor, 1, "HUD/kompas/icon_thor"},
        {0, 1000, thor, 0, "HUD/kompas/icon_thor"},
        {500, 1000, {"", "", "", "", "", "", "CurrentBoss"}, 50, "HUD/hud_boss"},
        {2000, 1000, {"Giant"}, 100, "HUD/kompas/icon_giant"},       // fewer than seven slots
        {500, 1000, {"", "Thor", "", "", "", "", ""}, 50, nullptr},  // a name in another's slot
    };
    for (const Case& c : cases) {
        CompassWorld w;
        w.s->Game.MegaBossHealth = c.health;
        w.s->Game.MegaBossHealthMax = c.max;
        w.s->Game._BossCompassIcon = c.slots;
        auto calls = w.Draw();
        const DrawCall* bar = nullptr;
        for (const DrawCall& d : calls) {
            if (d.kind == DrawCall::BossHealth) bar = &d;
        }
        ASSERT_TRUE(bar) << c.health;
        EXPECT_DOUBLE_EQ(bar->percent, c.percent);
        // The icons of the other slots are looked up as well, so a case also fails when it draws
        // one that is not its own.
        for (const char* icon : {"HUD/kompas/icon_thor", "HUD/hud_boss", "HUD/kompas/icon_giant"}) {
            const DrawCall* d = Find(calls, icon);
            EXPECT_EQ(d != nullptr, c.icon && std::string(c.icon) == icon) << c.health << icon;
            if (d) {
                EXPECT_EQ(std::tie(d->x, d->y), std::make_tuple(464.0, 10.0));
            }
        }
        EXPECT_EQ(Find(calls, "HUD/kompas/wsk_gora_wyl"), nullptr) << "no markers beside the bar";
    }
}

TEST(HudBoss, AFullHealthOfNoSizeIsRefusedWithALogLineAndTheMarkersStay) {
    CompassWorld w;
    w.s->Game.MegaBossHealth = 10;
    // A division by this 0 would give no usable percentage, so the bar is left out and the compass
    // markers are drawn as if there were no boss. Two draws with one log line show that the
    // message is not repeated in each frame.
    w.s->Game.MegaBossHealthMax = 0;
    w.Draw();
    auto calls = w.Draw();
    for (const DrawCall& d : calls) EXPECT_NE(d.kind, DrawCall::BossHealth);
    EXPECT_NE(Find(calls, "HUD/kompas/wsk_gora_wyl"), nullptr);
    EXPECT_EQ(std::count_if(w.eng.LogLines().begin(), w.eng.LogLines().end(),
                            [](const std::string& l) { return l.find("boss") != l.npos; }),
              1);
}

TEST(HudOverlays, TheVoteLineCountsPlayersBallotsButNotSpectators) {
    CompassWorld w;
    Table& stats = *w.s->Game.PlayerStats.AsTable();
    auto ballot = [&](const char* id, int vote, int spectator) {
        Value r = Value::NewTable();
        r.AsTable()->Set("_vote", vote);
        r.AsTable()->Set("Spectator", spectator);
        stats.Set(id, r);
    };
    // Player 1 votes yes, players 2 and 3 vote no, and ballot 4 is a yes from a spectator. The
    // line must therefore read yes(1) no(2), and the 12.7 seconds left are cut to 12.
    ballot("1", 1, 0), ballot("2", 0, 0), ballot("3", 0, 0), ballot("4", 1, 1);
    w.s->Game._voteTimeLeft = 12.7;
    w.s->Game._voteCmd = "map";
    w.s->Game._voteParams = "dm_sacred";
    auto texts = Texts(w.Draw());
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].text, "Vote(12): 'map dm_sacred'  yes(1) no(2)");
    EXPECT_EQ(std::tie(texts[0].x, texts[0].y, texts[0].font, texts[0].r, texts[0].g, texts[0].b, texts[0].size),
              std::make_tuple(-1.0, 128.0, std::string("timesbd"), 200, 200, 200, 26));
}

TEST(HudOverlays, TheMatchTimerCountsDownOrUpAndWarnsOnlyWhenTheSettingIsSet) {
    struct Case {
        Value countUp;
        double played;
        const char* text;
        int g;
    };
    // The limit is 10 minutes, or 600 seconds. Counted down, 330.5 played leaves 269.5, shown as
    // 4:29; counted up, 545.5 is 9:05. Green 0 instead of 161 marks the warning, which is there
    // with 54.5 seconds left and not with 100. A negative time played shows 0:00, not 10:03.
    const Case cases[] = {
        {false, 330.5, "4:29", 161}, {true, 545.5, "9:05", 0},
        {false, 545.5, "0:54", 0},   {Value(), 545.5, "0:54", 161},  // unset: counted down, never red
        {true, 500, "8:20", 161},    {false, -3, "0:00", 0},
    };
    for (const Case& c : cases) {
        CompassWorld w;
        w.s->Game.GMode = GModes::MultiplayerServer;
        w.s->Cfg.Set("ShowTimer", true);
        w.s->Cfg.Set("ShowTimerCountUp", c.countUp);
        w.s->MPCfg.TimeLimit = 10;
        w.s->Game._TimeLimitOut = c.played;
        auto texts = Texts(w.Draw());
        // Two texts at least: index 0 is the dark copy, one pixel lower, and index 1 the coloured
        // time drawn over it.
        ASSERT_GE(texts.size(), 2u) << c.played;
        EXPECT_EQ(texts[1].text, c.text) << c.played;
        EXPECT_EQ(std::tie(texts[1].r, texts[1].g, texts[1].y), std::make_tuple(230, c.g, 52.0)) << c.played;
        EXPECT_EQ(std::tie(texts[0].r, texts[0].y), std::make_tuple(15, 53.0));
    }
}

TEST(HudOverlays, TheCountdownBannerAndThePauseBox) {
    CompassWorld w;
    w.s->Languages.Texts[709] = "Paused";
    w.s->Game.GMode = GModes::MultiplayerServer;
    w.s->MPCfg.GameState = GameStates::Counting;
    w.s->Game._countTimer = 5.5;
    w.s->Game.Paused = true;
    auto calls = w.Draw();
    auto texts = Texts(calls);
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts[1].text, "Match begins in: 05");
    // The line has 19 characters of 13 pixels, 247 in all, so centred it begins at (1024 - 247) /
    // 2 = 388.5. Its dark copy stands one pixel to the right and one down.
    EXPECT_EQ(std::tie(texts[1].x, texts[1].y), std::make_tuple((1024 - 19 * 13) / 2.0, 24.0));
    EXPECT_EQ(std::tie(texts[0].x, texts[0].y), std::make_tuple((1024 - 19 * 13) / 2.0 + 1, 25.0));
    EXPECT_EQ(texts.back().text, "Paused");
    // Below one second the banner is gone instead of showing 00. The game is still paused, so
    // there is a text to read at index 0.
    w.s->Game._countTimer = 0.99;
    EXPECT_NE(Texts(w.Draw())[0].text, "Match begins in: 00");
}

TEST(HudOverlays, TheCentreMessageStaysFiveSecondsFromTheFrameThatFirstDrawsIt) {
    CompassWorld w;
    w.hud()._overlayMessage = "Hello";
    w.s->Game.IsDemon = true;  // not drawn in demon mode without the final boss: its time waits
    w.Draw();
    EXPECT_EQ(w.hud()._overlayMsgStart, 0);
    w.s->Game.IsDemon = false;
    // The message was set while the clock stood at 100, but its time runs from 200, the first draw
    // that shows it.
    w.now = 200;
    auto calls = w.Draw();
    EXPECT_EQ(w.hud()._overlayMsgStart, 200);
    const DrawCall* border = nullptr;
    for (const DrawCall& d : calls) {
        if (d.kind == DrawCall::Border) border = &d;
    }
    ASSERT_TRUE(border);
    // "Hello" is 5 x 13 = 65 wide and 26 high. The frame adds a margin of 20 on each side, so it
    // begins at 479.5 - 20 = 459.5 and measures 105 by 66.
    EXPECT_EQ(std::tie(border->x, border->y, border->w, border->h),
              std::make_tuple((1024 - 65) / 2.0 - 20, 198.0, 65.0 + 40, 26.0 + 40));
    EXPECT_EQ(Texts(calls).back().text, "Hello");
    EXPECT_EQ(Texts(calls).back().y, 220);
    // After 4.9 seconds the message still stands; at exactly 5 it is gone, and the HUD's field is
    // emptied with it.
    w.now = 204.9;
    EXPECT_EQ(Texts(w.Draw()).back().text, "Hello");
    w.now = 205;
    EXPECT_TRUE(Texts(w.Draw()).empty());
    EXPECT_EQ(w.hud()._overlayMessage, "");
}

TEST(HudOverlays, ALongCentreMessageIsCutToFitTheScreen) {
    CompassWorld w;
    // At 13 pixels a character this would be 130000 wide, and centring it would start the line far
    // to the left of the screen. The cut applies to what is drawn: the stored message keeps its
    // 10000 characters.
    w.hud()._overlayMessage = std::string(10000, 'x');
    auto calls = w.Draw();
    auto texts = Texts(calls);
    ASSERT_FALSE(texts.empty());
    EXPECT_LE(texts.back().text.size(), 200u);
    for (const DrawCall& d : calls) {
        if (d.kind == DrawCall::Border) {
            EXPECT_GE(d.x, -20) << "inside the grid, but for the frame's margin";
        }
    }
    EXPECT_EQ(w.hud()._overlayMessage.size(), 10000u);
    EXPECT_EQ(w.eng.Hud().NonFiniteArguments(), 0);
}

TEST(HudOverlays, TheSpeedmeterShowsTheGroundSpeed) {
    CompassWorld w;
    w.s->Tweak.AsTable()->Set("PlayerMove", Value::NewTable());
    w.s->Tweak.AsTable()->Get("PlayerMove").AsTable()->Set("ShowSpeedmeter", true);
    // The vertical 7 must not count: the ground speed is the square root of 3 x 3 + 4 x 4, which
    // is 5.
    w.eng.Entity().SetVelocity(w.s->Player->_Entity, {3, 7, 4});
    auto calls = w.Draw(0);
    std::vector<DrawCall> plain;
    for (const DrawCall& d : calls) {
        // The meter's rectangles carry no texture, which tells them from the HUD's pictures.
        if (d.kind == DrawCall::Quad && d.texture.empty()) plain.push_back(d);
    }
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_EQ(std::tie(plain[0].x, plain[0].y, plain[0].w, plain[0].h, plain[0].r, plain[0].argc),
              std::make_tuple(462.0, 751.0, 100.0, 13.0, 100, 8));
    // The bar lies over a background 100 wide, and a speed of 5 fills 10 of it.
    EXPECT_EQ(std::tie(plain[1].w, plain[1].r, plain[1].g), std::make_tuple(10.0, 255, 0));
    auto texts = Texts(calls);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(std::tie(texts.back().text, texts.back().x, texts.back().y, texts.back().argc),
              std::make_tuple(std::string("5.00"), 502.0, 753.0, 3));
}

}  // namespace
}  // namespace grim::test
