// Starting play on a loaded level: the first and later starts, the level script's hook and the
// card start values, the action lists and object hooks, the level-start snapshot and its restore.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/LevelWorld.h"
#include "port/Loader.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;

// An object whose template defines the start-of-play hook; it notes each call's flag.
class Greeter : public Derived<Greeter, CObject> {
public:
    static void DeclareHooks(HookList<Greeter>& h) { h.Add(&ObjectHooks::OnPlay, &Greeter::OnPlay); }
    void OnPlay(bool first) {
        Value calls = GetField("Calls");
        if (!calls.IsTable()) calls = Value::NewTable();
        calls.AsTable()->list.push_back(first);
        SetField("Calls", calls);
    }
};

// The chapel's script: it notes each start in the level's "HookCalls" and gives the kit.
void ChapelOnPlay(CLevel& lev, bool first) {
    Value calls = lev.GetField("HookCalls");
    if (!calls.IsTable()) calls = Value::NewTable();
    calls.AsTable()->list.push_back(first);
    lev.SetField("HookCalls", calls);
    if (!first) return;
    CPlayer* p = static_cast<Session&>(lev.Ctx()).Player.get();
    p->EnabledWeapons = {{1, "GrimVane"}, {2, "Shotgun"}, {10, "DemonGun"}};
    p->Health = 100;
}

// A level "Chapel" with a script that gives the kit, an action list, and objects with and
// without start hooks and action lists.
struct StartWorld : LevelWorld {
    explicit StartWorld(bool withScript = true) {
        Write("LScripts/Templates/Torch.CLight", "o.Range = 6\n");
        Write("LScripts/Templates/PlayerLight.CLight", "o.Range = 9\n");
        Write("LScripts/Templates/TStomp.CProcess", "o.Strength = 0\n");
        Write("LScripts/Templates/Greeter.CItem", "o.Value = 1\n");
        WriteLevel("Chapel",
                   "o.Pos = {0, 2, 0}\no.Music = \"music/chapel\"\no.PlayerLightTemplate = \"Torch.CLight\"\n"
                   "o.Actions = {OnPlay = {\"Kill:Doomed\", \"AI:false\"}}\n");
        Write("Levels/Chapel/CItem/Doomed.CItem", "o.Value = 1\n");
        Write("Levels/Chapel/CItem/Doomed2.CItem", "o.Value = 1\n");
        Write("Levels/Chapel/CItem/Bell.CItem", "o.Actions = {OnPlay = {\"Kill:Doomed2\"}}\n");
        Write("Levels/Chapel/CItem/Host.CItem", "o.BaseObj = \"Greeter.CItem\"\n");
        s->Classes.AddTemplateClass("Greeter.CItem",
                                    [] { return std::unique_ptr<CObject>(std::make_unique<Greeter>()); });
        static const LevelHooks chapel{.OnPlay = ChapelOnPlay};
        if (withScript) s->LevelScripts.Add("Chapel", chapel);
        EXPECT_EQ(Game().LoadLevel("Chapel"), std::nullopt);
    }
    // The flags of the script's start hook, call by call.
    std::vector<bool> HookCalls() const {
        std::vector<bool> out;
        if (const Table* t = s->Lev->GetField("HookCalls").AsTable())
            for (const Value& v : t->list) out.push_back(v.AsBool());
        return out;
    }
};

TEST(LevelStart, TheFirstStartMakesThePlayerGivesTheKitAndTakesTheSnapshot) {
    StartWorld w;
    w.Game().CardsSelected[16] = true;  // silver row 5 (index 17): start with 150 health
    w.Game().EnableSilverCards();
    w.Game().OnPlay(true);
    Session& s = *w.s;
    ASSERT_TRUE(s.Player);
    EXPECT_TRUE(w.Game().Active);
    EXPECT_THAT(w.HookCalls(), ElementsAre(true));
    EXPECT_EQ(s.Player->Health, 150);  // the kit's 100, then the card's start value
    // The flashlight of the level's template, the earthquake process.
    ASSERT_TRUE(s.Lev->_r_FlashLight);
    EXPECT_EQ(s.Lev->_r_FlashLight->BaseObj, "Torch.CLight");
    ASSERT_TRUE(w.Game()._EarthQuakeProc);
    EXPECT_EQ(w.Game()._EarthQuakeProc->BaseObj, "TStomp.CProcess");
    // The level's and the objects' action lists, the objects' hooks.
    EXPECT_FALSE(s.GObjects.Find("Doomed"));
    EXPECT_FALSE(s.GObjects.Find("Doomed2"));
    EXPECT_EQ(FormatValue(s.GObjects.Find("Host")->GetField("Calls")), "{true,}");
    // The level music came from the stock class's start.
    int music = 0;
    for (const auto& p : w.eng.Sounds()) music += p.name == "music/chapel";
    EXPECT_EQ(music, 1);
    // The snapshot holds the kit without the demon weapon; the player keeps its own list.
    ASSERT_TRUE(s.LevelStartState);
    EXPECT_EQ(s.LevelStartState->PlayerEnabledWeapons, (std::map<int, std::string>{{1, "GrimVane"}, {2, "Shotgun"}}));
    EXPECT_EQ(s.Player->EnabledWeapons.count(10), 1u);
    EXPECT_FALSE(w.Game().PlayerEnabledWeapons);
    EXPECT_EQ(s.LevelStartState->Timestamp, "20000101000000");
    EXPECT_EQ(s.LevelStartState->CardsSelected, w.Game().CardsSelected);
    // The level-start save.
    ASSERT_FALSE(s.Saves.Saves().empty());
    EXPECT_EQ(s.Saves.Saves().back().type, "StartLevel");
    EXPECT_EQ(s.Saves.Saves().back().slot, "0");
}

TEST(LevelStart, ALaterStartRunsTheHooksAndCardValuesAgainButNothingOfTheFirst) {
    StartWorld w;
    w.Game().CardsSelected[16] = true;
    w.Game().EnableSilverCards();
    w.Game().OnPlay(true);
    Session& s = *w.s;
    const std::size_t objects = s.GObjects.LiveCount(), saves = s.Saves.Saves().size();
    CPlayer* player = s.Player.get();
    s.GObjects.Add("Doomed", std::make_unique<CObject>());
    s.Player->Health = 60;
    w.Game().OnPlay(false);
    EXPECT_EQ(s.Player, player);
    EXPECT_THAT(w.HookCalls(), ElementsAre(true, false));
    EXPECT_EQ(s.Player->Health, 150);
    EXPECT_TRUE(s.GObjects.Find("Doomed"));  // the action lists run on the first start only
    EXPECT_EQ(s.GObjects.LiveCount(), objects + 1);
    EXPECT_EQ(s.Saves.Saves().size(), saves);
    EXPECT_EQ(FormatValue(s.GObjects.Find("Host")->GetField("Calls")), "{true,false,}");
    // A player at 999 health or more keeps it.
    s.Player->Health = 1000;
    w.Game().OnPlay(false);
    EXPECT_EQ(s.Player->Health, 1000);
}

TEST(LevelStart, TheFirstCampaignLevelGivesTheStartingKitOnItsFirstStartOnly) {
    headless::HeadlessEngine eng(std::filesystem::path(GRIMVANE_SOURCE_DIR) / "data");
    Session s(eng.engine());
    RunLoader(s);
    s.Game.Init();
    s.Game.CardsSelected[16] = true;  // silver row 5 (index 17): start with 150 health
    ASSERT_EQ(s.Game.LoadLevel("C1L4_Cemetery"), std::nullopt);
    s.Game.OnPlay(true);
    ASSERT_TRUE(s.Player);
    EXPECT_EQ(s.Player->EnabledWeapons, (std::map<int, std::string>{{1, "GrimVane"}}));
    EXPECT_EQ(s.Player->Ammo.size(), 11u);
    for (const auto& [kind, count] : s.Player->Ammo) EXPECT_EQ(count, 0) << kind;
    EXPECT_EQ(s.Player->Health, 150);  // the kit's 100, then the card's start value
    EXPECT_EQ(s.LevelStartState->PlayerEnabledWeapons, s.Player->EnabledWeapons);
    // A later start (a restart from a check point) leaves what the player has.
    s.Player->EnabledWeapons[3] = "StakeGunGL";
    s.Player->Ammo["Shotgun"] = 3;
    s.Game.OnPlay(false);
    EXPECT_EQ(s.Player->EnabledWeapons.count(3), 1u);
    EXPECT_EQ(s.Player->Ammo.at("Shotgun"), 3);
}

TEST(LevelStart, TheSilverAmmunitionCardStartsPlayWith666OfEveryKind) {
    StartWorld w;
    w.Game().CardsSelected[33] = true;  // silver row 17 (index 34)
    w.Game().EnableSilverCards();
    w.Game().OnPlay(true);
    EXPECT_EQ(w.s->Player->Ammo, CPlayer::s_SubClass()._666Ammo);
    EXPECT_EQ(w.s->Player->Ammo.at("Bolt"), 666);
}

TEST(LevelStart, ALevelWithoutAStartHookGetsNoCardStartValuesAndNoStartMusic) {
    StartWorld w(false);
    w.Game().CardsSelected[16] = true;
    w.Game().EnableSilverCards();
    w.Game().OnPlay(true);
    EXPECT_EQ(w.s->Player->Health, 1999);
    // The load's own music call plays the level music once; the start adds none.
    int music = 0;
    for (const auto& p : w.eng.Sounds()) music += p.name == "music/chapel";
    EXPECT_EQ(music, 1);
    EXPECT_EQ(w.s->LevelStartState->PlayerEnabledWeapons, DefaultEnabledWeapons());
}

TEST(LevelStart, ABlockedStartDoesNothingUntilTheNextLoad) {
    StartWorld w;
    w.Game()._BlockedPlay = true;
    w.Game().OnPlay(true);
    EXPECT_FALSE(w.s->Player);
    EXPECT_FALSE(w.Game().Active);
    EXPECT_TRUE(w.HookCalls().empty());
    ASSERT_EQ(w.Game().LoadLevel("Chapel"), std::nullopt);
    w.Game().OnPlay(true);
    EXPECT_TRUE(w.s->Player);
}

TEST(LevelStart, OutsideSingleGameNoPlayerOrFlashlightIsMade) {
    LevelWorld w({.mode = GModes::MultiplayerServer});
    w.Write("LScripts/Templates/TStomp.CProcess", "o.Strength = 0\n");
    w.Write("LScripts/Templates/PlayerLight.CLight", "o.Range = 9\n");
    w.WriteLevel("DM_Yard");
    ASSERT_EQ(w.Game().LoadLevel("DM_Yard"), std::nullopt);
    w.Game().OnPlay(true);
    EXPECT_FALSE(w.s->Player);
    EXPECT_FALSE(w.s->Lev->_r_FlashLight);
    EXPECT_TRUE(w.Game()._EarthQuakeProc);
    EXPECT_FALSE(w.s->LevelStartState->PlayerEnabledWeapons);
}

TEST(LevelStart, TheSnapshotRestoresTheCampaignAndTheHardDifficultiesDropTheCheats) {
    LevelWorld w;
    CGame& g = w.Game();
    g.PlayerEnabledWeapons = std::map<int, std::string>{{1, "GrimVane"}, {10, "DemonGun"}};
    g.CardsAvailable[2] = true;
    g.PlayerMoney = 77;
    g.Difficulty = 2;
    g.CurrLevel = 3;
    g.LevelsStats.AsTable()->Set("C1L1_Cathedral", Value::List({1, 2}));
    w.s->Hud.Enabled = false;
    g.Cheat_KeepDecals = true;
    g.GoldenCardsUseUnlimited = true;
    w.s->GOD = true;
    const LevelState st = g.GetCurrentLevelState();
    EXPECT_FALSE(g.Cheat_KeepDecals || g.GoldenCardsUseUnlimited || w.s->GOD);
    EXPECT_EQ(st.PlayerEnabledWeapons->size(), 2u);  // the snapshot of OnPlay alone drops slot 10

    g.PlayerEnabledWeapons.reset();
    g.CardsAvailable[2] = false;
    g.PlayerMoney = 0;
    g.Difficulty = 0;
    w.s->Hud.Enabled = true;
    g.LevelsStats.AsTable()->Set("C1L1_Cathedral", Value());
    g.SetCurrentLevelState(st);
    EXPECT_EQ(g.PlayerEnabledWeapons, st.PlayerEnabledWeapons);
    EXPECT_TRUE(g.CardsAvailable[2]);
    EXPECT_EQ(g.PlayerMoney, 77);
    EXPECT_EQ(g.Difficulty, 2);
    EXPECT_EQ(g.CurrLevel, 3);
    EXPECT_FALSE(w.s->Hud.Enabled);
    EXPECT_TRUE(g.LevelsStats.AsTable()->Get("C1L1_Cathedral").IsTable());
    // A deep copy: changing the game's statistics leaves the snapshot's alone.
    g.LevelsStats.AsTable()->Set("C1L1_Cathedral", Value());
    EXPECT_TRUE(st.LevelsStats.AsTable()->Get("C1L1_Cathedral").IsTable());

    // With the engine's second bonus the unlimited golden cards stay.
    w.eng.SetRegistryBonuses(false, true, false);
    g.GoldenCardsUseUnlimited = true;
    g.SetCurrentLevelState(st);
    EXPECT_TRUE(g.GoldenCardsUseUnlimited);
}

}  // namespace
}  // namespace grim::test
