// The loader: what the order of its modules decides (the configuration read through the wrapper
// before the language file is chosen, the local settings last), the launcher's language, and the
// optional local settings.
#include <gtest/gtest.h>

#include <fstream>

#include "Main/LevelWorld.h"
#include "port/Loader.h"

namespace grim::test {
namespace {

TEST(Loader, RegistersTheObjectClassesInTheirOrderAndMakesTheMenuModule) {
    LevelWorld w({.init = false});
    EXPECT_EQ(w.s->Classes.Names().front(), "CObject");
    EXPECT_EQ(w.s->Classes.Names().back(), "CEnvironment");
    EXPECT_EQ(w.s->Classes.Names().size(), 18u);
    EXPECT_TRUE(w.s->GrimMenu);
}

TEST(Loader, TheFirstConfigurationLoadGoesThroughTheWrapperBeforeTheLanguageFileIsChosen) {
    LevelWorld w({.start = false, .launcherLanguage = "pl"});
    w.Write("LScripts/Main/Lang_Polish.txt", "1: Tak\n2200: Czesc\n");
    w.Write("LScripts/Main/Lang_French.txt", "1: Oui\n2200: Salut\n");
    std::ofstream(w.home.path() / "config.ini") << "Cfg.Language = \"french\"\n";
    w.Start({.init = false});
    // The wrapped load left the launcher's language, and that picked the file.
    EXPECT_EQ(w.s->Languages.TXT->Text("Yes"), "Tak");
    EXPECT_EQ(FormatValue(w.s->Cfg.Get("MessagesTexts")), "{\"Czesc\",}");
    // The load itself still made its checks on the language that the file names.
    EXPECT_EQ(w.s->Cfg.Get("KeyPrimaryStrafeLeft"), Value("Q"));

    // Init reads the configuration again, through the same wrapper.
    std::ofstream(w.home.path() / "config.ini") << "Cfg.FOV = 70\nCfg.Language = \"english\"\n";
    w.Game().Init();
    EXPECT_EQ(w.s->Cfg.Get("FOV"), Value(70));
    EXPECT_EQ(w.s->Cfg.Get("Language"), Value("polish"));
}

TEST(Loader, TheConfigurationsOwnChatTextsStandOverTheLanguagesAndLocalSettingsComeLast) {
    LevelWorld w({.start = false});
    w.Write("LScripts/Main/Lang_English.txt", "1: Yes\n2200: Hello\n");
    w.Write("LScripts/local.ini", "Cfg.FOV = 110\n");
    std::ofstream(w.home.path() / "config.ini") << "Cfg.MessagesTexts = {\"mine\"}\nCfg.FOV = 80\n";
    w.Start({.init = false});
    EXPECT_EQ(FormatValue(w.s->Cfg.Get("MessagesTexts")), "{\"mine\",}");
    EXPECT_EQ(w.s->Cfg.Get("FOV"), Value(110));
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
