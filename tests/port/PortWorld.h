// Test fixture of the port layer: a started session with the menus, PortValues set from a list of
// (key, value) pairs, and what the port host received.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Menu/MenuWorld.h"
#include "port/Port.h"
#include "port/PortMenu.h"

namespace grim::test {

class PortWorld : public MenuWorld {
public:
    using MenuWorld::MenuWorld;

    void SetValues(std::initializer_list<std::pair<std::string_view, Value>> values) {
        Value t = Value::NewTable();
        for (const auto& [k, v] : values) t.AsTable()->Set(k, v);
        s->PortValues = t;
    }
    // Installs the layer and forgets what the installation sent.
    CPortMenu& Install() {
        InstallPort(*s);
        eng.PortHost().ClearCommands();
        return *s->PortMenu;
    }
    CPortMenu& Port() { return *s->PortMenu; }
    const std::vector<std::string>& Sent() { return eng.PortHost().Commands(); }
    MenuItem* Item(std::string_view screen, std::string_view item) {
        const MenuScreenRef sc = M().FindScreen(screen);
        return sc && sc->items ? sc->items->Find(item) : nullptr;
    }
    // The texts of a list field of a record ("visible", "values"), as config.ini writes them.
    static std::vector<std::string> List(const MenuFields& f, std::string_view key) {
        std::vector<std::string> out;
        if (const Table* t = f.Get(key).AsTable())
            for (const Value& v : t->Sequence()) out.push_back(v.IsString() ? v.AsString() : FormatValue(v));
        return out;
    }
};

}  // namespace grim::test
