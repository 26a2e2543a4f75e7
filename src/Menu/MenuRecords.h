// The menu's records: a screen (`MenuScreen`) holds its items (`MenuItem`) by name, in the order
// they were added, and each record holds its fields by name. Fields stay dynamic on purpose: the
// framework completes a record by inheritance, where a field that is missing and one that holds
// false are treated alike, and screens are data that name any field they need.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Main/Definitions.h"
#include "stock/Value.h"

namespace grim {

// Packed colours of the menu library: red, green, blue and alpha bytes in one number.
constexpr double RGBA(int r, int g, int b, int a) {
    return static_cast<double>((static_cast<std::uint32_t>(r & 255) << 24) |
                               (static_cast<std::uint32_t>(g & 255) << 16) |
                               (static_cast<std::uint32_t>(b & 255) << 8) | static_cast<std::uint32_t>(a & 255));
}
constexpr double MenuRGB(int r, int g, int b) {
    return RGBA(r, g, b, 255);
}

struct MenuItem;
using MenuItemRef = std::shared_ptr<MenuItem>;

// Items by name, in insertion order; setting a name that is there replaces it in its place.
class MenuItemMap {
public:
    MenuItem* Find(std::string_view name) const;
    MenuItemRef FindRef(std::string_view name) const;
    MenuItem& Set(std::string name, MenuItemRef item);
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    // Gives an item a new name in its place; false when `from` is missing or `to` is taken.
    bool Rename(std::string_view from, std::string to);
    const std::vector<std::pair<std::string, MenuItemRef>>& Entries() const { return entries_; }
    std::size_t Size() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

private:
    std::vector<std::pair<std::string, MenuItemRef>> entries_;
};

// A record of named fields.
struct MenuFields {
    Table f;
    const Value& Get(std::string_view key) const { return f.Get(key); }
    void Set(std::string_view key, Value v) { f.Set(key, std::move(v)); }
    bool Has(std::string_view key) const { return !f.Get(key).IsNil(); }
    // The field's text; empty when it holds no string.
    std::string Text(std::string_view key) const;
    // The field's number; `fallback` when it holds no number.
    double Number(std::string_view key, double fallback = 0) const;
    bool Flag(std::string_view key) const { return f.Get(key).Truthy(); }
};

struct MenuItem : MenuFields {
    // A tab group's own items.
    MenuItemMap items;
    int Type() const;
};

struct MenuScreen : MenuFields {
    explicit MenuScreen(std::string n) : name(std::move(n)) {}
    std::string name;
    // Required: a screen without its item map cannot be shown.
    std::optional<MenuItemMap> items = MenuItemMap{};
};
using MenuScreenRef = std::shared_ptr<MenuScreen>;

// A new item of a type with fields given as (name, value) pairs.
MenuItemRef MakeItem(int type, std::initializer_list<std::pair<std::string_view, Value>> fields);

}  // namespace grim
