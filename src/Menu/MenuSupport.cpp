// Small helpers of the menu module's files.
#include "Menu/MenuSupport.h"

#include "Main/Session.h"

namespace grim::menu {

// Gives the menu code checked access to language texts, list settings and record fields. Numbers
// from settings and screens are doubles, so they pass through WholeNumber before they serve as an
// index, a colour or a model number, and a failed conversion ends in an empty value or a fallback.
const std::string& Txt(const Session& s, std::string_view path) {
    return s.Languages.TXT->Text(path);
}

Value CfgListEntry(const Session& s, const std::string& option, double index) {
    const Table* t = s.Cfg.Get(option).AsTable();
    const auto i = WholeNumber<int>(index);
    // Entries count from 1; the sign is tested before the cast to size_t, which would turn -1 into
    // a huge index.
    if (!t || !i || *i < 1) return Value();
    return t->At(static_cast<std::size_t>(*i));
}

bool SetCfgListEntry(Session& s, const std::string& option, double index, Value v) {
    const auto i = WholeNumber<int>(index);
    if (!i || *i < 1 || *i > 64) {
        Log(s, "no entry " + FormatNumber(index) + " of the list setting " + option);
        return false;
    }
    Value list = s.Cfg.Get(option);
    if (list.IsNil()) {
        list = Value::NewTable();
        s.Cfg.Set(option, list);
    }
    Table* t = list.AsTable();
    if (!t) {
        Log(s, "the setting " + option + " is no list");
        return false;
    }
    // Writing entry 5 of a two-entry list first grows it to 5, with 3 and 4 left as default
    // values; the limit of 64 above bounds this growth.
    if (t->list.size() < static_cast<std::size_t>(*i)) t->list.resize(static_cast<std::size_t>(*i));
    t->Set(static_cast<std::size_t>(*i), std::move(v));
    // The entry was written through the table and not through Cfg.Set, so the change is reported
    // here.
    s.Cfg.Changed(option);
    return true;
}

MenuColor Color(const MenuFields& r, std::string_view key) {
    return WholeNumber<MenuColor>(r.Number(key, 0)).value_or(0);
}

int Whole(const MenuFields& r, std::string_view key, int fallback) {
    return WholeNumber<int>(r.Number(key, fallback)).value_or(fallback);
}

std::string AsFieldText(const Value& v) {
    if (v.IsString()) return v.AsString();
    if (v.IsNumber()) return FormatNumber(v.AsNumber());
    return {};
}

void Log(Session& s, const std::string& text) {
    s.E.sys->Log("GrimMenu: " + text);
}

std::optional<std::string> PreviewModel(const Value& playerModel) {
    const auto index = playerModel.IsNumber() ? WholeNumber<int>(playerModel.AsNumber()) : std::nullopt;
    const auto model = index ? MPModels(*index) : std::nullopt;
    if (!model) return std::nullopt;
    return std::string(*model);
}

}  // namespace grim::menu
