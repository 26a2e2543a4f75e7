// The loader: the order in which modules come up, the configuration wrapper and the launcher's
// language, and the optional local settings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "Main/LevelWorld.h"
#include "port/Loader.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::ptrdiff_t IndexOf(const std::vector<std::string>& log, const std::string& entry) {
    auto it = std::find(log.begin(), log.end(), entry);
    return it == log.end() ? -1 : it - log.begin();
}

TEST(Loader, ModulesComeUpInTheirFixedOrder) {
    LevelWorld w({.init = false});
    const std::vector<std::string> modules = [&] {
        std::vector<std::string> m;
        for (const auto& e : w.s->StartupLog) {
            if (e != "Cfg.Load") m.push_back(e);
        }
        return m;
    }();
    EXPECT_THAT(modules, ElementsAreArray<std::string>({"Main/Utils",
                                                        "Main/Cfg",
                                                        "wrap Cfg.Load",
                                                        "Main/Tweak",
                                                        "Main/Definitions",
                                                        "Main/Network",
                                                        "Main/Profiler",
                                                        "Classes/Types/Vector",
                                                        "Classes/Types/VectorA",
                                                        "Classes/Types/Quaternion",
                                                        "Classes/Types/Color",
                                                        "Classes/Types/Collection",
                                                        "Classes/CObject",
                                                        "Classes/CItem",
                                                        "Classes/CActor",
                                                        "Classes/CPlayer",
                                                        "Classes/CProcess",
                                                        "Classes/CLevel",
                                                        "Classes/CLight",
                                                        "Classes/CBillboard",
                                                        "Classes/CSound",
                                                        "Classes/CArea",
                                                        "Classes/CBox",
                                                        "Classes/CWeapon",
                                                        "Classes/CAcousticEnv",
                                                        "Classes/CMusicEnv",
                                                        "Classes/CAction",
                                                        "Classes/CSpawnPoint",
                                                        "Classes/CParticleFX",
                                                        "Classes/CEnvironment",
                                                        "inherit CObject",
                                                        "Classes/Ai/CAiBrain",
                                                        "Classes/Entities/EMesh",
                                                        "Classes/Entities/EVolumetric",
                                                        "Main/GObjects",
                                                        "Main/Game",
                                                        "Main/GameMP",
                                                        "Main/Languages",
                                                        "Main/SaveGame",
                                                        "Main/Cache",
                                                        "HUD/HUD",
                                                        "HUD/Levels",
                                                        "HUD/GrimMenu",
                                                        "HUD/MagicBoard",
                                                        "HUD/Console",
                                                        "Editor/Editor",
                                                        "local"}));
    // The classes are registered in the same order, and the menu module exists once it is up.
    EXPECT_EQ(w.s->Classes.Names().front(), "CObject");
    EXPECT_EQ(w.s->Classes.Names().back(), "CEnvironment");
    EXPECT_EQ(w.s->Classes.Names().size(), 18u);
    EXPECT_TRUE(w.s->GrimMenu);
}

TEST(Loader, TheFirstConfigurationLoadRunsWhileLanguagesComesUpThroughTheWrapper) {
    LevelWorld w({.init = false});
    const auto& log = w.s->StartupLog;
    const auto languages = IndexOf(log, "Main/Languages");
    ASSERT_GE(languages, 0);
    EXPECT_LT(IndexOf(log, "wrap Cfg.Load"), languages);
    EXPECT_EQ(IndexOf(log, "Cfg.Load"), languages + 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Cfg.Load"), 1);
    w.Game().Init();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Cfg.Load"), 2);  // Init's own load
}

struct LanguageCase {
    std::optional<std::string> code;
    std::vector<std::string> files;  // language files present
    std::string language;            // `Language` after the loads
};

TEST(Loader, TheLauncherLanguageDecidesTheGameLanguage) {
    const LanguageCase cases[] = {
        {"pl", {"Polish"}, "polish"},   {"cs", {"Czech"}, "czech"},
        {"de", {"English"}, "english"},                                 // no German file
        {"de", {"German"}, "german"},   {"xx", {"Polish"}, "english"},  // a code the launcher does not offer
        {"PL", {"Polish"}, "english"},  {std::nullopt, {"Polish"}, "english"},
        {"en", {}, "english"},
    };
    for (const LanguageCase& c : cases) {
        LevelWorld w({.start = false, .launcherLanguage = c.code});
        for (const auto& f : c.files) w.Write("LScripts/Main/Lang_" + f + ".txt", "1: Yes\n");
        // The file's own language never decides.
        std::ofstream(w.home.path() / "config.ini") << "Cfg.Language = \"french\"\n";
        w.Start({});
        EXPECT_EQ(w.s->Cfg.Get("Language"), Value(c.language)) << c.code.value_or("none");
        w.s->Cfg.Load();
        EXPECT_EQ(w.s->Cfg.Get("Language"), Value(c.language)) << "after a later load";
    }
}

TEST(Loader, TheLanguageIsResolvedOnceForTheRun) {
    LevelWorld w({.start = false, .launcherLanguage = "pl"});
    w.Write("LScripts/Main/Lang_Polish.txt", "1: Tak\n");
    w.Start({});
    std::filesystem::remove(w.data.path() / "LScripts/Main/Lang_Polish.txt");
    w.s->launcherLanguage = "de";
    w.s->Cfg.Load();
    EXPECT_EQ(w.s->Cfg.Get("Language"), Value("polish"));
}

TEST(Loader, LocalSettingsAreReadAsSettingsAndAMalformedFileIsIgnoredSilently) {
    {
        LevelWorld w({.start = false});
        w.Write("LScripts/local.ini", "-- my settings\nCfg.FOV = 110\nCfg.PlayerName = \"Mara\"\nGame.GOD = true\n");
        w.Start({.init = false});
        EXPECT_EQ(w.s->Cfg.Get("FOV"), Value(110));
        EXPECT_EQ(w.s->Cfg.Get("PlayerName"), Value("Mara"));
        EXPECT_FALSE(w.s->GOD);  // settings only
    }
    {
        LevelWorld w({.start = false});
        w.Write("LScripts/local.ini", "Cfg.FOV = 110\nos.execute(\"rm -rf /\")\n");
        w.Start({.init = false});
        EXPECT_EQ(w.s->Cfg.Get("FOV"), Value(95));
        for (const auto& line : w.eng.LogLines()) EXPECT_EQ(line.find("local"), std::string::npos) << line;
    }
}

TEST(Loader, LauncherTable) {
    EXPECT_EQ(LauncherLanguageName("es"), "Spanish");
    EXPECT_EQ(LauncherLanguageName("ru"), "Russian");
    EXPECT_EQ(LauncherLanguageName("sv"), std::nullopt);
}

}  // namespace
}  // namespace grim::test
