// The console's command operations, by group (ConsoleCommandsMP.cpp: multiplayer, server and
// votes; ConsoleCommandsClient.cpp: client settings; ConsoleCommandsCheats.cpp: cheats, demos and
// developer commands), and the helpers they share. Only the registry in Console.cpp lists them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "HUD/Console.h"

namespace grim {

class Session;

namespace console {

std::string Trim(std::string_view s);
std::string Upper(std::string_view s);
// Whether the game is a single game (no server, no client).
bool IsSingleGame(const Session& S);
// An argument that reads as a finite number, as a whole text ("20", "-1.5", "1e3"); nothing for
// an absent argument, any other text, or a number too large to hold.
std::optional<double> Number(ConsoleArgs args, std::size_t i);
// The argument's text; nothing when absent.
const std::string* Arg(ConsoleArgs args, std::size_t i);
// A number as the console prints it ("%.14g").
std::string Shown(double v);
// The multiplayer map check of the map command and its vote: true when `name` may be played in
// the active mode; prints why not.
bool CheckMapName(CConsole& c, const std::string& name);

// ---- multiplayer, server administration and votes ----
void Cmd_TEAM(CConsole& c, ConsoleArgs a);
void Cmd_KILL(CConsole& c, ConsoleArgs a);
void Cmd_READY(CConsole& c, ConsoleArgs a);
void Cmd_NOTREADY(CConsole& c, ConsoleArgs a);
void Cmd_BREAK(CConsole& c, ConsoleArgs a);
void Cmd_SPECTATOR(CConsole& c, ConsoleArgs a);
void Cmd_SERVERINFO(CConsole& c, ConsoleArgs a);
void Cmd_PLAYERS(CConsole& c, ConsoleArgs a);
void Cmd_SAY(CConsole& c, ConsoleArgs a);
void Cmd_TEAMSAY(CConsole& c, ConsoleArgs a);
void Cmd_POWERUPDROP(CConsole& c, ConsoleArgs a);
void Cmd_POWERUPS(CConsole& c, ConsoleArgs a);
void Cmd_WEAPONSSTAY(CConsole& c, ConsoleArgs a);
void Cmd_TEAMDAMAGE(CConsole& c, ConsoleArgs a);
void Cmd_ALLOWBUNNYHOPPING(CConsole& c, ConsoleArgs a);
void Cmd_ALLOWBRIGHTSKINS(CConsole& c, ConsoleArgs a);
void Cmd_ALLOWFORWARDRJ(CConsole& c, ConsoleArgs a);
void Cmd_MAXPLAYERS(CConsole& c, ConsoleArgs a);
void Cmd_MAXSPECTATORS(CConsole& c, ConsoleArgs a);
void Cmd_STARTUPWEAPON(CConsole& c, ConsoleArgs a);
void Cmd_TIMELIMIT(CConsole& c, ConsoleArgs a);
void Cmd_FRAGLIMIT(CConsole& c, ConsoleArgs a);
void Cmd_CAPTURELIMIT(CConsole& c, ConsoleArgs a);
void Cmd_LMSLIVES(CConsole& c, ConsoleArgs a);
void Cmd_WEAPONRESPAWNTIME(CConsole& c, ConsoleArgs a);
void Cmd_KICK(CConsole& c, ConsoleArgs a);
void Cmd_BANKICK(CConsole& c, ConsoleArgs a);
void Cmd_KICKID(CConsole& c, ConsoleArgs a);
void Cmd_BANKICKID(CConsole& c, ConsoleArgs a);
void Cmd_GAMEMODE(CConsole& c, ConsoleArgs a);
void Cmd_MAP(CConsole& c, ConsoleArgs a);
void Cmd_MAPLIST(CConsole& c, ConsoleArgs a);
void Cmd_RELOADMAP(CConsole& c, ConsoleArgs a);
void Cmd_CALLVOTE(CConsole& c, ConsoleArgs a);
void Cmd_VOTE(CConsole& c, ConsoleArgs a);
void Cmd_NETSTATS(CConsole& c, ConsoleArgs a);
void Cmd_NETSTATSAVGFROM(CConsole& c, ConsoleArgs a);
void Cmd_NETSTATSUPDATEDELAY(CConsole& c, ConsoleArgs a);
void Cmd_SERVERFRAMERATE(CConsole& c, ConsoleArgs a);
void Cmd_CLIENTBANDWIDTH(CConsole& c, ConsoleArgs a);
void Cmd_ENEMYINTERPOLATION(CConsole& c, ConsoleArgs a);
void Cmd_CONNECT(CConsole& c, ConsoleArgs a);
void Cmd_DISCONNECT(CConsole& c, ConsoleArgs a);
void Cmd_RECONNECT(CConsole& c, ConsoleArgs a);
void Cmd_SERVER(CConsole& c, ConsoleArgs a);
void Cmd_CONNECTGVTV(CConsole& c, ConsoleArgs a);

// ---- client settings ----
void Cmd_BIND(CConsole& c, ConsoleArgs a);
void Cmd_NAME(CConsole& c, ConsoleArgs a);
void Cmd_FOV(CConsole& c, ConsoleArgs a);
void Cmd_HUDSIZE(CConsole& c, ConsoleArgs a);
void Cmd_CROSSHAIR(CConsole& c, ConsoleArgs a);
void Cmd_MSENSITIVITY(CConsole& c, ConsoleArgs a);
void Cmd_MSMOOTH(CConsole& c, ConsoleArgs a);
void Cmd_CAMERAINTERPOLATION(CConsole& c, ConsoleArgs a);
void Cmd_SHOWWEAPON(CConsole& c, ConsoleArgs a);
void Cmd_WEAPONSPECULAR(CConsole& c, ConsoleArgs a);
void Cmd_SPEEDMETER(CConsole& c, ConsoleArgs a);
void Cmd_SHOWFPS(CConsole& c, ConsoleArgs a);
void Cmd_SHOWTIMER(CConsole& c, ConsoleArgs a);
void Cmd_SHOWTIMERCOUNTUP(CConsole& c, ConsoleArgs a);
void Cmd_SETMAXFPS(CConsole& c, ConsoleArgs a);
void Cmd_EXIT(CConsole& c, ConsoleArgs a);

// ---- cheats, demos and developer commands ----
void Cmd_GVAMMO(CConsole& c, ConsoleArgs a);
void Cmd_GVWEAPONS(CConsole& c, ConsoleArgs a);
void Cmd_GVHEALTH(CConsole& c, ConsoleArgs a);
void Cmd_GVPOWER(CConsole& c, ConsoleArgs a);
void Cmd_GVGOD(CConsole& c, ConsoleArgs a);
void Cmd_GVALWAYSGIB(CConsole& c, ConsoleArgs a);
void Cmd_GVWEAKENEMIES(CConsole& c, ConsoleArgs a);
void Cmd_GVCARDS(CConsole& c, ConsoleArgs a);
void Cmd_GVGOLD(CConsole& c, ConsoleArgs a);
void Cmd_GVHASTE(CConsole& c, ConsoleArgs a);
void Cmd_GVDEMON(CConsole& c, ConsoleArgs a);
void Cmd_GVWEAPONMODIFIER(CConsole& c, ConsoleArgs a);
void Cmd_GVALLLEVELS(CConsole& c, ConsoleArgs a);
void Cmd_GVALLCARDS(CConsole& c, ConsoleArgs a);
void Cmd_GVKEEPBODIES(CConsole& c, ConsoleArgs a);
void Cmd_GVKEEPDECALS(CConsole& c, ConsoleArgs a);
void Cmd_GVPERFECT(CConsole& c, ConsoleArgs a);
void Cmd_BULLETTIME(CConsole& c, ConsoleArgs a);
void Cmd_DEMOPLAY(CConsole& c, ConsoleArgs a);
void Cmd_TIMEDEMO(CConsole& c, ConsoleArgs a);
void Cmd_DEMOPLAYBMP(CConsole& c, ConsoleArgs a);
void Cmd_DEMORECORD(CConsole& c, ConsoleArgs a);
void Cmd_DEMOSTOP(CConsole& c, ConsoleArgs a);
void Cmd_STRESSTEST(CConsole& c, ConsoleArgs a);
void Cmd_EXPO(CConsole& c, ConsoleArgs a);
void Cmd_BENCHMARK(CConsole& c, ConsoleArgs a);
void Cmd_HMRECORD(CConsole& c, ConsoleArgs a);
void Cmd_HMTEST(CConsole& c, ConsoleArgs a);
void Cmd_TPP(CConsole& c, ConsoleArgs a);
void Cmd_POS(CConsole& c, ConsoleArgs a);
void Cmd_ROT(CConsole& c, ConsoleArgs a);

}  // namespace console
}  // namespace grim
