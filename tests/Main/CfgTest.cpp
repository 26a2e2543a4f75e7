// Tests of the settings: defaults, the repairs that reading config.ini makes, the exact written
// format and its round trip, failed writes, the key-binding operations and bad input files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "HostScript.h"
#include "Main/Cfg.h"
#include "Main/CfgTestSupport.h"
#include "Main/Session.h"
#include "stock/AssignmentReader.h"

namespace grim {
namespace {

using testsupport::Fixture;

// Host options for a start without game data, with the home folder given.
host::Options HostOptions(const testsupport::TempDir& home) {
    host::Options opt;
    opt.dataDir = "";
    // Only the path's text is handed over, so the TempDir has to outlive each host started with
    // these options.
    opt.homeDir = home.path().string();
    return opt;
}

// Splits at line feeds and drops them. A final line feed adds no empty last line, but a text value
// that holds a line feed comes out as two lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

TEST(CfgDefaults, HoldTheStatedValues) {
    Fixture f;
    // The values stand in their written form, which is what f.Cfg gives back: texts carry their
    // quotes and lists a comma after each element.
    const std::pair<const char*, const char*> cases[] = {
        {"AllowBrightskins", "true"},
        {"BrightskinEnemy", "\"Red\""},
        {"GameMode", "\"Free For All\""},
        {"CaptureLimit", "10"},
        {"ConnectionSpeed", "4"},
        {"FragLimit", "0"},
        {"DedicatedServer", "false"},
        {"AmbientVolume", "77"},
        {"DisturbSound3DFreq", "0.1"},
        {"Brightness", "0.5"},
        {"CharacterShadow", "\"Off\""},
        {"DecalsStayTime", "0.4"},
        {"DynamicLights", "1"},
        {"FOV", "95"},
        {"GraphicsQuality", "0"},
        {"HUDTransparency", "25"},
        {"HeadBob", "100"},
        {"Credits", "true"},
        {"InvertMouse", "false"},
        {"KeyAlternativeAlternativeFire", "\"Right Ctrl\""},
        {"KeyAlternativeBulletTime", "\"Return\""},
        {"KeyAlternativeMoveForward", "\"Cursor Up\""},
        {"KeyAlternativeMenu", "\"None\""},
        {"KeyPrimaryStrafeLeft", "\"A\""},
        {"KeyPrimaryMoveForward", "\"W\""},
        {"BestExplosives", "{0,41,32,}"},
        {"BestNonExplosives", "{72,71,62,61,52,51,42,31,22,21,12,11,0,}"},
        {"BestWeapons1", "{32,0,72,71,62,61,52,51,42,41,31,22,21,12,11,}"},
        {"BestWeapons2", "{12,0,72,71,62,61,52,51,42,41,32,31,22,21,11,}"},
        {"WeaponPriority", "{72,71,62,61,52,51,42,41,32,31,22,21,12,11,0,}"},
        {"SwitchFire", "{false,false,false,false,false,false,false,}"},
        {"Language", "\"english\""},
    };
    for (const auto& [key, value] : cases) EXPECT_EQ(f.Cfg(key), value) << key;
    EXPECT_TRUE(f.S.Cfg.Get("MessagesTexts").IsNil()) << "the language gives the macro texts";
}

TEST(CfgDefaults, LieWithinWhatReadingRepairsTo) {
    // With no file, reading changes no default: every default is already a repaired value.
    Fixture f;
    const std::string before = f.S.Cfg.SavedText();
    f.S.Cfg.LoadFile();
    EXPECT_EQ(f.S.Cfg.SavedText(), before);
    // A missing config.ini is no fault and is not logged.
    EXPECT_TRUE(f.game.engine.LogLines().empty());
}

// One repair: a config.ini text, a setting and the value it ends with.
struct RepairCase {
    const char* file;
    const char* key;
    // In written form; "nil" means that the setting is gone after the read.
    const char* value;
};

// The frame's typed copy of its settings follows every way a setting changes: a set, a list entry
// changed in place with its key told, a file read (bad kinds read as the fallbacks), a removal.
TEST(CfgFrame, FollowsSetsLoadsAndChangesInPlace) {
    Fixture f;
    CCfg& cfg = f.S.Cfg;
    cfg.Set("HeadBob", 40);
    cfg.Set("ViewWeaponModel", false);
    EXPECT_EQ(cfg.Frame().headBob, 40);
    EXPECT_FALSE(cfg.Frame().viewWeaponModel);
    // Get hands out a value that shares its table with the setting, so an entry set through it
    // changes the setting itself, while the typed copy stays as it was until Changed names the
    // key.
    Value list = cfg.Get("SwitchFire");
    ASSERT_NE(list.AsTable(), nullptr);
    list.AsTable()->Set(3, true);
    EXPECT_FALSE(cfg.SwitchFire(3)) << "not told yet";
    cfg.Changed("SwitchFire");
    EXPECT_TRUE(cfg.SwitchFire(3));
    EXPECT_FALSE(cfg.SwitchFire(2));
    // Slots count from 1, so 0 and negative numbers belong to no slot and read as false.
    EXPECT_FALSE(cfg.SwitchFire(0));
    EXPECT_FALSE(cfg.SwitchFire(-7));
    list.AsTable()->Set(40, true);  // beyond the copy's slots: read from the setting itself
    EXPECT_TRUE(cfg.SwitchFire(40));

    // The list is replaced as a whole: slot 2 comes on, and slot 3, switched on above, goes off
    // because the new list ends before it. The number 1 counts as true for InvertMouse.
    f.WriteConfig(
        "Cfg.HeadBob = \"much\"\nCfg.AllowForwardRJ = true\nCfg.InvertMouse = 1\nCfg.SwitchFire = {false, true}\n");
    cfg.LoadFile();
    EXPECT_EQ(cfg.Frame().headBob, 100) << "a text reads as the fallback";
    EXPECT_TRUE(cfg.Frame().allowForwardRJ);
    EXPECT_TRUE(cfg.Frame().invertMouse);
    EXPECT_TRUE(cfg.SwitchFire(2));
    EXPECT_FALSE(cfg.SwitchFire(3));
    // An empty Value removes the setting, after which its slots read as false.
    cfg.Set("SwitchFire", Value());
    EXPECT_FALSE(cfg.SwitchFire(2));
    // Infinity is a number but no usable one, so the copy holds the fallback of 100, as it did for
    // the text.
    cfg.Set("HeadBob", std::numeric_limits<double>::infinity());
    EXPECT_EQ(cfg.Frame().headBob, 100);
}

// Each row is read from a file into new settings, then saved and read once more. The second read
// guards against repairs that keep moving a value: whatever a repair produces has to be a value
// that the same repair leaves alone.
TEST(CfgLoad, RepairsAndClamps) {
    // A repair is not always a clamp: MaxPlayers 17 falls back to 8, not 16, while ServerFPS 200
    // goes to its nearer bound, 120. A mouse sensitivity between 0 and 1 is multiplied by 400, so
    // 0.5 gives 200 and 0.01 gives 4; 0.001 would give 0.4, another fraction, and is raised to 1.
    // A MaxPlayers that is no number also sets MaxSpectators to 0. Names keep 16 characters, and
    // marks such as #1 are not counted among them.
    const RepairCase cases[] = {
        // Texts that old files left in number settings.
        {"Cfg.TextureQuality = \"High\"", "TextureQuality", "0"},
        {"Cfg.TimeLimit = \"x\"", "TimeLimit", "10"},
        {"Cfg.FragLimit = \"x\"", "FragLimit", "15"},
        {"Cfg.MaxPlayers = \"x\"\nCfg.MaxSpectators = 5", "MaxPlayers", "8"},
        {"Cfg.MaxPlayers = \"x\"\nCfg.MaxSpectators = 5", "MaxSpectators", "0"},
        // Other kinds that are no numbers get the same repairs.
        {"Cfg.TextureQuality = true", "TextureQuality", "0"},
        {"Cfg.TimeLimit = {20}", "TimeLimit", "10"},
        {"Cfg.FragLimit = false", "FragLimit", "15"},
        {"Cfg.MaxPlayers = {4}\nCfg.MaxSpectators = 5", "MaxPlayers", "8"},
        {"Cfg.MaxPlayers = true\nCfg.MaxSpectators = 5", "MaxSpectators", "0"},
        {"Cfg.TimeLimit = 20", "TimeLimit", "20"},
        {"Cfg.FragLimit = 30", "FragLimit", "30"},
        // Player models.
        {"Cfg.PlayerModel = \"mp-model-knight\"", "PlayerModel", "3"},
        {"Cfg.PlayerModel = \"mp-model-nobody\"", "PlayerModel", "2"},
        {"Cfg.PlayerModel = 0", "PlayerModel", "1"},
        {"Cfg.PlayerModel = 8", "PlayerModel", "1"},
        {"Cfg.PlayerModel = 7", "PlayerModel", "7"},
        {"Cfg.PlayerModel = 2.5", "PlayerModel", "1"},
        {"Cfg.PlayerModel = true", "PlayerModel", "1"},
        // Limits.
        {"Cfg.MaxFpsMP = 0", "MaxFpsMP", "125"},
        {"Cfg.MaxFpsMP = 200", "MaxFpsMP", "125"},
        {"Cfg.MaxFpsMP = 60", "MaxFpsMP", "60"},
        {"Cfg.MaxFpsMP = -5", "MaxFpsMP", "125"},
        {"Cfg.MaxFpsMP = \"fast\"", "MaxFpsMP", "125"},
        {"Cfg.MaxPlayers = 0", "MaxPlayers", "8"},
        {"Cfg.MaxPlayers = 17", "MaxPlayers", "8"},
        {"Cfg.MaxPlayers = 16", "MaxPlayers", "16"},
        {"Cfg.MaxSpectators = -1", "MaxSpectators", "0"},
        {"Cfg.MaxSpectators = 9", "MaxSpectators", "0"},
        {"Cfg.MaxSpectators = 8", "MaxSpectators", "8"},
        {"Cfg.ServerFPS = 10", "ServerFPS", "30"},
        {"Cfg.ServerFPS = 200", "ServerFPS", "120"},
        {"Cfg.ServerFPS = 60", "ServerFPS", "60"},
        {"Cfg.ServerFPS = \"abc\"", "ServerFPS", "30"},
        {"Cfg.ServerFPS = {60}", "ServerFPS", "30"},
        {"Cfg.ConnectionSpeed = \"LAN\"", "ConnectionSpeed", "5"},
        {"Cfg.ConnectionSpeed = 0", "ConnectionSpeed", "5"},
        {"Cfg.ConnectionSpeed = 6", "ConnectionSpeed", "5"},
        {"Cfg.ConnectionSpeed = 3", "ConnectionSpeed", "3"},
        {"Cfg.WheelSensitivity = -1", "WheelSensitivity", "0"},
        {"Cfg.WheelSensitivity = 5", "WheelSensitivity", "4"},
        {"Cfg.WheelSensitivity = 2.5", "WheelSensitivity", "2.5"},
        {"Cfg.MouseSensitivity = 0.5", "MouseSensitivity", "200"},
        {"Cfg.MouseSensitivity = 1", "MouseSensitivity", "1"},
        {"Cfg.MouseSensitivity = \"x\"", "MouseSensitivity", "100"},
        {"Cfg.MouseSensitivity = 0", "MouseSensitivity", "0"},
        {"Cfg.MouseSensitivity = 0.001", "MouseSensitivity", "1"},  // still a fraction once multiplied
        {"Cfg.MouseSensitivity = 1e-300", "MouseSensitivity", "1"},
        {"Cfg.MouseSensitivity = 0.01", "MouseSensitivity", "4"},
        {"Cfg.MouseSensitivity = -0.5", "MouseSensitivity", "100"},
        {"Cfg.DecalsStayTime = 1.5", "DecalsStayTime", "2"},
        {"Cfg.DecalsStayTime = 1", "DecalsStayTime", "1"},
        {"Cfg.RenderSky = true", "RenderSky", "2"},
        {"Cfg.RenderSky = false", "RenderSky", "2"},
        {"Cfg.RenderSky = 1", "RenderSky", "1"},
        {"Cfg.RenderSky = \"x\"", "RenderSky", "2"},
        {"Cfg.MessagesSayAll = {0,1,5,\"0\",-1,}", "MessagesSayAll", "{0,1,1,1,1,}"},
        {"Cfg.MessagesSayAll = 3", "MessagesSayAll", "{1,1,1,1,1,1,1,1,1,1,}"},
        {"Cfg.MessagesKeys = \"F1\"", "MessagesKeys",
         "{\"None\",\"None\",\"None\",\"None\",\"None\",\"None\",\"None\",\"None\",\"None\",\"None\",}"},
        {"Cfg.MessagesTexts = 5", "MessagesTexts", "nil"},
        {"Cfg.MessagesTexts = {\"hi\"}", "MessagesTexts", "{\"hi\",}"},
        {"Cfg.GraphicsQuality = 7", "GraphicsQuality", "6"},
        {"Cfg.GraphicsQuality = -1", "GraphicsQuality", "0"},
        {"Cfg.GraphicsQuality = 3", "GraphicsQuality", "3"},
        {"Cfg.PlayerName = \"ABCDEFGHIJKLMNOPQRSTU\"", "PlayerName", "\"ABCDEFGHIJKLMNOP\""},
        {"Cfg.PlayerName = \"#1ABCDEFGH#2IJKLMNOPQRS\"", "PlayerName", "\"#1ABCDEFGH#2IJKLMNOP\""},
        {"Cfg.PlayerName = 1234", "PlayerName", "\"1234\""},
        {"Cfg.PlayerName = true", "PlayerName", "\"true\""},
        {"Cfg.PlayerName = {1}", "PlayerName", "\"Player\""},
        {"Cfg.CrosshairSize = 4", "CrosshairSize", "3"},
        {"Cfg.CrosshairSize = 0.1", "CrosshairSize", "0.2"},
        {"Cfg.CrosshairSize = 2", "CrosshairSize", "2"},
        {"Cfg.NewPrediction = true", "NewPrediction", "nil"},
        {"Cfg.FramerateLock = 1", "FramerateLock", "nil"},
        {"Cfg.UseGamespy = true", "UseGamespy", "nil"},
        {"Cfg.PushLatency = 1", "PushLatency", "nil"},
        {"Cfg.PlayerPrediction = 1", "PlayerPrediction", "nil"},
        {"Cfg.DynamicLights = false", "DynamicLights", "0"},
        {"Cfg.DynamicLights = true", "DynamicLights", "2"},
        {"Cfg.DynamicLights = \"x\"", "DynamicLights", "1"},
        {"Cfg.OnyxEdition = true", "OnyxEdition", "false"},
        {"Cfg.StartupWeapon = -1", "StartupWeapon", "0"},
        {"Cfg.StartupWeapon = 8", "StartupWeapon", "0"},
        {"Cfg.StartupWeapon = 7", "StartupWeapon", "7"},
        {"Cfg.Language = 5", "Language", "\"english\""},
        {"Cfg.SwitchFire = true", "SwitchFire", "{false,false,false,false,false,false,false,}"},
    };
    for (const RepairCase& c : cases) {
        // New settings for each row, so that the repair of one row cannot hide a missing repair in
        // the next.
        Fixture f;
        f.WriteConfig(std::string(c.file) + "\n");
        f.S.Cfg.LoadFile();
        EXPECT_EQ(f.Cfg(c.key), c.value) << c.file;
        // A repaired value is already sound: the next start reads it unchanged.
        f.S.Cfg.Save();
        // For the sensitivity this is where a leftover fraction would show, as it would be
        // multiplied a second time.
        f.S.Cfg.LoadFile();
        EXPECT_EQ(f.Cfg(c.key), c.value) << c.file << " (read again)";
    }
}

// The five weapon lists stand or fall together: one that is not a list, holds a text, or, for
// WeaponPriority, has 14 elements instead of 15 sends all five back to their defaults.
TEST(CfgLoad, WeaponListsGoBackTogether) {
    // These three lists are sound and differ from the defaults, so a row shows at once whether
    // they were kept or reset.
    const std::string custom =
        "Cfg.BestWeapons1 = {11,0,}\nCfg.BestWeapons2 = {21,0,}\nCfg.BestNonExplosives = {31,0,}\n";
    struct Case {
        std::string file;
        bool reset;
    };
    const Case cases[] = {
        {custom + "Cfg.WeaponPriority = {72,71,62,61,52,51,42,41,32,31,22,21,12,11,}\n", true},  // 14 elements
        {custom + "Cfg.BestExplosives = {\"41\",32}\n", true},
        {custom + "Cfg.BestExplosives = 41\n", true},
        {custom + "Cfg.WeaponPriority = \"none\"\n", true},
        {custom + "Cfg.BestWeapons1 = {11,\"x\"}\n", true},
        {custom + "Cfg.BestExplosives = {32,0}\n", false},
        {custom, false},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.WriteConfig(c.file);
        f.S.Cfg.LoadFile();
        if (c.reset) {
            // The sound custom lists are checked as well as the bad one, since they must go back
            // with it.
            for (const char* key :
                 {"BestExplosives", "BestNonExplosives", "BestWeapons1", "BestWeapons2", "WeaponPriority"})
                EXPECT_EQ(f.Cfg(key), FormatValue(CCfg::Defaults().Get(key))) << c.file << key;
        } else {
            // Short lists are fine here: two elements are enough for the Best lists, and only
            // WeaponPriority is held to a length.
            EXPECT_EQ(f.Cfg("BestWeapons1"), "{11,0,}") << c.file;
            EXPECT_EQ(f.Cfg("BestNonExplosives"), "{31,0,}") << c.file;
        }
    }
}

TEST(CfgLoad, FrenchKeyboardUnlessTheFileSaysOtherwise) {
    struct Case {
        const char* file;
        const char* strafeLeft;
        const char* moveForward;
    };
    // French moves the two keys to Q and Z, each only if the file does not set that key itself.
    // The third row has the language between the two keys, so the place of the line does not
    // matter. The last row shows that the language is compared with its exact case.
    const Case cases[] = {
        {"Cfg.Language = \"french\"\n", "\"Q\"", "\"Z\""},
        {"Cfg.Language = \"french\"\nCfg.KeyPrimaryMoveForward = \"W\"\n", "\"Q\"", "\"W\""},
        {"Cfg.KeyPrimaryStrafeLeft = \"K\"\nCfg.Language = \"french\"\nCfg.KeyPrimaryMoveForward = \"L\"\n", "\"K\"",
         "\"L\""},
        {"Cfg.Language = \"english\"\n", "\"A\"", "\"W\""},
        {"Cfg.Language = \"French\"\n", "\"A\"", "\"W\""},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.WriteConfig(c.file);
        f.S.Cfg.LoadFile();
        EXPECT_EQ(f.Cfg("KeyPrimaryStrafeLeft"), c.strafeLeft) << c.file;
        EXPECT_EQ(f.Cfg("KeyPrimaryMoveForward"), c.moveForward) << c.file;
    }
    // The language held before reading counts when the file names none.
    Fixture f;
    f.S.Cfg.Set("Language", "french");
    // There is no config.ini here, and the layout still follows the language set in memory.
    f.S.Cfg.LoadFile();
    EXPECT_EQ(f.Cfg("KeyPrimaryStrafeLeft"), "\"Q\"");
}

TEST(CfgLoad, GermanSwitchesGibsOffForGood) {
    Fixture f;
    f.S.Cfg.LoadFile();
    // A read in another language leaves GlobalData absent, so the table found below comes from the
    // German one.
    EXPECT_TRUE(f.S.Tweak.AsTable()->Get("GlobalData").IsNil());
    f.WriteConfig("Cfg.Language = \"german\"\n");
    f.S.Cfg.LoadFile();
    const Table* global = f.S.Tweak.AsTable()->Get("GlobalData").AsTable();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(global->Get("DisableGibs"), Value(true));
    EXPECT_EQ(global->Get("GermanVersion"), Value(true));
    // Going back to English does not clear the flag: a read can switch gibs off, but this one does
    // not switch them on again.
    f.WriteConfig("Cfg.Language = \"english\"\n");
    f.S.Cfg.LoadFile();
    EXPECT_EQ(global->Get("DisableGibs"), Value(true));
}

TEST(CfgLoad, KeepsSettingsItDoesNotKnowAndRefusesOtherRecords) {
    Fixture f;
    // Five lines with a fault or a surprise in four of them: an unknown setting is kept, a list
    // loses its nested list, a record other than Cfg is refused, and so is a name that belongs to
    // an operation. The last line must still be read. The line numbers in the log count from 1.
    f.WriteConfig(
        "Cfg.PortSomething = 3\n"
        "Cfg.MyList = {1,\"two\",{3}}\n"
        "Game.Difficulty = 3\n"
        "Cfg.Save = 1\n"
        "Cfg.FOV = 80\n");
    f.S.Cfg.LoadFile();
    EXPECT_EQ(f.Cfg("PortSomething"), "3");
    EXPECT_EQ(f.Cfg("MyList"), "{1,\"two\",}");
    EXPECT_EQ(f.Cfg("FOV"), "80");
    EXPECT_TRUE(f.S.Cfg.Get("Save").IsNil());
    EXPECT_TRUE(f.game.Logged("config.ini:3: only Cfg settings are read"));
    EXPECT_TRUE(f.game.Logged("config.ini:4: Save is an operation of Cfg"));
    EXPECT_EQ(f.S.Game.Difficulty, 1);
}

TEST(CfgLoad, GoesThroughTheWrapperWhenOneIsInstalled) {
    Fixture f;
    f.WriteConfig("Cfg.FOV = 80\n");
    int calls = 0;
    // The wrapper takes the place of the read, so it has to call LoadFile itself. Calling Load
    // from here would enter the wrapper again without end.
    f.S.Cfg.LoadWrapper = [&](CCfg& cfg) {
        ++calls;
        cfg.LoadFile();
        cfg.Set("Language", "polish");
    };
    f.S.Cfg.Load();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(f.Cfg("FOV"), "80");
    // The wrapper sets the language after the read, so its value is the one that stays.
    EXPECT_EQ(f.Cfg("Language"), "\"polish\"");
}

// Positions count from 1. The match is by exact case, so the upper-case knight is as unknown as
// the empty name, and both give 2.
TEST(CfgFindMPModel, PositionOrTwo) {
    EXPECT_EQ(CCfg::FindMPModel("mp-model-demon"), 1);
    EXPECT_EQ(CCfg::FindMPModel("mp-model-knight"), 3);
    EXPECT_EQ(CCfg::FindMPModel("mp-model-player6"), 7);
    EXPECT_EQ(CCfg::FindMPModel("MP-MODEL-KNIGHT"), 2);
    EXPECT_EQ(CCfg::FindMPModel(""), 2);
}

TEST(CfgSave, WritesTheFormatSortedByBytes) {
    Fixture f;
    Table& t = f.S.Cfg.settings;
    // The defaults go first, so that the file holds just the settings made here and can be
    // compared whole.
    t.fields.clear();
    t.Set("Zeta", "z");
    t.Set("alpha", 1.25);
    // A scalar whose name begins with an underscore is left out of the file, whereas the list
    // _list below is written.
    t.Set("_private", 5);
    t.Set("_list", Value::List({1, 2}));
    t.Set("Flag", false);
    t.Set("Empty", Value::NewTable());
    // The third element is missing, so writing stops after the second and the 4 is lost.
    auto holed = Value::List({1, 2, Value(), 4});
    t.Set("Holed", holed);
    t.Set("Mixed", Value::List({"a", Value::List({1}), true, 0.1, 1e20, -3}));
    // The length is given because the text holds a zero byte, at which a plain literal would end.
    t.Set("Text", std::string("q\"b\\n\nz\0e", 9));
    // This number has 15 digits and 14 are written, so it is rounded and takes an exponent:
    // 1.2345678901235e+14.
    t.Set("Big", 123456789012346.0);
    // From here on come three settings that no line can hold: a name with a space, an infinite
    // number and a list with NaN in it. Each is logged and skipped, and the rest of the file is
    // still written.
    t.Set("bad key", 1);
    t.Set("NotFinite", std::numeric_limits<double>::infinity());
    t.Set("ListNaN", Value::List({1, std::nan("")}));
    f.S.Cfg.Save();
    const auto file = testsupport::ReadFile(f.ConfigPath());
    ASSERT_TRUE(file);
    // Sorting by bytes puts capitals before the underscore and the underscore before small
    // letters, hence Zeta, _list, alpha.
    EXPECT_EQ(*file,
              "Cfg.Big = 1.2345678901235e+14\n"
              "Cfg.Empty = {}\n"
              "Cfg.Flag = false\n"
              "Cfg.Holed = {1,2,}\n"
              "Cfg.Mixed = {\"a\",true,0.1,1e+20,-3,}\n"
              "Cfg.Text = \"q\\\"b\\\\n\\\nz\\000e\"\n"
              "Cfg.Zeta = \"z\"\n"
              "Cfg._list = {1,2,}\n"
              "Cfg.alpha = 1.25\n");
    EXPECT_TRUE(f.game.Logged("\"bad key\" cannot be written"));
    EXPECT_TRUE(f.game.Logged("\"NotFinite\" cannot be written"));
    EXPECT_TRUE(f.game.Logged("\"ListNaN\" cannot be written"));
}

TEST(CfgSave, EachValueWritesItsLineAndReadsBackEqual) {
    struct Case {
        Value value;
        std::string line;  // the value part of the setting's line
    };
    // With 14 digits 0.1 + 0.2 is written as 0.3, so a number may read back slightly changed; what
    // has to hold is that it writes the same line again. A zero byte takes three digits so that a
    // digit after it stays apart: \0007 is the zero byte and then the character 7.
    const Case cases[] = {
        // Numbers: general notation, at most 14 significant digits, no trailing zeros.
        {Value(77), "77"},
        {Value(0.4), "0.4"},
        {Value(0.1), "0.1"},
        {Value(-3), "-3"},
        {Value(0.0), "0"},
        {Value(-0.0), "-0"},
        {Value(0.1 + 0.2), "0.3"},
        {Value(1.0 / 3), "0.33333333333333"},
        {Value(12345678901234.0), "12345678901234"},
        {Value(987654321098765.4), "9.8765432109877e+14"},
        {Value(1e20), "1e+20"},
        {Value(1e-5), "1e-05"},
        {Value(5e-324), "4.9406564584125e-324"},
        {Value(1.7976931348623157e308), "1.7976931348623e+308"},
        // Booleans.
        {Value(true), "true"},
        {Value(false), "false"},
        // Strings: a backslash before each quote, backslash and line feed; a zero byte as \000.
        {Value("Red"), "\"Red\""},
        {Value(""), "\"\""},
        {Value("say \"hi\""), "\"say \\\"hi\\\"\""},
        {Value("C:\\x\\"), "\"C:\\\\x\\\\\""},
        {Value("a\nb"), "\"a\\\nb\""},
        {Value(std::string{'a', '\0', '7'}), "\"a\\0007\""},
        {Value("cr\rtab\t\xE9"), "\"cr\rtab\t\xE9\""},
        // Lists: scalars up to the first missing element, each followed by a comma.
        {Value::NewTable(), "{}"},
        {Value::List({0, 41, 32}), "{0,41,32,}"},
        {Value::List({"a", true, 0.5}), "{\"a\",true,0.5,}"},
        {Value::List({1, Value::List({2}), 3}), "{1,3,}"},
        {Value::List({1, Value(), 3}), "{1,}"},
        {Value::List({Value::List({1})}), "{}"},
        {Value::List({"x\ny"}), "{\"x\\\ny\",}"},
    };
    for (const Case& c : cases) {
        Fixture f;
        // Without this the defaults would be written too, and the file could not be compared with
        // a single line.
        f.S.Cfg.settings.fields.clear();
        f.S.Cfg.Set("Key", c.value);
        f.S.Cfg.Save();
        const std::string written = "Cfg.Key = " + c.line + "\n";
        EXPECT_EQ(*testsupport::ReadFile(f.ConfigPath()), written) << c.line;
        // Read back at the next start, the setting writes the same line again.
        auto next = f.Restart();
        next->S->Cfg.LoadFile();
        EXPECT_EQ("Cfg.Key = " + next->Cfg("Key") + "\n", written) << c.line;
        // A line that the reader finds fault with would be logged, so an empty log means that it
        // understood what the writer made.
        EXPECT_TRUE(next->engine.LogLines().empty()) << c.line;
    }
}

TEST(CfgSave, DefaultsWriteTheStatedLines) {
    Fixture f;
    f.S.Cfg.Save();
    const auto lines = Lines(*testsupport::ReadFile(f.ConfigPath()));
    // Sorting whole lines agrees with sorting the names, because the space after a name is lower
    // than a letter, a digit or an underscore.
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
    // One line for each setting: no default is left out as unwritable, and none holds a text that
    // spans lines.
    EXPECT_EQ(lines.size(), f.S.Cfg.settings.fields.size());
    for (const char* line :
         {"Cfg.BestExplosives = {0,41,32,}", "Cfg.BrightskinEnemy = \"Red\"", "Cfg.AmbientVolume = 77",
          "Cfg.DecalsStayTime = 0.4", "Cfg.DisturbSound3DFreq = 0.1", "Cfg.Fullscreen = true"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

TEST(CfgSave, SavingTwiceGivesTheSameBytesAndReadsBackEqual) {
    Fixture f;
    // Ten bytes with a quote, a backslash, a line feed, a zero byte and a carriage return in them,
    // and below the 16 characters at which a read would cut the name.
    f.S.Cfg.Set("PlayerName", std::string("a\"b\\c\nd\0e\r", 10));
    f.S.Cfg.Set("Bind_F5", "bind F6 bind");
    // Written as 0.3, it reads back as 0.3 and not as the sum, and the bytes of the next save are
    // still the same.
    f.S.Cfg.Set("Odd", 0.1 + 0.2);
    f.S.Cfg.Set("ServerMaps", Value::List({"DM_Sacred", "C:\\maps\\\"x\""}));
    f.S.Cfg.Save();
    const std::string first = *testsupport::ReadFile(f.ConfigPath());
    f.S.Cfg.Save();
    EXPECT_EQ(*testsupport::ReadFile(f.ConfigPath()), first);

    auto next = f.Restart();
    next->S->Cfg.LoadFile();
    // Saving after the restart shows that neither the repairs nor the reader changed a value on
    // the way.
    next->S->Cfg.Save();
    EXPECT_EQ(*testsupport::ReadFile(f.ConfigPath()), first);
    // Elements count from 1, so this is the one with the backslashes and quotes.
    EXPECT_EQ(next->S->Cfg.Get("ServerMaps").AsTable()->At(2).AsString(), "C:\\maps\\\"x\"");
    EXPECT_TRUE(next->engine.LogLines().empty());
}

TEST(CfgSave, ALongListIsWrittenUpToItsFirstHoleAndReadsBackWhole) {
    Fixture f;
    constexpr std::size_t n = 100000;
    auto list = std::make_shared<Table>();
    for (std::size_t i = 0; i < n; ++i) list->list.emplace_back("DM_Map" + std::to_string(i));
    // An empty value is the hole, and the element after it must not reach the file.
    list->list.emplace_back();
    list->list.emplace_back("after the hole");
    f.S.Cfg.Set("ServerMaps", Value(list));
    f.S.Cfg.Save();
    auto next = f.Restart();
    next->S->Cfg.LoadFile();
    const Table* read = next->S->Cfg.Get("ServerMaps").AsTable();
    ASSERT_NE(read, nullptr);
    // Exactly n elements: the read list ends before the hole, and the list was not cut short by
    // its length.
    ASSERT_EQ(read->list.size(), n);
    EXPECT_EQ(read->list.front(), Value("DM_Map0"));
    EXPECT_EQ(read->list.back(), Value("DM_Map99999"));
    EXPECT_EQ(next->S->Cfg.SavedText(), *testsupport::ReadFile(f.ConfigPath()));
}

TEST(CfgSave, AFailedWriteWarnsAndKeepsTheOldFile) {
    Fixture f;
    f.WriteConfig("Cfg.FOV = 80\n");
    // With the final build off, the warning is expected in the editor's output as well as in the
    // log.
    f.game.engine.SetFinalBuild(false);
    // The write itself fails here, whereas the next test makes the file read-only.
    f.game.engine.SetWritesFail(true);
    f.S.Cfg.Set("FOV", 100);
    f.S.Cfg.Save();
    // The old text is whole, so a failed save must not have emptied or partly overwritten the
    // file.
    EXPECT_EQ(*testsupport::ReadFile(f.ConfigPath()), "Cfg.FOV = 80\n");
    EXPECT_TRUE(f.game.Logged("WARNING: config.ini is read-only. Configuration not saved."));
    const auto& out = f.game.engine.EditorOutput();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], "0.00: WARNING: config.ini is read-only. Configuration not saved.");
    // Only the file is left behind; the running game keeps the new setting of 100.
    EXPECT_EQ(f.Cfg("FOV"), "100");
    EXPECT_TRUE(f.game.engine.MsgBoxes().empty());
}

TEST(CfgSave, AReadOnlyFileIsRefusedWithTheWarning) {
    Fixture f;
    f.WriteConfig("Cfg.FOV = 80\n");
    // This replaces all of the file's permissions, so no right to write is left for anyone.
    std::filesystem::permissions(f.ConfigPath(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    f.S.Cfg.Save();
    EXPECT_EQ(*testsupport::ReadFile(f.ConfigPath()), "Cfg.FOV = 80\n");
    EXPECT_TRUE(f.game.Logged("WARNING: config.ini is read-only."));
}

TEST(CfgKeys, ClearKeyBindingFreesTheKeyEverywhere) {
    Fixture f;
    Cfg_ClearKeyBinding(f.S, "W");  // held by KeyPrimaryMoveForward by default
    EXPECT_EQ(f.Cfg("KeyPrimaryMoveForward"), "\"None\"");

    // The default of KeyAlternativeAlternativeFire holds the same key, so two actions, two message
    // slots and one stored bind have to be freed together.
    f.S.Cfg.Set("KeyAlternativeJump", "Right Ctrl");
    f.S.Cfg.Set("MessagesKeys", Value::List({"F1", "Right Ctrl", "None", "Right Ctrl"}));
    // Stored binds go by the engine's name of the key, RCTRL, while the actions hold its label,
    // Right Ctrl, so freeing the key has to match both.
    f.S.Cfg.Set("Bind_RCTRL", "bind F1 bind");
    f.S.Cfg.Set("Bind_F1", "bind F2 bind");
    // The same text in a setting that is no key setting; it is checked below to stay as it is.
    f.S.Cfg.Set("MyRightCtrl", "Right Ctrl");
    Cfg_ClearKeyBinding(f.S, "Right Ctrl");
    EXPECT_EQ(f.Cfg("KeyAlternativeAlternativeFire"), "\"None\"");
    EXPECT_EQ(f.Cfg("KeyAlternativeJump"), "\"None\"");
    EXPECT_EQ(f.Cfg("MessagesKeys"), "{\"F1\",\"None\",\"None\",\"None\",}");
    EXPECT_EQ(f.Cfg("Bind_RCTRL"), "nil");
    EXPECT_EQ(f.Cfg("Bind_F1"), "\"bind F2 bind\"");
    EXPECT_EQ(f.Cfg("MyRightCtrl"), "\"Right Ctrl\"");
    // It saved.
    const std::string file = *testsupport::ReadFile(f.ConfigPath());
    EXPECT_NE(file.find("Cfg.KeyAlternativeJump = \"None\"\n"), std::string::npos);
    // A bind is removed and not set to "None", so it leaves no line in the file.
    EXPECT_EQ(file.find("Bind_RCTRL"), std::string::npos);
}

TEST(CfgKeys, ARunTimeBindIsSavedInPlaceAndBoundAtTheNextStart) {
    Fixture f;
    f.S.Cfg.Set("Bind_F5", "bind F6 bind");
    f.S.Cfg.Save();
    const auto lines = Lines(*testsupport::ReadFile(f.ConfigPath()));
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
    const auto it = std::find(lines.begin(), lines.end(), "Cfg.Bind_F5 = \"bind F6 bind\"");
    ASSERT_NE(it, lines.end());
    // The bind sits where its bytes put it, e before i before l: BestWeapons2, Bind_F5, Bloom. It
    // is not added at the end.
    EXPECT_EQ(*(it - 1), "Cfg.BestWeapons2 = {12,0,72,71,62,61,52,51,42,41,32,31,22,21,11,}");
    EXPECT_EQ(*(it + 1), "Cfg.Bloom = true");

    auto next = f.Restart();
    // The settings have to be loaded before the stored binds can be handed to the engine.
    next->S->Cfg.Load();
    Cfg_BindKeyCommands(*next->S);
    // The engine holds the command with a backslash in front, while the stored setting has none.
    EXPECT_EQ(next->engine.KeyBinds(), (std::map<std::string, std::string>{{"F5", "\\bind F6 bind"}}));
    EXPECT_EQ(next->Cfg("Bind_F5"), "\"bind F6 bind\"");
    EXPECT_EQ(next->Cfg("KeyPrimaryQuickSave"), "\"None\"") << "the bind took F5 from quick save";
    // Binding at the start is silent, unlike a command that a player types.
    EXPECT_TRUE(next->engine.ConsoleMessages().empty());
}

TEST(CfgKeys, StoredBindsSurviveStartAfterStartByteForByte) {
    testsupport::TempDir home("host");
    const host::Options opt = HostOptions(home);
    std::ostringstream out;
    {
        // The first host ends with this block, so the starts below know of the binds only through
        // the file.
        host::Host first(opt, out);
        ASSERT_TRUE(first.RunLine("console bind F5 bind F6 bind"));
        ASSERT_TRUE(first.RunLine("console bind F7 bind F8 bind"));
    }
    // Reads the file anew at each call, so it shows what the latest host left there.
    const auto file = [&] { return *testsupport::ReadFile(home.path() / "config.ini"); };
    const std::string saved = file();
    ASSERT_NE(saved.find("Cfg.Bind_F5 = \"bind F6 bind\"\n"), std::string::npos);
    ASSERT_NE(saved.find("Cfg.Bind_F7 = \"bind F8 bind\"\n"), std::string::npos);
    const std::map<std::string, std::string> bound = {{"F5", "\\bind F6 bind"}, {"F7", "\\bind F8 bind"}};
    // Several starts in a row, because an error that adds or drops a little, such as one more
    // backslash each time, may show only after the second.
    for (int start = 2; start <= 4; ++start) {
        host::Host next(opt, out);
        EXPECT_EQ(next.Engine().KeyBinds(), bound) << "start " << start;
        EXPECT_TRUE(file() == saved) << "start " << start << " changed config.ini";
    }
    // A later save, here of freeing a key that nothing holds, writes both binds too.
    host::Host last(opt, out);
    // Freeing a key saves even if no setting held it, so this rewrites the file, and the result
    // has to be the same bytes.
    Cfg_ClearKeyBinding(last.S(), "F10");
    EXPECT_TRUE(file() == saved);
}

TEST(CfgKeys, StoredBindsThatCannotBindStayStored) {
    Fixture f;
    f.WriteConfig(
        "Cfg.Bind_NOSUCHKEY = \"bind F1 bind\"\n"
        "Cfg.Bind_F6 = \"nosuchcommand 1\"\n"
        "Cfg.Bind_F7 = \"\"\n"
        "Cfg.Bind_F8 = true\n"
        "Cfg.Bind_F9 = \"bind F10 bind\"\n"
        "Cfg.Bind_ = \"F11 bind\"\n");
    f.S.Cfg.Load();
    // Only F9 has a known key and a usable command. The others fail by an unknown key, an unknown
    // command, an empty text and a value that is no text. The last has no key in its name, and its
    // text must not be taken for the key F11 followed by a command.
    Cfg_BindKeyCommands(f.S);
    EXPECT_EQ(f.game.engine.KeyBinds(), (std::map<std::string, std::string>{{"F9", "\\bind F10 bind"}}));
    EXPECT_EQ(f.Cfg("Bind_"), "\"F11 bind\"") << "a record without a key binds no key";
    EXPECT_EQ(f.Cfg("Bind_F11"), "nil");
    // A bind that cannot be used now is left stored, so a later save does not lose what the user
    // wrote.
    EXPECT_EQ(f.Cfg("Bind_NOSUCHKEY"), "\"bind F1 bind\"");
    EXPECT_EQ(f.Cfg("Bind_F6"), "\"nosuchcommand 1\"");
    EXPECT_EQ(f.Cfg("Bind_F7"), "\"\"");
    EXPECT_EQ(f.Cfg("Bind_F8"), "true");
    EXPECT_EQ(f.Cfg("Bind_F9"), "\"bind F10 bind\"");
    EXPECT_TRUE(f.game.engine.ConsoleMessages().empty());
}

TEST(CfgKeys, ABindWhoseKeyCannotFormALineIsNotWritten) {
    Fixture f;
    // Gives the engine a key whose name has a star in it, a character that cannot stand in the
    // name of a setting.
    f.game.engine.AddKeyName("Num*", "Num Star");
    f.S.Console.OnCommand("bind Num* bind F6 bind");
    // The bind works for this run, under the name in capitals, although it cannot be saved.
    EXPECT_EQ(f.game.engine.KeyBinds().at("NUM*"), "\\bind F6 bind");
    const std::string file = *testsupport::ReadFile(f.ConfigPath());
    EXPECT_EQ(file.find("NUM*"), std::string::npos);
    EXPECT_NE(file.find("Cfg.BestExplosives = {0,41,32,}\n"), std::string::npos) << "the other lines are written";
    EXPECT_TRUE(f.game.Logged("\"Bind_NUM*\" cannot be written"));
    // What was written reads back whole.
    auto next = f.Restart();
    next->S->Cfg.LoadFile();
    EXPECT_TRUE(next->engine.LogLines().empty());
}

// Bad files: each names settings that a valid line of the same file sets; those must survive.
TEST(CfgBadInput, NeverCrashesNorLosesAValidLine) {
    // Both values differ from the defaults, so finding them means that the lines were read.
    const std::string valid = "Cfg.FOV = 80\nCfg.PlayerName = \"Ok\"\n";
    std::string binary;
    // The formula gives the same bytes at each run. As 7919 is odd, 256 steps in a row give each
    // byte value once, so the 4096 bytes hold each value 16 times, line feeds and zero bytes
    // included.
    for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 7919 + 13) % 256));
    struct Case {
        std::string name, text;
        bool valid;  // whether `valid` is part of it
    };
    // A string or list that is never closed must end with its own fault and not swallow the valid
    // lines after it. The 100000 open braces would exhaust the stack of a reader that went one
    // call deeper for each.
    const Case cases[] = {
        {"empty", "", false},
        {"only blanks", "\n\n  \n", false},
        {"binary", binary, false},
        {"binary then valid", binary + "\n" + valid, true},
        {"valid then binary", valid + binary, true},
        {"truncated in a string", valid + "Cfg.ServerName = \"half", true},
        {"truncated in a string that spans lines", "Cfg.ServerName = \"half\\\n" + valid, true},
        {"truncated in a list", valid + "Cfg.BestWeapons1 = {11, 12,", true},
        {"list open over valid lines", "Cfg.BestWeapons1 = {11,\n" + valid, true},
        {"megabyte line", valid + "Cfg.ServerName = \"" + std::string(1 << 20, 'x') + "\"\n", true},
        {"megabyte garbage line", std::string(1 << 20, '!') + "\n" + valid, true},
        {"deep nesting", "Cfg.Deep = " + std::string(100000, '{') + "\n" + valid, true},
        {"unknown settings", "Cfg.NoSuchThing = 1\nCfg.Other = {x = 1}\n" + valid, true},
        {"statements", "os.execute(\"rm -rf /\")\nCfg.FOV = dofile(\"x\")\n" + valid, true},
        {"crlf", "Cfg.FOV = 80\r\nCfg.PlayerName = \"Ok\"\r\n", true},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.WriteConfig(c.text);
        f.S.Cfg.LoadFile();
        if (c.valid) {
            EXPECT_EQ(f.Cfg("FOV"), "80") << c.name;
            EXPECT_EQ(f.Cfg("PlayerName"), "\"Ok\"") << c.name;
        } else {
            // With no valid line the default of 95 stays.
            EXPECT_EQ(f.Cfg("FOV"), "95") << c.name;
        }
        // Some of the files break off inside this list, and then the default must stand rather
        // than the part that was read.
        EXPECT_EQ(f.Cfg("BestWeapons1"), FormatValue(CCfg::Defaults().Get("BestWeapons1"))) << c.name;
        // What was read saves and reads again.
        f.S.Cfg.Save();
        auto next = f.Restart();
        next->S->Cfg.LoadFile();
        // The comparison is between what was kept in memory and what came back from the file, so
        // it also covers odd settings that the bad text may have left.
        EXPECT_EQ(next->S->Cfg.SavedText(), f.S.Cfg.SavedText()) << c.name;
    }
}

TEST(CfgBadInput, EachBadLineIsLoggedOnceThoughStartUpReadsTwice) {
    testsupport::TempDir home("host");
    std::string binary;
    for (int i = 0; i < 4096; ++i) binary.push_back(static_cast<char>((i * 7919 + 13) % 256));
    // The line feed after the binary part puts the two following lines on their own, so one is
    // refused and the other read.
    testsupport::WriteFile(home.path() / "config.ini", binary + "\nGame.GOD = true\nCfg.FOV = 80\n");
    std::ostringstream out;
    host::Host h(HostOptions(home), out);
    std::map<std::string, int> logged;
    // Counts each message that begins with the file's name, so one that a second read repeated
    // would show as 2.
    for (const std::string& line : h.Engine().LogLines())
        if (line.rfind("config.ini:", 0) == 0) ++logged[line];
    ASSERT_GT(logged.size(), 1u);
    EXPECT_EQ(logged.count("config.ini:" + std::to_string(std::count(binary.begin(), binary.end(), '\n') + 2) +
                           ": only Cfg settings are read; line skipped"),
              1u);
    for (const auto& [line, times] : logged) EXPECT_EQ(times, 1) << line;
    EXPECT_TRUE(h.RunLine("expect Cfg.FOV 80"));

    // Read again unchanged, the file says nothing new; once changed, its bad lines are told.
    const std::size_t before = h.Engine().LogLines().size();
    // The same text is read a third time and must add no message.
    h.S().Cfg.Load();
    EXPECT_EQ(h.Engine().LogLines().size(), before);
    testsupport::WriteFile(home.path() / "config.ini", "Cfg.FOV = 70\nnot a line\n");
    h.S().Cfg.Load();
    ASSERT_EQ(h.Engine().LogLines().size(), before + 1);
    // Only the second line of the new file is bad, and its number is counted from the start of
    // that file.
    EXPECT_EQ(h.Engine().LogLines().back(), "config.ini:2: expected '.' after the record name");
}

TEST(CfgBadInput, SavedFixtureFilesRead) {
    // Hand-made files kept beside the tests.
    const std::filesystem::path dir = std::filesystem::path(GRIMVANE_SOURCE_DIR) / "tests/Main/CfgFixtures";
    // Counted so that an empty folder fails the test instead of passing without a check.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        Fixture f;
        // Each file is copied into a home folder of its own, so reading works on the copy and the
        // kept file stays as it is.
        testsupport::WriteFile(f.ConfigPath(), *testsupport::ReadFile(entry.path()));
        f.S.Cfg.LoadFile();
        // Whatever else a file in that folder holds, it has to set FOV to 80 in a line that can be
        // read.
        EXPECT_EQ(f.Cfg("FOV"), "80") << entry.path();
        ++files;
    }
    EXPECT_GT(files, 0);
}

TEST(CfgHost, LoadsAtStartAndCallsLoadAndSave) {
    testsupport::TempDir home("host");
    testsupport::WriteFile(home.path() / "config.ini", "Cfg.FOV = 80\n");
    std::ostringstream out;
    host::Host h(HostOptions(home), out);
    EXPECT_TRUE(h.RunLine("expect Cfg.FOV 80"));
    EXPECT_TRUE(h.RunLine("call Cfg:Save"));
    // The file held one line before; the save writes the defaults as well.
    EXPECT_NE(testsupport::ReadFile(home.path() / "config.ini")->find("Cfg.BestExplosives = {0,41,32,}\n"),
              std::string::npos);
    // The file is changed behind the host's back, so the 70 below can only come from the load that
    // follows.
    testsupport::WriteFile(home.path() / "config.ini", "Cfg.FOV = 70\n");
    EXPECT_TRUE(h.RunLine("call Cfg:Load"));
    EXPECT_TRUE(h.RunLine("expect Cfg.FOV 70"));
    // Asks for the outcome of the expect lines as a whole, and shows the host's output if one of
    // them did not hold.
    EXPECT_TRUE(h.ExpectationsHeld()) << out.str();
}

}  // namespace
}  // namespace grim
