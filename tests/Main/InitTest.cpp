// Start of the game: the version gate, Init's steps on a player's machine and on a dedicated
// server, the read-only tables after Init, the settings handed to the engine and the movies' sound
// track.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "Main/LevelWorld.h"
#include "stock/Tweak.h"

namespace grim::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

struct VersionCase {
    std::string engine, game;
    bool runs;
};

TEST(StartUp, TheVersionGateComparesTextsAndAFailureLeavesTheGameInert) {
    const VersionCase cases[] = {
        {"1.4", "1.4", true}, {"1.40", "1.4", false}, {"1.4", "1.3", false}, {"", "1.4", false}, {"1.4 ", "1.4", false},
    };
    for (const VersionCase& c : cases) {
        LevelWorld w({.engineVersion = c.engine, .gameVersion = c.game});
        EXPECT_EQ(!w.s->Inert, c.runs) << c.engine << "/" << c.game;
        if (c.runs) continue;
        EXPECT_THAT(w.Boxes(), ElementsAre("Critical error: bad engine version or exe version; the game will not run"));
        // Nothing of Init ran: no level, no HUD data, no settings, no read-only texts.
        EXPECT_FALSE(w.s->Lev);
        EXPECT_EQ(w.eng.LiveMaterialCount(), 0u);
        EXPECT_FALSE(w.s->SoundsProperties.empty());
        EXPECT_EQ(w.s->Languages.ParseLangLine("1: Tak"), CLanguages::LineKind::Text);
        // The frame callbacks do nothing.
        w.s->Game.Active = true;
        for (int i = 0; i < 10; ++i) w.eng.RunFrame(*w.s, 0.1);
        EXPECT_EQ(w.Game().Counter, 0);
        EXPECT_EQ(w.Game().currentTime, 0);
        EXPECT_EQ(w.eng.CollectThreshold(), 0);
    }
}

TEST(StartUp, AFailedVersionGateReadsTheConfigurationNoMore) {
    LevelWorld w({.init = false, .engineVersion = "1.3"});
    std::ofstream(w.home.path() / "config.ini") << "Cfg.FOV = 70\n";
    w.Game().Init();
    EXPECT_EQ(w.s->Cfg.Get("FOV"), Value(95));
}

TEST(StartUp, AfterInitTheSharedTablesRefuseEveryWriteAndTweakStaysOpen) {
    LevelWorld w({.start = false});
    const std::string writes = "TXT.Yes = \"hacked\"\nLanguages.Texts = {}\nAttackTypes.Rocket = 0\nKeys.A = 1\n";
    std::ofstream(w.home.path() / "config.ini") << writes << "Cfg.FOV = 80\n";
    w.Write("LScripts/Main/Tweak.txt", writes + "Tweak.Gravity = 3\n");
    w.Write("LScripts/local.ini", writes + "Cfg.HeadBob = 50\n");
    w.Start({});
    const CLanguages& l = w.s->Languages;
    EXPECT_EQ(l.TXT->Text("Yes"), "Yes");
    EXPECT_EQ(l.Text(1), "Yes");
    for (int line = 1; line <= 4; ++line) {
        EXPECT_THAT(w.eng.LogLines(),
                    Contains("config.ini:" + std::to_string(line) + ": only Cfg settings are read; line skipped"));
        EXPECT_THAT(w.eng.LogLines(), Contains("../Data/LScripts/Main/Tweak.txt:" + std::to_string(line) +
                                               ": only fields of Tweak are read here"));
    }
    // The settings and tunables in the same files are read.
    EXPECT_EQ(w.s->Cfg.Get("FOV"), Value(80));
    EXPECT_EQ(w.s->Cfg.Get("HeadBob"), Value(50));
    EXPECT_EQ(w.s->Tweak.AsTable()->Get("Gravity"), Value(3));

    // The language file's grammar, which the engine may still feed line by line, and another
    // load of the language module change no text.
    Languages_ParseLangLine(*w.s, "1: hacked");
    EXPECT_EQ(w.s->Languages.ParseLangLine("cp-hacked"), CLanguages::LineKind::Refused);
    w.Write("LScripts/Main/Lang_English.txt", "1: hacked\n");
    w.s->Languages.Load(*w.s);
    EXPECT_EQ(l.Text(1), "Yes");
    EXPECT_EQ(l.TXT->Text("Yes"), "Yes");
    EXPECT_EQ(l.Encoding, "iso-8859-1");

    // Tweak is no constant table: values in it change while the game runs.
    w.Write("LScripts/Main/Tweak.txt", "Tweak.Gravity = 4\n");
    LoadTweak(*w.s);
    EXPECT_EQ(w.s->Tweak.AsTable()->Get("Gravity"), Value(4));
}

TEST(StartUp, InitOnAPlayersMachine) {
    LevelWorld w({.start = false});
    w.eng.SetRegistryBonuses(true, false, true);
    w.Start({});
    // The empty level, applied and selected in the editor.
    ASSERT_TRUE(w.s->Lev);
    EXPECT_EQ(w.s->Lev->_Name, "NoName");
    EXPECT_EQ(w.s->Lev->Scale, 0.3);
    EXPECT_EQ(w.s->LevelGlobals.count("NoName"), 1u);
    EXPECT_THAT(w.eng.EditorMessages(), ElementsAre(std::pair<std::string, std::string>{"SelectObject", "NoName"}));
    // HUD data, the editor and the key bindings.
    EXPECT_GT(w.eng.LiveMaterialCount(), 0u);
    EXPECT_TRUE(w.s->EditorHooks->initialized);
    EXPECT_TRUE(w.eng.BindingsLoaded());
    EXPECT_EQ(w.eng.DecalSystemReloads(), 1);
    // The settings, from Cfg's defaults.
    EXPECT_EQ(w.eng.Sensitivity(), w.s->Cfg.Get("MouseSensitivity").AsNumber());
    EXPECT_EQ(w.eng.CameraFOV(), 95);
    EXPECT_EQ(w.eng.WorldState().worldSpeed, 1);
    EXPECT_EQ(w.eng.SoundSpeedRandomizer(), 0.1);
    EXPECT_EQ(w.eng.SoundSettings()[0], w.s->Cfg.Get("MasterVolume").AsNumber());
    EXPECT_EQ(w.eng.SoundSettings()[1], w.s->Cfg.Get("MusicVolume").AsNumber());
    // The sound properties in milliseconds, and the list used up.
    ASSERT_FALSE(w.eng.SoundProperties().empty());
    EXPECT_EQ(w.eng.SoundProperties()[0].milliseconds, 250);
    EXPECT_TRUE(w.s->SoundsProperties.empty());
    // The stored bonuses.
    EXPECT_TRUE(w.Game().BonusMPModel);
    EXPECT_FALSE(w.Game().GoldenCardsUseUnlimited);
    EXPECT_TRUE(w.Game().BonusMPModel2);
    EXPECT_GE(w.eng.FullCollections(), 1);
}

using headless::NoGame;

TEST(StartUp, InitReloadsTheTunablesAndSeedsTheDrawsFromTheRealClock) {
    // The first draw after Init, with the real clock at a given time when Init runs.
    auto firstDraw = [](double realTime) {
        LevelWorld w({.init = false});
        NoGame idle;
        w.eng.RunFrame(idle, realTime);
        w.Write("LScripts/Main/Tweak.txt", "Tweak.Gravity = 3\n");
        w.s->Rng.Seed(12345);
        w.Game().Init();
        EXPECT_EQ(w.s->Tweak.AsTable()->Get("Gravity"), Value(3));
        return w.s->Rng.Uniform01();
    };
    const double at2 = firstDraw(2.5);
    EXPECT_EQ(firstDraw(2.5), at2);
    EXPECT_NE(firstDraw(7.25), at2);
}

TEST(StartUp, InitWithNoLevelMakesNoEmptyLevel) {
    LevelWorld w({.init = false});
    w.Game().Init(true);
    EXPECT_FALSE(w.s->Lev);
    EXPECT_TRUE(w.s->LevelGlobals.empty());
    EXPECT_TRUE(w.eng.EditorMessages().empty());
}

TEST(StartUp, ADedicatedServerLoadsNoHudAndPrintsThroughItsOwnConsole) {
    LevelWorld w({.mode = GModes::DedicatedServer, .dedicated = true});
    EXPECT_EQ(w.eng.LiveMaterialCount(), 0u);
    EXPECT_FALSE(w.s->EditorHooks->initialized);
    EXPECT_FALSE(w.eng.BindingsLoaded());
    w.s->E.console->AddMessage("server up");
    w.s->E.console->SetCurrentText("say hi");
    EXPECT_THAT(w.eng.DSConsoleMessages(), ElementsAre("server up"));
    EXPECT_EQ(w.eng.DSConsoleCurrentText(), "say hi");
    EXPECT_TRUE(w.eng.ConsoleMessages().empty());
    // The game's own console messages reach it too.
    w.Game().LoadLevel("Nowhere");
    EXPECT_THAT(w.eng.DSConsoleMessages(), Contains("Level 'Nowhere' not found!!!"));
}

TEST(StartUp, TheEngineGetsItsConsoleBackWhenTheSessionEnds) {
    headless::HeadlessEngine eng;
    eng.SetDedicatedServer(true);
    CONSOLE* own = eng.engine().console;
    {
        Session s(eng.engine());
        s.Game.Init();
        EXPECT_NE(eng.engine().console, own);
    }
    EXPECT_EQ(eng.engine().console, own);
}

TEST(StartUp, TheMoviesSoundTrackFollowsTheLanguage) {
    const std::pair<const char*, int> cases[] = {{"english", 0}, {"french", 1},  {"german", 2}, {"italian", 3},
                                                 {"russian", 4}, {"spanish", 5}, {"polish", 0}, {"czech", 0}};
    for (const auto& [language, track] : cases) {
        LevelWorld w({.init = false});
        // The wrapper keeps the launcher's choice; set the language as a later load would leave it.
        w.s->Cfg.LoadWrapper = [lang = std::string(language)](CCfg& cfg) { cfg.Set("Language", lang); };
        w.Game().Init();
        EXPECT_EQ(w.s->GrimMenu->movSndTrack, track) << language;
    }
}

TEST(StartUp, ApplySettingsHandsTheMouseAndSoundSettingsToTheEngine) {
    LevelWorld w;
    w.s->Cfg.Set("MouseSensitivity", 250);
    w.s->Cfg.Set("MasterVolume", 40);
    w.s->Cfg.Set("MusicVolume", 30);
    w.s->Cfg.Set("SfxVolume", 20);
    w.s->Cfg.Set("SpeakersSetup", 2);
    w.s->Cfg.Set("SoundPan", true);
    w.Game().ApplySettings();
    EXPECT_EQ(w.eng.Sensitivity(), 250);
    EXPECT_EQ(w.eng.SoundSettings(), (std::array<double, 5>{40, 30, 20, 2, 1}));
}

}  // namespace
}  // namespace grim::test
