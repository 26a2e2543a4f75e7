// The port's game hooks: the player status word and its frame hook, the collection pacing against
// the simulated script memory and its callback, the card reset hook, and the reading and checking
// of a server's version.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <memory>
#include <string>

#include "Classes/CWeapon/CWeapon.h"
#include "TestWorld.h"
#include "port/PortHooks.h"
#include "port/PortMenu.h"
#include "port/PortSteps.h"

namespace grim::test {
namespace {

// The stock weapon name for each slot from 1 to 7. Holding all of them fills both seven-bit slot
// masks of the status word, 127 each.
const std::map<int, std::string> kAllStock = {{1, "GrimVane"},     {2, "Shotgun"},       {3, "StakeGunGL"},
                                              {4, "MiniGunRL"},    {5, "DriverElectro"}, {6, "RifleFlameThrower"},
                                              {7, "BoltGunHeater"}};

struct StatusCase {
    const char* what;
    int mode, difficulty;
    std::map<int, std::string> weapons;
    int current;
    std::optional<int> last;
    std::optional<double> zoom;  // of a weapon in slot 7; none: no weapon object there
    int expected;
};

TEST(PlayerStatusWord, BitsOfTheLocalPlayersState) {
    // The sums spell out the word's fields. Held slots take the low seven bits, the current slot
    // is times 256 and the last slot times 65536. Slots holding their stock weapon form a second
    // mask times 1048576, so "Other" in slot 3 sets only the low mask, and an empty name sets
    // neither. A last slot is left out when it equals the current one, holds no weapon or lies
    // outside 1 to 7. The 8192 bit appears only in single play at difficulty 0 or 1.
    const StatusCase cases[] = {
        {"all stock, slot 7 zoomed, last 2, difficulty 1 in single play", GModes::SingleGame, 1, kAllStock, 7, 2, 1.5,
         127 + 7 * 256 + 2048 + 4096 + 8192 + 16384 + 2 * 65536 + 127 * 1048576},
        {"multiplayer, stock slots 1 and 2, current 2, last 1",
         GModes::MultiplayerClient,
         1,
         {{1, "GrimVane"}, {2, "Shotgun"}},
         2,
         1,
         std::nullopt,
         3228163},
        {"slot 7 held but no zoom; Nightmare", GModes::SingleGame, 2, kAllStock, 7, std::nullopt, 0,
         127 + 7 * 256 + 2048 + 16384 + 127 * 1048576},
        {"slot 7 current without its weapon object",
         GModes::SingleGame,
         3,
         {{7, "BoltGunHeater"}},
         7,
         std::nullopt,
         std::nullopt,
         64 + 7 * 256 + 16384 + 64 * 1048576},
        {"demon mode: the current slot is outside 1 to 7, the last shows", GModes::SingleGame, 2, kAllStock, 10, 2,
         std::nullopt, 127 + 16384 + 2 * 65536 + 127 * 1048576},
        {"a weapon of another name, an empty slot name",
         GModes::SingleGame,
         0,
         {{3, "Other"}, {4, ""}},
         3,
         std::nullopt,
         std::nullopt,
         4 + 3 * 256 + 8192 + 16384},
        {"the last slot is the current one",
         GModes::MultiplayerServer,
         0,
         {{1, "GrimVane"}},
         1,
         1,
         std::nullopt,
         1 + 256 + 16384 + 1048576},
        {"the last slot holds no weapon; slots out of range ignored",
         GModes::SingleGame,
         3,
         {{1, "GrimVane"}, {0, "GrimVane"}, {8, "Shotgun"}, {10, "DemonGun"}},
         1,
         5,
         std::nullopt,
         1 + 256 + 16384 + 1048576},
        {"a last slot of -3 and a current of 0",
         GModes::SingleGame,
         3,
         {{1, "GrimVane"}},
         0,
         -3,
         std::nullopt,
         1 + 16384 + 1048576},
    };
    for (const StatusCase& c : cases) {
        World w;
        RecordingPlayer& p = w.AddLocalPlayer();
        w.s->Game.LevelStarted = true;
        w.s->Game.GMode = c.mode;
        w.s->Game.Difficulty = c.difficulty;
        p.EnabledWeapons = c.weapons;
        p._CurWeaponIndex = c.current;
        p._LastWeaponIndex = c.last;
        // A zoom of 0 still creates the weapon object, while no value leaves slot 7 without one.
        // That difference decides the 2048 bit; the 4096 bit needs a zoom above 0 as well, as with
        // 1.5.
        if (c.zoom) {
            auto weapon = std::make_unique<CWeapon>();
            weapon->_zoom = c.zoom;
            p.Weapons[7] = Owned<CWeapon>(std::move(weapon));
        }
        EXPECT_EQ(PlayerStatusWord(*w.s), c.expected) << c.what;
    }
}

// The conditions are broken one at a time around a state that gives a nonzero word, so each zero
// has a single cause. The player is revived before its entity is taken away for the same reason.
TEST(PlayerStatusWord, ZeroUnlessALevelRunsAndThePlayerLives) {
    World w;
    EXPECT_EQ(PlayerStatusWord(*w.s), 0) << "no player";
    RecordingPlayer& p = w.AddLocalPlayer();
    p.EnabledWeapons = kAllStock;
    EXPECT_EQ(PlayerStatusWord(*w.s), 0) << "no level";
    w.s->Game.LevelStarted = true;
    EXPECT_NE(PlayerStatusWord(*w.s), 0);
    p._died = true;
    EXPECT_EQ(PlayerStatusWord(*w.s), 0) << "dead";
    p._died = false;
    p._Entity = NoEntity;
    EXPECT_EQ(PlayerStatusWord(*w.s), 0) << "no entity";
}

// The threshold is the base plus 6000 KB, at most 30000. The first reading of 12000 gives 18000.
// Reaching that collects down to the 9000 kept, and the next call sees the drop, takes 9000 as its
// base and sets 15000.
TEST(CollectionPacing, TheThresholdFollowsWhatTheLastCollectionKept) {
    World w;
    headless::HeadlessSystem& sys = w.eng.System();
    std::optional<double> base, last;
    sys.SetMemoryKeptByCollection(9000);
    sys.SetMemoryInUse(12000);
    ASSERT_TRUE(PaceCollection(sys, base, last));
    EXPECT_EQ(sys.CollectThreshold(), 18000);
    EXPECT_EQ(base, 12000);

    // Growth to the threshold collects; the next call rebases on what it kept.
    sys.SetMemoryInUse(17999);
    // One KB below the threshold must not collect; reaching it exactly does.
    EXPECT_EQ(sys.ThresholdCollections(), 0);
    sys.SetMemoryInUse(18000);
    EXPECT_EQ(sys.ThresholdCollections(), 1);
    PaceCollection(sys, base, last);
    EXPECT_EQ(base, 9000);
    EXPECT_EQ(sys.CollectThreshold(), 15000);

    // A base within 6000 KB of the cap collects at 30000.
    sys.SetMemoryKeptByCollection(27000);
    sys.SetMemoryInUse(15000);
    sys.SetMemoryInUse(27000);
    // Clearing the base makes the next call take the present 27000 as its base. 27000 + 6000 would
    // be 33000, so the cap of 30000 applies.
    base.reset();
    PaceCollection(sys, base, last);
    EXPECT_EQ(sys.CollectThreshold(), 30000);
}

// The old base of 12000 gives a threshold of 18000, already below the 20000 in use, so setting it
// collects on the spot. The same call must then read the memory again and store 5000 in both base
// and last, or the next threshold would be worked out from memory that is gone.
TEST(CollectionPacing, AThresholdAlreadyReachedCollectsAtOnceAndRebases) {
    World w;
    headless::HeadlessSystem& sys = w.eng.System();
    std::optional<double> base = 12000, last = 12000;
    // With the threshold at 0 the simulated memory does not collect when the 20000 is set, so the
    // one collection counted below comes from PaceCollection itself.
    sys.SetCollectThreshold(0);
    sys.SetMemoryKeptByCollection(5000);
    sys.SetMemoryInUse(20000);
    ASSERT_TRUE(PaceCollection(sys, base, last));
    EXPECT_EQ(sys.ThresholdCollections(), 1);
    EXPECT_EQ(base, 5000);
    EXPECT_EQ(last, 5000);
    EXPECT_EQ(sys.MemoryInUseKB(), 5000);
}

// NaN, a negative reading and infinity must be turned down before any state is written, since a
// base taken from them would spoil the thresholds after it.
TEST(CollectionPacing, AReadingThatIsNoNumberChangesNothing) {
    World w;
    headless::HeadlessSystem& sys = w.eng.System();
    for (double bad : {std::numeric_limits<double>::quiet_NaN(), -1.0, std::numeric_limits<double>::infinity()}) {
        std::optional<double> base = 100, last = 100;
        sys.SetCollectThreshold(0);
        sys.SetMemoryInUse(bad);
        EXPECT_FALSE(PaceCollection(sys, base, last)) << bad;
        EXPECT_EQ(sys.CollectThreshold(), 0);
        EXPECT_EQ(base, 100);
    }
}

// The search is case-sensitive and needs a closing quote. An empty version does not end it: the
// scan goes on to a later match, which is how "2.0" is found.
TEST(ServerVersion, FoundBetweenItsQuotes) {
    const struct {
        const char* description;
        std::optional<std::string_view> version;
    } cases[] = {
        {"Connection refused: server is version '1.64', you have 1.65", "1.64"},
        {"server is version ''", std::nullopt},
        {"server is version '1.64", std::nullopt},
        {"server is version '' and server is version '2.0'", "2.0"},
        {"Server is version '1.64'", std::nullopt},
        {"", std::nullopt},
        {"server is version ';rejoin'", ";rejoin"},
    };
    for (const auto& c : cases) EXPECT_EQ(ServerVersionIn(c.description), c.version) << c.description;
}

// Slashes, backslashes, control bytes, 0x7f and the empty string are refused, while bytes above
// 0x7f and punctuation such as a semicolon pass. The length limit is inclusive: exactly
// kMaxVersionLength characters are still accepted. The explicit length of 5 keeps the embedded
// zero byte in the string, which would otherwise end at "1.6".
TEST(ServerVersion, OnlyPlainShortVersionsAreTaken) {
    const struct {
        std::string version;
        bool safe;
    } cases[] = {
        {"1.64", true},
        {";rejoin", true},
        {"1.64\xc3\xa9", true},
        {"", false},
        {"1.6/../../x", false},
        {"1.6\\x", false},
        {"1.6\n", false},
        {std::string("1.6\0x", 5), false},
        {"1.6\x7f", false},
        {std::string(10000, '9'), false},
        {std::string(kMaxVersionLength, '9'), true},
    };
    for (const auto& c : cases) EXPECT_EQ(VersionIsSafe(c.version), c.safe) << c.version.substr(0, 20);
}

// A session with the layer's record and its game hooks installed over recording stand-ins of the
// operations they wrap.
struct HookWorld : World {
    explicit HookWorld(bool fixes = false) {
        s->Game.TickSlot.Replace([this](double) { kept.push_back("tick"); });
        s->Game.ResetSilverCardsVarsSlot.Replace([this] {
            kept.push_back("reset");
            s->Game.Demon_HowManyCorpses = 66;  // the reset leaves the counter where it is
        });
        s->PortMenu = std::make_unique<CPortMenu>(*s);
        Port().fixes.gameplay = fixes;
        Install();
    }
    // Also called again by the tests to show that a repeated installation does not wrap twice; a
    // double wrap would run the layer's steps more than once per call.
    void Install() {
        InstallGameHooks(*s, Port());
        InstallCardResetHook(*s, Port());
    }
    CPortMenu& Port() { return *s->PortMenu; }
    const std::vector<std::string>& Sent() { return eng.PortHost().Commands(); }
    std::vector<std::string> kept;
};

// The word goes out only when it differs from the last one sent. The very first word is sent even
// though it is 0, because nothing has been sent before it. The wrapped tick must still run exactly
// once per call.
TEST(StatusWordHook, TheWordGoesToTheHostWhenItChanges) {
    HookWorld w;
    w.s->Game.Tick(0.1);
    w.Install();  // a second installation wraps nothing again
    w.s->Game.Tick(0.1);
    EXPECT_THAT(w.kept, ::testing::ElementsAre("tick", "tick"));
    EXPECT_THAT(w.Sent(), ::testing::ElementsAre("player/0")) << "sent once before any level runs";

    RecordingPlayer& p = w.AddLocalPlayer();
    p.EnabledWeapons = {{1, "GrimVane"}, {2, "Shotgun"}};
    p._CurWeaponIndex = 2;
    p._LastWeaponIndex = 1;
    w.s->Game.GMode = GModes::MultiplayerClient;
    w.s->Game.LevelStarted = true;
    // Three ticks in the same state send one command. The word is 3 + 2 * 256 + 16384 + 65536 + 3
    // * 1048576 = 3228163: slots 1 and 2 held with stock weapons, current slot 2, last slot 1.
    for (int i = 0; i < 3; ++i) w.s->Game.Tick(0.1);
    EXPECT_THAT(w.Sent(), ::testing::ElementsAre("player/0", "player/3228163"));
    p._died = true;
    w.s->Game.Tick(0.1);
    EXPECT_EQ(w.Sent().back(), "player/0");
}

// With 12000 in use, single play gets the paced 12000 + 6000 = 18000. The other modes must keep
// the game's own thresholds, so the hook has to look at the mode on the way through.
TEST(CollectionHook, PacedInSinglePlayAsWithoutTheLayerElsewhere) {
    const struct {
        int mode;
        int threshold;
    } cases[] = {
        {GModes::SingleGame, 18000},
        {GModes::MultiplayerServer, 15000},
        {GModes::MultiplayerClient, 15000},
        {GModes::DedicatedServer, 30000},
    };
    for (const auto& c : cases) {
        HookWorld w;
        w.s->Game.GMode = c.mode;
        w.eng.System().SetMemoryInUse(12000);
        w.s->Game_GC();
        EXPECT_EQ(w.eng.System().CollectThreshold(), c.threshold) << c.mode;
    }
}

// The hook has to copy Demon_HowManyCorpses into Demon_Counter after the wrapped reset has run.
// Both hold 50 beforehand and the reset raises the first to 66, so copying earlier would leave the
// counter at 50.
TEST(CardResetHook, TheDemonCounterStartsAtTheFullCountWithTheGameplayFixes) {
    for (bool fixes : {false, true}) {
        HookWorld w(fixes);
        w.s->Game.Demon_HowManyCorpses = w.s->Game.Demon_Counter = 50;  // the dark-soul card of a level before
        w.Install();
        w.s->Game.ResetSilverCardsVars();
        EXPECT_THAT(w.kept, ::testing::ElementsAre("reset"));
        EXPECT_EQ(w.s->Game.Demon_Counter, fixes ? 66 : 50) << fixes;
        // The saved original is set only when the hook was installed, so it doubles as the sign
        // that the reset is wrapped.
        EXPECT_EQ(static_cast<bool>(w.Port().ResetSilverCards), fixes);
    }
}

}  // namespace
}  // namespace grim::test
