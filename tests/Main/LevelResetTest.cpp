// The level clear and the final release, new level objects, the players, the template registries
// and the editor's writer of a level folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/LevelWorld.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// An object that notes, when deleted, whether the level was being released.
class Witness : public Derived<Witness, CObject> {
public:
    // Keeps only a pointer to the caller's vector, which must still exist when the object is
    // deleted.
    explicit Witness(std::vector<bool>& seen) : seen_(&seen) {}
    void Delete() override {
        // The flag is read before the base class's Delete runs. An unset flag is noted as false,
        // and so is a context without a system. The cast relies on the context being a Session.
        seen_->push_back(Ctx().E.sys && static_cast<Session&>(Ctx()).LEVEL_RELEASING.value_or(false));
        CObject::Delete();
    }

private:
    std::vector<bool>* seen_;
};

// A weapon template whose release hook runs a test's callback.
struct HookedWeapon : Derived<HookedWeapon, CWeapon> {
    static void DeclareHooks(HookList<HookedWeapon>& h) {
        // Ties the method below to the weapon's release hook, so the callback runs as part of the
        // weapon's own release.
        h.Add(&CWeaponHooks::OnReleaseEntity, &HookedWeapon::OnReleaseEntity);
    }
    void OnReleaseEntity() {
        // Calling an empty std::function throws, so a weapon without a callback has to skip the
        // call.
        if (onRelease) onRelease();
    }
    std::function<void()> onRelease;
};

// Returns the whole file as one string. A file that cannot be opened gives an empty string, so a
// text check on it fails instead of passing unnoticed.
std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(LevelReset, ClearReleasesEverythingOfTheLevelAndLeavesTheCampaign) {
    LevelWorld w;
    // The counts are taken before the level exists. Comparing with them after the clear finds
    // leaks without assuming that the engine starts at zero.
    const std::size_t entitiesBefore = w.eng.LiveEntityCount();
    const std::size_t materialsBefore = w.eng.LiveMaterialCount();
    w.Write("LScripts/Templates/PlayerLight.CLight", "o.Range = 5\n");
    w.Write("LScripts/Templates/TStomp.CProcess", "o.Strength = 0\n");
    w.WriteLevel("Keep", "o.Map = \"keep.map\"\n");
    w.Write("Maps/keep.map", "Wall 0 0 0\n");
    w.Write("Levels/Keep/CItem/Coin.CItem", "o.Value = 3\n");
    ASSERT_EQ(w.Game().LoadLevel("Keep"), std::nullopt);
    // Play has to begin first, because the rest of the test needs a player to give a weapon to.
    w.Game().OnPlay(true);
    Session& s = *w.s;
    CGame& g = w.Game();
    ASSERT_TRUE(s.Player);

    // The player's weapon, an object with an entity, the icon materials and every field the clear resets.
    int weaponReleases = 0;
    auto weapon = std::make_unique<HookedWeapon>();
    // The context is set before Apply, which needs the session to create the weapon's entity.
    weapon->SetContext(&s);
    weapon->Model = "gun";
    weapon->Apply();
    // The weapons go while the player they belong to is still registered.
    bool playerRegisteredAtRelease = false;
    weapon->onRelease = [&] {
        ++weaponReleases;
        // Checks that the registry still returns this very player under its name, not merely that
        // the Player reference is set.
        playerRegisteredAtRelease = s.Player && s.GObjects.Find(s.Player->_Name) == s.Player.get();
    };
    // The player takes ownership of the weapon, so from here on the clear has to release it
    // through the player.
    s.Player->Weapons[1].reset(std::move(weapon));
    std::vector<bool> releasing;
    // The registry owns the witness. The raw pointer is good only until the clear and is used only
    // before it.
    CObject* witness = s.GObjects.Add("Witness", std::make_unique<Witness>(releasing));
    witness->_Entity = w.eng.Create(ETypes::Model, "witness");
    // The link from entity to object is entered by hand, so that the table holds an entry the
    // clear must remove.
    s.EntityToObject.Set(witness->_Entity, witness);
    // Two icons hold a material and the third holds none, which matches a GCCount of 2. The clear
    // must release both materials and cope with the empty slot.
    g.GCIcons = {w.eng.GetMaterial("HUD/a"), w.eng.GetMaterial("HUD/b"), NoMaterial};
    g.GCCount = 2;
    g.TotalActors = g.BodyCountTotal = g.KilledInDemonMode = g.TimeLimit = g.CheckPoint = 7;
    // The two values differ on purpose: the counter is refilled from Demon_HowManyCorpses, so it
    // must read 50 after the clear and neither 3 nor 0.
    g.Demon_HowManyCorpses = 50;
    g.Demon_Counter = 3;
    g._voteTimeLeft = 4;
    g._voteCmd = "map";
    g._team1Score = 9;
    g.EndOfLevelActive = true;
    g.CameraFromPlayer = false;
    g.BulletTime = g.IsDemon = true;
    g.MegaBossHealth = 100;
    // This value, the placed card and the catch distance are set to unusual numbers so that a
    // clear that wrongly reset them would be noticed.
    g.PlayerMoney = 321;
    g.CardsSelected[3] = true;
    g.SoulCatchDistance = 10;
    s.MPCfg.GameState = GameStates::WarmUp;
    // The HUD and the editor's selection both refer to the witness, which the clear deletes. Both
    // references must be empty afterwards.
    s.Hud.r_closestEnemy = Ref<CObject>(witness);
    s.Hud._lastTime = 5;
    s.MsgQueue.emplace_back().kind = MsgKind::RegionLeft;
    s.ActiveSounds.push_back({"step", 100});
    s.ParticleFXArray.push_back(5);
    s.EditorHooks->SelObj = Ref<CObject>(witness);
    // Snapshots for two opposite checks: the time must not change, while the number of full
    // collections must grow by exactly one.
    const int currentTime = g.currentTime, collections = w.eng.FullCollections();
    // Changed just before the clear, so finding 101 on the camera shows that the clear sets it
    // from the current setting.
    w.s->Cfg.Set("FOV", 101);

    g.Clear();

    EXPECT_EQ(weaponReleases, 1);
    EXPECT_TRUE(playerRegisteredAtRelease);
    // One entry means the witness was deleted once, and true means the release flag was already up
    // at that moment.
    EXPECT_THAT(releasing, ElementsAre(true));
    // The fallback is true, so an unset flag would fail here: the clear must leave the flag
    // explicitly false.
    EXPECT_FALSE(s.LEVEL_RELEASING.value_or(true));
    EXPECT_EQ(s.GObjects.LiveCount(), 0u);
    EXPECT_EQ(w.eng.LiveEntityCount(), entitiesBefore);
    EXPECT_EQ(w.eng.LiveMaterialCount(), materialsBefore);
    EXPECT_EQ(s.EntityToObject.Size(), 0u);
    EXPECT_FALSE(s.Player);
    EXPECT_TRUE(g.Players.empty());
    EXPECT_EQ(g.GCIcons, (std::array<MaterialHandle, 3>{}));
    EXPECT_EQ(g.GCCount, 0);
    EXPECT_EQ(g.TotalActors + g.BodyCountTotal + g.KilledInDemonMode + g.TimeLimit + g.CheckPoint, 0);
    EXPECT_EQ(g.Demon_Counter, 50);
    EXPECT_EQ(g._voteTimeLeft + g._team1Score, 0);
    EXPECT_EQ(g._voteCmd, "");
    EXPECT_FALSE(g.EndOfLevelActive || g.BulletTime || g.IsDemon);
    EXPECT_TRUE(g.CameraFromPlayer);
    EXPECT_FALSE(g.MegaBossHealth);
    EXPECT_EQ(g._BossCompassIcon.size(), 7u);
    EXPECT_FALSE(g._EarthQuakeProc);
    EXPECT_FALSE(s.Lev->_r_FlashLight);
    EXPECT_EQ(s.MPCfg.GameState, GameStates::Playing);
    EXPECT_FALSE(s.Hud.r_closestEnemy);
    EXPECT_EQ(s.Hud._lastTime, 0);
    EXPECT_TRUE(s.MsgQueue.empty() && s.ActiveSounds.empty() && s.ParticleFXArray.empty());
    EXPECT_FALSE(s.EditorHooks->SelObj);
    EXPECT_FALSE(s.Cache.Cached);
    EXPECT_EQ(w.eng.CameraFOV(), 101);
    EXPECT_EQ(w.eng.FullCollections(), collections + 1);
    EXPECT_FALSE(w.eng.ScoreTableShown());
    // What belongs to the campaign stays.
    EXPECT_EQ(g.currentTime, currentTime);
    EXPECT_EQ(g.PlayerMoney, 321);
    EXPECT_TRUE(g.CardsSelected[3]);
    EXPECT_EQ(g.SoulCatchDistance, 10);
    // Clearing does not stop the play state. A caller that wants it off has to do that itself.
    EXPECT_TRUE(g.LevelStarted);
    EXPECT_TRUE(g.Active);
}

TEST(LevelReset, AWeaponsDeleteMayRunTwice) {
    headless::HeadlessEngine eng;
    Session s(eng.engine());
    HookedWeapon weapon;
    weapon.SetContext(&s);
    int releases = 0;
    weapon.onRelease = [&] { ++releases; };
    // Set before Apply, which reads it: the weapon still gets an entity, but that entity is not
    // drawn.
    s.Cfg.Set("ViewWeaponModel", false);
    // Applied without an owning player, the weapon must still create its entity in the gun pass
    // and outside the world.
    weapon.Apply(nullptr);
    ASSERT_NE(weapon._Entity, NoEntity);
    EXPECT_FALSE(eng.IsDrawEnabled(weapon._Entity));
    EXPECT_TRUE(eng.FindEntity(weapon._Entity)->gunPass);
    EXPECT_FALSE(eng.IsInWorld(weapon._Entity));
    weapon.Delete();
    // The second call finds NoEntity and must neither run the release hook again nor touch the
    // engine.
    weapon.Delete();
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(weapon._Entity, NoEntity);
    EXPECT_EQ(eng.LiveEntityCount(), 0u);
}

TEST(LevelReset, ClearWithoutAPlayerAndCloseBeforeAnyLevel) {
    // The world is left uninitialised, so Clear and Close have to cope with no loaded level and no
    // player.
    LevelWorld w({.init = false});
    w.Write("LScripts/Templates/Coin.CItem", "o.Value = 1\n");
    w.Game().Clear();
    // Clear leaves the templates usable. Only Close below empties the registries and ends loading
    // on first use.
    EXPECT_TRUE(w.s->Templates.Find("Coin.CItem"));
    w.Game().Close();
    EXPECT_EQ(w.s->Templates.Size(), 0u);
    EXPECT_TRUE(w.s->TemplatesPaths.empty());
    EXPECT_TRUE(w.s->AiStates.empty());
    EXPECT_FALSE(w.s->Templates.Find("Coin.CItem"));  // nothing loads on first use either
}

TEST(LevelReset, TemplatesLoadOnFirstUseOnlyInSingleGame) {
    for (const int mode : {GModes::SingleGame, GModes::MultiplayerServer}) {
        LevelWorld w({.mode = mode});
        w.Write("LScripts/Templates/Top.CItem", "o.Value = 1\n");
        // Relic lies two folders down and InitTemplates does not need to have read it: a single
        // game fetches it when it is first asked for, and a server does not.
        w.Write("LScripts/Templates/Rare/Deep/Relic.CItem", "o.Value = 8\n");
        w.Game().InitTemplates();
        EXPECT_TRUE(w.s->Templates.Find("Top.CItem"));
        const CObject* relic = w.s->Templates.Find("Relic.CItem");
        EXPECT_EQ(relic != nullptr, mode == GModes::SingleGame) << mode;
        if (relic) {
            EXPECT_EQ(relic->GetField("Value"), Value(8));
        }
        // Top.CItem exists, so these two names show that a lookup accepts neither a path nor a
        // wildcard, even in a single game.
        EXPECT_FALSE(w.s->Templates.Find("../Top.CItem"));
        EXPECT_FALSE(w.s->Templates.Find("*.CItem"));
    }
}

TEST(LevelReset, OneTemplateResetIsSkippedOnSwitch) {
    LevelWorld w;
    w.Write("LScripts/Templates/Coin.CItem", "o.Value = 1\n");
    w.Game().InitTemplates();
    // The flag works once. The first reset is skipped and uses up the flag, so the same call a
    // second time really does drop the template.
    w.Game()._onSwitch = true;
    w.Game().InitTemplates(true);
    EXPECT_TRUE(w.s->Templates.Find("Coin.CItem"));
    EXPECT_FALSE(w.Game()._onSwitch);
    w.Game().InitTemplates(true);
    EXPECT_FALSE(w.s->Templates.Find("Coin.CItem"));
}

TEST(LevelReset, EachNewLevelKeepsItsOwnGlobal) {
    LevelWorld w;
    w.Game().NewLevel("First", "first.map", "", 3);
    // The shared pointer is copied because the next NewLevel replaces Lev. The global entry must
    // still lead to this same object.
    const std::shared_ptr<CLevel> first = w.s->Lev;
    w.Game().NewLevel("Second", "", "", 0.3);
    EXPECT_EQ(w.s->LevelGlobals.at("First"), first);
    EXPECT_EQ(w.s->LevelGlobals.at("Second"), w.s->Lev);
    EXPECT_NE(first, w.s->Lev);
    EXPECT_EQ(first->Map, "first.map");
    EXPECT_EQ(w.s->Lev->_Class, "CLevel");
    EXPECT_EQ(w.s->Lev->BaseObj, "CLevel");
}

TEST(LevelReset, TheSinglePlayerTakesTheCarriedWeaponsOnce) {
    LevelWorld w;
    w.WriteLevel("Yard", "o.Pos = {3, 1, -2}\n");
    ASSERT_EQ(w.Game().LoadLevel("Yard"), std::nullopt);
    // The carried weapons are an optional value. Creating the player moves them over and leaves
    // the value empty, so a later player cannot receive them again.
    w.Game().PlayerEnabledWeapons = std::map<int, std::string>{{1, "GrimVane"}, {4, "MiniGunRL"}};
    w.Game().CreatePlayerSP();
    CPlayer* p = w.s->Player.get();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->EnabledWeapons, (std::map<int, std::string>{{1, "GrimVane"}, {4, "MiniGunRL"}}));
    EXPECT_FALSE(w.Game().PlayerEnabledWeapons);
    EXPECT_EQ(p->ClientID, 255);
    // Ammo comes from the class defaults and not from what was carried over.
    EXPECT_EQ(p->Ammo, CPlayer::s_SubClass().Ammo);
    EXPECT_EQ(p->Ammo.at("MiniGun"), 999);
    EXPECT_EQ(p->LevelBodyCount, 0);
    const headless::EntityState* pawn = w.eng.FindEntity(p->_Entity);
    ASSERT_TRUE(pawn);
    EXPECT_TRUE(pawn->pawn);
    EXPECT_EQ(pawn->resource, "player_box");
    // The pawn stands at the Pos from the level file.
    EXPECT_EQ(pawn->pos, (Vec3{3, 1, -2}));
    EXPECT_EQ(pawn->anim, "idle");
    EXPECT_TRUE(pawn->animLoop);
    EXPECT_FALSE(pawn->movedByExplosions);
    EXPECT_TRUE(pawn->deathZoneTest);
    w.Game().Clear();
    // With nothing carried any more, the second player gets the default weapons. The clear comes
    // first, so that the old player is gone.
    w.Game().CreatePlayerSP();
    EXPECT_EQ(w.s->Player->EnabledWeapons, DefaultEnabledWeapons());
    // Without a level object the pawn stays where the engine made it.
    w.Game().Clear();
    w.s->Lev = nullptr;
    w.Game().CreatePlayerSP();
    ASSERT_TRUE(w.s->Player);
    EXPECT_EQ(w.eng.FindEntity(w.s->Player->_Entity)->pos, (Vec3{}));
}

TEST(LevelReset, ADedicatedServersClearLeavesNoEditorPointerToADeletedObject) {
    LevelWorld w({.mode = GModes::DedicatedServer, .dedicated = true});
    // The object is owned by the registry and selected in the editor at once. When the clear
    // deletes it, the selection would otherwise refer to a dead object, and this must also hold on
    // a dedicated server.
    w.s->EditorHooks->SelObj = Ref<CObject>(w.s->GObjects.Add("Crate", std::make_unique<CObject>()));
    w.Game().Clear();
    EXPECT_FALSE(w.s->EditorHooks->SelObj);
}

TEST(LevelReset, AddPlayerRegistersUnderAFreshNameWhateverTheNamePassed) {
    LevelWorld w;
    const EntityHandle pawn = w.eng.CreatePlayer("mp-model-knight", true);
    CPlayer* a = w.Game().AddPlayer(pawn, "Vlad", "mp-model-knight");
    // The same name is passed again, this time without a pawn. Both players must still be
    // registered under different names.
    CPlayer* b = w.Game().AddPlayer(NoEntity, "Vlad", "mp-model-demon");
    // Calling rfind with position 0 tests only for a match at the start, so this reads as "begins
    // with Player".
    EXPECT_EQ(a->_Name.rfind("Player", 0), 0u);
    EXPECT_NE(a->_Name, "PlayerVlad");
    EXPECT_NE(a->_Name, b->_Name);
    EXPECT_EQ(w.s->GObjects.Find(a->_Name), a);
    EXPECT_EQ(a->Visible, false);
    EXPECT_EQ(a->Model, "mp-model-knight");
    EXPECT_EQ(a->PlayerSpeed, 12);
    EXPECT_EQ(w.s->EntityToObject.Find(pawn), a);
    // Only the first player had a pawn, so NoEntity must not have become a key in the table.
    EXPECT_EQ(w.s->EntityToObject.Size(), 1u);
    EXPECT_EQ(w.Game().Players, (std::vector<Ref<CPlayer>>{a, b}));
}

TEST(LevelReset, SaveLevelWritesTheFolderThatLoadsBackTheSameLevel) {
    LevelWorld w;
    w.Write("LScripts/Templates/Ghoul.CActor", "o.Health = 40\no.throwHeart = true\n");
    w.WriteLevel("Draft", "o.Pos = {1, 2, 3}\no.Music = \"music/a\"\n");
    // The note holds a line break and quotation marks, so the writer has to escape them for the
    // file to read back unchanged.
    w.Write("Levels/Draft/CActor/Ghoul_1.CActor",
            "o.BaseObj = \"Ghoul.CActor\"\no.Note = \"line\\nbreak \\\"q\\\"\"\n");
    // A table within a table, which the writer must reproduce with its nesting and both value
    // types.
    w.Write("Levels/Draft/CItem/Urn.CItem",
            "o.DestroyPack = \"x\"\no.Destroy = {Treasures = {{3, \"g\"}, {5, \"s\"}}, Effect = \"dust\"}\n");
    ASSERT_EQ(w.Game().LoadLevel("Draft"), std::nullopt);
    w.Game().OnPlay(true);  // a player exists: it is not written
    w.Game().SaveLevel("Saved");
    const auto folder = w.data.path() / "Levels/Saved";
    EXPECT_TRUE(std::filesystem::is_directory(folder / "Templates"));
    EXPECT_THAT(ReadText(folder / "Saved.CLevel"), HasSubstr("o.Pos = {1, 2, 3}\n"));
    EXPECT_TRUE(std::filesystem::exists(folder / "CActor/Ghoul_1.CActor"));
    EXPECT_FALSE(std::filesystem::exists(folder / "CPlayer"));
    EXPECT_EQ(w.s->Lev->_Name, "Saved");
    // Saving under a new name renames the level: the old global goes and the new one refers to the
    // same object. Loading another level, in contrast, leaves the old global in place.
    EXPECT_EQ(w.s->LevelGlobals.count("Draft"), 0u);
    EXPECT_EQ(w.s->LevelGlobals.at("Saved"), w.s->Lev);
    EXPECT_EQ(w.eng.InputTimerResets(), 2);

    // The round trip: everything checked from here on was read from the folder just written.
    ASSERT_EQ(w.Game().LoadLevel("Saved"), std::nullopt);
    EXPECT_EQ(w.s->Lev->Pos, (Vec3{1, 2, 3}));
    EXPECT_EQ(w.s->Lev->Music, "music/a");
    EXPECT_EQ(w.s->GObjects.Find("Ghoul_1")->GetField("Note"), Value("line\nbreak \"q\""));
    EXPECT_EQ(w.Game().TotalActors, 1);
    EXPECT_EQ(w.Game().TotalSouls, 1);
    // The totals are counted anew during this load, so they show that the objects came back with
    // the fields the counting depends on.
    EXPECT_EQ(w.Game().TotalMoney, 11);
    // Nothing but the player's trace of its delete at the level clear.
    for (const std::string& line : w.eng.LogLines()) EXPECT_THAT(line, ::testing::StartsWith("CPlayer:Delete")) << line;
}

TEST(LevelReset, SaveLevelEmptiesTheLevelFolderUnlessToldNotTo) {
    for (const bool keep : {false, true}) {
        LevelWorld w;
        w.Write("Levels/Draft/old_notes.txt", "x");
        // The second argument decides whether existing files stay. In both cases the level file is
        // written under the name passed, though no level was loaded before.
        w.Game().SaveLevel("Draft", keep);
        EXPECT_EQ(std::filesystem::exists(w.data.path() / "Levels/Draft/old_notes.txt"), keep);
        EXPECT_TRUE(std::filesystem::exists(w.data.path() / "Levels/Draft/Draft.CLevel"));
    }
}

TEST(LevelReset, SaveLevelWritesAndDeletesOnlyInsideTheLevelsOwnFolder) {
    LevelWorld w;
    // Another level, a file beside the levels and one above them: since saving empties its target
    // folder, a name that reached a parent folder would delete these.
    w.Write("Levels/Victim/Victim.CLevel", "o.Map = \"v.map\"\n");
    w.Write("keep.txt", "x");
    w.Write("Levels/index.txt", "x");
    for (const std::string name : {"", ".", "..", "../Levels", "Victim/..", "a/b", "a\\b"}) {
        w.Game().SaveLevel(name);
        EXPECT_TRUE(std::filesystem::exists(w.data.path() / "Levels/Victim/Victim.CLevel")) << name;
        EXPECT_TRUE(std::filesystem::exists(w.data.path() / "keep.txt")) << name;
        EXPECT_TRUE(std::filesystem::exists(w.data.path() / "Levels/index.txt")) << name;
        // The file that the name "." would produce: a dot followed by the extension .CLevel,
        // directly in the levels folder.
        EXPECT_FALSE(std::filesystem::exists(w.data.path() / "Levels/..CLevel")) << name;
    }
    // Nor does a level object whose class would lead out of the folder.
    w.s->Lev->_Class = "../../Escape";
    w.Game().SaveLevel("Fine");
    // The folder is not even created, so the class is checked before anything is written or
    // deleted.
    EXPECT_FALSE(std::filesystem::exists(w.data.path() / "Levels/Fine"));
    // Restored, so that the next save is judged by its objects and not refused because of the
    // level's class.
    w.s->Lev->_Class = "CLevel";
    // An object whose name would leave the class folder is not written.
    w.s->GObjects.Add("../../../escape", std::make_unique<CObject>());
    // An ordinary object beside the bad one shows that a refused name skips only that object and
    // does not end the save.
    w.s->GObjects.Add("Fine", std::make_unique<CObject>())->SetField("Value", 2);
    w.Game().SaveLevel("Clean");
    EXPECT_TRUE(std::filesystem::exists(w.data.path() / "Levels/Clean/CObject/Fine.CObject"));
    // Three steps up from Levels/Clean/CObject is the data folder, so this is where the refused
    // object would have landed.
    EXPECT_FALSE(std::filesystem::exists(w.data.path() / "escape.CObject"));
    // Counts the entries of the class folder. Exactly one means that the refused object was not
    // written there under another name either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(w.data.path() / "Levels/Clean/CObject"),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace grim::test
