// The multiplayer player: input decoding, the kill bookkeeping and its match-ending rules, the
// death on every machine (corpse, announcer), the hurt sounds, the weapon change confirmation,
// health gains and BindPoint.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "Classes/PlayerWorld.h"
#include "Main/MatchRules.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
constexpr double kPi = std::numbers::pi;

// A server session whose local player is client 1, with statistics records for clients of the
// tests' choosing and the death comments of the texts below.
struct ScoreWorld : PlayerWorld {
    explicit ScoreWorld(const std::string& mode = "Free For All") : PlayerWorld(GModes::MultiplayerServer) {
        s->MPCfg.GameMode = mode;
        P().ClientID = 1;
        s->Languages.Texts[2152] = "$PLAYER caught a grenade thrown by $KILLER";
        s->Languages.Texts[2163] = "$PLAYER gave up";
        s->Languages.Texts[698] = "Triple heat!";
        // TXT is built from Texts, so the entries above must be in place before it is made.
        s->Languages.TXT = std::make_shared<const TextRecord>(CLanguages::BuildTXT(s->Languages.Texts));
    }
    // Writes a record with zeroed counters into PlayerStats, under the id as a string, and returns
    // the table as PlayerStatsRecord finds it. Tests keep the reference to set and read counters;
    // a second call with the same id puts a new record in its place.
    Table& Rec(int id, const std::string& name, int team = 0) {
        Value r = Value::NewTable();
        for (const char* f : {"Score", "Kills", "Deaths", "Spectator"}) r.AsTable()->Set(f, 0);
        r.AsTable()->Set("ClientID", id);
        r.AsTable()->Set("Name", name);
        r.AsTable()->Set("Team", team);
        Game().PlayerStats.AsTable()->Set(std::to_string(id), r);
        return *PlayerStatsRecord(*s, id);
    }
    // The order matters: the expected lists of the cases are Score, Kills, Deaths.
    static std::vector<double> Counters(const Table& r) {
        return {r.Get("Score").AsNumber(), r.Get("Kills").AsNumber(), r.Get("Deaths").AsNumber()};
    }
    // The check pass and then the real pass, as the server runs them for one death.
    void Kill(int dead, int killer, int type, double score = 1) {
        Common_UpdateStats(*s, true, dead, killer, type, score);
        Common_UpdateStats(*s, false, dead, killer, type, score);
    }
    // Delivers the death as a network message would. The arguments begin with the dead client, the
    // killer, the attack type and the gib flag, and the last is the damage.
    void Death(int dead, int killer, int type = AttackTypes::Grenade, int gib = 0) {
        const Value args[] = {dead, killer, type, gib, 1, 10};
        s->Net.Call("CPlayer.Client_OnDeath", args);
    }
    int SoundsStartingWith(const std::string& prefix) const { return CountSounds(eng, prefix); }
    static int CountSounds(const headless::HeadlessEngine& e, const std::string& prefix) {
        int n = 0;
        for (const auto& snd : e.Sounds()) n += snd.name.rfind(prefix, 0) == 0;
        return n;
    }
};

// Both angles travel as 0 to 65535. The vertical one spans half a circle: 32767.5 is the middle
// and gives 0, while 0 gives -pi/2, which looks straight up. The horizontal one spans a full
// circle, so 16383.75 is a quarter turn and swings the view from -z to +x.
TEST(PlayerInput, ViewAnglesDecodeToTheVerticalAngleAndTheViewVectors) {
    const struct {
        double h, v;
        double yaw;
        Vec3 forward, right;
    } cases[] = {
        {0, 32767.5, 0, {0, 0, -1}, {1, 0, 0}},
        {0, 0, -kPi / 2, {0, 1, 0}, {1, 0, 0}},
        {0, 65535, kPi / 2, {0, -1, 0}, {1, 0, 0}},
        {16383.75, 32767.5, 0, {1, 0, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        PlayerWorld w;
        CPlayer::SetupAction(*w.s, 255, Actions::Fire, c.h, c.v);
        EXPECT_NEAR(w.P()._yaw, c.yaw, 1e-12) << c.h << " " << c.v;
        EXPECT_NEAR(w.P().ForwardVector.x, c.forward.x, 1e-9) << c.h << " " << c.v;
        EXPECT_NEAR(w.P().ForwardVector.y, c.forward.y, 1e-9) << c.h << " " << c.v;
        EXPECT_NEAR(w.P().ForwardVector.z, c.forward.z, 1e-9) << c.h << " " << c.v;
        EXPECT_NEAR(w.P().RightVector.x, c.right.x, 1e-9) << c.h;
        EXPECT_NEAR(w.P().RightVector.z, c.right.z, 1e-9) << c.h;
        EXPECT_EQ(w.P().CurAction, Actions::Fire);
    }
}

TEST(PlayerInput, AForwardRocketJumpIsDroppedOnlyWhenItIsNotAllowed) {
    for (bool allowed : {true, false}) {
        PlayerWorld w;
        w.s->Cfg.Set("AllowForwardRJ", allowed);
        CPlayer::SetupAction(*w.s, 255, Actions::ForwardRocketJump | Actions::Forward, 0, 32767.5);
        // When the jump is not allowed, just that part of the action is cleared and Forward stays,
        // so the player keeps walking.
        EXPECT_EQ(w.P().CurAction, allowed ? Actions::ForwardRocketJump | Actions::Forward : Actions::Forward);
    }
}

TEST(PlayerInput, HostileAnglesAndUnknownClientsChangeNobody) {
    PlayerWorld w;
    CPlayer::SetupAction(*w.s, 255, 0, std::nan(""), HUGE_VAL);
    EXPECT_EQ(w.P()._yaw, 0);  // no number at all: the level view
    CPlayer::SetupAction(*w.s, 255, 0, -1e12, 1e12);
    EXPECT_NEAR(w.P()._yaw, kPi / 2, 1e-12);  // held to the top of its range
    // Client 7 has no player. The local player's action is still 0 from the call above, so a Fire
    // that went astray would show.
    CPlayer::SetupAction(*w.s, 7, Actions::Fire, 0, 0);
    EXPECT_EQ(w.P().CurAction, 0u);
}

// A frag gives the killer a point and a kill. A suicide, or a death with no killer, costs the dead
// a point. Killing a teammate costs the killer a point when TeamDamage is on, and a telefrag does
// so even when it is off, though the kill still counts. In Capture The Flag a frag adds a kill and
// no score.
TEST(Scoring, EachKindOfDeathScoresAsItsModeSays) {
    const struct {
        const char* name;
        std::string mode;
        bool teamDamage;
        int deadTeam, killerTeam;
        int killer;  // 2, or the dead 3 itself, or 250 for none
        int type;
        std::vector<double> dead, killer_;
        // Team index 0 scores for team1 and any other for team2, which is why the row with teams 1
        // and 2 is a team kill and takes its point from team2. In the Free For All rows both
        // indexes are 0, so team1 moves with the points scored.
        int team1, team2;
    } cases[] = {
        {"a frag", "Free For All", false, 0, 0, 2, AttackTypes::Grenade, {0, 0, 1}, {1, 1, 0}, 1, 0},
        {"a suicide", "Free For All", false, 0, 0, 3, AttackTypes::Grenade, {-1, 0, 1}, {-1, 0, 1}, -1, 0},
        {"no killer", "Free For All", false, 0, 0, 250, AttackTypes::Lava, {-1, 0, 1}, {}, -1, 0},
        {"a team telefrag", "Team Deathmatch", false, 1, 1, 2, AttackTypes::TeleFrag, {0, 0, 1}, {-1, 1, 0}, 0, -1},
        {"a team kill, no team damage",
         "Team Deathmatch",
         false,
         1,
         1,
         2,
         AttackTypes::Grenade,
         {0, 0, 1},
         {1, 1, 0},
         0,
         1},
        {"a team kill with team damage",
         "Team Deathmatch",
         true,
         1,
         1,
         2,
         AttackTypes::Grenade,
         {0, 0, 1},
         {-1, 1, 0},
         0,
         -1},
        {"team indexes 1 and 2 are one team",
         "Team Deathmatch",
         true,
         1,
         2,
         2,
         AttackTypes::Grenade,
         {0, 0, 1},
         {-1, 1, 0},
         0,
         -1},
        {"an enemy kill", "Team Deathmatch", true, 0, 2, 2, AttackTypes::Grenade, {0, 0, 1}, {1, 1, 0}, 0, 1},
        {"a frag in capture the flag",
         "Capture The Flag",
         false,
         0,
         1,
         2,
         AttackTypes::Grenade,
         {0, 0, 1},
         {0, 1, 0},
         0,
         0},
    };
    for (const auto& c : cases) {
        ScoreWorld w(c.mode);
        w.s->MPCfg.TeamDamage = c.teamDamage;
        Table& dead = w.Rec(3, "Dead", c.deadTeam);
        Table& killer = w.Rec(2, "Killer", c.killerTeam);
        // The check pass alone changes no counter.
        Common_UpdateStats(*w.s, true, 3, c.killer, c.type, 1);
        EXPECT_THAT(ScoreWorld::Counters(dead), ElementsAre(0, 0, 0)) << c.name;
        EXPECT_EQ(w.Game()._team1Score + w.Game()._team2Score, 0) << c.name;
        Common_UpdateStats(*w.s, false, 3, c.killer, c.type, 1);
        EXPECT_EQ(ScoreWorld::Counters(dead), c.dead) << c.name;
        // In the suicide and no-killer rows the second record belongs to a bystander, so killer_
        // is not compared there.
        if (c.killer == 2) {
            EXPECT_EQ(ScoreWorld::Counters(killer), c.killer_) << c.name;
        }
        EXPECT_EQ(w.Game()._team1Score, c.team1) << c.name;
        EXPECT_EQ(w.Game()._team2Score, c.team2) << c.name;
        EXPECT_EQ(w.s->MPCfg.GameState, GameStates::Playing) << c.name;
    }
}

// The check pass tries the frag on and ends the match when the limit of 20 is met: 19 + 1 finishes
// it, 18 + 1 does not.
TEST(Scoring, TheFragLimitEndsTheMatchInTheServersCheckPass) {
    const struct {
        const char* name;
        std::string mode;
        int killerTeam;
        int before;  // the killer's score, or its team's score in a team mode
        bool ends;
    } cases[] = {
        {"the twentieth frag", "Free For All", 0, 19, true},
        {"the nineteenth frag", "Free For All", 0, 18, false},
        {"the second team's twentieth", "Team Deathmatch", 2, 19, true},
        {"the first team's nineteenth", "Team Deathmatch", 0, 18, false},
    };
    for (const auto& c : cases) {
        ScoreWorld w(c.mode);
        w.s->MPCfg.FragLimit = 20;
        // The dead player goes on the other side, since a team kill could cost a point instead of
        // bringing one.
        w.Rec(3, "Dead", c.killerTeam == 0 ? 1 : 0);
        Table& killer = w.Rec(2, "Killer", c.killerTeam);
        if (c.mode == "Free For All") killer.Set("Score", c.before);
        (c.killerTeam == 0 ? w.Game()._team1Score : w.Game()._team2Score) = c.before;
        Common_UpdateStats(*w.s, true, 3, 2, AttackTypes::Grenade, 1);
        EXPECT_EQ(w.s->MPCfg.GameState == GameStates::Finished, c.ends) << c.name;
        EXPECT_EQ(static_cast<bool>(w.s->StringToDo), c.ends) << c.name;
        // Put back, then counted once by the real pass.
        EXPECT_EQ(killer.Get("Kills").AsNumber(), 0) << c.name;
        Common_UpdateStats(*w.s, false, 3, 2, AttackTypes::Grenade, 1);
        EXPECT_EQ(killer.Get("Kills").AsNumber(), 1) << c.name;
    }
    // The real pass alone never ends a match: clients only follow the server.
    ScoreWorld w;
    w.s->MPCfg.FragLimit = 1;
    w.Rec(3, "Dead");
    w.Rec(2, "Killer");
    Common_UpdateStats(*w.s, false, 3, 2, AttackTypes::Grenade, 1);
    EXPECT_EQ(w.s->MPCfg.GameState, GameStates::Playing);
}

TEST(Scoring, CapturesScoreTheCapturerAndItsTeamUpToTheCaptureLimit) {
    ScoreWorld w("Capture The Flag");
    w.s->MPCfg.CaptureLimit = 3;
    Table& capturer = w.Rec(2, "Runner", 5);  // any index but 0 is the second team
    w.Game()._team2Score = 2;
    // A capture is reported like a death without a dead player: 250 stands in that place and
    // client 2 is the capturer. Unlike the frag limit, the capture limit takes effect in the real
    // pass: 2 + 1 = 3 ends the match.
    Common_UpdateStats(*w.s, false, 250, 2, AttackTypes::Flag, 1);
    EXPECT_EQ(capturer.Get("Score").AsNumber(), 1);
    EXPECT_EQ(w.Game()._team2Score, 3);
    EXPECT_EQ(w.s->MPCfg.GameState, GameStates::Finished);
}

// With three lives, one earlier death makes this the second and the player goes on; two make it
// the third and Spectator becomes 1. The match ends when that leaves one player standing, so the
// third record in the last row keeps it running.
TEST(Scoring, LastManStandingWithThreeLivesMakesTheThirdDeathASpectator) {
    const struct {
        int deathsBefore;
        int players;
        bool spectator, ends;
    } cases[] = {{1, 2, false, false}, {2, 2, true, true}, {2, 3, true, false}};
    for (const auto& c : cases) {
        ScoreWorld w("Last Man Standing");
        w.s->MPCfg.LMSLives = 3;
        Table& dead = w.Rec(3, "Dead");
        dead.Set("Deaths", c.deathsBefore);
        w.Rec(2, "Killer");
        if (c.players == 3) w.Rec(4, "Third");
        Common_UpdateStats(*w.s, true, 3, 2, AttackTypes::Grenade, 1);
        EXPECT_EQ(dead.Get("Spectator").AsNumber() == 1, c.spectator) << c.deathsBefore << " " << c.players;
        EXPECT_EQ(w.s->MPCfg.GameState == GameStates::Finished, c.ends) << c.deathsBefore << " " << c.players;
        // Even an eliminated player's counters are put back: the real pass counts the death once,
        // as every client does.
        EXPECT_EQ(dead.Get("Deaths").AsNumber(), c.deathsBefore);
        Common_UpdateStats(*w.s, false, 3, 2, AttackTypes::Grenade, 1);
        EXPECT_EQ(dead.Get("Deaths").AsNumber(), c.deathsBefore + 1);
    }
}

// In Ember Rush a score of 3 brings a text of its own and 4 brings none; in Free For All a score
// of 4 prints "4!!!" and a score of 1 nothing extra.
TEST(Scoring, DeathCommentsAndMultiPointMessages) {
    const struct {
        std::string mode;
        double score;
        int type;
        std::vector<std::string> console;
    } cases[] = {
        {"Ember Rush", 3, AttackTypes::Grenade, {"Dead caught a grenade thrown by Killer", "Triple heat!"}},
        {"Ember Rush", 4, AttackTypes::Grenade, {"Dead caught a grenade thrown by Killer"}},
        {"Free For All", 4, AttackTypes::Grenade, {"Dead caught a grenade thrown by Killer", "4!!!"}},
        {"Free For All", 1, AttackTypes::Grenade, {"Dead caught a grenade thrown by Killer"}},
        {"Free For All", 4, AttackTypes::Poison, {}},  // no comment list: no message of either kind
    };
    for (const auto& c : cases) {
        ScoreWorld w(c.mode);
        w.Rec(3, "Dead");
        w.Rec(2, "Killer");
        const std::size_t before = w.Console().size();
        w.Kill(3, 2, c.type, c.score);
        EXPECT_EQ(std::vector<std::string>(w.Console().begin() + static_cast<long>(before), w.Console().end()),
                  c.console)
            << c.mode << " " << c.score;
    }
}

TEST(Scoring, NamesReplaceTheMarkersLiterallyAndOnlyOnce) {
    ScoreWorld w;
    // The names hold a marker, a back-reference and a format specifier. Filling in $PLAYER first
    // and then searching the result for $KILLER would replace the marker inside the dead player's
    // name, so the markers must be found in the comment's own text alone.
    w.Rec(3, "$KILLER \\1 %s");
    w.Rec(2, "$PLAYER");
    w.Kill(3, 2, AttackTypes::Grenade);
    EXPECT_EQ(w.Console().back(), "$KILLER \\1 %s caught a grenade thrown by $PLAYER");
    // A suicide is told with the suicide's comment.
    w.Kill(2, 2, AttackTypes::Grenade);
    EXPECT_EQ(w.Console().back(), "$PLAYER gave up");
}

TEST(Scoring, TheRealPassUpdatesTheEnginesScoreTable) {
    ScoreWorld w;
    w.Rec(3, "Dead");
    // Team index 4 reaches the engine's table as team 1, the second team, and the row's score is
    // the 2 points this kill was worth.
    w.Rec(2, "Killer", 4);
    w.Kill(3, 2, AttackTypes::Grenade, 2);
    const auto& rows = w.eng.Scores().Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Name, "Dead");
    EXPECT_EQ(rows[0].Deaths, 1);
    EXPECT_EQ(rows[1].Name, "Killer");
    EXPECT_EQ(rows[1].Score, 2);
    EXPECT_EQ(rows[1].Team, 1);
}

// Kills come first, then deaths, and the first death starts the count anew at -1: seven kills and
// five deaths end at -5. The fifth in a row plays good or bad, the tenth excellent or very bad.
// The tenth also sets the count back to 5 or -5, so five more deaths bring very bad a second time,
// as in the row with 15.
TEST(Announcer, StreaksOfDeathsAndKillsPlayTheirAnnouncements) {
    const struct {
        int kills, deaths;
        int bad, veryBad, good, excellent;
        int streak;
    } cases[] = {
        {3, 4, 0, 0, 0, 0, -4},  {7, 5, 1, 0, 1, 0, -5}, {0, 10, 1, 1, 0, 0, -5},
        {0, 15, 1, 2, 0, 0, -5}, {10, 0, 0, 0, 1, 1, 5}, {0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        ScoreWorld w;
        for (int i = 0; i < c.kills; ++i) w.Death(7, 1);
        for (int i = 0; i < c.deaths; ++i) w.Death(1, 7);
        EXPECT_EQ(w.SoundsStartingWith("multiplayer/lucifer/Lucifer_bad0"), c.bad) << c.kills << " " << c.deaths;
        EXPECT_EQ(w.SoundsStartingWith("multiplayer/lucifer/Lucifer_verybad0"), c.veryBad)
            << c.kills << " " << c.deaths;
        EXPECT_EQ(w.SoundsStartingWith("multiplayer/lucifer/Lucifer_good0"), c.good) << c.kills << " " << c.deaths;
        EXPECT_EQ(w.SoundsStartingWith("multiplayer/lucifer/Lucifer_excellent0"), c.excellent) << c.kills;
        EXPECT_EQ(w.P().Comments, c.streak) << c.kills << " " << c.deaths;
    }
}

TEST(DeathOnEveryMachine, NumbersOutOfTheirRangeAreHeldToTheirBytes) {
    ScoreWorld w;
    Table& dead = w.Rec(3, "Dead");
    dead.Set("Score", 1e300);
    // Numbers in a message can be any double, and converting one that lies outside an integer
    // type's range is undefined behaviour in C++, so they have to be held to their range before
    // the conversion.
    const Value args[] = {1e300, -1e300, 1e300, 0, 1e300, 10};
    ASSERT_TRUE(w.s->Net.Call("CPlayer.Client_OnDeath", args));  // ids 255 and 0: no records
    EXPECT_EQ(dead.Get("Deaths").AsNumber(), 0);
    w.Kill(3, 250, AttackTypes::Grenade, 1e300);
    EXPECT_EQ(dead.Get("Deaths").AsNumber(), 1);
    EXPECT_EQ(w.Game()._team1Score, 0);  // 1e300 - 1 is 1e300: no change, and no overflow
}

TEST(DeathOnEveryMachine, TheCorpseIsARagdollOrGibsAndItsChildrenGo) {
    for (int gib : {0, 1}) {
        ScoreWorld w;
        CPlayer* other = w.Game().AddPlayer(w.eng.CreatePlayer("player_box", false), "Other", "player_box");
        other->ClientID = 3;
        // The handle is kept from before the death: the player lets go of the entity, but it stays
        // in the engine as the corpse and is looked up by this handle below.
        const EntityHandle body = other->_Entity;
        const EntityHandle sound = w.eng.Create(ETypes::Sound, "loop");
        // A sound hung on the body must end with the player, whether the body turns into a ragdoll
        // or gibs.
        w.eng.Entity().RegisterChild(body, sound, false, -1);
        w.Death(3, 250, AttackTypes::Grenade, gib);
        EXPECT_EQ(other->_Entity, NoEntity) << gib;
        EXPECT_TRUE(other->_died) << gib;
        EXPECT_FALSE(w.eng.Exists(sound)) << gib;
        const headless::RagdollState* r = w.eng.Bodies().Ragdoll(body);
        if (gib == 0) {
            ASSERT_TRUE(r);
            EXPECT_TRUE(r->ragdoll);
            EXPECT_EQ(r->collisionGroup, ECollisionGroups::Particles);
            EXPECT_TRUE(w.eng.IsDrawEnabled(body));
            EXPECT_GE(w.SoundsStartingWith("multiplayer/player/manplayer_death"), 1);
        } else {
            EXPECT_FALSE(w.eng.IsDrawEnabled(body));
            EXPECT_EQ(other->_gibbed, std::optional<bool>(true));
            EXPECT_GE(w.SoundsStartingWith("multiplayer/player/manplayer_telefrag2"), 1);
        }
    }
}

// Damage of 50 sounds big and 49 medium, so the limit lies between them; 19 is already small. A
// landing of 60 plays a sound of its own, although its damage would count as big.
TEST(ClientOnDamage, TheHurtSoundFollowsTheDamage) {
    const struct {
        double damage;
        int type;
        const char* sample;
    } cases[] = {
        {50, AttackTypes::Grenade, "manplayer_hurt_big"},
        {49, AttackTypes::Grenade, "manplayer_hurt_medium"},
        {19, AttackTypes::Grenade, "manplayer_hurt_small"},
        {60, AttackTypes::HitGround, "manplayer_jump_end-hurt"},
    };
    for (const auto& c : cases) {
        ScoreWorld w;
        // After the client number and the pawn come the health and armour left after the hit. They
        // are taken over as sent: 70 and 5 do not depend on the damage, which picks the sound.
        const Value args[] = {1, static_cast<double>(w.P()._Entity), 70, 5, c.type, c.damage, 250};
        ASSERT_TRUE(w.s->Net.Call("CPlayer.Client_OnDamage", args));
        EXPECT_EQ(w.P().Health, 70);
        EXPECT_EQ(w.P().Armor, 5);
        EXPECT_EQ(w.SoundsStartingWith(std::string("multiplayer/player/") + c.sample), 1) << c.damage;
    }
}

TEST(ClientOnDamage, ACloseHitShakesTheSingleGamesViewThroughOneProcess) {
    PlayerWorld w;
    // The process is made from its template through the cloning slot.
    w.s->Templates.Add("TPlayerHit.CProcess", std::make_unique<TPlayerHit>());
    std::vector<std::string> cloned;
    // The replacement notes the key and hands on to BaseCloneTemplate, so cloning still works and
    // the test can count the processes made.
    w.s->Templates.CloneTemplateSlot.Replace([&w, &cloned](std::string_view key) {
        cloned.emplace_back(key);
        return w.s->Templates.BaseCloneTemplate(key);
    });
    // The second hit finds the running process and raises its Hits to 2 instead of cloning
    // another.
    for (int i = 0; i < 2; ++i) {
        const Value args[] = {255, static_cast<double>(w.P()._Entity), 90, 0, AttackTypes::AIClose, 10, 250};
        w.s->Net.Call("CPlayer.Client_OnDamage", args);
    }
    auto* shake = dynamic_cast<TPlayerHit*>(w.P()._procHit.get());
    ASSERT_TRUE(shake);
    EXPECT_EQ(shake->Hits, 2);
    EXPECT_EQ(cloned, std::vector<std::string>{"TPlayerHit.CProcess"});
    EXPECT_LE(std::abs(shake->LastX), 5);
    EXPECT_LE(std::abs(shake->LastY), 3);
}

TEST(PlayerHealth, AddHealthCapsAt255AndGivesTheDeadNothing) {
    PlayerWorld w;
    w.P().Health = 240;
    const Value args[] = {255, static_cast<double>(w.P()._Entity), 30};
    // 240 + 30 would be 270 and is held to 255. The same message sent again below finds a dead
    // player and must leave the health at 0.
    ASSERT_TRUE(w.s->Net.Call("CPlayer.AddHealth", args));
    EXPECT_EQ(w.P().Health, 255);
    w.P().Health = 0;
    w.P()._died = true;
    w.s->Net.Call("CPlayer.AddHealth", args);
    EXPECT_EQ(w.P().Health, 0);
}

TEST(WeaponChange, TheConfirmationFromSlotTwoToFourPutsTheOldWeaponAway) {
    PlayerWorld w;
    w.P()._CurWeaponIndex = 2;
    TestGun& old = w.Gun(2);
    old.ShotTimeOut = 5;
    // A switch to slot 6 is still pending. The confirmation names 4, which wins, and the pending
    // wish is cleared.
    w.P()._SwitchToWeapon = 6;
    const Value args[] = {255, static_cast<double>(w.P()._Entity), 4};
    ASSERT_TRUE(w.s->Net.Call("CPlayer.WeaponChangeConfirmation", args));
    EXPECT_EQ(w.P()._CurWeaponIndex, 4);
    EXPECT_EQ(w.P()._LastWeaponIndex, std::optional<int>(2));
    EXPECT_EQ(w.P().State, 4);
    EXPECT_FALSE(w.P()._SwitchToWeapon);
    // A change of slot notifies the old weapon twice, once as it is put away and once for its
    // reset, and ShotTimeOut goes from 5 to -1. Confirming the same slot again brings a single
    // call.
    EXPECT_THAT(old.notes, ElementsAre("OnChangeWeapon", "OnChangeWeapon"));
    EXPECT_EQ(old.ShotTimeOut, -1);
    EXPECT_TRUE(w.eng.IsInWorld(w.P().GetCurWeapon()->_Entity));
    EXPECT_EQ(ScoreWorld::CountSounds(w.eng, "misc/weapon-hide"), 1);
    EXPECT_EQ(ScoreWorld::CountSounds(w.eng, "misc/weapon-show"), 1);
    // The same slot again: the weapon is put away once and not reset a second time.
    TestGun& now = w.Gun(4);
    now.notes.clear();
    w.s->Net.Call("CPlayer.WeaponChangeConfirmation", args);
    EXPECT_THAT(now.notes, ElementsAre("OnChangeWeapon"));
}

// The offset is turned about the vertical axis first and the player's position added after. At
// pi/2 an offset of (0, 1.5, 2) turns into (2, 1.5, 0), which with Pos (1, 2, 3) gives (3, 3.5,
// 3). The height passes through unturned.
TEST(BindPoint, AnOffsetInThePlayersFrameBecomesAWorldPoint) {
    const struct {
        double angle;
        Vec3 offset, expected;
    } cases[] = {
        {0, {1, 0, 0}, {2, 2, 3}},
        {kPi / 2, {1, 0, 0}, {1, 2, 2}},
        {kPi / 2, {0, 1.5, 2}, {3, 3.5, 3}},
        {kPi, {1, 0, 1}, {0, 2, 2}},
    };
    for (const auto& c : cases) {
        PlayerWorld w;
        w.P().Pos = {1, 2, 3};
        w.P().angle = c.angle;
        const Vec3 p = w.P().BindPoint(c.offset.x, c.offset.y, c.offset.z);
        EXPECT_NEAR(p.x, c.expected.x, 1e-12) << c.angle;
        EXPECT_NEAR(p.y, c.expected.y, 1e-12) << c.angle;
        EXPECT_NEAR(p.z, c.expected.z, 1e-12) << c.angle;
    }
}

}  // namespace
}  // namespace grim::test
