// The kill bookkeeping of the multiplayer player: death comments, multi-point messages, score,
// kills and deaths, team scores and the match-ending rules of the game modes. The server runs a
// check pass before it tells of a death, then every machine the real pass.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/GameContext.h"
#include "Main/MatchRules.h"
#include "stock/Kit.h"

namespace grim {

namespace {

double Num(const Table& r, std::string_view key) {
    const Value& v = r.Get(key);
    return v.IsNumber() && std::isfinite(v.AsNumber()) ? v.AsNumber() : 0;
}

void Add(Table& r, std::string_view key, double by) {
    r.Set(key, Num(r, key) + by);
}

// A count as a whole number held to the range of int: a record's number may be anything.
int Whole(double x) {
    return WholeNumber<int>(std::clamp(x, -1e9, 1e9)).value_or(0);
}

// The team of a record: 0 is the first team, any other index the second.
int TeamOf(const Table& r) {
    return Num(r, "Team") == 0 ? 0 : 1;
}

int& TeamScore(CGame& g, int team) {
    return team == 0 ? g._team1Score : g._team2Score;
}

struct Counters {
    double Score = 0, Kills = 0, Deaths = 0;
};

std::optional<Counters> Backup(const Table* r) {
    if (!r) return std::nullopt;
    return Counters{Num(*r, "Score"), Num(*r, "Kills"), Num(*r, "Deaths")};
}

void Restore(Table* r, const std::optional<Counters>& c) {
    if (!r || !c) return;
    r->Set("Score", c->Score);
    r->Set("Kills", c->Kills);
    r->Set("Deaths", c->Deaths);
}

std::string NameOf(const Table& r) {
    const Value& v = r.Get("Name");
    return v.IsString() ? v.AsString() : std::string();
}

// The comment with "$PLAYER" and "$KILLER" replaced in one walk over the text: a name is never
// read again as a marker (a player called "$KILLER" stays so), and nothing is a pattern.
std::string FillComment(std::string_view text, const std::string& dead, const std::optional<std::string>& killer) {
    constexpr std::string_view kDead = "$PLAYER", kKiller = "$KILLER";
    std::string out;
    out.reserve(text.size() + dead.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text.substr(i).starts_with(kDead)) {
            out += dead;
            i += kDead.size();
        } else if (killer && text.substr(i).starts_with(kKiller)) {
            out += *killer;
            i += kKiller.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

// The message of a kill worth more than one point; nothing for other scores.
std::optional<std::string> MultiPointMessage(GameContext& S, double score) {
    if (S.MPCfg.GameMode != "Ember Rush") return FormatNumber(score) + "!!!";
    constexpr std::array<std::pair<double, int>, 4> kTexts{{{2, 697}, {3, 698}, {5, 699}, {10, 700}}};
    for (const auto& [points, text] : kTexts) {
        if (score == points) return S.Languages.Text(text);
    }
    return std::nullopt;
}

void ShowDeathComment(GameContext& S, bool checkOnly, const Table& D, const Table* K, int attackType, double score) {
    const std::vector<std::string> comments =
        S.Languages.TXT->List("Multiplayer.PlayerDeathComments." + std::to_string(attackType));
    if (comments.empty()) return;
    const std::string text = FillComment(comments[PickIndex(S.Rng, comments.size())], NameOf(D),
                                         K ? std::optional<std::string>(NameOf(*K)) : std::nullopt);
    if (checkOnly) return;
    S.E.console->AddMessage(text);
    if (K && K != &D && score > 1) {
        if (auto more = MultiPointMessage(S, score)) S.E.console->AddMessage(*more);
    }
}

void UpdateScoreTable(GameContext& S, const Table* r) {
    if (!r || !S.E.mpstats) return;
    MPSTATS::Row row;
    row.ClientID = Whole(Num(*r, "ClientID"));
    row.Name = NameOf(*r);
    row.Score = Num(*r, "Score");
    row.Kills = Num(*r, "Kills");
    row.Deaths = Num(*r, "Deaths");
    row.Ping = Num(*r, "Ping");
    row.PacketLoss = Num(*r, "PacketLoss");
    row.Team = TeamOf(*r);
    row.State = Whole(Num(*r, "State"));
    row.Spectator = Whole(Num(*r, "Spectator"));
    S.E.mpstats->Update(row);
}

// The frags, deaths and team score of one death.
void ScoreTheDeath(GameContext& S, Table& D, Table* K, int attackType, double score) {
    CGame& g = S.Game;
    const std::string& mode = S.MPCfg.GameMode;
    const std::optional<Counters> bD = Backup(&D), bK = Backup(K);
    Add(D, "Deaths", 1);
    Table& P = K && K != &D ? *K : D;
    const double before = Num(P, "Score");
    if (K && K != &D) {
        const bool teamKill = MPGameRulesTeams(mode) && (attackType == AttackTypes::TeleFrag || S.MPCfg.TeamDamage) &&
                              TeamOf(*K) == TeamOf(D);
        Add(*K, "Score", teamKill ? -1 : score);
        Add(*K, "Kills", 1);
    } else {
        Add(D, "Score", -1);
    }
    if (mode == "Capture The Flag") {
        D.Set("Score", bD->Score);
        if (K) K->Set("Score", bK->Score);
    }
    TeamScore(g, TeamOf(P)) += Whole(Num(P, "Score") - before);
}

}  // namespace

void Common_UpdateStats(GameContext& S, bool checkOnly, int deadID, int killerID, int attackType, double score) {
    CGame& g = S.Game;
    // A kill's worth is a count of points: anything else is worth nothing.
    score = std::isfinite(score) ? std::clamp(score, -1e6, 1e6) : 0;
    Table* D = PlayerStatsRecord(S, deadID);
    Table* K = PlayerStatsRecord(S, killerID);
    // The single game has no statistics records: nothing to count and no comment.
    if (!D && !K) return;
    const std::optional<Counters> bD = Backup(D), bK = Backup(K);
    const int team1 = g._team1Score, team2 = g._team2Score;
    const std::string& mode = S.MPCfg.GameMode;
    const bool server = S.IsServerOrSingle();

    if (D) {
        if (K == D) attackType = AttackTypes::Suicide;
        ShowDeathComment(S, checkOnly, *D, K, attackType, score);
        ScoreTheDeath(S, *D, K, attackType, score);
    }

    if (mode == "Capture The Flag") {
        if (K && attackType == AttackTypes::Flag) {
            Add(*K, "Score", score);
            int& team = TeamScore(g, TeamOf(*K));
            team += Whole(score);
            if (server && team >= S.MPCfg.CaptureLimit) S.FinishMatch();
        }
    } else if (mode == "Last Man Standing") {
        if (checkOnly && server) {
            // An eliminated player watches from now on; its counters are still put back below,
            // so that the real pass counts its last death once, as on every client.
            if (D && Num(*D, "Deaths") >= S.MPCfg.LMSLives) PlayerSpectatorRequest(S, deadID, 1);
            int playing = 0;
            for (const auto& [id, v] : g.PlayerStats.AsTable()->fields) {
                const Table* r = v.AsTable();
                playing += r && Num(*r, "Spectator") == 0;
            }
            if (playing <= 1) S.FinishMatch();
        }
    } else if (K && S.MPCfg.FragLimit > 0 && checkOnly && server) {
        const double counts = MPGameRulesTeams(mode) ? TeamScore(g, TeamOf(*K)) : Num(*K, "Score");
        if (counts >= S.MPCfg.FragLimit) S.FinishMatch();
    }

    if (checkOnly) {
        // A record that the rules dropped meanwhile is not brought back.
        Restore(PlayerStatsRecord(S, deadID) == D ? D : nullptr, bD);
        Restore(PlayerStatsRecord(S, killerID) == K ? K : nullptr, bK);
        g._team1Score = team1;
        g._team2Score = team2;
        return;
    }
    UpdateScoreTable(S, D);
    if (K != D) UpdateScoreTable(S, K);
}

}  // namespace grim
