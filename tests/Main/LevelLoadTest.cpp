// Loading a level: the bundled first level, names from outside, the object loader's mode rules,
// the expansion and its cards, bad level folders, the loading screen's counts and the map size.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "Main/LevelWorld.h"
#include "port/Loader.h"
#include "stock/StockClasses.h"

namespace grim::test {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Collects the name of every object that Elements visits into a sorted set, so tests compare what
// is registered regardless of load order. Two objects with equal names would show up as one.
std::set<std::string> Registered(Session& s) {
    std::set<std::string> out;
    s.GObjects.Elements([&](CObject& o) { out.insert(o._Name); });
    return out;
}

TEST(LevelLoad, TheFirstCampaignLevelOfTheBundledData) {
    // This test reads the data folder of the source tree, while the others write their own small
    // levels through LevelWorld. Changing the bundled level therefore changes the numbers expected
    // below.
    headless::HeadlessEngine eng(std::filesystem::path(GRIMVANE_SOURCE_DIR) / "data");
    Session s(eng.engine());
    RunLoader(s);
    s.Game.Init();
    // LoadLevel returns an optional: std::nullopt after a load that went through, 0 for a name it
    // refuses. The assert stops the test here, because the checks below make no sense without a
    // level.
    ASSERT_EQ(s.Game.LoadLevel("C1L4_Cemetery"), std::nullopt);
    const CGame& g = s.Game;
    // Comparing two vectors lets one failure show all eight totals side by side. The order of the
    // values must match the order of the fields listed here.
    EXPECT_EQ(std::vector<int>({g.TotalActors, g.TotalSouls, g.TotalSecrets, g.TotalMoney, g.TotalHolyItems,
                                g.TotalAmmo, g.TotalArmor, g.TotalDestroyed}),
              std::vector<int>({10, 9, 1, 46, 1, 1, 1, 3}));
    // The same 21 comes back in both loading screen sums further down, so the three lines have to
    // change together when an object file is added or removed.
    EXPECT_EQ(g.ObjectFilesLoaded, 21);
    // CurrLevel is not the number in the folder name: C1L4_Cemetery gives 1 here, and
    // C1L2_Atrium_Complex gives 2 in the test about the cards.
    EXPECT_EQ(g.CurrLevel, 1);
    EXPECT_EQ(g.CurrChapter, 1);
    EXPECT_EQ(s.Levels, &LevelsMain());
    EXPECT_FALSE(g.AddOn);
    EXPECT_TRUE(g.LevelStarted);
    EXPECT_TRUE(g.GameInProgress);
    // A loaded level counts as started and in progress, but Active stays off after the load alone.
    EXPECT_FALSE(g.Active);
    EXPECT_EQ(s.Lev->_Name, "C1L4_Cemetery");
    EXPECT_EQ(s.Lev->PlayerLightTemplate, "PlayerLight_Cemetery.CLight");
    EXPECT_EQ((Vec3{s.PX, s.PY, s.PZ}), (Vec3{0, 1.8, -32}));
    // The map and its named entities, set up from the map-entity files.
    EXPECT_EQ(eng.LoadedMap(), "../Data/Maps/C1L4_Cemetery.map");
    EXPECT_EQ(eng.MapEntityCount(), 6u);
    // Six entities exist after the load, but only two belong to the level's MapEntities.
    EXPECT_EQ(s.Lev->MapEntities.size(), 2u);
    EXPECT_EQ(eng.GetPosition(eng.FindEntityByName("Fog_Graves")), (Vec3{0, 0.3, 0}));
    // The loading screen: one step for the level file and one per object file.
    EXPECT_EQ(eng.LoadingScreen().steps, 1 + 2 + 21);
    // The bar ends at 22 while the total is 24, because two of the counted steps do not move it.
    // The two sums must not be made equal.
    EXPECT_EQ(eng.LoadingScreen().progress, 1 + 21);
    EXPECT_FALSE(eng.LoadingScreen().active);
    EXPECT_EQ(eng.LoadingScreen().sketch, "HUD/Map/sketch_cmentarz");
    // Music, the placed sounds and the start sound.
    std::vector<std::string> sounds;
    // Only the names are gathered, since the checks ask whether a sound is present and not when or
    // in which order it was started.
    for (const auto& p : eng.Sounds()) sounds.push_back(p.name);
    EXPECT_THAT(sounds, Contains("music/cemetery_night"));
    EXPECT_THAT(sounds, Contains("ambient/bell_tower"));
    EXPECT_THAT(sounds, Contains("ambient/wind_graves"));
    EXPECT_THAT(sounds, Contains("misc/startlevel"));
    EXPECT_THAT(eng.WarmUps(), ElementsAre(10));
    EXPECT_THAT(eng.EditorMessages().back(), (std::pair<std::string, std::string>{"SelectObject", "C1L4_Cemetery"}));
    // The streamed operand is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(eng.LogLines().empty()) << eng.LogLines().front();
}

// Each refused name has to leave no trace: the old level object stays, no loading screen opens,
// and the two query functions answer 0 just as the loader does.
TEST(LevelLoad, ANameFromOutsideIsRefusedAsNotFound) {
    LevelWorld w;
    w.WriteLevel("Real");
    // A complete level named Real exists, so names such as "../Levels/Real" and "Real/" point at a
    // real folder and are refused for their form, not because nothing is there.
    w.Write("Levels/Real/CItem/Coin.CItem", "o.Value = 1\n");
    w.Write("Levels/Stray.CLevel", "o.Map = \"x\"\n");  // "." would make the levels folder a level
    for (const std::string name :
         {"", "..", ".", "../Levels/Real", "Real/..", "Levels/Real", "a\\Real", "Real/", "Missing"}) {
        EXPECT_EQ(w.Game().LoadLevel(name), 0) << name;
        EXPECT_EQ(w.Console().back(), "Level '" + name + "' not found!!!");
        // "NoName" is the level object from before the first load. Seeing it after each round
        // shows that a refusal does not replace Lev.
        EXPECT_EQ(w.s->Lev->_Name, "NoName") << name;
        EXPECT_EQ(w.eng.LoadingScreen().opened, 0);
        EXPECT_EQ(w.Game().CountLevelElems(name), 0);
        EXPECT_EQ(Game_GetLevelMapSize(*w.s, name), 0);
    }
    // The plain name still loads after nine refusals, which proves that the world is sound and
    // that a refused call does not block a later one.
    EXPECT_EQ(w.Game().LoadLevel("Real"), std::nullopt);
    EXPECT_EQ(w.s->Lev->_Name, "Real");
}

TEST(LevelLoad, AFolderWithoutALevelFileIsNoLevel) {
    LevelWorld w;
    w.Write("Levels/Empty/CItem/Coin.CItem", "o.Value = 1\n");
    // The text file has the folder's name and valid level content, so only its extension keeps it
    // from counting as a level file.
    w.Write("Levels/Empty/Empty.txt", "o.Map = \"x\"\n");
    EXPECT_EQ(w.Game().LoadLevel("Empty"), 0);
    EXPECT_EQ(w.Console().back(), "Level 'Empty' not found!!!");
    // The coin in the folder is a proper object file. A count of 0 shows that objects are not
    // loaded before a level file has been found.
    EXPECT_EQ(w.s->GObjects.LiveCount(), 0u);
    EXPECT_EQ(w.s->Lev->_Name, "NoName");
}

TEST(LevelLoad, TheLevelObjectTakesTheFirstLevelFilesNameAndItsTemplatesAreForThisLevelOnly) {
    LevelWorld w;
    // B is written before A, yet the level becomes A with A's Pos of {4, 5, 6}. Neither the order
    // of writing nor the folder name Crypt decides the level object's name.
    w.Write("Levels/Crypt/B.CLevel", "o.Pos = {1, 2, 3}\n");
    w.Write("Levels/Crypt/A.CLevel", "o.Pos = {4, 5, 6}\no.Map = \"crypt.map\"\no.Gloom = 0.7\n");
    w.Write("Levels/Crypt/Templates/Deep/Down/Skull.CItem", "o.Value = 3\n");
    // Skull_1 has no Value of its own. The 3 in TotalMoney comes from the template two folders
    // down, so it also proves that nested level templates are read before the objects are counted.
    w.Write("Levels/Crypt/CItem/Skull_1.CItem", "o.BaseObj = \"Skull.CItem\"\n");
    w.WriteLevel("Other");
    ASSERT_EQ(w.Game().LoadLevel("Crypt"), std::nullopt);
    EXPECT_EQ(w.s->Lev->_Name, "A");
    EXPECT_EQ(w.s->LevelGlobals.at("A"), w.s->Lev);
    EXPECT_EQ(w.s->Lev->Pos, (Vec3{4, 5, 6}));
    EXPECT_EQ(w.s->Lev->GetField("Gloom"), Value(0.7));  // a field no class declares is kept
    EXPECT_EQ(w.Game().TotalMoney, 3);
    EXPECT_TRUE(w.s->Templates.Find("Skull.CItem"));
    // The path table is keyed by the bare name, whereas Templates.Find takes the name with its
    // class extension.
    EXPECT_EQ(w.s->TemplatesPaths.at("Skull"), "../Data/Levels/Crypt/Templates/Deep/Down/Skull.CItem");
    ASSERT_EQ(w.Game().LoadLevel("Other"), std::nullopt);
    // Loading another level drops the templates of the previous one, so a template with the same
    // name cannot leak from level to level.
    EXPECT_FALSE(w.s->Templates.Find("Skull.CItem"));
    EXPECT_EQ(w.s->LevelGlobals.count("A"), 1u);  // the old level's global stays
}

// One machine setup with the two settings the loader looks at, and the names of the objects that
// must be registered afterwards.
struct ModeCase {
    const char* what;
    int mode;
    bool dedicated;
    const char* gameMode;
    bool powerups;
    std::set<std::string> kept;
    int steps;  // the loading screen's total
};

TEST(LevelLoad, TheObjectLoaderKeepsWhatTheMachinesModeRulesKeep) {
    // The eight object files that each round writes. Each one stands for a different rule, so a
    // name missing from the result points at the rule that dropped it.
    const std::set<std::string> all = {"Fx_Light",   "Plain_Box",  "Teleporter", "Area_Trigger",
                                       "Shown_Item", "Voosh_Item", "LB_Item",    "Power_Item"};
    // The single game row has Voosh on and power-ups off and still keeps all eight, so those
    // settings count only in multiplayer. LB_Item needs The Light Bearer on a server. The client's
    // total counts one of the eight files and the dedicated server's total seven, leaving out the
    // light.
    const ModeCase cases[] = {
        {"single game", GModes::SingleGame, false, "Voosh", false, all, 1 + 8},
        {"client",
         GModes::MultiplayerClient,
         false,
         "Free For All",
         true,
         {"Fx_Light", "Teleporter", "Area_Trigger", "Shown_Item"},
         1 + 1},
        {"listen server",
         GModes::MultiplayerServer,
         false,
         "Free For All",
         true,
         {"Fx_Light", "Plain_Box", "Teleporter", "Area_Trigger", "Shown_Item", "Voosh_Item", "Power_Item"},
         1 + 8},
        {"listen server, Voosh, no power-ups",
         GModes::MultiplayerServer,
         false,
         "Voosh",
         false,
         {"Fx_Light", "Plain_Box", "Teleporter", "Area_Trigger", "Shown_Item"},
         1 + 8},
        {"listen server, The Light Bearer", GModes::MultiplayerServer, false, "The Light Bearer", true, all, 1 + 8},
        {"dedicated server",
         GModes::DedicatedServer,
         true,
         "Free For All",
         true,
         {"Plain_Box", "Teleporter", "Area_Trigger", "Shown_Item", "Voosh_Item", "Power_Item"},
         1 + 7},
    };
    for (const ModeCase& c : cases) {
        // Each case gets a fresh world, so no object, template or setting carries over from the
        // row before.
        LevelWorld w({.mode = c.mode, .dedicated = c.dedicated});
        // Teleporter differs from Plain_Box by being based on this template. That is why a client
        // keeps the one box and drops the other.
        w.Write("LScripts/Templates/Teleport.CBox", "o.Size = {1, 2, 1}\n");
        w.WriteLevel("Arena");
        w.Write("Levels/Arena/CLight/Fx_Light.CLight", "o.Range = 4\n");
        w.Write("Levels/Arena/CBox/Plain_Box.CBox", "o.Size = {1, 1, 1}\n");
        w.Write("Levels/Arena/CBox/Teleporter.CBox", "o.BaseObj = \"Teleport.CBox\"\n");
        w.Write("Levels/Arena/CArea/Area_Trigger.CArea", "o.Size = {3, 3, 3}\n");
        w.Write("Levels/Arena/CItem/Shown_Item.CItem", "o.VisibleOnMPClient = true\n");
        w.Write("Levels/Arena/CItem/Voosh_Item.CItem", "o.DisabledInVoosh = true\n");
        w.Write("Levels/Arena/CItem/LB_Item.CItem", "o.LightBearerOnly = true\n");
        w.Write("Levels/Arena/CItem/Power_Item.CItem", "o.PowerUp = true\n");
        // Both settings are written before LoadLevel, because the object loader applies its rules
        // during the load.
        w.s->Cfg.Set("GameMode", c.gameMode);
        w.s->Cfg.Set("Powerups", c.powerups);
        ASSERT_EQ(w.Game().LoadLevel("Arena"), std::nullopt) << c.what;
        EXPECT_EQ(Registered(*w.s), c.kept) << c.what;
        EXPECT_EQ(w.eng.LoadingScreen().steps, c.steps) << c.what;
        EXPECT_EQ(w.eng.LoadingScreen().progress, 1 + 8) << c.what;  // the bar moves once per file
    }
}

TEST(LevelLoad, AServerDropsPowerUpsOnlyWhenTheSettingSaysFalse) {
    // The three states of the setting: false, true and nil. A nil setting must behave like true,
    // so a plain truth test on the value would wrongly drop the item in the third case.
    const std::tuple<const char*, Value, bool> cases[] = {
        {"false", Value(false), false}, {"true", Value(true), true}, {"absent", Value(), true}};
    for (const auto& [what, setting, kept] : cases) {
        LevelWorld w({.mode = GModes::MultiplayerServer});
        w.WriteLevel("Arena");
        w.Write("Levels/Arena/CItem/Power_Item.CItem", "o.PowerUp = true\n");
        w.s->Cfg.Set("Powerups", setting);
        ASSERT_EQ(w.Game().LoadLevel("Arena"), std::nullopt) << what;
        // The pointer is turned into a bool first, so one line checks both the kept and the
        // dropped outcome.
        EXPECT_EQ(w.s->GObjects.Find("Power_Item") != nullptr, kept) << what;
    }
}

TEST(LevelLoad, ALevelFileThatNamesNoMapIsReported) {
    // Three ways to end up without a map: an empty file, a Map line whose string is never closed,
    // and a readable file that sets other fields.
    for (const char* text : {"", "o.Map = \"cut", "o.Pos = {1, 2, 3}\n"}) {
        LevelWorld w;
        w.WriteLevel("Hollow", text);
        // A missing map is only reported. The load itself still returns std::nullopt.
        ASSERT_EQ(w.Game().LoadLevel("Hollow"), std::nullopt) << text;
        EXPECT_THAT(w.Console(), Contains("Level 'Hollow' has no map!!!")) << text;
    }
    // The counterpart: with a map named in the level file the message must not appear, even though
    // no file mapped.map was written.
    LevelWorld w;
    w.WriteLevel("Mapped", "o.Map = \"mapped.map\"\n");
    ASSERT_EQ(w.Game().LoadLevel("Mapped"), std::nullopt);
    EXPECT_THAT(w.Console(), Not(Contains(HasSubstr("has no map"))));
}

TEST(LevelLoad, AnObjectsOnInitTemplateHookRunsBeforeItIsRegisteredOnlyWhenItHasOne) {
    class Hooked : public Derived<Hooked, CObject> {
    public:
        static void DeclareHooks(HookList<Hooked>& h) { h.Add(&ObjectHooks::OnInitTemplate, &Hooked::OnInitTemplate); }
        // Looks for the object's own name among the registered ones at the moment the hook runs
        // and keeps the answer in a field, where the test can read it after the load.
        void OnInitTemplate() { SetField("Inited", Ctx().GObjects.Find(_Name) == nullptr ? "before" : "after"); }
    };
    LevelWorld w;
    // The class is tied to the template's file name before the load. Objects based on
    // Hooked.CActor are then built as Hooked, while Plain, which names no template, is not.
    w.s->Classes.AddTemplateClass("Hooked.CActor", [] { return std::unique_ptr<CObject>(std::make_unique<Hooked>()); });
    w.Write("LScripts/Templates/Hooked.CActor", "o.Health = 10\n");
    w.WriteLevel("Lair");
    w.Write("Levels/Lair/CActor/Beast.CActor", "o.BaseObj = \"Hooked.CActor\"\n");
    w.Write("Levels/Lair/CActor/Plain.CActor", "o.Health = 10\n");
    ASSERT_EQ(w.Game().LoadLevel("Lair"), std::nullopt);
    EXPECT_EQ(w.s->GObjects.Find("Beast")->GetField("Inited"), Value("before"));
    // Nil, rather than "after", shows that the hook did not run at all for an object without one.
    EXPECT_TRUE(w.s->GObjects.Find("Plain")->GetField("Inited").IsNil());
    EXPECT_EQ(w.Game().TotalActors, 2);
}

TEST(LevelLoad, BadFilesAreReportedOrSkippedAndTheLoadGoesOn) {
    LevelWorld w;
    w.WriteLevel("Ruin", "o.Map = \"ruin.map\"\n");
    // The map has to supply entities named Door and Statue, or the two map-entity files below
    // would have nothing to act on.
    w.Write("Maps/ruin.map", "Door 0 0 5\nStatue 1 0 1\n");
    w.Write("Levels/Ruin/CItem/Ab.CItem", "o.Value = 2\n");                            // short name: loaded
    // The length 8 is given because the text contains zero bytes. Without it the string would end
    // at the first of them. Seven bytes are spelled out, and the literal's terminator is the
    // eighth.
    w.Write("Levels/Ruin/CItem/Garbage.CItem", std::string("\x7f\x45LF\x01\0\0", 8));  // no data file
    w.Write("Levels/Ruin/CItem/Orphan.CItem", "o.BaseObj = \"NoSuch.CItem\"\n");       // template missing
    w.Write("Levels/Ruin/CItem/Good.CItem", "o.Value = 5\nthis line is no assignment\n");
    w.Write("Levels/Ruin/CThing/Odd.CThing", "o.Value = 7\n");  // unknown class
    w.Write("Levels/Ruin/Notes/Stray.CItem", "o.Value = 9\n");  // not a class folder
    // A link to a path that does not exist: the folder lists the entry, but the file cannot be
    // opened.
    std::filesystem::create_symlink(w.data.path() / "nowhere", w.data.path() / "Levels/Ruin/CItem/Broken.CItem");
    // A spawn point with an unknown template is still registered and only raises a message box,
    // unlike Orphan.CItem, whose own base template is missing and which is dropped.
    w.Write("Levels/Ruin/CSpawnPoint/Nest.CSpawnPoint", "o.SpawnTemplate = \"Nope.CActor\"\n");
    w.Write("Levels/Ruin/MapEntities/Door.EMesh", "o.Visible = false\n");
    w.Write("Levels/Ruin/MapEntities/Statue.EStatue", "o.Visible = false\n");
    w.eng.SetFinalBuild(false);

    ASSERT_EQ(w.Game().LoadLevel("Ruin"), std::nullopt);
    EXPECT_EQ(Registered(*w.s), (std::set<std::string>{"Ab", "Good", "Nest"}));
    EXPECT_THAT(w.Boxes(),
                ElementsAre("Warning!!! Object's name is too short: Ab.CItem", "Template: Nope.CActor not exist."));
    // 2 from Ab plus 5 from Good. The bad second line of Good.CItem does not cost it the value
    // read from its first line.
    EXPECT_EQ(w.Game().TotalMoney, 7);
    EXPECT_EQ(w.Game().TotalActors, 0);
    // Every object file moves the bar, whether it was kept or not.
    EXPECT_EQ(w.eng.LoadingScreen().progress, 1 + 7);
    // The unknown entity class is skipped, the known one applied.
    EXPECT_FALSE(w.eng.IsDrawEnabled(w.eng.FindEntityByName("Door")));
    // The file asks for an invisible statue, but its class is unknown, so the entity keeps being
    // drawn.
    EXPECT_TRUE(w.eng.IsDrawEnabled(w.eng.FindEntityByName("Statue")));
    std::string log;
    // The log is joined into one text, so the checks below do not depend on the order in which the
    // folders were read.
    for (const auto& l : w.eng.LogLines()) log += l + "\n";
    EXPECT_THAT(log, HasSubstr("Garbage.CItem:1:"));
    EXPECT_THAT(log, HasSubstr("Good.CItem:2:"));
    EXPECT_THAT(log, HasSubstr("NoSuch.CItem"));
    EXPECT_THAT(log, HasSubstr("EStatue"));
    EXPECT_THAT(w.eng.EditorOutput().back(), HasSubstr(">> Level 'Ruin' loaded!"));
}

TEST(LevelLoad, AnExpansionLevelIsKnownByItsFolderOrItsScript) {
    // Meadow appears twice, so the third case differs from the second only in its script. The flag
    // can thus come from the folder name or from the script.
    const std::tuple<const char*, bool, bool> cases[] = {
        {"C6L7_Test", false, true}, {"Meadow", false, false}, {"Meadow", true, true}};
    for (const auto& [folder, scriptSetsAddOn, addOn] : cases) {
        LevelWorld w;
        w.WriteLevel(folder);
        // Being static, the hooks are built once and outlive the world of each round.
        static const LevelHooks setsAddOn{.Attach = [](CLevel& lev) { lev.AddOn = true; }};
        if (scriptSetsAddOn) w.s->LevelScripts.Add(folder, setsAddOn);
        ASSERT_EQ(w.Game().LoadLevel(folder), std::nullopt);
        EXPECT_EQ(w.Game().AddOn, addOn) << folder;
        // The active level table has to follow the AddOn flag. A flag set by the script's Attach
        // must therefore be taken into account before the table is chosen.
        EXPECT_EQ(w.s->Levels, addOn ? &LevelsAddOn() : &LevelsMain()) << folder;
    }
}

TEST(LevelLoad, ABaseCampaignLevelUnplacesTheExpansionsCards) {
    for (const bool expansion : {false, true}) {
        LevelWorld w;
        const std::string folder = expansion ? "C6L1_Orphanage" : "C1L2_Atrium_Complex";
        w.WriteLevel(folder);
        // All cards are placed in both rounds, so any difference afterwards comes from the load.
        w.Game().CardsSelected.fill(true);  // silver row 13 (index 30) among them: hits heal the player
        ASSERT_EQ(w.Game().LoadLevel(folder), std::nullopt);
        // Cards 25 to 34 are the expansion's; every base-campaign card stays placed.
        for (std::size_t index = 1; index <= 34; ++index)
            EXPECT_EQ(w.Game().CardsSelected[index - 1], index <= 24 || expansion) << folder << " card " << index;
        EXPECT_EQ(w.Game().StealHealth, expansion) << folder;
        // The cards' effects follow the cards that remain: 666 with the expansion's cards in
        // place, 100 once they are taken off.
        EXPECT_EQ(w.Game().InitialAmmo, expansion ? 666 : 100) << folder;
        EXPECT_EQ(w.Game().TreasureFoundFactor, 2) << folder;  // a base-campaign card's value stays
        // The chapter is 1 even for a folder that begins with C6.
        EXPECT_EQ(w.Game().CurrLevel, expansion ? 1 : 2);
        EXPECT_EQ(w.Game().CurrChapter, 1);
    }
}

TEST(LevelLoad, TheLoadEndsAnyGoldenCardUseAndStartsTheCountsAfresh) {
    LevelWorld w;
    w.WriteLevel("Yard");
    // These values imitate a load that happens in the middle of golden card use. The factors must
    // go back to 1, not 0, while the counts and the clock go back to 0.
    w.Game().SpeedFactor = 1.5;
    w.Game().DamageFactor = 4;
    w.Game().GoldenCardsUseCount = 2;
    w.Game().LevelTime = 99;
    w.Game().Active = true;
    w.Game()._BlockedPlay = true;
    ASSERT_EQ(w.Game().LoadLevel("Yard"), std::nullopt);
    EXPECT_EQ(w.Game().SpeedFactor, 1);
    EXPECT_EQ(w.Game().DamageFactor, 1);
    EXPECT_EQ(w.Game().GoldenCardsUseCount, 0);
    EXPECT_EQ(w.Game().LevelTime, 0);
    EXPECT_FALSE(w.Game().Active);
    EXPECT_FALSE(w.Game()._BlockedPlay);
    // Exactly one reset of each kind for one load.
    EXPECT_EQ(w.eng.InputTimerResets(), 1);
    EXPECT_EQ(w.eng.InputResets(), 1);
}

// The load succeeds on a client too, but the game stays hidden and is not in progress, and the
// warm-up seen in the bundled level's test does not happen.
TEST(LevelLoad, AClientWaitsForTheServerWithTheGameHidden) {
    LevelWorld w({.mode = GModes::MultiplayerClient});
    w.WriteLevel("DM_Yard");
    ASSERT_EQ(w.Game().LoadLevel("DM_Yard"), std::nullopt);
    EXPECT_EQ(w.Game().WaitForServer, true);
    EXPECT_FALSE(w.eng.WorldState().gameVisible);
    EXPECT_FALSE(w.Game().GameInProgress);
    EXPECT_TRUE(w.eng.WarmUps().empty());
}

TEST(LevelLoad, TheMapSizeOfALevel) {
    LevelWorld w;
    w.WriteLevel("Sized", "o.Map = \"sized.map\"\n");
    // The content does not matter, only its length: 42 characters give a size of 42.
    w.Write("Maps/sized.map", std::string(42, '#'));
    w.WriteLevel("NoMapField", "o.Pos = {0, 0, 0}\n");
    w.WriteLevel("MapMissing", "o.Map = \"gone.map\"\n");
    // This path leads to a file that does exist, so the 0 comes from refusing to leave the maps
    // folder and not from a missing file.
    w.WriteLevel("MapOutside", "o.Map = \"../Levels/Sized/Sized.CLevel\"\n");
    // Here the level file is not named after its folder. The size query answers 0 for it, although
    // the Crypt test shows that LoadLevel accepts such a folder.
    w.Write("Levels/OtherName/Elsewhere.CLevel", "o.Map = \"sized.map\"\n");
    EXPECT_EQ(Game_GetLevelMapSize(*w.s, "Sized"), 42);
    for (const char* name : {"NoMapField", "MapMissing", "MapOutside", "OtherName", "Nowhere"})
        EXPECT_EQ(Game_GetLevelMapSize(*w.s, name), 0) << name;
}

TEST(LevelLoad, IsFxObjectNamesExactlyTheEffectClasses) {
    for (const char* fx : {"CBillboard", "CLight", "CParticleFX", "CEnvironment", "CSound", "CAcousticEnv"})
        EXPECT_TRUE(CGame::IsFxObject(fx)) << fx;
    // Near misses: CMusicEnv is not an effect although CSound and CAcousticEnv are, the comparison
    // is case sensitive, and the empty name is no effect.
    for (const char* other : {"CArea", "CMusicEnv", "CItem", "CActor", "clight", ""})
        EXPECT_FALSE(CGame::IsFxObject(other)) << other;
}

}  // namespace
}  // namespace grim::test
