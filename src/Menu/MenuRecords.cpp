// The menu's records: the ordered item map and field reads.
#include "Menu/MenuRecords.h"

#include <cmath>

namespace grim {

// Keeps menu items in a vector of name and item pairs that lookups walk from the front, and reads
// record fields with a substitute for a missing or wrongly typed value. Set replaces on a match
// and Rename refuses a taken name, so names stay unique and the first match is enough.
MenuItem* MenuItemMap::Find(std::string_view name) const {
    for (const auto& [n, item] : entries_) {
        if (n == name) return item.get();
    }
    return nullptr;
}

MenuItemRef MenuItemMap::FindRef(std::string_view name) const {
    for (const auto& [n, item] : entries_) {
        if (n == name) return item;
    }
    return nullptr;
}

MenuItem& MenuItemMap::Set(std::string name, MenuItemRef item) {
    for (auto& [n, it] : entries_) {
        if (n == name) {
            it = std::move(item);
            return *it;
        }
    }
    entries_.emplace_back(std::move(name), std::move(item));
    return *entries_.back().second;
}

bool MenuItemMap::Rename(std::string_view from, std::string to) {
    // Has also finds the item being renamed, so renaming an item to its present name returns
    // false.
    if (Has(to)) return false;
    for (auto& entry : entries_) {
        if (entry.first == from) {
            entry.first = std::move(to);
            return true;
        }
    }
    return false;
}

std::string MenuFields::Text(std::string_view key) const {
    const Value& v = Get(key);
    return v.IsString() ? v.AsString() : std::string();
}

double MenuFields::Number(std::string_view key, double fallback) const {
    const Value& v = Get(key);
    // NaN and infinity give the fallback too, as a field of the wrong type does.
    return v.IsNumber() && std::isfinite(v.AsNumber()) ? v.AsNumber() : fallback;
}

int MenuItem::Type() const {
    // A missing type counts as TextButton, but a number that does not convert to int gives 0.
    const auto t = WholeNumber<int>(Number("type", MenuItemTypes::TextButton));
    return t.value_or(0);
}

MenuItemRef MakeItem(int type, std::initializer_list<std::pair<std::string_view, Value>> fields) {
    auto item = std::make_shared<MenuItem>();
    item->Set("type", type);
    for (const auto& [k, v] : fields) item->Set(k, v);
    return item;
}

}  // namespace grim
