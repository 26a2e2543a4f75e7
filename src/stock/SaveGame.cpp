// SaveGame: writing, finding and loading saves. The game's own state goes through the context's
// snapshot hooks; this module owns the slots and the information files.
#include "stock/SaveGame.h"

#include "stock/DataFiles.h"
#include "stock/StockContext.h"

namespace grim {

namespace {
// A slot names a folder: only plain names of letters, digits, "_" and "-".
bool ValidSlot(const std::string& slot) {
    if (slot.empty() || slot.size() > 64) return false;
    for (char c : slot) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}
}  // namespace

bool SaveGame::Save(const std::string& slot, const std::string& type, const Value& value, bool demo) {
    ctx_.SaveRequest.reset();
    if (!ValidSlot(slot)) {
        ctx_.E.sys->Log("SaveGame: refused slot name");
        return false;
    }
    const std::string folder = "../SaveGames/" + slot;
    const long long seq = nextSequence_++;
    std::string info;
    info += "o.Type = " + QuoteString(type) + "\n";
    info += "o.Sequence = " + FormatNumber(static_cast<double>(seq)) + "\n";
    info += "o.Demo = " + std::string(demo ? "true" : "false") + "\n";
    const std::string state = ctx_.SaveState();
    WriteStatus written = ctx_.E.fs->Write(folder + "/SaveGame.State", state);
    if (written == WriteStatus::Written) written = ctx_.E.fs->Write(folder + "/SaveGame.Info", info);
    if (written != WriteStatus::Written) {
        ctx_.E.sys->Log("SaveGame: could not write " + folder +
                        (written == WriteStatus::NoSpace ? ": no space left on the disk" : ""));
        return false;
    }
    std::erase_if(saves_, [&](const SaveInfo& s) { return s.slot == slot; });
    saves_.push_back({slot, type, seq});
    (void)value;
    return true;
}

std::optional<std::string> SaveGame::FindLastSave(const std::string& type) const {
    const SaveInfo* best = nullptr;
    for (const SaveInfo& s : saves_) {
        if (s.type == type && (!best || s.sequence > best->sequence)) best = &s;
    }
    if (!best) return std::nullopt;
    return best->slot;
}

bool SaveGame::Load(const std::string& slot, bool loadOnly, bool demo) {
    ctx_.LoadRequest.reset();
    if (!ValidSlot(slot)) return false;
    auto state = ReadWholeFile(*ctx_.E.fs, *ctx_.E.sys, "../SaveGames/" + slot + "/SaveGame.State");
    if (!state || !ctx_.RestoreState(*state)) {
        ctx_.E.sys->Log("SaveGame: no save in slot " + slot);
        return false;
    }
    lastLoaded_ = slot;
    (void)loadOnly;
    (void)demo;
    return true;
}

}  // namespace grim
