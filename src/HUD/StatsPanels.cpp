// The statistics panels: their shared layout, the counter line, the play time, the card lines and
// the two panels. Every number shown comes from the game, the level or a stored record and is
// cleaned before it is formatted, so that a damaged record draws zeros rather than garbage.
#include "HUD/StatsPanels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Classes/CPlayer/CPlayer.h"
#include "HUD/Hud.h"
#include "Main/Session.h"

namespace grim {

namespace {

// ReadLayout sets this font and size before it measures, and Print draws with the same pair; if
// they differed, the measured columns would not fit the text.
constexpr const char* kFont = "timesbd";
constexpr int kFontSize = 26;

struct Colour {
    int r, g, b;
};
constexpr Colour kLabel{230, 161, 97};
constexpr Colour kValue{214, 0, 23};
constexpr Colour kTotal{189, 0, 0};
constexpr Colour kBonus{120, 120, 120};

// The most a count shows: larger ones (and infinities) are cut to it.
constexpr double kMaxCount = 999999999999999.0;

// A count as shown: a whole number from 0 up; no number and negatives show 0.
long long Count(double v) {
    if (!(v > 0)) return 0;
    // The cut to kMaxCount comes before the cast, since casting an infinity or a number too large
    // for long long is undefined. 12.9 shows as 12.
    return static_cast<long long>(std::trunc(std::min(v, kMaxCount)));
}

// The screen, the line pitch p, the centre line c and the columns of a panel: colon k, value v,
// slash s and total t; nothing on a screen of no size.
struct Layout {
    double w = 0, h = 0, th = 0, p = 0, c = 0, k = 0, v = 0, s = 0, t = 0, w000 = 0;
};

// The text measurements need the font set first. On a 1024 by 768 screen the centre line is 384,
// the pitch is the text height plus 8, and the colon stands at x 562 in the game or 432 on the
// map.
std::optional<Layout> ReadLayout(CHud& hud, bool map) {
    int sw = 0, sh = 0;
    hud.S.E.r3d->ScreenSize(sw, sh);
    if (sw <= 0 || sh <= 0) return std::nullopt;
    HUD& e = hud.Lib();
    e.SetFont(kFont, kFontSize);
    Layout L;
    L.w = sw, L.h = sh;
    L.th = e.GetTextHeight();
    L.p = L.th + 8 * L.h / 768;
    L.c = L.h / 2;
    L.k = map ? L.w / 2 - 80 * L.w / 1024 : L.w / 2 + 50 * L.w / 1024;
    L.w000 = e.GetTextWidth("000");
    L.v = L.k + e.GetTextWidth(": ");
    L.s = L.v + L.w000;
    L.t = L.s + e.GetTextWidth("/");
    return L;
}

void Print(CHud& hud, double x, double y, const std::string& text, Colour col) {
    hud.Lib().PrintXY(x, y, text, kFont, col.r, col.g, col.b, kFontSize);
}

// "name: " ending at the colon column.
void Label(CHud& hud, const Layout& L, std::string_view name, double y) {
    // The HUD's strings are working space shared by these functions: labels use the first, so a
    // label does not overwrite the line text in the second. The width is taken before ": " is
    // added, so the name ends at k and the value column v starts where ": " ends.
    std::string& text = hud._statsText[0];
    text.assign(name);
    const double width = hud.Lib().GetTextWidth(text);
    text.append(": ");
    Print(hud, L.k - width, y, text, kLabel);
}

const std::string& Txt(const Session& S, std::string_view path) {
    return S.Languages.TXT->Text(path);
}

// The name of a difficulty 0 to 3; nothing for any other value.
std::optional<std::string_view> DifficultyName(const Session& S, const Value& d) {
    static constexpr std::string_view kNames[] = {"Menu.Duridoda", "Menu.Insomnia", "Menu.Nightmare", "Menu.Trauma"};
    if (!d.IsNumber()) return std::nullopt;
    const double n = d.AsNumber();
    // Rejects NaN, fractions and values outside 0 to 3 before the cast to an array index; 2 passes
    // and gives "Menu.Nightmare".
    if (!(n >= 0 && n <= 3) || n != std::floor(n)) return std::nullopt;
    return Txt(S, kNames[static_cast<std::size_t>(n)]);
}

void FormatInto(std::string& out, const char* format, long long a) {
    char buf[48];
    // snprintf returns the length the full text would have, so it is cut to the 47 characters the
    // buffer can hold; a negative result gives an empty text. The format must take exactly one
    // long long.
    const int n = std::snprintf(buf, sizeof buf, format, a);
    out.assign(buf, n > 0 ? static_cast<std::size_t>(std::min<int>(n, sizeof buf - 1)) : 0);
}

// The layout is measured anew for each line, so a line can be drawn by itself, outside a panel.
// Row 5 lies on the centre line, as c - 5 p + 5 p = c; rows 1 and 9 lie four pitches above and
// below it.
void DrawLine(CHud& hud, const StatLine& line, bool map) {
    const std::optional<Layout> at = ReadLayout(hud, map);
    if (!at) return;
    const Layout& L = *at;
    HUD& e = hud.Lib();
    const double y = L.c - 5 * L.p + line.index * L.p;
    Label(hud, L, line.name, y);

    const long long value = Count(line.value), total = Count(line.total);
    std::string& text = hud._statsText[1];
    FormatInto(text, "%03lld", value);
    Print(hud, L.v, y, text, kValue);
    // A value of four digits or more pushes the rest of the line right by its extra width.
    double d = 0;
    if (value >= 1000) {
        FormatInto(text, "%lld", value);
        // At 1234 the shift is the width of "1234" less that of "000"; the slash, total, bonus and
        // star all move by it.
        d = e.GetTextWidth(text) - L.w000;
    }
    text.assign("/");
    Print(hud, L.s + d, y, text, kLabel);
    FormatInto(text, "%03lld", total);
    Print(hud, L.t + d, y, text, kTotal);
    double starX = L.t + d + e.GetTextWidth(text);

    const long long bonus = line.bonus ? Count(*line.bonus) : 0;
    if (bonus > 0) {
        std::string& plus = hud._statsText[2];
        FormatInto(plus, "+%lld", bonus);
        Print(hud, starX, y, plus, kBonus);
        starX += e.GetTextWidth(plus);
    }
    // Both sides are cleaned counts, so 0 of 0 also earns the star; the map panel withholds it for
    // a level not yet played.
    if (line.star && value >= total) hud.Quad(hud._matStar, starX, y + L.th / 2 - 18 * L.h / 768, 1, false);
    if (map && line.difficultyName) {
        text.assign("(").append(*line.difficultyName).append(")");
        // This column is measured from t without the shift d, so the names stand below each other
        // whatever the length of the values.
        Print(hud, L.t + e.GetTextWidth("000000000"), y, text, kLabel);
    }
}

// The caption, the condition under it and the status line, lifted by the screen's width.
void DrawCardLines(CHud& hud, const Layout& L, const std::string& condition, std::string_view statusPath) {
    const Session& S = hud.S;
    HUD& e = hud.Lib();
    const double lift = 8 * L.w / 768;
    std::string& text = hud._statsText[1];
    // `condition` is read after this string is overwritten, so a caller must not pass the HUD's
    // second working string as the condition.
    text.assign(Txt(S, "SPStats.CardCondition")).append(":");
    Print(hud, -1, L.c + 6 * L.p - lift, text, kLabel);
    Print(hud, -1, L.c + 7 * L.p - lift, condition, kTotal);

    const std::string& status = Txt(S, statusPath);
    text.assign(Txt(S, "SPStats.Status")).append(": ");
    std::string& whole = hud._statsText[2];
    // Label and status are measured as one text so that the pair is centred, then printed apart
    // for their two colours. For a width of 300 with a status of 100 on a screen 1024 wide, they
    // start at 362 and 562.
    whole.assign(text).append(status);
    const double width = e.GetTextWidth(whole);
    const double y = L.c + 8 * L.p - lift;
    Print(hud, L.w / 2 - width / 2, y, text, kLabel);
    Print(hud, L.w / 2 + width / 2 - e.GetTextWidth(status), y, status, kValue);
}

void DrawFrameAndCaption(CHud& hud, const Layout& L, std::string_view caption) {
    hud.Lib().DrawBorder(100, 128, 824, 560);
    Print(hud, -1, L.c - 7 * L.p, Txt(hud.S, caption), kLabel);
}

// The play time line: its label, the time at the value column.
void DrawTimeLine(CHud& hud, const Layout& L, double seconds) {
    const double y = L.c - 5 * L.p;
    Label(hud, L, Txt(hud.S, "SPStats.GameplayTime"), y);
    char time[40];
    FormatPlayTime(seconds, time);
    hud._statsText[1].assign(time);
    Print(hud, L.v, y, hud._statsText[1], kValue);
}

StatLine Line(int index, std::string_view name, double value, double total, std::optional<double> bonus = {},
              bool star = false) {
    StatLine l;
    l.index = index, l.name = name, l.value = value, l.total = total, l.bonus = bonus, l.star = star;
    return l;
}

// A number field of a stored record, 0 when it is missing or no count.
double Field(const Table& r, std::string_view key) {
    const Value& v = r.Get(key);
    return v.IsNumber() && std::isfinite(v.AsNumber()) && v.AsNumber() > 0 ? v.AsNumber() : 0;
}

}  // namespace

// 125 seconds give "02:05"; 3725 give 62 whole minutes, split into 1 hour and 2 minutes, so
// "01:02:05". Fractions are dropped, and 3599.9 still shows "59:59".
void FormatPlayTime(double seconds, char (&out)[40]) {
    if (!(seconds > 0)) seconds = 0;
    // Cut before fmod, which gives no number for an infinity.
    seconds = std::min(seconds, kMaxCount);
    double minutes = seconds / 60;
    const long long secs = static_cast<long long>(std::fmod(seconds, 60));
    if (minutes < 60) {
        std::snprintf(out, sizeof out, "%02lld:%02lld", static_cast<long long>(minutes), secs);
        return;
    }
    const double hours = std::floor(minutes / 60);
    minutes -= 60 * hours;
    std::snprintf(out, sizeof out, "%02lld:%02lld:%02lld", static_cast<long long>(hours),
                  static_cast<long long>(minutes), secs);
}

void StockDrawSingleStat(CHud& hud, const StatLine& line) {
    DrawLine(hud, line, false);
}

void StockDrawSingleStat2(CHud& hud, const StatLine& line) {
    DrawLine(hud, line, true);
}

// The null test of S.Lev must come before its name is read. A status other than 0 and 1 counts as
// Locked.
std::string_view SPStatsCardStatus(const Session& S) {
    // The multiplayer headquarters awards no card, and Duridoda awards none either.
    if (S.Game.Difficulty == 0 || !S.Lev || S.Lev->_Name == "C6L0_TVKHQ") return "SPStats.NA";
    // A level that does not judge a card (none of the campaign's) has nothing to report.
    const std::optional<int> status = S.Lev->CardStatus();
    if (!status) return "SPStats.NA";
    if (*status == 0) return "SPStats.Failed";
    if (*status == 1) return "SPStats.Unlocked";
    return "SPStats.Locked";
}

// The time is row 0 and the difficulty row 1, so the counters start at 2. Without a player the
// panel ends after the difficulty, since the counters below read the player.
void CHud::RenderSPStats() {
    const std::optional<Layout> at = ReadLayout(*this, false);
    if (!at) return;
    const Layout& L = *at;
    const CGame& g = S.Game;
    DrawFrameAndCaption(*this, L, "SPStats.YourScore");
    DrawTimeLine(*this, L, g.LevelTime);
    const double y = L.c - 4 * L.p;
    Label(*this, L, Txt(S, "SPStats.Difficulty"), y);
    if (auto name = DifficultyName(S, Value(g.Difficulty))) {
        _statsText[1].assign(*name);
        Print(*this, L.v, y, _statsText[1], kValue);
    }
    const CPlayer* p = S.Player.get();
    if (!p) return;

    DrawSingleStat(*this, Line(2, Txt(S, "SPStats.MonstersKilled"), double(g.BodyCountTotal), double(g.TotalActors)));
    DrawSingleStat(*this, Line(3, Txt(S, "SPStats.SoulsCollected"), double(p->TotalSoulsCount), double(g.TotalSouls)));
    // The bonus is taken out of the gold found and shown behind the total instead: 120 found with
    // a bonus of 20 draws 100 and then +20. A negative difference would show as 0.
    DrawSingleStat(*this, Line(4, Txt(S, "SPStats.GoldFound"), double(g.PlayerMoneyFound) - p->BonusItems,
                               double(g.TotalMoney), double(p->BonusItems)));
    Lib().DrawQuadRGBA(NoMaterial, 300 * L.w / 1024, L.c - 5 * L.h / 768, 440 * L.w / 1024, 1, kLabel.r, kLabel.g,
                       kLabel.b, 255);
    DrawSingleStat(
        *this, Line(5, Txt(S, "SPStats.ArmorFound"), double(p->ArmorFound), double(g.TotalArmor), std::nullopt, true));
    DrawSingleStat(*this, Line(6, Txt(S, "SPStats.HolyItemsFound"), double(p->HolyItems), double(g.TotalHolyItems),
                               std::nullopt, true));
    DrawSingleStat(*this, Line(7, Txt(S, "SPStats.AmmoFound"), double(g.PlayerAmmoFound), double(g.TotalAmmo),
                               std::nullopt, true));
    DrawSingleStat(*this, Line(8, Txt(S, "SPStats.ObjectsDestroyed"), double(g.PlayerDestroyedItems),
                               double(g.TotalDestroyed), std::nullopt, true));
    DrawSingleStat(*this, Line(9, Txt(S, "SPStats.SecretsFound"), double(p->SecretsFound), double(g.TotalSecrets),
                               std::nullopt, true));
    static const std::string noTask;
    DrawCardLines(*this, L, S.Lev ? S.Lev->_CardTask : noTask, SPStatsCardStatus(S));
}

void Hud_RenderLevelStats(Session& S) {
    const std::string name = S.E.gmenu->MapGetCurrLevelName();
    // The record is made before the table pointers below are taken, so they are not held while the
    // table changes.
    S.Game.MakeEmptyLevelStats(name);
    const Table* all = S.Game.LevelsStats.AsTable();
    const Table* r = all && !name.empty() ? all->Get(name).AsTable() : nullptr;
    if (!r) return;
    CHud& hud = S.Hud;
    const std::optional<Layout> at = ReadLayout(hud, true);
    if (!at) return;
    const Layout& L = *at;
    DrawFrameAndCaption(hud, L, "SPStats.BestScore");
    DrawTimeLine(hud, L, Field(*r, "GameplayTime"));
    if (auto diff = DifficultyName(S, r->Get("TimeDiff"))) {
        std::string& text = hud._statsText[1];
        text.assign("(").append(*diff).append(")");
        Print(hud, L.t + S.E.hud->GetTextWidth("000000000"), L.c - 5 * L.p, text, kLabel);
    }
    // A count and total of zero would pass the star test as 0 of 0, so a star on the map also
    // needs a play time.
    const bool played = Field(*r, "GameplayTime") != 0;
    struct Row {
        int index;
        std::string_view label, value, total, diff;
        bool star;
    };
    // Number 4 is left out; the gap between gold and armour takes the dividing rule, half a pitch
    // higher than the in-game panel's. The keys name fields of the stored record, so they must
    // match its spelling.
    static constexpr Row kRows[] = {
        {1, "SPStats.MonstersKilled", "MonstersKilled", "TotalMonsters", "MonstersDiff", false},
        {2, "SPStats.SoulsCollected", "SoulsCollected", "TotalSouls", "SoulsDiff", false},
        {3, "SPStats.GoldFound", "GoldFound", "TotalGold", "GoldDiff", false},
        {5, "SPStats.ArmorFound", "ArmorsFound", "TotalArmors", "ArmorsDiff", true},
        {6, "SPStats.HolyItemsFound", "HolyItemsFound", "TotalHolyItems", "HolyDiff", true},
        {7, "SPStats.AmmoFound", "AmmoFound", "TotalAmmo", "AmmoDiff", true},
        {8, "SPStats.ObjectsDestroyed", "ObjectsDestroyed", "TotalObjects", "ObjectsDiff", true},
        {9, "SPStats.SecretsFound", "SecretsFound", "TotalSecrets", "SecretsDiff", true},
    };
    for (const Row& row : kRows) {
        StatLine line = Line(row.index, Txt(S, row.label), Field(*r, row.value), Field(*r, row.total));
        // The gold is drawn as stored, with no subtraction of the bonus as in the in-game panel.
        if (row.index == 3) line.bonus = Field(*r, "BonusItems");
        line.star = row.star && played;
        line.difficultyName = DifficultyName(S, r->Get(row.diff));
        hud.DrawSingleStat2(hud, line);
        if (row.index == 3) {
            S.E.hud->DrawQuadRGBA(NoMaterial, 300 * L.w / 1024, L.c - 5 * L.h / 768 - L.p / 2, 440 * L.w / 1024, 1,
                                  kLabel.r, kLabel.g, kLabel.b, 255);
        }
    }
    const int index = S.E.gmenu->MapGetCurrLevelCardIndex();
    // The range test guards the array access, as the map's index counts from 1; an index outside
    // it shows Locked.
    const bool won = index >= 1 && index <= static_cast<int>(S.Game.CardsAvailable.size()) &&
                     S.Game.CardsAvailable[static_cast<std::size_t>(index - 1)];
    DrawCardLines(hud, L, S.E.gmenu->MapGetCurrLevelCardCondition(), won ? "SPStats.Unlocked" : "SPStats.Locked");
}

}  // namespace grim
