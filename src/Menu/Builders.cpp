// The menu's composite builders (key table, key field, lists, server list, map table), the 3D
// sound provider choice, weapon numbers, and the library's open, close, draw, loop and level
// callbacks.
#include <algorithm>
#include <cmath>

#include "HUD/GrimMenu.h"
#include "Main/Session.h"
#include "Menu/MenuSupport.h"

namespace grim {

using menu::Color;

namespace {

// Sets the look of an item that the library already knows by `name`. The fields are expected to be
// complete, as SetupItem leaves them.
void FontsAndColours(GMENU& m, const std::string& name, const MenuItem& item) {
    m.SetItemFonts(name, item.Text("fontBig"), item.Number("fontBigSize"), item.Text("fontSmall"),
                   item.Number("fontSmallSize"));
    m.SetItemFontsTex(name, item.Text("fontBigTex"), item.Text("fontSmallTex"));
    m.SetItemColors(name, Color(item, "textColor"), Color(item, "disabledColor"), Color(item, "underMouseColor"),
                    Color(item, "descColor"));
}

// The weapon-order setting that a weapon list shows; empty for another list.
std::string_view OrderSetting(std::string_view list) {
    if (list == "PickupOrder") return "WeaponPriority";
    if (list == "Custom1Order") return "BestWeapons1";
    if (list == "Custom2Order") return "BestWeapons2";
    return {};
}

}  // namespace

// Builds a heading row at index 0, one row for each valid entry of `keys` from index 1, and a
// scrolled border when the rows exceed `maxVisible`. The rows are items of their own, each named
// after its primary setting.
void CGrimMenu::AddControlConfig(MenuItem& item) {
    GMENU& m = *S.E.gmenu;
    m.AddKeyControl("KeyLabels", Txt("Menu.Action"), "", "", Txt("Menu.Primary"), Txt("Menu.Alternative"), "", "");
    FontsAndColours(m, "KeyLabels", item);
    m.DisableItem("KeyLabels");
    m.SetKeyItemIndex("KeyLabels", 0);
    const Table* keys = item.Get("keys").AsTable();
    const auto rows = keys ? keys->Sequence() : std::span<const Value>{};
    int i = 0;
    for (const Value& rowValue : rows) {
        const Table* row = rowValue.AsTable();
        if (!row || !row->At(2).IsString() || !row->At(3).IsString()) {
            menu::Log(S, "key table row " + std::to_string(i + 1) + " is not (label, primary, alternate); skipped");
            continue;
        }
        // Counted only after the check, so a skipped row leaves no gap in the indices and `count`
        // below is the number of rows really added.
        ++i;
        const std::string label = menu::AsFieldText(row->At(1));
        const std::string primary = row->At(2).AsString(), alternate = row->At(3).AsString();
        for (const std::string* key : {&primary, &alternate}) {
            // A setting that holds no string is given the text for "None" in the configuration
            // itself, so that the reads below find a string for both bindings.
            if (!S.Cfg.Get(*key).IsString()) S.Cfg.Set(*key, Txt("None"));
        }
        const std::string pb = S.Cfg.Get(primary).AsString(), ab = S.Cfg.Get(alternate).AsString();
        m.AddKeyControl(primary, label, primary, alternate, S.E.inp->GetKeyNameByEngName(pb),
                        S.E.inp->GetKeyNameByEngName(ab), pb, ab);
        FontsAndColours(m, primary, item);
        m.SetKeyItemIndex(primary, i);
    }
    const int count = i;
    // Without a limit all rows count as visible and no scroller is made. The number is stored in
    // the record and is found there at the next build.
    if (!item.Get("maxVisible").IsNumber()) item.Set("maxVisible", count);
    const double maxVisible = item.Number("maxVisible", count);
    // The scroller's range follows from the rows that do not fit: 20 rows with 15 visible give 20
    // - 15 + 1 = 6. A negative limit counts as 0.
    if (maxVisible < count) {
        m.AddScroller("KeyScroller", "", "", 0, count - std::max(0.0, maxVisible) + 1, 0, 440);
        m.SetItemColors("KeyScroller", Color(item, "textColor"), Color(item, "disabledColor"),
                        Color(item, "underMouseColor"), Color(item, "descColor"));
        m.SetItemPosition("KeyScroller", -1, -1);
        m.AddBorder("KeyBorder", false);
        m.SetItemPosition("KeyBorder", 50, 110);
        m.SetBorderSize("KeyBorder", 924, 410);
        m.SetScrollerForBorder("KeyBorder", "KeyScroller");
        m.SetBorderColCount("KeyBorder", 3);
        const double widths[] = {328, 308, 308};
        for (int c = 0; c < 3; ++c) m.SetBorderColumn("KeyBorder", c, widths[c]);
        m.SetBorderHeader("KeyBorder", 50);
    }
}

void CGrimMenu::AddSimpleKeyConf(const std::string& name, MenuItem& item) {
    // The binding is one entry of a list setting, chosen by `index`, not a setting of its own. An
    // entry that is no string is shown as "None", but unlike in AddControlConfig nothing is
    // written back.
    const Value b = menu::CfgListEntry(S, item.Text("option"), item.Number("index", 0));
    const std::string binding = b.IsString() ? b.AsString() : Txt("None");
    const int index = WholeNumber<int>(item.Number("index", 0)).value_or(0);
    S.E.gmenu->AddSimpleKeyConf(name, S.E.inp->GetKeyNameByEngName(binding), binding, index);
}

namespace {

// What a list and a weapon list share once made: fonts and colours, width, place, height, border
// and the entries of `elems`.
void ListItems(GMENU& m, const std::string& name, MenuItem& item) {
    // The list must already have been added under `name`, since all calls here address it by that
    // name.
    FontsAndColours(m, name, item);
    m.SetItemWidth(name, 100);
    m.SetItemPosition(name, item.Number("x", -1), item.Number("y", -1));
    m.SetListMaxHeight(name, item.Number("listMaxHeight"));
    if (item.Has("width")) m.SetListBorderWidth(name, item.Number("width"));
    if (const Table* elems = item.Get("elems").AsTable()) {
        for (const Value& e : elems->Sequence()) m.AddItemToList(name, menu::AsFieldText(e));
    }
}

}  // namespace

void CGrimMenu::AddList(const std::string& name, MenuItem& item) {
    GMENU& m = *S.E.gmenu;
    m.AddList(name, item.Flag("useHeader"));
    ListItems(m, name, item);
}

// After the common part, the three order lists are filled from their setting: a sequence of weapon
// numbers in which 0 marks the place of the separator. Other lists end with their `elems`.
void CGrimMenu::AddWeaponList(const std::string& name, MenuItem& item) {
    GMENU& m = *S.E.gmenu;
    m.AddWeaponList(name, item.Flag("useHeader"));
    ListItems(m, name, item);
    const std::string_view setting = OrderSetting(name);
    if (setting.empty()) return;
    const Table* order = S.Cfg.Get(setting).AsTable();
    if (!order) return;
    int p = 0;
    for (const Value& v : order->Sequence()) {
        ++p;
        const auto number = v.IsNumber() ? WholeNumber<int>(v.AsNumber()) : std::nullopt;
        // An empty optional is not equal to 0, so an entry that is no whole number goes on to the
        // search and is logged there.
        if (number == 0) {
            // `p` counts the entries from 1, so in {11, 0, 21} the separator comes at position 1,
            // behind the first weapon.
            m.SetListSeparatorPos(name, p - 1);
            continue;
        }
        // The keys of `weapons` look like "_11". An entry without a number gives the empty key,
        // which matches none of them.
        const std::string key = number ? "_" + std::to_string(*number) : std::string();
        const auto it = std::find_if(weapons.begin(), weapons.end(), [&](const auto& w) { return w.first == key; });
        if (it == weapons.end()) {
            menu::Log(S, "weapon list " + name + ": no weapon " + FormatValue(v));
            continue;
        }
        m.AddItemToList(name, it->second);
    }
}

// The way back from a shown text to the weapon number: the entry "_42" gives 42. The texts come
// from the language table, so `name` must be the text as shown. 0 means that nothing matched; no
// weapon has that number.
int CGrimMenu::FindWeapon(const std::string& name) const {
    for (const auto& [key, text] : weapons) {
        if (text == name) return std::stoi(key.substr(1));
    }
    return 0;
}

void CGrimMenu::AddServerList(const std::string& name, MenuItem& item) {
    GMENU& m = *S.E.gmenu;
    m.AddServerList(name, item.Text("text"), item.Text("desc"), item.Flag("lanOnly"), item.Flag("favorites"));
    FontsAndColours(m, name, item);
    m.SetListMaxHeight(name, item.Number("listMaxHeight"));
    m.RefreshServerList(name);
}

// Refills `mapsOnServer` and the lists by mode from the configuration, then the table itself.
// UpdateMapTable comes last because the lists must be in place by then.
void CGrimMenu::AddMapTable(const std::string& name, MenuItem& item) {
    GMENU& m = *S.E.gmenu;
    m.AddMapTable(name);
    m.SetListMaxHeight(name, item.Number("listMaxHeight"));
    FontsAndColours(m, name, item);
    m.SetItemPosition(name, item.Number("x", -1), item.Number("y", -1));
    // Entries that are no strings are left out, and a setting that is no table gives an empty
    // list.
    auto copy = [&](std::string_view key) {
        std::vector<std::string> out;
        if (const Table* t = S.Cfg.Get(key).AsTable()) {
            for (const Value& v : t->Sequence()) {
                if (v.IsString()) out.push_back(v.AsString());
            }
        }
        return out;
    };
    mapsOnServer = copy("ServerMaps");
    // The settings are named by mode, such as "ServerMapsCTF", while the map is keyed by the bare
    // mode.
    for (const char* mode : {"FFA", "TDM", "TLB", "VSH", "CTF", "TVK", "DUE", "LMS"})
        mapsOnServerByMode[mode] = copy(std::string("ServerMaps") + mode);
    for (const std::string& map : mapsOnServer) m.AddMapToServer(name, map);
    UpdateMapTable(name, menu::AsFieldText(S.Cfg.Get("GameMode")));
}

// Finds the usable providers by switching to each in turn and listing those that the engine
// accepts. `values` and `visible` get the same names at the same positions. With no provider at
// all the item stays as it was.
void CGrimMenu::FillSoundProviders(MenuItem& item) {
    SOUND& snd = *S.E.sound;
    const int n = snd.GetNumOfProviders();
    if (n <= 0) return;
    const std::string cur = snd.GetCurrent3DSoundProviderName();
    Value values = item.Get("values"), shown = item.Get("visible");
    if (!values.AsTable()) values = Value::NewTable(), item.Set("values", values);
    if (!shown.AsTable()) shown = Value::NewTable(), item.Set("visible", shown);
    std::size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        const std::string name = snd.Get3DSoundProviderName(i);
        if (!snd.Set3DSoundProvider(name)) continue;
        // Counts accepted providers only, so the lists have no gaps: if the first is refused, the
        // second stands at position 1. `currValue` refers to these positions.
        ++pos;
        values.AsTable()->Set(pos, name);
        shown.AsTable()->Set(pos, name);
        if (name == cur) item.Set("currValue", static_cast<double>(pos));
    }
    // The trials leave the last accepted provider active, so the one in use before is put back.
    snd.Set3DSoundProvider(cur);
}

void CGrimMenu::Close() {
    S.E.gmenu->Clear();
}

// ---- the library's callbacks ----

void CGrimMenu::RunAction(const std::string& action) {
    // The result can be dropped because Run logs a refusal itself.
    runner_->Run(action);
}

void CGrimMenu::OpenMenu() {
    // Remembered before it is changed, for CloseMenu to restore. The two calls must alternate, or
    // the menu's own 90 would be remembered.
    cameraFOV = S.E.r3d->GetCameraFOV();
    S.E.r3d->SetCameraFOV(90);
    ReadFavoriteServers();
}

void CGrimMenu::CloseMenu() {
    // Empty when no OpenMenu went before; the reset makes a repeated CloseMenu leave the camera
    // alone.
    if (cameraFOV) S.E.r3d->SetCameraFOV(*cameraFOV);
    cameraFOV.reset();
}

// Acts once: the first call with the flag set plays the logos, in a final build only, and clears
// the flag in either case.
void CGrimMenu::Draw() {
    if (!showStartMovies) return;
    if (S.E.sys->IsFinalBuild()) {
        for (const char* logo :
             {"../Data/Movies/logo-starloom.bik", "../Data/Movies/logo-tvk.bik", "../Data/Movies/logo-nvidia.bik"})
            S.E.gmenu->PlayMovie(logo, std::nullopt);
    }
    showStartMovies = false;
}

void CGrimMenu::OnMovieLoopEnd() {
    std::size_t loop = 1;
    // The first loop is kept when the draw is 0.25 or more, about three times in four. Below that
    // a second draw picks loop 2 or 3 with equal chance, so each comes up about once in eight.
    if (static_cast<int>(std::floor(S.Rng.Uniform01() * 4)) + 1 == 1)
        loop = static_cast<std::size_t>(std::floor(S.Rng.Uniform01() * 2)) + 2;
    if (!currScreen) return;
    const Table* starts = currScreen->Get("bgStartFrame").AsTable();
    const Table* ends = currScreen->Get("bgEndFrame").AsTable();
    // A screen without frame tables keeps the movie loop it has.
    if (!starts || !ends) return;
    S.E.gmenu->SetMovieLoop(starts->At(loop).AsNumber(), ends->At(loop).AsNumber());
}

void CGrimMenu::LoadLevel(const std::string& folder) {
    S.E.gmenu->Activate(false);
    S.E.mouse->Show(false);
    // Set before the message is posted, so that the level's name is in place whenever the message
    // is handled.
    if (S.Lev) S.Lev->_Name = folder;
    S.E.editor->PostMessage(1, 0);
}

}  // namespace grim
