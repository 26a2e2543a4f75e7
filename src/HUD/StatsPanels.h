// The statistics panels: the in-game panel of the level played (RenderSPStats of the HUD, drawn
// while the scoreboard is held in a single game) and the map screen's panel of the best results
// of the level selected on the map (Hud_RenderLevelStats). Both draw one counter line at a time
// through a replaceable operation, so that the port can run the lines its own way.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace grim {

class CHud;
class Session;

// One counter line: its place (y = c - 5 p + index × p), its label, the value against the total,
// the bonus after the total, whether a completed collection earns the star, and on the map the
// difficulty name at the end of the line.
struct StatLine {
    int index = 0;
    std::string_view name;
    double value = 0, total = 0;
    std::optional<double> bonus;
    bool star = false;
    std::optional<std::string_view> difficultyName;
};

using StatLineOp = std::function<void(CHud&, const StatLine&)>;

// A line operation that other code may replace; a replacement is handed the operation it
// replaces, to call or to skip.
class StatLineSlot {
public:
    explicit StatLineSlot(StatLineOp stock) : op_(std::move(stock)) {}
    void operator()(CHud& hud, const StatLine& line) const { op_(hud, line); }
    void Replace(std::function<void(CHud&, const StatLine&, const StatLineOp& previous)> replacement) {
        op_ = [previous = std::move(op_), r = std::move(replacement)](CHud& hud, const StatLine& line) {
            r(hud, line, previous);
        };
    }

private:
    StatLineOp op_;
};

// The stock line operations: of the in-game panel, and of the map panel with its own colon column
// and the difficulty name.
void StockDrawSingleStat(CHud& hud, const StatLine& line);
void StockDrawSingleStat2(CHud& hud, const StatLine& line);

// The map screen's panel of the level selected on the map; viewing a level makes its empty record.
// Nothing is drawn for no selection.
void Hud_RenderLevelStats(Session& S);

// The card status as the in-game panel shows it (the path of its text in TXT): NA on Duridoda, on
// the multiplayer headquarters and on a level that does not judge a card; else Failed, Unlocked
// or Locked by the level's own status.
std::string_view SPStatsCardStatus(const Session& S);

// Play time as the panels show it: "mm:ss", or "hh:mm:ss" from one hour; no number (negative,
// not finite) shows as 0, and the hours of a huge time are kept to 15 digits.
void FormatPlayTime(double seconds, char (&out)[40]);

}  // namespace grim
