// The save list: the save screens' list filled from the save folders, its four sorts, and saving
// over or deleting a save after asking.
//
// Each information file is read once a reload, by the literal reader (nothing of it runs), and
// the sorts compare what was read. A save without a time stamp sorts after every save with one,
// then by slot, so each sort is a total order and every run lists alike. A folder that cannot be
// a slot (".", "..", a name with "/", a backslash or NUL) is never listed, and only a listed slot
// is saved over or deleted; a question's Yes acts on the slot kept here when it asked, so no
// folder name ever becomes part of an action text.
#include <algorithm>
#include <cmath>
#include <tuple>

#include "Classes/CPlayer/CPlayer.h"
#include "HUD/GrimMenu.h"
#include "Main/Session.h"
#include "Menu/MenuSupport.h"

namespace grim {

namespace {

// The save folders read at most in one reload; the rest are left out with a line in the log.
constexpr std::size_t kMaxSaveFolders = 1000;

constexpr const char* kDiffTexts[] = {"Menu.Duridoda", "Menu.Insomnia", "Menu.Nightmare", "Menu.Trauma"};

struct ListedSave {
    std::string slot;
    SaveGameInfo info;
};

bool OwnSaveType(const std::string& type) {
    return type == "Quick" || type == "Normal" || type == "NewLevel";
}
bool AutoSaveType(const std::string& type) {
    return type == "CheckPoint" || type == "AutoNewLevel";
}

// A slot as a log line shows it: quoted, so that control bytes cannot break the line.
std::string Shown(const std::string& slot) {
    return QuoteString(slot);
}

// The saves of the list's kind that the version filter lets through, in folder order.
std::vector<ListedSave> ReadSaves(Session& S, bool own) {
    const auto log = [&S](const std::string& line) { menu::Log(S, line); };
    std::vector<std::string> folders = S.E.fs->FindFiles("../SaveGames/*", 0, 1);
    if (folders.size() > kMaxSaveFolders) {
        log("the save folder holds " + std::to_string(folders.size()) + " folders; the first " +
            std::to_string(kMaxSaveFolders) + " are listed");
        folders.resize(kMaxSaveFolders);
    }
    std::vector<ListedSave> out;
    out.reserve(folders.size());
    std::string text;
    for (std::string& slot : folders) {
        if (!IsSaveSlotName(slot)) {
            log("save folder " + Shown(slot) + " cannot be a slot; not listed");
            continue;
        }
        const std::string path = "SaveGames/" + slot + "/SaveGame.Info";
        const ReadStatus read = S.E.fs->ReadFileBounded("../" + path, kMaxSaveInfoBytes, text);
        if (read != ReadStatus::Read) {
            log("save " + Shown(slot) +
                (read == ReadStatus::TooLarge ? " has an information file too big to read"
                                              : " has no information file") +
                "; not listed");
            continue;
        }
        SaveGameInfo info = ReadSaveGameInfo(text, path, log);
        if (!info.Type) {
            log("save " + Shown(slot) + " names no Type; not listed");
            continue;
        }
        const std::string& type = *info.Type;
        const bool current = type == "AutoNewLevel" || info.Version == double(SaveGame::SaveGameVersion);
        if (!current || !(own ? OwnSaveType(type) : AutoSaveType(type))) continue;
        out.push_back({std::move(slot), std::move(info)});
    }
    return out;
}

// Sorts by a column, normal or reversed; an absent number counts below every number.
void SortSaves(std::vector<ListedSave>& saves, const std::string& sort, bool reversed) {
    // `descending`: the column's normal direction puts larger values first.
    const auto keyed = [&](auto key, bool descending) {
        const bool flip = reversed != descending;
        std::sort(saves.begin(), saves.end(), [&](const ListedSave& a, const ListedSave& b) {
            const bool at = a.info.Timestamp.has_value(), bt = b.info.Timestamp.has_value();
            if (at != bt) return at;
            if (!at) return a.slot < b.slot;
            const auto& ka = key(a.info);
            const auto& kb = key(b.info);
            if (ka != kb) return flip ? kb < ka : ka < kb;
            // Equal columns: newer first, older first reversed; then by slot, to be total.
            if (*a.info.Timestamp != *b.info.Timestamp)
                return reversed ? *a.info.Timestamp < *b.info.Timestamp : *a.info.Timestamp > *b.info.Timestamp;
            return a.slot < b.slot;
        });
    };
    if (sort == "date") {
        keyed([](const SaveGameInfo&) { return 0; }, false);
    } else if (sort == "level") {
        keyed([](const SaveGameInfo& i) -> const std::string& { return i.Level; }, false);
    } else if (sort == "time") {
        keyed([](const SaveGameInfo& i) -> const std::optional<double>& { return i.LevelTime; }, true);
    } else if (sort == "diff") {
        keyed([](const SaveGameInfo& i) -> const std::optional<int>& { return i.Difficulty; }, false);
    }
}

}  // namespace

void CGrimMenu::AddLoadSave(const std::string& name, MenuItem& item) {
    GMENU& m = *S.E.gmenu;
    m.AddLoadSave(name, true);
    m.SetItemFonts(name, item.Text("fontBig"), item.Number("fontBigSize"), item.Text("fontSmall"),
                   item.Number("fontSmallSize"));
    m.SetItemFontsTex(name, item.Text("fontBigTex"), item.Text("fontSmallTex"));
    m.SetItemColors(name, menu::Color(item, "textColor"), menu::Color(item, "disabledColor"),
                    menu::Color(item, "underMouseColor"), menu::Color(item, "descColor"));
    m.SetItemPosition(name, item.Number("x", -1), item.Number("y", -1));
    m.SetListMaxHeight(name, item.Number("listMaxHeight"));
    ReloadSaveGameList(name);
}

void CGrimMenu::ReloadSaveGameList(const std::string& name, const std::optional<std::string>& sortName) {
    GMENU& m = *S.E.gmenu;
    m.ClearList(name);
    listedSlots_.clear();
    askedSlot_.reset();
    const bool own = currScreen && currScreen->name == "LoadSaveMenu";
    m.AddSaveGameToList(name, "header", "", "", "", "");
    const CGame& g = S.Game;
    const CPlayer* player = S.Player.get();
    const bool allow =
        own && g.GameInProgress && g.Difficulty < 3 && g.GMode == GModes::SingleGame && (!player || player->Health > 0);
    if (allow) m.AddSaveGameToList(name, "empty", Txt("Menu.NewSave"), "", "", "");
    m.SetAllowSave(allow);

    std::vector<ListedSave> saves = ReadSaves(S, own);
    std::string sort;
    if (sortName) {
        sort = *sortName;
    } else {
        sort = lastSaveSort;
        lastSaveSort.clear();
    }
    SortSaves(saves, sort, lastSaveSort == sort && !sort.empty());
    lastSaveSort = lastSaveSort == sort ? std::string() : sort;

    const std::string quick = Txt("Menu.QuickPrefix");
    for (const ListedSave& s : saves) {
        const SaveGameInfo& i = s.info;
        const std::string shown = (*i.Type == "Quick" ? quick + " " : std::string()) + i.Level;
        const std::string time = i.LevelTime ? FormatNumber(*i.LevelTime) : std::string();
        const std::string diff = i.Difficulty ? Txt(kDiffTexts[*i.Difficulty]) : std::string();
        m.AddSaveGameToList(name, s.slot, shown, time, i.Date + " " + i.Time, diff);
        listedSlots_.push_back(s.slot);
    }
}

namespace {

// The slot of the selected row, when the last reload listed it; logged otherwise.
std::optional<std::string> ListedSelection(Session& S, const std::vector<std::string>& listed) {
    std::optional<std::string> slot = S.E.gmenu->GetSelectedSGSlot();
    if (!slot) return std::nullopt;
    if (!IsSaveSlotName(*slot) || std::find(listed.begin(), listed.end(), *slot) == listed.end()) {
        menu::Log(S, "the selected save " + Shown(*slot) + " is not one the list shows; nothing done");
        return std::nullopt;
    }
    return slot;
}

}  // namespace

void CGrimMenu::SaveGame() {
    const std::optional<std::string> selected = S.E.gmenu->GetSelectedSGSlot();
    const CGame& g = S.Game;
    if (!g.LevelStarted && !g.GameInProgress) {
        menu::Log(S, "no campaign is running; nothing saved");
        return;
    }
    const std::string mode = !g.LevelStarted ? "NewLevel" : "Normal";
    if (selected) {
        const auto slot = ListedSelection(S, listedSlots_);
        if (!slot) return;
        askedSlot_ = *slot;
        askedMode_ = mode;
        AskYesNo(S.Languages.Text(646), "GrimMenu:SaveGameConfirmed()", "GrimMenu:ActivateScreen(LoadSaveMenu)");
        return;
    }
    if (!S.Saves.Save(std::nullopt, mode)) menu::Log(S, "the new save could not be written");
    ReloadSaveGameList("SaveList");
}

void CGrimMenu::SaveGameConfirmed() {
    if (!askedSlot_ || (askedMode_ != "Normal" && askedMode_ != "NewLevel")) {
        menu::Log(S, "no save was asked for; nothing saved");
        return;
    }
    const std::string slot = *std::exchange(askedSlot_, std::nullopt);
    const std::string mode = std::exchange(askedMode_, std::string());
    if (!S.Saves.Save(slot, mode)) menu::Log(S, "the save into slot " + Shown(slot) + " could not be written");
    ActivateScreen(FindScreen("LoadSaveMenu"));
}

namespace {

constexpr const char *kDeleteMode = "delete", *kDeleteAutoMode = "delete automatic";

}  // namespace

void CGrimMenu::DeleteSaveGame() {
    const auto slot = ListedSelection(S, listedSlots_);
    if (!slot) return;
    askedSlot_ = *slot;
    askedMode_ = kDeleteMode;
    AskYesNo(S.Languages.Text(645), "GrimMenu:DeleteSaveGameConfirmed(false)", "GrimMenu:ActivateScreen(LoadSaveMenu)");
}

void CGrimMenu::DeleteAutoSaveGame() {
    const auto slot = ListedSelection(S, listedSlots_);
    if (!slot) return;
    askedSlot_ = *slot;
    askedMode_ = kDeleteAutoMode;
    AskYesNo(S.Languages.Text(645), "GrimMenu:DeleteSaveGameConfirmed(true)",
             "GrimMenu:ActivateScreen(AutoLoadSaveMenu)");
}

void CGrimMenu::DeleteSaveGameConfirmed(bool automatic) {
    if (!askedSlot_ || askedMode_ != (automatic ? kDeleteAutoMode : kDeleteMode)) {
        menu::Log(S, "no deletion was asked for; nothing deleted");
        return;
    }
    const std::string slot = *std::exchange(askedSlot_, std::nullopt);
    askedMode_.clear();
    S.Saves.Delete(slot);
    ActivateScreen(FindScreen(automatic ? "AutoLoadSaveMenu" : "LoadSaveMenu"));
}

}  // namespace grim
