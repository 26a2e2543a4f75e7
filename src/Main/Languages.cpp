// The language texts: the line grammar of language files, the module's load and the table of
// named texts (TXT) with the numbers of the language texts behind them.
#include "Main/Languages.h"

#include <charconv>
#include <system_error>

#include "Main/Cfg.h"
#include "Main/Session.h"

namespace grim {

namespace {

// Plain comparisons, so the answer does not depend on the locale and bytes above 127 are simply
// not digits.
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Tells a list index from a field name: "10" is an index, "Model1" and an empty part are names.
// The limit of nine digits keeps the value at 999999999 or less, so SegmentIndex cannot overflow.
bool IsNumberSegment(std::string_view s) {
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (!IsDigit(c)) return false;
    return true;
}

// The result of from_chars is not checked, so call this only on a part that IsNumberSegment
// accepted.
std::size_t SegmentIndex(std::string_view s) {
    std::size_t n = 0;
    std::from_chars(s.data(), s.data() + s.size(), n);
    return n;
}

// Walks a dotted path, calling `step(segment, last)` for each part.
template <class Step>
void ForEachSegment(std::string_view path, Step step) {
    // "Menu.Back" gives step("Menu", false) and then step("Back", true). There is at least one
    // call, even for an empty path, which gives one empty last part.
    while (true) {
        const std::size_t dot = path.find('.');
        if (dot == std::string_view::npos) {
            step(path, true);
            return;
        }
        // A step that returns false ends the walk early; for the last part the result does not
        // matter.
        if (!step(path.substr(0, dot), false)) return;
        path.remove_prefix(dot + 1);
    }
}

// Named texts and their language text numbers. Groups and fields beyond the common texts and the
// first rows of Menu are this game's own choice; extend the table to add a text.
constexpr TextRow kTXTRows[] = {
    {"Yes", 1},
    {"No", 2},
    {"OK", 3},
    {"On", 4},
    {"Off", 5},
    {"None", 6},
    {"GameOver", 7},

    {"Menu.Back", 8},
    {"Menu.Apply", 9},
    {"Menu.SignAPact", 10},
    {"Menu.LoadGame", 11},
    {"Menu.Multiplayer", 12},
    {"Menu.Options", 13},
    {"Menu.Secrets", 14},
    {"Menu.SaveGame", 15},
    {"Menu.Quit", 16},
    {"Menu.AreYouSure", 17},
    {"Menu.SelectDiffLevel", 18},
    {"Menu.Duridoda", 19},
    {"Menu.Insomnia", 20},
    {"Menu.Nightmare", 21},
    {"Menu.Trauma", 22},
    {"Menu.Controls", 23},
    {"Menu.HUD", 24},
    {"Menu.Sound", 25},
    {"Menu.Video", 26},
    {"Menu.AdvancedVideo", 27},
    {"Menu.Weapons", 28},
    {"Menu.Action", 29},
    {"Menu.Return", 420},
    {"Menu.ReturnToMap", 421},
    {"Menu.Disconnect", 721},
    {"Menu.SelectGame", 762},
    {"Menu.Grimvane", 763},
    {"Menu.VaelCampaign", 764},
    {"Menu.Credits", 850},
    {"Menu.Videos", 851},
    {"Menu.MakingOf", 853},
    {"Menu.XBoxTrailer", 854},
    {"Menu.Mech", 855},
    {"Menu.SelectVideo", 856},
    {"Menu.GameLoaded", 2000},
    {"Menu.NewSave", 2001},
    {"Menu.QuickPrefix", 2002},
    {"Menu.Model1", 2003},
    {"Menu.Model2", 2004},
    {"Menu.Model3", 2005},
    {"Menu.Model4", 2006},
    {"Menu.Model5", 2007},
    {"Menu.Model6", 2008},
    {"Menu.Model7", 2009},

    {"MenuDesc.SignAPact", 2020},
    {"MenuDesc.LoadGame", 2021},
    {"MenuDesc.Multiplayer", 2022},
    {"MenuDesc.Options", 2023},
    {"MenuDesc.Quit", 2024},

    // The menu's screens and dialogs.
    {"Menu.Primary", 2300},
    {"Menu.Alternative", 2301},
    {"Menu.Normal", 2302},
    {"Menu.Low2", 2303},
    {"Menu.General", 2304},
    {"Menu.Advanced", 2305},
    {"Menu.Password", 2306},
    {"Menu.Messages", 2307},
    {"Menu.PlayerName", 2308},
    {"Menu.Internet", 2309},
    {"Menu.LAN", 2310},
    {"Menu.Favorites", 2311},
    {"Menu.CreateServer", 2312},
    {"Menu.StartGame", 2313},
    {"Menu.GameMode", 2314},
    {"Menu.CaptureLimit", 2315},
    {"Menu.LMSLives", 2316},
    {"Menu.ServerFPS", 2317},
    {"Menu.ModelSelect", 2318},
    {"Menu.ConnectionSpeed", 2319},
    {"Menu.Modem", 2320},
    {"Menu.ISDN", 2321},
    {"Menu.Cable", 2322},
    {"Menu.LANSpeed", 2323},
    {"Menu.CustomSpeed", 2324},
    {"Menu.NewPrediction", 2325},
    {"Menu.GraphicsQuality", 2326},
    {"Menu.Custom", 2327},
    {"Menu.Quality1", 2328},
    {"Menu.Quality2", 2329},
    {"Menu.Quality3", 2330},
    {"Menu.Quality4", 2331},
    {"Menu.Quality5", 2332},
    {"Menu.Quality6", 2333},
    {"Menu.Resolution", 2334},
    {"Menu.Gamma", 2335},
    {"Menu.Brightness", 2336},
    {"Menu.Contrast", 2337},
    {"Menu.Shadows", 2338},
    {"Menu.TextureQuality", 2339},
    {"Menu.HiResWeapon", 2340},
    {"Menu.WeaponNormalMap", 2341},
    {"Menu.DynLights", 2342},
    {"Menu.RenderSky", 2343},
    {"Menu.Bloom", 2344},
    {"Menu.WarpEffects", 2345},
    {"Menu.WaterFX", 2346},
    {"Menu.ViewWeaponModel", 2347},
    {"Menu.WeatherEffects", 2348},
    {"Menu.Coronas", 2349},
    {"Menu.ClipPlane", 2350},
    {"Menu.DetailTextures", 2351},
    {"Menu.TextureFiltering", 2352},
    {"Menu.Bilinear", 2353},
    {"Menu.Trilinear", 2354},
    {"Menu.MasterVolume", 2355},
    {"Menu.MusicVolume", 2356},
    {"Menu.AmbientVolume", 2357},
    {"Menu.SfxVolume", 2358},
    {"Menu.SoundProvider", 2359},
    {"Menu.MouseSensitivity", 2360},
    {"Menu.WheelSensitivity", 2361},
    {"Menu.InvertMouse", 2362},
    {"Menu.SmoothMouse", 2363},
    {"Menu.PickupOrder", 2364},
    {"Menu.Custom1Order", 2365},
    {"Menu.Custom2Order", 2366},
    {"Menu.Crosshair", 2367},
    {"Menu.HUDSize", 2368},
    {"Menu.HUDTransparency", 2369},
    {"MenuDesc.Back", 2380},
    {"MenuDesc.Apply", 2381},
    {"MenuDesc.Trauma", 2382},
    {"MenuDesc.SAOn", 2383},
    {"MenuDesc.SAOff", 2384},

    {"Cheats.LowLevelOnly", 2040},
    {"Cheats.GVHealth", 2041},
    {"Cheats.GVAmmo", 2042},
    {"Cheats.GVWeapons", 2043},
    {"Cheats.GVGold", 2044},
    {"Cheats.GVCards", 2045},
    {"Cheats.GVAllCards", 2046},
    {"Cheats.GVLevels", 2047},
    {"Cheats.GVAllLevels", 2048},
    {"Cheats.GVGodOn", 2049},
    {"Cheats.GVGodOff", 2050},
    {"Cheats.GVDemonOn", 2051},
    {"Cheats.GVDemonOff", 2052},
    {"Cheats.GVGibOn", 2053},
    {"Cheats.GVGibOff", 2054},
    {"Cheats.GVHasteOn", 2055},
    {"Cheats.GVHasteOff", 2056},
    {"Cheats.GVKeepBodiesOn", 2057},
    {"Cheats.GVKeepBodiesOff", 2058},
    {"Cheats.GVKeepDecalsOn", 2059},
    {"Cheats.GVKeepDecalsOff", 2060},
    {"Cheats.GVWeakOn", 2061},
    {"Cheats.GVWeakOff", 2062},
    {"Cheats.GVWeapModOn", 2063},
    {"Cheats.GVWeapModOff", 2064},

    {"Weapons.Grim", 2080},
    {"Weapons.Vane", 2081},
    {"Weapons.Shotgun", 2082},
    {"Weapons.Freezer", 2083},
    {"Weapons.Stakegun", 2084},
    {"Weapons.GranadeLauncher", 2085},
    {"Weapons.RocketLauncher", 2086},
    {"Weapons.Minigun", 2087},
    {"Weapons.Shurikens", 2088},
    {"Weapons.Electro", 2089},
    {"Weapons.Rifle", 2090},
    {"Weapons.FlameThrower", 2091},
    {"Weapons.BoltGun", 2092},
    {"Weapons.Heater", 2093},

    {"SPStats.YourScore", 2100},
    {"SPStats.BestScore", 2101},
    {"SPStats.GameplayTime", 2102},
    {"SPStats.Difficulty", 2103},
    {"SPStats.MonstersKilled", 2104},
    {"SPStats.SoulsCollected", 2105},
    {"SPStats.GoldFound", 2106},
    {"SPStats.ArmorFound", 2107},
    {"SPStats.HolyItemsFound", 2108},
    {"SPStats.AmmoFound", 2109},
    {"SPStats.ObjectsDestroyed", 2110},
    {"SPStats.SecretsFound", 2111},
    {"SPStats.CardCondition", 2112},
    {"SPStats.Status", 2113},
    {"SPStats.Locked", 2114},
    {"SPStats.Unlocked", 2115},
    {"SPStats.Failed", 2116},
    {"SPStats.NA", 2117},

    {"MPStats.PacketLoss", 2130},

    // Death comments by attack type (AttackTypes): "$PLAYER" is the dead, "$KILLER" the killer.
    {"Multiplayer.PlayerDeathComments.1.1", 2150},
    {"Multiplayer.PlayerDeathComments.1.2", 2151},
    {"Multiplayer.PlayerDeathComments.2.1", 2152},
    {"Multiplayer.PlayerDeathComments.3.1", 2153},
    {"Multiplayer.PlayerDeathComments.3.2", 2154},
    {"Multiplayer.PlayerDeathComments.4.1", 2155},
    {"Multiplayer.PlayerDeathComments.5.1", 2156},
    {"Multiplayer.PlayerDeathComments.6.1", 2157},
    {"Multiplayer.PlayerDeathComments.7.1", 2158},
    {"Multiplayer.PlayerDeathComments.10.1", 2159},
    {"Multiplayer.PlayerDeathComments.10.2", 2160},
    {"Multiplayer.PlayerDeathComments.11.1", 2161},
    {"Multiplayer.PlayerDeathComments.13.1", 2162},
    {"Multiplayer.PlayerDeathComments.14.1", 2163},
    {"Multiplayer.PlayerDeathComments.19.1", 2164},
    {"Multiplayer.PlayerDeathComments.23.1", 2165},
    {"Multiplayer.PlayerDeathComments.24.1", 2166},
    {"Multiplayer.PlayerDeathComments.28.1", 2167},
    {"Multiplayer.PlayerDeathComments.31.1", 2168},
    {"Multiplayer.PlayerDeathComments.32.1", 2169},
    {"Multiplayer.PlayerDeathComments.34.1", 2170},
    {"Multiplayer.PlayerDeathComments.35.1", 2171},

    // The default chat macro texts, one per quick-message slot.
    {"MPMessages.1", 2200},
    {"MPMessages.2", 2201},
    {"MPMessages.3", 2202},
    {"MPMessages.4", 2203},
    {"MPMessages.5", 2204},
    {"MPMessages.6", 2205},
    {"MPMessages.7", 2206},
    {"MPMessages.8", 2207},
    {"MPMessages.9", 2208},
    {"MPMessages.10", 2209},
};

// Help texts of the editor's actions: the same in every language, so not numbered.
struct FixedText {
    std::string_view path, text;
};
constexpr FixedText kFixedTexts[] = {
    {"Actions.AI", "AI:true/false\nTurns the intelligence of the enemies on or off."},
    {"Actions.Damage", "Damage:obj[,dmg]\nDamages an object by the amount; with no amount the object is killed."},
    {"Actions.Kill", "Kill:obj\nTakes an object out of the world at once, with no further effects."},
};

// Stores a text at a dotted path and makes the tables on the way. Number parts go into a table's
// list and other parts into its fields: "MPMessages.3" becomes entry 3 of the list in the field
// "MPMessages".
void Put(Table& root, std::string_view path, const std::string& text) {
    Table* t = &root;
    ForEachSegment(path, [&](std::string_view seg, bool last) {
        if (last) {
            if (IsNumberSegment(seg)) {
                t->Set(SegmentIndex(seg), Value(text));
            } else {
                t->Set(seg, Value(text));
            }
            return true;
        }
        Value* child = nullptr;
        if (IsNumberSegment(seg)) {
            // List indexes count from 1, so index 10 sits at list[9]. A number part in the middle
            // of a path must not be 0, or `i - 1` would wrap round.
            const std::size_t i = SegmentIndex(seg);
            // Whatever stands here and is not a table is replaced, so a path must not run through
            // another row's text: the text would be lost.
            if (!t->At(i).IsTable()) t->Set(i, Value::NewTable());
            // The pointer is taken only after Set, because growing the list can move its elements.
            child = &t->list[i - 1];
        } else {
            if (!t->Get(seg).IsTable()) t->Set(seg, Value::NewTable());
            // The field was either found or just set above, so the find needs no check.
            child = &t->fields.find(seg)->second;
        }
        t = child->AsTable();
        return true;
    });
}

}  // namespace

// ---- TextRecord ----

const Value* TextRecord::Walk(std::string_view path) const {
    // The result is never null: a path that leads nowhere ends at the shared nil value. Other
    // results point into `root_` and live as long as this record.
    const Value* v = &root_;
    ForEachSegment(path, [&](std::string_view seg, bool) {
        const Table* t = v->AsTable();
        // The path goes on but the value here is no table, as for "Menu.Back.More" where
        // "Menu.Back" is a text. Returning false stops the walk at nil.
        if (!t) {
            v = &NilValue();
            return false;
        }
        // This must choose between list and fields by the same test as Put, or stored texts would
        // not be found again.
        v = IsNumberSegment(seg) ? &t->At(SegmentIndex(seg)) : &t->Get(seg);
        return true;
    });
    return v;
}

// Null both for a missing path and for one that names a group, such as "Menu". Use this where an
// absent text must be told from an empty one.
const std::string* TextRecord::Find(std::string_view path) const {
    const Value* v = Walk(path);
    return v->IsString() ? &v->AsString() : nullptr;
}

const std::string& TextRecord::Text(std::string_view path) const {
    // Static, so that the returned reference stays valid after the call.
    static const std::string none;
    const std::string* s = Find(path);
    return s ? *s : none;
}

std::vector<std::string> TextRecord::List(std::string_view path) const {
    std::vector<std::string> out;
    if (const Table* t = Walk(path)->AsTable()) {
        // The list ends at the first entry that is not a text: with entries 1, 2 and 4 present
        // only the first two are returned. The texts are copies, which the caller may change or
        // move from.
        for (std::size_t i = 1; t->At(i).IsString(); ++i) out.push_back(t->At(i).AsString());
    }
    return out;
}

// ---- CLanguages ----

CLanguages::LineKind CLanguages::ParseLangLine(std::string_view raw) {
    // Tested first, so that a refused line changes neither `Texts` nor `Encoding`.
    if (Constant) return LineKind::Refused;
    std::string line;
    line.reserve(raw.size());
    bool white = false;
    // Each run of white space becomes one space. A carriage return left at the end of a line turns
    // into a space too, and the trimming below removes it.
    for (char c : raw) {
        if (IsWhite(c)) {
            if (!white) line.push_back(' ');
            white = true;
        } else {
            line.push_back(c);
            white = false;
        }
    }
    // A "#" starts a comment anywhere in the line, so a text cannot contain one. A line with
    // nothing before it is skipped.
    if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    const std::size_t b = line.find_first_not_of(' ');
    if (b == std::string::npos) return LineKind::Skipped;
    line = line.substr(b, line.find_last_not_of(' ') - b + 1);

    // The first run of digits directly followed by a colon.
    for (std::size_t i = 0; i < line.size();) {
        if (!IsDigit(line[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < line.size() && IsDigit(line[j])) ++j;
        if (j < line.size() && line[j] == ':') {
            std::size_t textStart = j + 1;
            // Skipping one space is enough, as runs of white space were already reduced to one.
            if (textStart < line.size() && line[textStart] == ' ') ++textStart;
            if (textStart >= line.size()) break;  // no text: the line is an encoding name
            int number = 0;
            const auto res = std::from_chars(line.data() + i, line.data() + j, number);
            // The digits are known to be valid, so the only possible error is a value beyond the
            // range of int, such as 3000000000.
            if (res.ec != std::errc()) return LineKind::NumberTooLarge;
            // If a number occurs twice, the later line replaces the earlier text.
            Texts[number] = line.substr(textStart);
            return LineKind::Text;
        }
        // Go on after the whole run, not at its second digit, so that a number is never read from
        // its middle.
        i = j;
    }
    // A line that is neither empty nor a numbered text is taken whole as the encoding name; if
    // there are several, the last one stands.
    Encoding = line;
    return LineKind::Encoding;
}

// The setting "german" gives "../Data/LScripts/Main/Lang_German.txt". The comparison is exact,
// including case.
std::string CLanguages::LanguageFile(const Value& language) {
    struct Row {
        std::string_view setting, name;
    };
    static constexpr Row kFiles[] = {
        {"french", "French"}, {"german", "German"},   {"italian", "Italian"}, {"spanish", "Spanish"},
        {"polish", "Polish"}, {"english", "English"}, {"czech", "Czech"},
    };
    // Stays in force for a setting that is missing, not a string or not in the table.
    std::string_view name = "Russian";
    for (const Row& r : kFiles)
        if (language.IsString() && language.AsString() == r.setting) name = r.name;
    return "../Data/LScripts/Main/Lang_" + std::string(name) + ".txt";
}

// The span refers to the constant table itself, so it stays valid for the whole run.
std::span<const TextRow> CLanguages::TXTRows() {
    return kTXTRows;
}

TextRecord CLanguages::BuildTXT(const std::map<int, std::string>& texts) {
    Value root = Value::NewTable();
    for (const TextRow& row : kTXTRows) {
        auto it = texts.find(row.number);
        // A row whose number has no text is left out rather than stored empty, so TextRecord::Find
        // returns null for it.
        if (it != texts.end()) Put(*root.AsTable(), row.path, it->second);
    }
    // These are put last, so they win over a numbered row with the same path.
    for (const FixedText& f : kFixedTexts) Put(*root.AsTable(), f.path, std::string(f.text));
    return TextRecord(std::move(root));
}

// Reads the settings, then the file of the chosen language line by line, and builds the named
// texts from it. A repeated load starts from empty texts, so nothing of the former language
// remains.
void CLanguages::Load(Session& S) {
    if (Constant) {
        S.E.sys->Log("the language texts are read-only; not loaded again");
        return;
    }
    // The default, in force until a line of the file names another encoding.
    Encoding = "iso-8859-1";
    Texts.clear();
    // The settings must be loaded before the language is asked for below.
    S.Cfg.Load();

    const std::string file = LanguageFile(S.Cfg.Get("Language"));
    if (auto text = S.E.fs->ReadFile(file)) {
        // `rest` and `line` are views into `text`, which lives until the end of this block;
        // ParseLangLine copies what it keeps.
        std::string_view rest = *text;
        for (int lineNo = 1; !rest.empty(); ++lineNo) {
            const std::size_t nl = rest.find('\n');
            const std::string_view line = rest.substr(0, nl);
            // The last line may have no line end. Without this test `nl + 1` would wrap to 0,
            // `rest` would stay the same and the loop would not end.
            rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
            // Only this outcome is logged, with its line number counted from 1; the other lines
            // are still read.
            if (ParseLangLine(line) == LineKind::NumberTooLarge)
                S.E.sys->Log(file + ":" + std::to_string(lineNo) + ": text number too large; line skipped");
        }
    } else {
        // Loading goes on without the file: the record built below then holds just the fixed
        // texts.
        S.E.sys->Log("language file " + file + " not found");
    }

    // Both pointers share one record, whatever language was chosen. It is const, so a new load
    // replaces the record and does not change it for those who still hold the old one.
    Russian = std::make_shared<const TextRecord>(BuildTXT(Texts));
    TXT = Russian;

    // The default chat texts are filled in only when the setting is absent, so texts already in
    // the settings are kept.
    if (!S.Cfg.Has("MessagesTexts")) {
        auto list = std::make_shared<Table>();
        // List returns copies, so moving from them leaves the language record intact.
        for (std::string& t : TXT->List("MPMessages")) list->list.emplace_back(std::move(t));
        S.Cfg.Set("MessagesTexts", Value(std::move(list)));
    }
}

// The kind of line is dropped here, so a refused line or a number that is too large passes without
// notice.
void Languages_ParseLangLine(Session& S, std::string_view line) {
    S.Languages.ParseLangLine(line);
}

}  // namespace grim
