// Level statistics: the best result per level of the campaign, kept in `LevelsStats`, stored in
// the home folder (written whole, then renamed) and read back at start; and the pause switch.
#include <cctype>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"
#include "stock/AssignmentReader.h"
#include "stock/DataFiles.h"

namespace grim {

namespace {

// The one file that LoadLevelsStats reads and SaveLevelsStats writes.
const std::string kStatsFile = "LevelsStats.ini";
const std::string kCorruptCopy = "LevelsStats.ini.corrupt";

// The record's fields, in their order; every one is a number but the last.
constexpr std::string_view kNumberFields[] = {
    "GameplayTime", "Difficulty",     "MonstersKilled", "SoulsCollected",   "ArmorsFound",  "GoldFound",
    "BonusItems",   "HolyItemsFound", "AmmoFound",      "ObjectsDestroyed", "SecretsFound", "TotalMonsters",
    "TotalSouls",   "TotalArmors",    "TotalGold",      "TotalHolyItems",   "TotalAmmo",    "TotalObjects",
    "TotalSecrets", "TimeDiff",       "MonstersDiff",   "SoulsDiff",        "ArmorsDiff",   "GoldDiff",
    "HolyDiff",     "AmmoDiff",       "ObjectsDiff",    "SecretsDiff"};

// Every number starts at 0 and "Finished" at false. ReadRecord relies on this: it fills such a
// record and leaves alone what it cannot read.
Value EmptyRecord() {
    Value r = Value::NewTable();
    for (std::string_view f : kNumberFields) r.AsTable()->Set(f, 0);
    r.AsTable()->Set("Finished", false);
    return r;
}

// A level's key: every run of white space becomes one "_".
std::string StatsKey(std::string_view name) {
    // For example "Old  Mill" gives "Old_Mill"; white space at either end also becomes one "_".
    std::string key;
    bool inSpace = false;
    for (char c : name) {
        // The cast is needed because std::isspace is undefined for negative char values, which
        // bytes above 127 can be.
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (!inSpace) key += '_';
            inSpace = true;
        } else {
            key += c;
            inSpace = false;
        }
    }
    return key;
}

// A record read back from the file; false when a field is missing or of the wrong kind (the
// field then reads 0 or false).
bool ReadRecord(const Table& in, Table& out) {
    // `out` must come in as an EmptyRecord, since a bad field is simply not set here.
    bool whole = true;
    for (std::string_view f : kNumberFields) {
        const Value& v = in.Get(f);
        // NaN, infinite and negative numbers count as damage too, so no such value enters the
        // comparisons in UpdateLevelStats.
        if (v.IsNumber() && std::isfinite(v.AsNumber()) && v.AsNumber() >= 0) {
            out.Set(f, v.AsNumber());
        } else {
            whole = false;
        }
    }
    const Value& fin = in.Get("Finished");
    if (fin.IsBool()) {
        out.Set("Finished", fin);
    } else {
        whole = false;
    }
    return whole;
}

}  // namespace

// A record that already exists is kept, so this may be called before every update. The name is
// used as given: callers turn it into a key first.
void CGame::MakeEmptyLevelStats(const std::string& name) {
    Table* all = LevelsStats.AsTable();
    if (name.empty() || !all || all->Get(name).IsTable()) return;
    all->Set(name, EmptyRecord());
}

// Merges the counters of the level in play into its record and writes the whole file. Each result
// is judged alone, so one record can mix results from several plays, which is why each has its own
// "Diff" field.
void CGame::UpdateLevelStats() {
    if (!S.Lev) return;
    const std::string key = StatsKey(S.Lev->_Name);
    Print("UpdateLevelStats: " + key);
    MakeEmptyLevelStats(key);
    Table* r = LevelsStats.AsTable() ? LevelsStats.AsTable()->Get(key).AsTable() : nullptr;
    // Reached without a record when the level has no name or when `LevelsStats` is not a table.
    if (!r) return;
    // Without a local player its finds count as 0: the level's totals and its end still count.
    const CPlayer* p = S.Player.get();
    const double diff = Difficulty;
    const auto best = [&](std::string_view field, double value, std::string_view diffField) {
        // An equal value counts as well, so a result of 0 on a fresh record still stores the
        // difficulty it was reached at.
        if (value >= r->Get(field).AsNumber(0)) {
            r->Set(field, value);
            r->Set(diffField, diff);
        }
    };
    best("GameplayTime", LevelTime, "TimeDiff");
    best("MonstersKilled", BodyCountTotal, "MonstersDiff");
    best("SoulsCollected", p ? p->TotalSoulsCount : 0, "SoulsDiff");
    best("ArmorsFound", p ? p->ArmorFound : 0, "ArmorsDiff");
    best("HolyItemsFound", p ? p->HolyItems : 0, "HolyDiff");
    best("AmmoFound", PlayerAmmoFound, "AmmoDiff");
    best("ObjectsDestroyed", PlayerDestroyedItems, "ObjectsDiff");
    best("SecretsFound", p ? p->SecretsFound : 0, "SecretsDiff");
    if (diff >= r->Get("Difficulty").AsNumber(0)) r->Set("Difficulty", diff);
    const double bonus = p ? p->BonusItems : 0;
    // Bonus items are taken out of the gold and kept apart: 500 found with a bonus of 30 is stored
    // as GoldFound 470 and BonusItems 30.
    const double found = PlayerMoneyFound - bonus;
    const double gold = r->Get("GoldFound").AsNumber(0);
    // Gold decides first and the bonus only breaks a tie. Against a stored 470 and 30, a play with
    // 480 and 10 replaces both, while one with 470 and 50 raises only the bonus.
    if (gold < found) {
        r->Set("GoldFound", found);
        r->Set("BonusItems", bonus);
        r->Set("GoldDiff", diff);
    } else if (gold == found && r->Get("BonusItems").AsNumber(0) < bonus) {
        r->Set("BonusItems", bonus);
        r->Set("GoldDiff", diff);
    }
    // The totals describe the level, not the play, so they are overwritten and not compared.
    r->Set("TotalMonsters", TotalActors);
    r->Set("TotalSouls", TotalSouls);
    r->Set("TotalArmors", TotalArmor);
    r->Set("TotalGold", TotalMoney);
    r->Set("TotalHolyItems", TotalHolyItems);
    r->Set("TotalAmmo", TotalAmmo);
    r->Set("TotalObjects", TotalDestroyed);
    r->Set("TotalSecrets", TotalSecrets);
    r->Set("Finished", true);
    SaveLevelsStats();
}

// With `all` the records, money, cards, bonus models and cheats go; without it only the "Finished"
// marks are cleared and the best results stay. Either way the file is written at once.
void CGame::ClearLevelsStats(bool all) {
    if (all) {
        LevelsStats = Value::NewTable();
        PlayerMoney = 0;
        CardsAvailable.fill(false);
        CardsSelected.fill(false);
        GoldenCardsUseUnlimited = BonusMPModel = BonusMPModel2 = false;
        Cheat_WeakEnemies = Cheat_AlwaysGib = Cheat_KeepBodies = Cheat_KeepDecals = false;
    } else if (Table* t = LevelsStats.AsTable()) {
        for (auto& [name, rec] : t->fields)
            if (Table* r = rec.AsTable()) r->Set("Finished", false);
    }
    SaveLevelsStats();
}

bool CGame::SaveLevelsStats() {
    // LoadLevelsStats sets this flag when the file on disk holds something that was not kept
    // anywhere else.
    if (statsReadOnly_) {
        S.E.sys->Log("level statistics: not written over a damaged " + kStatsFile + " that has no copy");
        return false;
    }
    std::string text = "-- grimvane: the best result of each level\n";
    if (const Table* t = LevelsStats.AsTable()) {
        for (const auto& [name, rec] : t->fields) {
            const Table* r = rec.AsTable();
            if (!r) continue;
            // Each level is one assignment to the same `Stats.Level`; the name inside the table
            // tells them apart when LoadLevelsStats reads them back.
            text += "Stats.Level = {Name = " + QuoteString(name);
            // A field missing from the record is written as 0, so that ReadRecord finds every
            // field on the next load.
            for (std::string_view f : kNumberFields)
                text += ", " + std::string(f) + " = " + FormatNumber(r->Get(f).AsNumber(0));
            text += std::string(", Finished = ") + (r->Get("Finished").Truthy() ? "true" : "false") + "}\n";
        }
    }
    const WriteStatus written = S.E.fs->Write(kStatsFile, text);
    if (written == WriteStatus::Written) return true;
    S.E.sys->Log("level statistics: cannot write " + kStatsFile +
                 (written == WriteStatus::NoSpace ? ": no space left on the disk" : ""));
    return false;
}

void CGame::LoadLevelsStats() {
    bool tooLarge = false;
    const auto text = ReadWholeFile(*S.E.fs, *S.E.sys, kStatsFile, &tooLarge);
    if (!text) {
        // A file that was not read is not replaced by the little that is known without it.
        if (tooLarge) {
            S.E.sys->Log("level statistics: " + kStatsFile + " is left as it is and not written over");
            statsReadOnly_ = true;
        }
        // With no text the statistics in memory stay as they were. Unless the file was too large,
        // a later save may still create it.
        return;
    }
    BadLineLog log([this](const std::string& why) { S.E.sys->Log(why); }, kStatsFile);
    const auto lines = ReadAssignments(*text, kStatsFile, log.Sink());
    bool corrupt = log.Count() > 0;
    log.Finish();
    Value stats = Value::NewTable();
    for (const Assignment& a : lines) {
        const Table* in = a.value.AsTable();
        // `in` is null when the value is not a table; the name is then nil, so the check below
        // also guards the use of `*in` further down.
        const Value& name = in ? in->Get("Name") : NilValue();
        if (a.record != "Stats" || a.field != "Level" || !name.IsString() || name.AsString().empty()) {
            corrupt = true;
            continue;
        }
        Value rec = EmptyRecord();
        // `|=` keeps damage found in an earlier line. The record is stored even when incomplete,
        // with 0 or false in the fields that could not be read.
        corrupt |= !ReadRecord(*in, *rec.AsTable());
        stats.AsTable()->Set(name.AsString(), rec);
    }
    LevelsStats = stats;
    if (!corrupt) return;
    // What could be read is kept; the file itself is kept beside before anything replaces it.
    if (S.E.fs->WriteFile(kCorruptCopy, *text)) {
        S.E.sys->Log("level statistics: " + kStatsFile + " is damaged; a copy is kept in " + kCorruptCopy);
    } else {
        S.E.sys->Log("level statistics: " + kStatsFile + " is damaged and cannot be copied; it is left as it is");
        statsReadOnly_ = true;
    }
}

void CGame::Pause(bool p) {
    // `net` may be absent, so it is tested before use.
    const bool replay = (S.E.net && S.E.net->IsPlayingRecording()) || S.E.console->DemoIsPlaying();
    // Outside single player a request to pause or resume is ignored, unless a recording or demo is
    // playing.
    if (GMode != GModes::SingleGame && !replay) return;
    Paused = p;
    if (p) {
        S.E.gmenu->PauseSounds();
    } else {
        S.E.gmenu->ResumeSounds();
    }
}

}  // namespace grim
