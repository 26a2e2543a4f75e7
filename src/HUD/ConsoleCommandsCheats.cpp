// The console's single-player cheats behind their gate, the demo commands and the developer
// commands. The non-final developer commands keep their words (completion and the vote check see
// them) and do nothing in this, the final, build.
#include <algorithm>

#include "Classes/CItem/CItem.h"
#include "Classes/CPlayer/CPlayer.h"
#include "HUD/ConsoleCommands.h"
#include "HUD/Levels.h"
#include "Main/Session.h"

namespace grim::console {

namespace {

// The cheat gate: a single game on Duridoda or Insomnia; above them the refusal, elsewhere silence.
bool CheatAllowed(CConsole& c) {
    if (!IsSingleGame(c.S)) return false;
    if (c.S.Game.Difficulty > 1) {
        c.Say(c.S.Languages.TXT->Text("Cheats.LowLevelOnly"));
        return false;
    }
    return true;
}

// Takes the key without its group: "GVAmmo" prints the text stored under "Cheats.GVAmmo".
void CheatMessage(CConsole& c, std::string_view key) {
    c.Say(c.S.Languages.TXT->Text("Cheats." + std::string(key)));
}

// Starts from the class's own ammo table, so the player ends up with exactly the kinds listed
// there, then sets each count to 999. The loop binds by reference; by value it would change copies
// and leave the counts alone.
void FillAmmo(CPlayer& p) {
    p.Ammo = CPlayer::s_SubClass().Ammo;
    for (auto& [kind, n] : p.Ammo) n = 999;
}

// Has no gate of its own: callers must pass CheatAllowed first. The message is printed even when
// there is no player to fill.
void GiveAmmo(CConsole& c) {
    if (CPlayer* p = c.S.Player.get()) FillAmmo(*p);
    CheatMessage(c, "GVAmmo");
}

void GiveHealth(CConsole& c) {
    if (CPlayer* p = c.S.Player.get()) {
        // Health is only raised: a player already above HealthCapacity keeps the surplus.
        if (p->Health < c.S.Game.HealthCapacity) p->Health = c.S.Game.HealthCapacity;
        // The amount comes from the pickup template of the armour type worn, so it follows the
        // item's data. A player without one of these three types gets a null name and keeps the
        // armour value as it is.
        const char* armor = p->ArmorType == ArmorTypes::Weak     ? "ArmorWeak.CItem"
                            : p->ArmorType == ArmorTypes::Medium ? "ArmorMedium.CItem"
                            : p->ArmorType == ArmorTypes::Strong ? "ArmorStrong.CItem"
                                                                 : nullptr;
        if (const auto* item = armor ? dynamic_cast<const ArmorPickup*>(c.S.Templates.Find(armor)) : nullptr)
            p->Armor = item->ArmorAdd;
    }
    CheatMessage(c, "GVHealth");
}

// The exhibition loop's levels, walked in order.
constexpr std::string_view kExpoLevels[] = {"C1L4_Cemetery", "C2L3_Opera", "C3L5_Ruins"};

// Shared body of the three playback commands, told apart by the flags: demoplay passes neither,
// timedemo sets `timed`, demoplaybmp sets both `timed` and `frames`. None of them goes through the
// cheat gate.
void PlayDemo(CConsole& c, ConsoleArgs a, bool timed, bool frames, const char* usage) {
    if (!Arg(a, 0)) return c.Say(usage);
    c.S.E.console->DemoPlayTimed(a[0], timed, frames);
}

// "pos" and "rot": each number given replaces one of the triple, in order; prints the triple.
void SetTriple(CConsole& c, ConsoleArgs a, double& x, double& y, double& z) {
    // Pointers to the caller's own fields, so the loop writes straight into the console's offsets.
    // An argument that is no number keeps its component: "0.5 x -1" sets the first and third and
    // leaves the second.
    double* t[] = {&x, &y, &z};
    for (std::size_t i = 0; i < 3; ++i)
        if (const auto n = Number(a, i)) *t[i] = *n;
    c.Say(Shown(x) + " " + Shown(y) + " " + Shown(z));
}

}  // namespace

void Cmd_GVAMMO(CConsole& c, ConsoleArgs) {
    if (CheatAllowed(c)) GiveAmmo(c);
}

void Cmd_GVWEAPONS(CConsole& c, ConsoleArgs) {
    if (!CheatAllowed(c)) return;
    if (CPlayer* p = c.S.Player.get()) {
        // Replaces the whole weapon set instead of adding to it, then fills the ammo so the
        // weapons can be used.
        p->EnabledWeapons = DefaultEnabledWeapons();
        FillAmmo(*p);
    }
    CheatMessage(c, "GVWeapons");
}

void Cmd_GVHEALTH(CConsole& c, ConsoleArgs) {
    if (CheatAllowed(c)) GiveHealth(c);
}

// Checks the gate once for both helpers, which don't check it themselves; the player sees both of
// their messages.
void Cmd_GVPOWER(CConsole& c, ConsoleArgs) {
    if (!CheatAllowed(c)) return;
    GiveAmmo(c);
    GiveHealth(c);
}

void Cmd_GVGOD(CConsole& c, ConsoleArgs) {
    if (!CheatAllowed(c)) return;
    c.S.GOD = !c.S.GOD;
    // The flag has been flipped already, so the message is chosen by the new state; the other
    // toggles that read their flag back do the same.
    CheatMessage(c, c.S.GOD ? "GVGodOn" : "GVGodOff");
}

void Cmd_GVALWAYSGIB(CConsole& c, ConsoleArgs) {
    if (!CheatAllowed(c)) return;
    c.S.Game.Cheat_AlwaysGib = !c.S.Game.Cheat_AlwaysGib;
    CheatMessage(c, c.S.Game.Cheat_AlwaysGib ? "GVGibOn" : "GVGibOff");
}

void Cmd_GVWEAKENEMIES(CConsole& c, ConsoleArgs) {
    if (!CheatAllowed(c)) return;
    c.S.Game.Cheat_WeakEnemies = !c.S.Game.Cheat_WeakEnemies;
    CheatMessage(c, c.S.Game.Cheat_WeakEnemies ? "GVWeakOn" : "GVWeakOff");
}

void Cmd_GVCARDS(CConsole& c, ConsoleArgs) {
    if (!CheatAllowed(c)) return;
    // One way only: a second call sets true again, and no command here switches it off.
    c.S.Game.GoldenCardsUseUnlimited = true;
    CheatMessage(c, "GVCards");
}

void Cmd_GVGOLD(CConsole& c, ConsoleArgs) {
    if (!CheatAllowed(c)) return;
    c.S.Game.PlayerMoney = 99999;
    // The board is given the amount as well as the game, so that the two agree.
    c.S.E.board->SetCashCheat(99999);
    CheatMessage(c, "GVGold");
}

void Cmd_GVHASTE(CConsole& c, ConsoleArgs) {
    if (!CheatAllowed(c)) return;
    CGame& g = c.S.Game;
    // Any bullet time that is running is ended here, including one begun by "bullettime 1".
    if (g.BulletTime) {
        g.EnableBulletTime(false);
        return CheatMessage(c, "GVHasteOff");
    }
    // The slow motion that starts keeps 1/8; the factor of the golden cards comes back at once.
    const double previous = g.BulletTimeSlowdown;
    g.BulletTimeSlowdown = 1.0 / 8;
    g.EnableBulletTime(true);
    g.BulletTimeSlowdown = previous;
    CheatMessage(c, "GVHasteOn");
}

void Cmd_GVDEMON(CConsole& c, ConsoleArgs) {
    if (!CheatAllowed(c)) return;
    // Read before the switch, so `on` is the old state and the messages are picked the other way
    // round from the flag toggles above.
    const bool on = c.S.Game.IsDemon;
    c.S.Game.EnableDemon(!on);
    CheatMessage(c, on ? "GVDemonOff" : "GVDemonOn");
}

void Cmd_GVWEAPONMODIFIER(CConsole& c, ConsoleArgs) {
    if (!CheatAllowed(c)) return;
    CPlayer* p = c.S.Player.get();
    if (!p) return;
    const bool on = !p->HasWeaponModifier;
    p->HasWeaponModifier = on;
    // Switching on loads the counter with a very large value, switching off clears it; flag and
    // counter have to change together.
    p->_WeaponModifierCounter = on ? 9999999 : 0;
    CheatMessage(c, on ? "GVWeapModOn" : "GVWeapModOff");
}

void Cmd_GVALLLEVELS(CConsole& c, ConsoleArgs) {
    if (!CheatAllowed(c)) return;
    // The session's own level table comes first; LevelsMain is the fallback when none is set.
    const LevelTable& table = c.S.Levels ? *c.S.Levels : LevelsMain();
    for (const LevelChapter& chapter : table.chapters) {
        for (const LevelRow& row : chapter) {
            const std::string folder(row.folder);
            // The level's entry is asked for before the lookup, so that a level without statistics
            // has a row to carry the Finished mark. Both lookups are still tested before the
            // write.
            c.S.Game.MakeEmptyLevelStats(folder);
            if (Table* stats = c.S.Game.LevelsStats.AsTable())
                if (Table* r = stats->Get(folder).AsTable()) r->Set("Finished", true);
        }
    }
    CheatMessage(c, "GVAllLevels");
    c.S.E.gmenu->SwitchToMenu();
    c.S.E.gmenu->ShowMap();
}

void Cmd_GVALLCARDS(CConsole& c, ConsoleArgs) {
    if (!CheatAllowed(c)) return;
    auto& cards = c.S.Game.CardsAvailable;
    std::fill(cards.begin(), cards.end(), true);
    // The expansion's cards, 25 to 34, belong to its campaign only.
    if (!c.S.Game.AddOn) std::fill(cards.begin() + 24, cards.end(), false);
    CheatMessage(c, "GVAllCards");
    c.S.E.gmenu->ShowMap();
    c.S.E.gmenu->SwitchToBoard();
}

void Cmd_GVKEEPBODIES(CConsole& c, ConsoleArgs) {
    if (!CheatAllowed(c)) return;
    c.S.Game.Cheat_KeepBodies = !c.S.Game.Cheat_KeepBodies;
    CheatMessage(c, c.S.Game.Cheat_KeepBodies ? "GVKeepBodiesOn" : "GVKeepBodiesOff");
}

void Cmd_GVKEEPDECALS(CConsole& c, ConsoleArgs) {
    if (!CheatAllowed(c)) return;
    c.S.Game.Cheat_KeepDecals = !c.S.Game.Cheat_KeepDecals;
    CheatMessage(c, c.S.Game.Cheat_KeepDecals ? "GVKeepDecalsOn" : "GVKeepDecalsOff");
    // Called after the flip, so the renderer receives the new state.
    c.S.E.r3d->KeepDecals(c.S.Game.Cheat_KeepDecals);
}

void Cmd_GVPERFECT(CConsole& c, ConsoleArgs) {
    if (!CheatAllowed(c)) return;
    CPlayer* p = c.S.Player.get();
    if (!p) return;
    CGame& g = c.S.Game;
    // Each found counter is set to the level's total before the end-of-level process is added, so
    // that process starts with complete figures.
    p->ArmorFound = g.TotalArmor;
    p->HolyItems = g.TotalHolyItems;
    p->SecretsFound = g.TotalSecrets;
    g.PlayerAmmoFound = g.TotalAmmo;
    g.PlayerDestroyedItems = g.TotalDestroyed;
    if (auto proc = c.S.Templates.CloneTemplate("EndLevel.CProcess")) {
        c.S.GObjects.Add(c.S.TempObjName(), std::move(proc));
    } else {
        c.S.E.sys->Log("no EndLevel.CProcess template: the level does not end");
    }
    // Lifts the player's entity 1.3 above the session's stored position: a PY of 2 places it at
    // 3.3. Skipped when the player has no entity.
    if (p->_Entity != NoEntity) c.S.E.entity->SetPosition(p->_Entity, Vec3{c.S.PX, c.S.PY + 1.3, c.S.PZ});
}

void Cmd_BULLETTIME(CConsole& c, ConsoleArgs a) {
    if (!CheatAllowed(c)) return;
    const auto n = Number(a, 0);
    if (!n) return c.Say("enables bullet time [1/0]");
    // Starts with BulletTimeSlowdown as it stands, where gvhaste puts in 1/8 for the start.
    // Numbers other than 0 and 1 do nothing and print nothing.
    if (*n == 1) c.S.Game.EnableBulletTime(true);
    if (*n == 0) c.S.Game.EnableBulletTime(false);
}

void Cmd_DEMOPLAY(CConsole& c, ConsoleArgs a) {
    PlayDemo(c, a, false, false, "Usage: demoplay <filename_to_play_from>");
}

void Cmd_TIMEDEMO(CConsole& c, ConsoleArgs a) {
    PlayDemo(c, a, true, false, "Usage: timedemo <filename_to_play_from>");
}

void Cmd_DEMOPLAYBMP(CConsole& c, ConsoleArgs a) {
    PlayDemo(c, a, true, true, "Usage: demoplaybmp <filename_to_play_from>");
}

void Cmd_DEMORECORD(CConsole& c, ConsoleArgs a) {
    if (!Arg(a, 0)) return c.Say("Usage: demorecord <filename_to_record_in>");
    // A name that the engine refused is not said to be scheduled.
    if (c.S.E.console->DemoRecord(a[0])) c.Say("Demo recording scheduled");
}

void Cmd_DEMOSTOP(CConsole& c, ConsoleArgs) {
    c.S.E.console->DemoStop();
    c.Say("Demo stopped");
}

void Cmd_EXPO(CConsole& c, ConsoleArgs) {
    // ExpoPosition is a public field, so it is clamped before it becomes an index: 0 gives index
    // 0, 7 gives index 2.
    const std::size_t at = static_cast<std::size_t>(std::clamp(c.ExpoPosition, 1, 3) - 1);
    // An empty result counts as 1, so only an explicit 0 keeps play from starting.
    if (c.S.Game.LoadLevel(std::string(kExpoLevels[at])).value_or(1) != 0) c.S.Game.OnPlay(true);
    // Moves on whatever the load returned, in the order 1, 2, 3, 1.
    c.ExpoPosition = c.ExpoPosition >= 3 ? 1 : c.ExpoPosition + 1;
    // The end of the demo only stores the next step in StringToDo; the "\\expo" line is dispatched
    // when that step runs, not inside the callback. Neither lambda captures anything: each gets
    // its session as an argument, so no reference to this console is kept.
    c.EndTimeDemoCallBack = [](Session& s) { s.StringToDo = [](Session& t) { t.Console.OnCommand("\\expo"); }; };
    c.S.E.console->Activate(false, 0);
}

void Cmd_BENCHMARK(CConsole& c, ConsoleArgs a) {
    if (c.S.Game.IsServer()) return;
    if (!Arg(a, 0)) return c.Say("benchmark \"name\"");
    // The suffix is added here: "benchmark Mine" loads "Mine_Benchmark". As in Cmd_EXPO, only a
    // result of 0 prevents play.
    if (c.S.Game.LoadLevel(a[0] + "_Benchmark").value_or(1) != 0) c.S.Game.OnPlay(true);
    c.S.E.console->Activate(false, 0);
}

void Cmd_POS(CConsole& c, ConsoleArgs a) {
    // Without arguments this only prints; at the defaults that is "0.39 -0.49 -1.2".
    SetTriple(c, a, c.GX, c.GY, c.GZ);
}

void Cmd_ROT(CConsole& c, ConsoleArgs a) {
    SetTriple(c, a, c.GAX, c.GAY, c.GAZ);
}

// The non-final developer commands: nothing in this build.
void Cmd_STRESSTEST(CConsole&, ConsoleArgs) {}
void Cmd_HMRECORD(CConsole&, ConsoleArgs) {}
void Cmd_HMTEST(CConsole&, ConsoleArgs) {}
void Cmd_TPP(CConsole&, ConsoleArgs) {}

}  // namespace grim::console
