// SaveGame: writing, finding and loading saves. The game's own records come through the context's
// save hooks; this module owns the slots, the information files, the text of a save and the
// registry's objects in it.
#include "stock/SaveGame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "stock/AssignmentReader.h"
#include "stock/DataFiles.h"
#include "stock/StockContext.h"

namespace grim {

namespace {

// Turns a running game into a slot folder with two text files, and back. Save gathers the
// context's records and the registry objects' fields into a SaveData, WriteSave prints it as
// assignments, and a small information file beside it serves listings and the search for the
// newest save. Load goes the other way through ReadSave and runs its checks before BeforeRestore
// and RestoreObjects touch the game. The sequence numbers in saves_ order the saves; when a run
// has none of its own yet, they are taken from the information files on disk.
constexpr int kFormat = SaveGame::SaveGameVersion;

bool ValidSlot(const std::string& slot) {
    return IsSaveSlotName(slot);
}

// The longest level name that an information file may give.
constexpr std::size_t kMaxInfoLevel = 256;

// The cast matters where char is signed: without it bytes from 0x80 up would be negative, fall
// below 0x20 and make UTF-8 text count as not plain. Tabs and newlines are refused.
bool PlainText(std::string_view t) {
    return std::none_of(t.begin(), t.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// Numbers keep every bit, so that a position or a clock reads back as it was.
std::string Exact(double n) {
    // The longest text of this format for a double has 24 characters, as in
    // -1.7976931348623157e+308, so 40 leave room for the closing zero.
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", n);
    return text;
}

// A value as the assignment reader reads it back; false when it holds what the reader cannot
// (nil inside a list, a number that is not finite, a key that is no name, too deep a table).
bool Literal(const Value& v, int depth, std::string& out) {
    // The comma operator appends first and then yields true. In the number case the finite check
    // stands in front, so a refused number appends nothing.
    if (v.IsBool()) return out += v.AsBool() ? "true" : "false", true;
    if (v.IsNumber()) return std::isfinite(v.AsNumber()) && (out += Exact(v.AsNumber()), true);
    if (v.IsString()) return out += QuoteString(v.AsString()), true;
    const Table* t = v.AsTable();
    // A nil lands here too, as it has no table. The depth starts at 0, so kMaxTableDepth tables
    // may be nested and one more fails the whole value; this also bounds the recursion.
    if (!t || depth >= kMaxTableDepth) return false;
    // A list of 1 and 2 with a field a that is true becomes {1,2,a = true,}. On a failure further
    // in, out keeps a half-written text, so the caller must throw it away.
    out += '{';
    for (const Value& e : t->list) {
        if (!Literal(e, depth + 1, out)) return false;
        out += ',';
    }
    for (const auto& [key, e] : t->fields) {
        // A nil field is left out, whereas a nil in the list above fails the value: leaving that
        // one out would shift the items behind it.
        if (e.IsNil()) continue;
        if (!IsAssignmentName(key)) return false;
        out += key + " = ";
        if (!Literal(e, depth + 1, out)) return false;
        out += ',';
    }
    out += '}';
    return true;
}

// Writes one line for each field that is not nil. The record is the word that stands in the file,
// while the owner names the field in the dropped list: an object's lines all begin with Object,
// but a dropped field is listed under the object's own name.
void WriteFields(const std::string& record, const std::string& owner, const SavedFields& fields, std::string& out,
                 std::vector<std::string>& dropped) {
    for (const auto& [name, v] : fields) {
        if (v.IsNil()) continue;
        // Literal writes to a text of its own, so a value that fails halfway leaves no trace in
        // the save; the rest of the fields are still written.
        std::string text;
        if (!IsAssignmentName(name) || !Literal(v, 0, text)) {
            dropped.push_back(owner + "." + name);
            continue;
        }
        out += record + "." + name + " = " + text + "\n";
    }
}

}  // namespace

// The slot becomes a single folder name below ../SaveGames, so an empty name, the two dot names
// and names with a separator are refused: they would lead to another folder.
bool IsSaveSlotName(std::string_view slot) {
    if (slot.empty() || slot.size() > 255 || slot == "." || slot == "..") return false;
    // The length 3 is given because the set ends in a zero byte; measured as a C string it would
    // stop before that byte, and names holding one would pass.
    return slot.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// Reads leniently: a field of the wrong kind is logged and keeps what info held before, and the
// rest is still read. Of a repeated field the last acceptable line counts. Fields without a branch
// here, such as the Sequence and Demo that InfoText writes, are passed over without a log line.
SaveGameInfo ReadSaveGameInfo(std::string_view text, std::string_view fileName,
                              const std::function<void(const std::string&)>& log) {
    SaveGameInfo info;
    BadLineLog bad(log, std::string(fileName));
    for (const Assignment& a : ReadAssignments(text, fileName, bad.Sink())) {
        if (a.record != "o") continue;
        const Value& v = a.value;
        const auto skip = [&](const char* why) {
            bad(std::string(fileName) + ":" + std::to_string(a.line) + ": o." + a.field + " " + why + "; skipped");
        };
        const auto plain = [&](std::string& into, std::size_t most) {
            // A refused text leaves the target untouched, so the default or an earlier good line
            // stands.
            if (!v.IsString() || v.AsString().size() > most || !PlainText(v.AsString()))
                return skip("is no short plain text");
            into = v.AsString();
        };
        if (a.field == "Type") {
            // Read into a local first, so that an empty Type does not wipe the default.
            std::string t;
            plain(t, 64);
            if (!t.empty()) info.Type = t;
        } else if (a.field == "Version") {
            if (v.IsNumber())
                info.Version = v.AsNumber();
            else
                skip("is no number");
        } else if (a.field == "Level") {
            plain(info.Level, kMaxInfoLevel);
        } else if (a.field == "LevelTime") {
            if (v.IsNumber() && v.AsNumber() >= 0)
                info.LevelTime = v.AsNumber();
            else
                skip("is no number of seconds");
        } else if (a.field == "Date") {
            plain(info.Date, 32);
        } else if (a.field == "Time") {
            plain(info.Time, 32);
        } else if (a.field == "Difficulty") {
            // The conversion to int comes before the range check; 3 is taken, while 4 or -1 is
            // logged and skipped.
            const auto d = v.IsNumber() ? WholeNumber<int>(v.AsNumber()) : std::nullopt;
            if (d && *d >= 0 && *d <= 3)
                info.Difficulty = *d;
            else
                skip("is no difficulty from 0 to 3");
        } else if (a.field == "Timestamp") {
            if (v.IsNumber() && v.AsNumber() >= 0)
                info.Timestamp = v.AsNumber();
            else
                skip("is no time stamp");
        }
    }
    return info;
}

// Lists the declared fields that have a setter, since the others could not be put back, then the
// owner, then the bag. The owner goes in by name because a pointer means nothing in a later run;
// RestoreObjects looks the name up again.
SavedFields SavedFieldsOf(const CObject& o) {
    SavedFields out;
    o.Info().ForEachField([&](const ObjectField& f) {
        if (f.set) out.emplace_back(f.name, f.get(o));
    });
    if (const CObject* owner = o.ObjOwner.get()) out.emplace_back("ObjOwner", owner->_Name);
    for (const auto& [name, v] : o.Bag()) out.emplace_back(name, v);
    return out;
}

namespace {

// The saves that the home folder holds from earlier runs, by their information files.
std::vector<SaveInfo> SavesOnDisk(StockContext& ctx) {
    std::vector<SaveInfo> out;
    for (const std::string& slot : ctx.E.fs->FindFiles("../SaveGames", "*", true)) {
        if (!ValidSlot(slot)) continue;
        const std::string path = "../SaveGames/" + slot + "/SaveGame.Info";
        const auto size = ctx.E.fs->GetSize(path);
        // The size is asked first, so that a file above the limit is not read at all. Such a
        // folder is passed over, as is one without an information file.
        const auto text = size && *size <= kMaxSaveInfoBytes ? ctx.E.fs->ReadFile(path) : std::nullopt;
        if (!text) continue;
        SaveInfo info{slot, "", 0};
        for (const Assignment& a : ReadAssignments(*text, path, [&](const std::string& m) { ctx.E.sys->Log(m); })) {
            if (a.record != "o") continue;
            if (a.field == "Type" && a.value.IsString()) info.type = a.value.AsString();
            // Anything but a whole number from 1 to 1e15 leaves the sequence at 0. The upper limit
            // lies below 2^53, where a double still holds every whole number, so the cast to long
            // long is exact.
            const double n = a.value.AsNumber(0);
            if (a.field == "Sequence" && n >= 1 && n <= 1e15 && n == std::floor(n))
                info.sequence = static_cast<long long>(n);
        }
        // Without a type FindLastSave could not match the save, and without a sequence it could
        // not rank it.
        if (!info.type.empty() && info.sequence > 0) out.push_back(info);
    }
    return out;
}

std::string Text(const Value& v) {
    return v.IsString() ? v.AsString() : std::string();
}

// A field of the game's saved record; nil when the save lacks it.
Value GameField(const SaveData& save, std::string_view name) {
    // Fields are kept as a list in their written order, so this searches it and takes the first of
    // that name.
    const auto it = save.records.find("Game");
    if (it == save.records.end()) return Value();
    for (const auto& [field, v] : it->second)
        if (field == name) return v;
    return Value();
}

// The information file of a save: what the save list shows and sorts by, read back by
// ReadSaveGameInfo. The local time stamp ("%Y%m%d%H%M%S") gives the date, the time and the order;
// a stamp of another form leaves them out.
std::string InfoText(const SaveData& save, long long seq, bool demo, const std::string& stamp) {
    // The level, the level time and the difficulty come from the filled SaveData, so the context's
    // SaveRecords must have run before.
    std::string info;
    info += "o.Type = " + QuoteString(save.type) + "\n";
    info += "o.Version = " + std::to_string(SaveGame::SaveGameVersion) + "\n";
    info += "o.Level = " + QuoteString(save.level) + "\n";
    const Value time = GameField(save, "LevelTime"), diff = GameField(save, "Difficulty");
    if (time.IsNumber() && std::isfinite(time.AsNumber())) info += "o.LevelTime = " + Exact(time.AsNumber()) + "\n";
    if (diff.IsNumber() && std::isfinite(diff.AsNumber())) info += "o.Difficulty = " + Exact(diff.AsNumber()) + "\n";
    // The substr calls below rely on exactly 14 characters. Only digits are checked, not whether
    // they make a real day or hour.
    const bool digits =
        stamp.size() == 14 && std::all_of(stamp.begin(), stamp.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
        // A stamp of 12345678901234 would give the date 1234-56-78 and the time 90:12; the last
        // two digits, the seconds, remain only in Timestamp.
        info +=
            "o.Date = " + QuoteString(stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2)) + "\n";
        info += "o.Time = " + QuoteString(stamp.substr(8, 2) + ":" + stamp.substr(10, 2)) + "\n";
        info += "o.Timestamp = " + stamp + "\n";
    }
    // SavesOnDisk reads this line in later runs and leaves out a save that lacks it.
    info += "o.Sequence = " + FormatNumber(static_cast<double>(seq)) + "\n";
    info += "o.Demo = " + std::string(demo ? "true" : "false") + "\n";
    return info;
}

}  // namespace

// The order of the lines is part of the format: ReadSave expects the five heading lines exactly
// so, takes the records only before the first object, and takes the count as the last line. A
// change here needs the same change there.
std::string WriteSave(const SaveData& save, std::vector<std::string>& dropped) {
    std::string out = "-- a saved game of grimvane\n";
    out += "Save.Format = " + std::to_string(kFormat) + "\n";
    out += "Save.Version = " + QuoteString(save.version) + "\n";
    out += "Save.Type = " + QuoteString(save.type) + "\n";
    out += "Save.Level = " + QuoteString(save.level) + "\n";
    out += "Save.Random = " + QuoteString(save.random) + "\n";
    // ReadSave accepts only the record names Game and Lev; any other key in the map would make a
    // save that it refuses as out of place.
    for (const auto& [record, fields] : save.records) WriteFields(record, record, fields, out, dropped);
    for (const SaveData::Object& o : save.objects) {
        out += "Save.Object = " + QuoteString(o.name) + "\n";
        WriteFields("Object", o.name, o.fields, out, dropped);
    }
    // The count doubles as the end mark by which ReadSave tells a whole save from one that was cut
    // off.
    out += "Save.Objects = " + std::to_string(save.objects.size()) + "\n";
    return out;
}

// Reads strictly, in contrast to the information file: the first thing out of order refuses the
// whole save, with the reason in why. The returns use the comma operator to set why and then give
// back nullopt.
std::optional<SaveData> ReadSave(std::string_view text, std::string& why) {
    std::string unread;
    const auto lines = ReadAssignments(text, "SaveGame.State", [&](const std::string& m) {
        // Only the first complaint is kept; one is enough to refuse the save.
        if (unread.empty()) unread = m;
    });
    if (!unread.empty()) return why = "a line it cannot read (" + unread + ")", std::nullopt;
    const auto at = [](const Assignment& a) { return "line " + std::to_string(a.line) + ": "; };
    SaveData save;
    std::size_t i = 0;
    // The heading, in its order.
    const char* heading[] = {"Format", "Version", "Type", "Level", "Random"};
    for (const char* field : heading) {
        // The heading is matched by position, so a missing, swapped or doubled line is refused.
        // Format stands first, so a save of another form is turned away before its other lines are
        // looked at.
        if (i >= lines.size() || lines[i].record != "Save" || lines[i].field != field)
            return why = std::string("no Save.") + field + " where the heading holds it", std::nullopt;
        const Value& v = lines[i].value;
        if (std::string_view(field) == "Format") {
            if (!v.IsNumber() || v.AsNumber() != kFormat) return why = "a save of another form", std::nullopt;
        } else if (!v.IsString()) {
            return why = at(lines[i]) + "Save." + field + " is no text", std::nullopt;
        }
        ++i;
    }
    save.version = Text(lines[1].value);
    save.type = Text(lines[2].value);
    save.level = Text(lines[3].value);
    save.random = Text(lines[4].value);
    bool ended = false;
    for (; i < lines.size(); ++i) {
        const Assignment& a = lines[i];
        if (ended) return why = at(a) + "a line after the end", std::nullopt;
        if (a.record == "Save" && a.field == "Objects") {
            // If a save names two objects, the count must be 2; a lost or doubled object line
            // shows up here.
            if (!a.value.IsNumber() || a.value.AsNumber() != static_cast<double>(save.objects.size()))
                return why = at(a) + "the count of objects does not match", std::nullopt;
            ended = true;
        } else if (a.record == "Save" && a.field == "Object") {
            // An object's fields follow the line that names it.
            if (!a.value.IsString() || a.value.AsString().empty())
                return why = at(a) + "an object without a name", std::nullopt;
            // Opens a new object; the Object lines that follow belong to it until the next one is
            // named.
            save.objects.push_back({a.value.AsString(), {}});
        } else if (a.record == "Object") {
            if (save.objects.empty()) return why = at(a) + "a field of no object", std::nullopt;
            save.objects.back().fields.emplace_back(a.field, a.value);
        } else if ((a.record == "Game" || a.record == "Lev") && save.objects.empty()) {
            // Once an object has been opened these records fall through to the refusal below,
            // which keeps them in front as WriteSave puts them.
            save.records[a.record].emplace_back(a.field, a.value);
        } else {
            return why = at(a) + "a record out of place: " + a.record, std::nullopt;
        }
    }
    // A text cut between two lines still parses line by line; the missing count is what gives it
    // away.
    if (!ended) return why = "the save is cut off", std::nullopt;
    return save;
}

bool SaveGame::Save(const std::string& slot, const std::string& type, const Value& value, bool demo) {
    // The request is cleared before anything can fail, so that a refused save does not leave it
    // standing.
    ctx_.SaveRequest.reset();
    if (!ValidSlot(slot)) {
        ctx_.E.sys->Log("SaveGame: refused slot name");
        return false;
    }
    // The first save of a run numbers on from the saves of earlier runs.
    if (saves_.empty() && nextSequence_ == 1) {
        // With sequences 3 and 7 on the disk, read in that order, nextSequence_ goes from 1 to 4
        // to 8. Its test against 1 above keeps a run that saved and then deleted everything from
        // reading the disk again.
        for (const SaveInfo& s : SavesOnDisk(ctx_)) {
            saves_.push_back(s);
            nextSequence_ = std::max(nextSequence_, s.sequence + 1);
        }
    }
    const std::string folder = "../SaveGames/" + slot;
    SaveData save;
    save.version = ctx_.SaveVersion();
    save.type = type;
    save.random = ctx_.Rng.State();
    // The level and the records are not set here, so this call must come before WriteSave and
    // InfoText, which read them.
    ctx_.SaveRecords(save);
    ctx_.GObjects.Elements([&](const CObject& o) { save.objects.push_back({o._Name, SavedFieldsOf(o)}); });
    std::vector<std::string> dropped;
    const std::string state = WriteSave(save, dropped);
    // A value that cannot be written costs only its field: it is logged and the save goes on
    // without it.
    for (const std::string& d : dropped) ctx_.E.sys->Log("SaveGame: " + d + " holds a value that a save cannot hold");
    // Checked before any file is written, so a game that is too big leaves an earlier save in this
    // slot as it was.
    if (state.size() > kMaxSaveBytes) {
        ctx_.E.sys->Log("SaveGame: the game is too big to save (" + std::to_string(state.size()) + " bytes)");
        return false;
    }
    // The number is used up only when both files are written; after a failure the next save takes
    // the same one.
    const long long seq = nextSequence_;
    const std::string info = InfoText(save, seq, demo, ctx_.E.sys->LocalTimestamp());
    // Each file is written whole under a temporary name and then renamed, so a save never
    // stands half written.
    WriteStatus written = ctx_.E.fs->Write(folder + "/SaveGame.State", state);
    // The information file comes second because SavesOnDisk finds saves by it: a new slot is not
    // listed before its state is in place.
    if (written == WriteStatus::Written) written = ctx_.E.fs->Write(folder + "/SaveGame.Info", info);
    if (written != WriteStatus::Written) {
        ctx_.E.sys->Log("SaveGame: could not write " + folder +
                        (written == WriteStatus::NoSpace ? ": no space left on the disk" : ""));
        return false;
    }
    ++nextSequence_;
    // Saving over a slot replaces its entry, so the list holds a slot once, under its newest
    // sequence.
    std::erase_if(saves_, [&](const SaveInfo& s) { return s.slot == slot; });
    saves_.push_back({slot, type, seq});
    (void)value;
    return true;
}

std::optional<std::string> SaveGame::Save(const std::optional<std::string>& slot, const std::string& mode) {
    std::string into;
    if (slot) {
        into = *slot;
    } else {
        // A new slot: the first number from 1 that no folder or file of the save folder holds.
        std::vector<std::string> taken = ctx_.E.fs->FindFiles("../SaveGames/*", 1, 1);
        // The listing includes plain files as well as folders, since a file of that name would
        // also stand in the way.
        for (long long n = 1;; ++n) {
            into = std::to_string(n);
            // The binary search needs the names in string order, where 10 stands before 2. With 1,
            // 2 and 4 taken the result is 3, so gaps left by deleted saves are filled again.
            if (!std::binary_search(taken.begin(), taken.end(), into)) break;
        }
    }
    // The mode becomes the type of the save, by which FindLastSave looks for it.
    if (!Save(into, mode, Value(), false)) return std::nullopt;
    return into;
}

bool SaveGame::Delete(const std::string& slot) {
    const auto refuse = [&](const std::string& why) {
        ctx_.E.sys->Log("SaveGame: the save in slot " + slot + " was not deleted: " + why);
        return false;
    };
    if (!ValidSlot(slot)) return refuse("no slot name");
    // Only a real save folder: never a file, nor a link that a listing leaves out.
    const std::vector<std::string> folders = ctx_.E.fs->FindFiles("../SaveGames", "*", true);
    if (std::find(folders.begin(), folders.end(), slot) == folders.end()) return refuse("there is no such save folder");
    const std::string folder = "../SaveGames/" + slot;
    // The contents go before the folder itself, and the entry in saves_ goes last, once the folder
    // has been removed.
    ctx_.E.fs->DeleteFiles(folder, "*");
    if (!ctx_.E.fs->RemoveFile(folder)) return refuse("its folder could not be removed whole");
    std::erase_if(saves_, [&](const SaveInfo& s) { return s.slot == slot; });
    return true;
}

std::optional<std::string> SaveGame::FindLastSave(const std::string& type) const {
    // Before this run saved anything, the saves of earlier runs count.
    const std::vector<SaveInfo> disk = saves_.empty() ? SavesOnDisk(ctx_) : std::vector<SaveInfo>();
    const SaveInfo* best = nullptr;
    // Both sides of the choice are vectors that outlive the loop and neither is copied, so best
    // may point into the chosen one until the return.
    for (const SaveInfo& s : saves_.empty() ? disk : saves_) {
        // The sequence decides, not the time stamp, so a changed system clock does not alter which
        // save is newest. Between equal sequences the first one found stays.
        if (s.type == type && (!best || s.sequence > best->sequence)) best = &s;
    }
    if (!best) return std::nullopt;
    return best->slot;
}

bool SaveGame::Load(const std::string& slot, bool loadOnly, bool demo) {
    ctx_.LoadRequest.reset();
    (void)loadOnly;
    (void)demo;
    if (!ValidSlot(slot)) {
        ctx_.E.sys->Log("SaveGame: refused slot name");
        return false;
    }
    const std::string path = "../SaveGames/" + slot + "/SaveGame.State";
    const auto refuse = [&](const std::string& why) {
        ctx_.E.sys->Log("SaveGame: the save in slot " + slot + " was not loaded: " + why);
        return false;
    };
    // Asked separately, so that the log tells a slot without a save from a file that cannot be
    // read.
    if (!ctx_.E.fs->GetSize(path)) return refuse("there is none");
    bool tooLarge = false;
    const auto text = ReadWholeFile(*ctx_.E.fs, *ctx_.E.sys, path, &tooLarge);
    if (!text) return refuse(tooLarge ? "it is bigger than a save can be" : "it cannot be read");
    std::string why;
    auto save = ReadSave(*text, why);
    if (!save) return refuse("it is corrupt: " + why);
    // The versions must be equal as text; neither an older nor a newer one is converted.
    if (save->version != ctx_.SaveVersion())
        return refuse("it was saved by data version " + save->version + ", not " + ctx_.SaveVersion());
    // The state is tried on a generator of its own, since the session's generator is set only
    // after the objects are restored, too late to refuse the save.
    Random check;
    if (!check.SetState(save->random)) return refuse("it is corrupt: the random generator's state");
    if (!ctx_.CanRestore(*save, why)) return refuse(why);
    ctx_.BeforeRestore(*save);
    RestoreObjects(*save);
    // Set after the objects are rebuilt, so that draws made while doing so do not shift the saved
    // series. The check above has already accepted this text.
    ctx_.Rng.SetState(save->random);
    ctx_.AfterRestore(*save);
    ctx_.E.sys->Log("SaveGame: loaded the " + save->type + " save of slot " + slot + " on level " + save->level);
    lastLoaded_ = slot;
    return true;
}

// Brings the registry to the saved set of objects: objects the save does not name are killed,
// those still there get their fields in place, and missing ones are made from their template.
void SaveGame::RestoreObjects(const SaveData& save) {
    GObjectsRegistry& reg = ctx_.GObjects;
    // The keys are views into the names of save.objects, which must stay unchanged while the map
    // is in use.
    std::map<std::string_view, const SaveData::Object*> saved;
    for (const SaveData::Object& o : save.objects) saved[o.name] = &o;
    std::vector<CObject*> extra;
    reg.Elements([&](CObject& o) {
        // Collected first and killed afterwards, so that the registry is not changed while it is
        // being walked.
        if (!saved.contains(o._Name)) extra.push_back(&o);
    });
    for (CObject* o : extra) reg.ToKill(o);
    const auto warn = [&](const std::string& name) {
        // The name is captured by value because the returned function outlives this call.
        return [this, name](const std::string& m) { ctx_.E.sys->Log("SaveGame: " + name + ": " + m); };
    };
    // Fields first, references by name once every object stands again.
    std::vector<std::pair<CObject*, std::string>> owners;
    for (const SaveData::Object& s : save.objects) {
        CObject* o = reg.Find(s.name);
        std::unique_ptr<CObject> made;
        if (!o) {
            std::string base;
            // BaseObj has to be found ahead of the other fields, as it names the template without
            // which there is no object to set them on.
            for (const auto& [name, v] : s.fields)
                if (name == "BaseObj" && v.IsString()) base = v.AsString();
            made = base.empty() ? nullptr : ctx_.Templates.CloneTemplate(base);
            if (!made) {
                ctx_.E.sys->Log("SaveGame: the object " + s.name + " cannot be made again (no template " + base + ")");
                // One object that cannot be made again does not stop the load; it is logged and
                // left out.
                continue;
            }
            o = made.get();
            o->_Name = s.name;
            // Made as a spawn is, so that the saved fields land on what the template sets up.
            o->SetContext(&ctx_);
            o->InitTemplateOnce();
        }
        for (const auto& [name, v] : s.fields) {
            if (name == "ObjOwner") {
                // Kept for later because the owner may come further down the list and not exist
                // yet: if A is owned by B and stands before it, a lookup now could miss B.
                owners.emplace_back(o, v.IsString() ? v.AsString() : std::string());
            } else if (name != "_Name") {
                o->SetField(name, v, warn(s.name));
            }
        }
        // Moving the pointer hands the object to the registry without changing its address, so the
        // o noted in owners still refers to it. Objects that were already there are neither added
        // nor applied again.
        if (made) reg.Add(s.name, std::move(made))->Apply();
    }
    // An empty name clears the owner, and so does a name that the registry does not find.
    for (auto& [o, owner] : owners) o->ObjOwner = Ref<CObject>(owner.empty() ? nullptr : reg.Find(owner));
}

}  // namespace grim
