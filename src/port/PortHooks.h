// The port's hooks into the running game: the player status word that the host's touch controls
// follow, the pacing of the script memory collector in single play, the demon counter's reset
// with the whole-level card reset, and the one silent rejoin with a server's own version.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace grim {

class Session;
class SYSTEM;

// The local player's status word: the weapon slots held (bits 0-6), the current slot (8-10),
// the slot-7 weapon and its zoom (11, 12), the cheat difficulties of single play (13), the alive
// flag (14), the last slot (16-18) and the slots holding their stock weapon (20-26). 0 unless a
// level runs and the local player lives. Reads fields only: it never allocates.
int PlayerStatusWord(const Session& S);

// The collector's pacing in single play, one call a frame: the threshold follows the memory that
// the last collection kept (`gcBase`) by 6000 KB, at most 30000 KB; `gcLast` is the reading of the
// call before, by which a collection made elsewhere is seen. False, with nothing changed, when the
// memory reading is no usable number (the caller then runs the stock pacing).
bool PaceCollection(SYSTEM& sys, std::optional<double>& gcBase, std::optional<double>& gcLast);
inline constexpr double kGcGrowthKB = 6000, kGcMaxKB = 30000;

// The server's version that a refusal names: "server is version '", one or more characters other
// than "'", and "'". Nothing when the description holds no such text.
std::optional<std::string_view> ServerVersionIn(std::string_view description);
// Whether a server's version may be taken: at most kMaxVersionLength bytes, no control byte and
// no path separator. A version is shown and presented to servers; one with such bytes could
// change what the host link opens, so it is never taken.
bool VersionIsSafe(std::string_view version);
inline constexpr std::size_t kMaxVersionLength = 32;

}  // namespace grim
