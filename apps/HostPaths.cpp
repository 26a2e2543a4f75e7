// Paths over the session's records: the path grammar, one reader per record, and the walk
// through fields, tables and list elements.
#include "HostPaths.h"

#include <charconv>
#include <concepts>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"
#include "ScriptText.h"
#include "headless/HeadlessBoard.h"
#include "headless/HeadlessHud.h"
#include "headless/HeadlessMenus.h"
#include "headless/HeadlessPortHost.h"
#include "headless/HeadlessStrips.h"
#include "port/PortMenu.h"
#include "stock/MPRequests.h"

namespace grim::host {

namespace {

struct Segment {
    std::string name;
    bool quoted = false;
    std::optional<std::size_t> index;  // a bare name of digits: a list element, counted from 1
};

struct ParsedPath {
    std::string root;
    std::vector<Segment> segments;
};

std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

bool IsNameChar(char c) {
    return !IsBlank(c) && c != '.' && c != '[' && c != ']' && c != '"';
}

std::optional<std::size_t> ElementNumber(std::string_view name) {
    if (name.empty()) return std::nullopt;
    for (char c : name)
        if (c < '0' || c > '9') return std::nullopt;
    std::size_t n = 0;
    const auto res = std::from_chars(name.data(), name.data() + name.size(), n);
    // A number too large for any list names an element that no list has.
    return res.ec == std::errc() ? n : std::numeric_limits<std::size_t>::max();
}

// Splits a path into its record and segments; the message when it breaks the grammar.
std::optional<std::string> Parse(std::string_view text, ParsedPath& out) {
    std::size_t i = 0;
    while (i < text.size() && IsNameChar(text[i])) ++i;
    out.root = std::string(text.substr(0, i));
    if (out.root.empty()) return "a path begins with a record's name, as in Game.currentTime";
    while (i < text.size()) {
        Segment seg;
        if (text[i] == '.') {
            std::size_t j = i + 1;
            while (j < text.size() && IsNameChar(text[j])) ++j;
            if (j == i + 1) return "a field name is missing after \"" + std::string(text.substr(0, i + 1)) + "\"";
            seg.name = std::string(text.substr(i + 1, j - i - 1));
            seg.index = ElementNumber(seg.name);
            i = j;
        } else if (text[i] == '[' && i + 1 < text.size() && text[i + 1] == '"') {
            std::size_t j = i + 2;
            for (; j < text.size() && text[j] != '"'; ++j) {
                if (text[j] == '\\' && j + 1 < text.size()) ++j;
                seg.name += text[j];
            }
            if (j + 1 >= text.size() || text[j + 1] != ']') return "a quoted name is written [\"NAME\"]";
            seg.quoted = true;
            i = j + 2;
        } else {
            return "a field is written .NAME or [\"NAME\"], not \"" + std::string(text.substr(i)) + "\"";
        }
        out.segments.push_back(std::move(seg));
    }
    return std::nullopt;
}

// A walk along a parsed path: it hands out the segments in turn and words the messages with the
// path as far as it has come.
class Walk {
public:
    explicit Walk(const ParsedPath& p) : p_(p), shown_(p.root) {}

    // The next segment, taken; nullptr past the last.
    const Segment* Next() {
        if (pos_ == p_.segments.size()) return nullptr;
        const Segment& s = p_.segments[pos_++];
        shown_ += s.quoted ? "[" + QuoteString(s.name) + "]" : "." + s.name;
        return &s;
    }
    // The path up to the segment last taken.
    const std::string& Shown() const { return shown_; }
    std::size_t Taken() const { return pos_; }
    // The names of the segments taken after the first `from`, joined by points.
    std::string Inner(std::size_t from) const {
        std::string out;
        for (std::size_t i = from; i < pos_; ++i) out += (out.empty() ? "" : ".") + p_.segments[i].name;
        return out;
    }

    PathValue Fail(std::string why) const { return {Value(), std::move(why), std::nullopt}; }
    PathValue Unknown() const { return Fail("unknown field " + shown_); }

private:
    const ParsedPath& p_;
    std::string shown_;
    std::size_t pos_ = 0;
};

PathValue Read(Value v) {
    return {std::move(v), {}, std::nullopt};
}

// A record or an object named alone: a table, as the game's scripts see it, and its field names.
PathValue Whole(std::vector<std::string> fields) {
    PathValue v = Read(Value::NewTable());
    v.fields = std::move(fields);
    return v;
}

// Tells a name that a table lacks but that its record declares (it reads as nil) from an
// unknown one.
using Declared = std::function<bool(const Walk&)>;

// Follows the rest of the path through tables.
PathValue WalkValue(Value v, Walk& w, const Declared& declared = {}) {
    for (;;) {
        const std::string before = w.Shown();
        const Segment* seg = w.Next();
        if (!seg) return Read(std::move(v));
        const Table* t = v.AsTable();
        if (!t)
            return w.Fail(before + (v.IsNil() ? " is nil" : " is a " + std::string(v.TypeName()) + ", not a table"));
        // The element is copied out before `v` lets go of the table that holds it: `v` may be
        // its table's only owner.
        if (seg->index) {
            Value e = t->At(*seg->index);
            Value next = e.IsNil() ? t->Get(seg->name) : std::move(e);
            v = std::move(next);
            continue;
        }
        if (auto it = t->fields.find(seg->name); it != t->fields.end()) {
            Value next = it->second;
            v = std::move(next);
        } else if (declared && declared(w)) {
            v = Value();
        } else {
            return w.Unknown();
        }
    }
}

// A record with a field table: the field, then the walk.
template <class T>
PathValue ReadFields(const FieldTable<T>& table, const T& record, Walk& w) {
    const Segment* seg = w.Next();
    if (!seg) {
        std::vector<std::string> names;
        for (const auto& f : table.Fields()) names.push_back(f.name);
        return Whole(std::move(names));
    }
    const auto* field = table.Find(seg->name);
    if (!field) return w.Unknown();
    return WalkValue(field->get(record), w);
}

PathValue ReadObject(const CObject& o, Walk& w) {
    const Segment* seg = w.Next();
    if (!seg) {
        std::vector<std::string> names;
        o.Info().ForEachField([&](const ObjectField& f) { names.push_back(f.name); });
        for (const auto& [name, value] : o.Bag()) names.push_back(name);
        return Whole(std::move(names));
    }
    if (!o.HasField(seg->name)) return w.Unknown();
    return WalkValue(o.GetField(seg->name), w);
}

// `Player` and `Lev` may be absent: alone they then read as nil, and a field of them is an error.
PathValue ReadOptionalObject(const CObject* o, Walk& w) {
    if (o) return ReadObject(*o, w);
    const std::string name = w.Shown();
    if (w.Next()) return w.Fail(name + " is nil (there is none now)");
    return Read(Value());
}

const FieldTable<Session>& FrameFields() {
    static const FieldTable<Session> table = [] {
        FieldTable<Session> t;
        t.Add("PX", &Session::PX)
            .Add("PY", &Session::PY)
            .Add("PZ", &Session::PZ)
            .Add("MX", &Session::MX)
            .Add("MY", &Session::MY)
            .Add("OMX", &Session::OMX)
            .Add("OMY", &Session::OMY)
            .Add("DELTA", &Session::DELTA)
            .Add("SCREEN_WIDTH", &Session::SCREEN_WIDTH)
            .Add("SCREEN_HEIGHT", &Session::SCREEN_HEIGHT)
            .Add("LEVEL_RELEASING", &Session::LEVEL_RELEASING);
        return t;
    }();
    return table;
}

const FieldTable<MPCfgT>& MPCfgFields() {
    static const FieldTable<MPCfgT> table = [] {
        FieldTable<MPCfgT> t;
        t.Add("GameMode", &MPCfgT::GameMode).Add("GameState", &MPCfgT::GameState);
        return t;
    }();
    return table;
}

// Settings exist by default or when added; a missing key bind ("Bind_" and a key) is declared
// too, since binding and unbinding keys adds and removes them.
PathValue ReadCfg(const Session& s, Walk& w) {
    const Segment* seg = w.Next();
    if (!seg) {
        std::vector<std::string> names;
        for (const auto& [key, value] : s.Cfg.settings.fields) names.push_back(key);
        return Whole(std::move(names));
    }
    const std::string& key = seg->name;
    const Value& v = s.Cfg.Get(key);
    if (v.IsNil() && CCfg::Defaults().fields.count(key) == 0 && key.rfind("Bind_", 0) != 0) return w.Unknown();
    return WalkValue(v, w);
}

// TXT's names are those of its table of texts: a declared text that the language lacks reads as
// nil, any other name is unknown.
PathValue ReadTXT(const TextRecord& txt, Walk& w) {
    const std::size_t from = w.Taken();
    return WalkValue(txt.ToValue(), w, [from](const Walk& at) {
        const std::string inner = at.Inner(from);
        for (const TextRow& row : CLanguages::TXTRows()) {
            if (row.path == inner ||
                (row.path.size() > inner.size() && row.path.starts_with(inner) && row.path[inner.size()] == '.'))
                return true;
        }
        return false;
    });
}

// The texts by number; alone, the list from text 1 up to the first missing one.
PathValue ReadTexts(const CLanguages& l, Walk& w) {
    const std::string before = w.Shown();
    const Segment* seg = w.Next();
    if (!seg) {
        Value list = Value::NewTable();
        for (int n = 1; l.Texts.count(n); ++n) list.AsTable()->list.emplace_back(l.Texts.at(n));
        return Read(std::move(list));
    }
    if (!seg->index) return w.Fail(before + " holds texts by number, as in " + before + ".12");
    Value text;
    if (*seg->index <= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        if (auto it = l.Texts.find(static_cast<int>(*seg->index)); it != l.Texts.end()) text = it->second;
    }
    return WalkValue(text, w);
}

PathValue ReadLanguages(const Session& s, Walk& w) {
    const Segment* seg = w.Next();
    if (!seg) return Whole({"Encoding", "Texts", "TXT", "Russian"});
    const CLanguages& l = s.Languages;
    if (seg->name == "Encoding") return WalkValue(l.Encoding, w);
    if (seg->name == "Texts") return ReadTexts(l, w);
    if (seg->name == "TXT") return ReadTXT(*l.TXT, w);
    if (seg->name == "Russian") return ReadTXT(*l.Russian, w);
    return w.Unknown();
}

// The console's record holds its commands: `Cmd_` and the word in capitals, read as the help line;
// and `EditLine`, the text of the console's edit line.
PathValue ReadConsole(const Session& s, Walk& w) {
    const Segment* seg = w.Next();
    if (!seg) {
        std::vector<std::string> names;
        for (const ConsoleCommand& c : CConsole::Commands()) names.push_back("Cmd_" + Upper(std::string(c.word)));
        names.push_back("EditLine");
        return Whole(std::move(names));
    }
    const std::string& name = seg->name;
    if (name == "EditLine") return WalkValue(s.E.console->GetCurrentText(), w);
    const ConsoleCommand* cmd = name.rfind("Cmd_", 0) == 0 ? CConsole::FindCommand(name.substr(4)) : nullptr;
    if (!cmd) return w.Unknown();
    return WalkValue(std::string(cmd->help), w);
}

PathValue ReadRegistered(const Session& s, Walk& w) {
    const Segment* seg = w.Next();
    if (!seg) return w.Fail("Obj is followed by an object's registry name, as in Obj.NAME.FIELD");
    const CObject* o = s.GObjects.Find(seg->name);
    if (!o) return w.Fail("no object registered as " + QuoteString(seg->name) + " (" + w.Shown() + ")");
    return ReadObject(*o, w);
}

PathValue ReadTemplate(const Session& s, Walk& w) {
    const Segment* seg = w.Next();
    if (!seg) return w.Fail("Templates is followed by a template key, as in Templates[\"Energy.CItem\"].FIELD");
    const CObject* o = s.Templates.Find(seg->name);
    if (!o) return w.Fail("no template " + QuoteString(seg->name) + " (" + w.Shown() + ")");
    return ReadObject(*o, w);
}

// The menu: the screen last shown, the library's items in the order they were added, each item's
// state by name, and the library's call log.
PathValue ReadMenu(const Session& s, Walk& w) {
    Value menu = Value::NewTable();
    Table& m = *menu.AsTable();
    if (s.GrimMenu && s.GrimMenu->currScreen) m.Set("Screen", s.GrimMenu->currScreen->name);
    const auto* lib = dynamic_cast<const headless::HeadlessMenus*>(s.E.gmenu);
    Value items = Value::NewTable(), byName = Value::NewTable(), log = Value::NewTable();
    if (lib) {
        for (const std::string& name : lib->ItemNames()) {
            items.AsTable()->list.push_back(name);
            const headless::MenuItemModel& it = *lib->Item(name);
            Value rec = Value::NewTable();
            Table& r = *rec.AsTable();
            r.Set("Kind", it.kind);
            r.Set("Text", it.text);
            r.Set("Desc", it.desc);
            r.Set("Shown", it.shown);
            r.Set("Value", it.value);
            r.Set("Visible", it.visible);
            r.Set("Disabled", it.disabled);
            r.Set("Action", it.action);
            r.Set("X", it.x);
            r.Set("Y", it.y);
            byName.AsTable()->Set(name, rec);
        }
        for (const std::string& call : lib->Calls()) log.AsTable()->list.push_back(call);
    }
    m.Set("Items", items);
    m.Set("Item", byName);
    m.Set("Log", log);
    return WalkValue(std::move(menu), w);
}

// The HUD calls of the last frame: `Count`, and each call by its number.
PathValue ReadDraw(const Session& s, Walk& w) {
    Value record = Value::NewTable();
    const auto* hud = dynamic_cast<const headless::HeadlessHud*>(s.E.hud);
    const std::size_t n = hud ? hud->DrawCalls().size() : 0;
    record.AsTable()->Set("Count", static_cast<double>(n));
    for (std::size_t i = 0; i < n; ++i) record.AsTable()->list.push_back(DrawCallValue(hud->DrawCalls()[i]));
    return WalkValue(record, w);
}

// The sprite strips of the last frame: `Count`, and each strip by its number as its material,
// width, packed colour, mode, point count and points, each point as {x,y,z,}.
PathValue ReadStrips(const Session& s, Walk& w) {
    Value record = Value::NewTable();
    const auto* strips = dynamic_cast<const headless::HeadlessStrips*>(s.E.strips);
    const auto rendered = strips ? strips->Rendered() : std::span<const headless::HeadlessStrips::Strip>{};
    record.AsTable()->Set("Count", static_cast<double>(rendered.size()));
    for (const headless::HeadlessStrips::Strip& st : rendered) {
        Value v = Value::NewTable();
        auto& list = v.AsTable()->list;
        list.emplace_back(st.material);
        list.emplace_back(st.width);
        list.emplace_back(static_cast<double>(st.color));
        list.emplace_back(static_cast<double>(st.mode));
        list.emplace_back(static_cast<double>(st.points.size()));
        for (const Vec3& p : st.points) list.push_back(Value::List({p.x, p.y, p.z}));
        record.AsTable()->list.push_back(std::move(v));
    }
    return WalkValue(record, w);
}

// The rows of the save list shown, after its header: each {key, name, time, date, difficulty}.
PathValue ReadSaves(const Session& s, Walk& w) {
    Value rows = Value::NewTable();
    const auto* lib = dynamic_cast<const headless::HeadlessMenus*>(s.E.gmenu);
    const auto* list = lib ? lib->SaveRows("SaveList") : nullptr;
    for (const auto& r : list ? *list : std::vector<headless::HeadlessMenus::SaveRow>()) {
        if (r.key == "header") continue;
        rows.AsTable()->list.push_back(Value::List({r.key, r.shown, r.time, r.date, r.difficulty}));
    }
    return WalkValue(std::move(rows), w);
}

// The favourite servers, as the menu holds them.
PathValue ReadFavorites(const Session& s, Walk& w) {
    Value list = Value::NewTable();
    if (s.GrimMenu) {
        for (const std::string& e : s.GrimMenu->favServers) list.AsTable()->list.emplace_back(e);
    }
    return WalkValue(std::move(list), w);
}

// The levels that the map was given since its last reset, each as
// {chapter, folder, name, texture, condition, index, status}.
PathValue ReadMap(const Session& s, Walk& w) {
    Value map = Value::NewTable();
    if (const auto* lib = dynamic_cast<const headless::HeadlessMenus*>(s.E.gmenu)) {
        for (const auto& l : lib->MapLevels()) {
            map.AsTable()->list.push_back(
                Value::List({l.chapter, l.folder, l.name, l.sketch, l.cardCondition, l.cardIndex, l.status}));
        }
    }
    return WalkValue(std::move(map), w);
}

// The card board: its slot rows by kind (`Rows.1` is row kind 0) with their slot count, y, slot
// size, space, x positions and the slots that hold a card; the cards in the order they came, each
// as {kind, name, texture, description, cost, won, selected, big image}; the gold (nil before any).
PathValue ReadBoard(const Session& s, Walk& w) {
    Value board = Value::NewTable();
    Table& b = *board.AsTable();
    Value rows = Value::NewTable(), cards = Value::NewTable();
    if (const auto* lib = dynamic_cast<const headless::HeadlessBoard*>(s.E.board)) {
        for (const auto& r : lib->Rows()) {
            Value row = Value::NewTable(), xs = Value::NewTable(), held = Value::NewTable();
            for (double x : r.x) xs.AsTable()->list.emplace_back(x);
            for (bool h : r.held) held.AsTable()->list.emplace_back(h);
            Table& t = *row.AsTable();
            t.Set("Slots", r.slots);
            t.Set("Y", r.y);
            t.Set("Width", r.width);
            t.Set("Height", r.height);
            t.Set("Space", r.spaceWidth);
            t.Set("X", xs);
            t.Set("Held", held);
            rows.AsTable()->list.push_back(r.made ? row : Value());
        }
        for (const auto& c : lib->Cards()) {
            cards.AsTable()->list.push_back(
                Value::List({c.kind, c.name, c.texture, c.desc, c.cost, c.won, c.selected, c.bigImage}));
        }
        if (lib->Cash() >= 0) b.Set("Cash", lib->Cash());
    }
    b.Set("Rows", rows);
    b.Set("Cards", cards);
    return WalkValue(std::move(board), w, [](const Walk& at) { return at.Inner(0) == "Cash"; });
}

// The stock rules' requests made on this machine (and, on a server, those its clients sent), the
// newest kept, oldest first: each its name and arguments, the sender's client id first.
PathValue ReadRequests(const Session& s, Walk& w) {
    Value list = Value::NewTable();
    if (s.MPRules) {
        for (const MPRequest& r : s.MPRules->Requests()) {
            Value one = Value::NewTable();
            one.AsTable()->list.emplace_back(r.name);
            for (const Value& a : r.args) one.AsTable()->list.push_back(a);
            list.AsTable()->list.push_back(std::move(one));
        }
    }
    return WalkValue(std::move(list), w);
}

// The port layer: the commands that its host received (`Sent`, oldest first) and the fields of
// PortMenu, those unset left out (`installed` false before any installation).
PathValue ReadPort(const Session& s, Walk& w) {
    Value port = Value::NewTable();
    Table& t = *port.AsTable();
    Value sent = Value::NewTable();
    if (const auto* host = dynamic_cast<const headless::HeadlessPortHost*>(s.E.porthost)) {
        for (const std::string& c : host->Commands()) sent.AsTable()->list.emplace_back(c);
    }
    t.Set("Sent", sent);
    const CPortMenu* p = s.PortMenu.get();
    t.Set("installed", p && p->installed);
    if (p) {
        auto optional = [&t](std::string_view key, const std::optional<double>& v) {
            if (v) t.Set(key, *v);
        };
        Value fixes = Value::NewTable();
        fixes.AsTable()->Set("gameplay", p->fixes.gameplay);
        t.Set("fixes", fixes);
        optional("baseHudSize", p->baseHudSize);
        t.Set("bloomWarningSent", p->bloomWarningSent);
        if (p->baseVersion) t.Set("baseVersion", *p->baseVersion);
        t.Set("versionRetry", p->versionRetry);
        optional("displayHz", p->displayHz);
        optional("appliedPlayerFov", p->appliedPlayerFov);
        optional("playerStatus", p->playerStatus);
        optional("gcBase", p->gcBase);
        optional("gcLast", p->gcLast);
    }
    return WalkValue(std::move(port), w, [](const Walk& at) {
        for (std::string_view f : {"fixes", "baseHudSize", "bloomWarningSent", "baseVersion", "versionRetry",
                                   "displayHz", "appliedPlayerFov", "playerStatus", "gcBase", "gcLast"})
            if (at.Inner(0) == f) return true;
        return false;
    });
}

struct Record {
    std::string_view name;
    PathValue (*read)(const Session&, Walk&);
};

// The records that paths begin with. Further records are added here, and only here.
constexpr Record kRecords[] = {
    {"Game", [](const Session& s, Walk& w) { return ReadFields(CGame::Fields(), s.Game, w); }},
    {"Cfg", ReadCfg},
    {"Hud", [](const Session& s, Walk& w) { return ReadFields(CHud::Fields(), s.Hud, w); }},
    {"Player", [](const Session& s, Walk& w) { return ReadOptionalObject(s.Player.get(), w); }},
    {"Lev", [](const Session& s, Walk& w) { return ReadOptionalObject(s.Lev.get(), w); }},
    {"Frame", [](const Session& s, Walk& w) { return ReadFields(FrameFields(), s, w); }},
    {"Languages", ReadLanguages},
    {"TXT", [](const Session& s, Walk& w) { return ReadTXT(*s.Languages.TXT, w); }},
    {"Console", ReadConsole},
    {"MPCfg", [](const Session& s, Walk& w) { return ReadFields(MPCfgFields(), s.MPCfg, w); }},
    {"Templates", ReadTemplate},
    {"Obj", ReadRegistered},
    {"Menu", ReadMenu},
    {"Draw", ReadDraw},
    {"Strips", ReadStrips},
    {"Saves", ReadSaves},
    {"Favorites", ReadFavorites},
    {"Map", ReadMap},
    {"Board", ReadBoard},
    {"Requests", ReadRequests},
    {"Port", ReadPort},
};

}  // namespace

Value DrawCallValue(const headless::DrawCall& d) {
    Value v = Value::NewTable();
    auto& list = v.AsTable()->list;
    list.emplace_back(std::string(d.call));
    list.emplace_back(static_cast<double>(d.argc));
    for (const headless::DrawArg& a : headless::DrawArguments(d)) {
        if (a.kind == headless::DrawArg::Number) {
            list.emplace_back(a.number);
        } else if (a.kind == headless::DrawArg::Text) {
            list.emplace_back(a.text);
        } else {
            list.emplace_back();
        }
    }
    return v;
}

PathValue ReadPath(const Session& s, std::string_view path, std::span<const std::string> engineLog) {
    ParsedPath parsed;
    if (auto why = Parse(path, parsed)) return {Value(), "bad path " + std::string(path) + ": " + *why, std::nullopt};
    Walk w(parsed);
    if (parsed.root == "EngineLog") {
        Value calls = Value::NewTable();
        for (const std::string& line : engineLog) calls.AsTable()->list.push_back(line);
        return WalkValue(calls, w);
    }
    for (const Record& r : kRecords)
        if (r.name == parsed.root) return r.read(s, w);
    std::string known;
    for (const Record& r : kRecords) known += (known.empty() ? "" : ", ") + std::string(r.name);
    known += ", EngineLog";
    return {Value(), "unknown record " + parsed.root + " (records: " + known + ")", std::nullopt};
}

}  // namespace grim::host
