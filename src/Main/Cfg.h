// CCfg: the game's settings, one field per setting, persisted in config.ini.
#pragma once

#include <string_view>

#include "stock/Value.h"

namespace grim {

class Session;

class CCfg {
public:
    explicit CCfg(Session& s) : S(s) {}
    // A setting by key; nil when there is none.
    const Value& Get(std::string_view key) const { return settings.Get(key); }
    void Set(std::string_view key, Value v) { settings.Set(key, std::move(v)); }

    Session& S;
    Table settings;
};

}  // namespace grim
