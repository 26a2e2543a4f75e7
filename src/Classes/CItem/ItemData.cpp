// Reader of an item template's `s_SubClass` into the typed record its copies share.
#include "Classes/CItem/ItemData.h"

#include <cmath>

namespace grim {

namespace {

std::optional<Vec3> Triple(const Value& v) {
    const Table* t = v.AsTable();
    if (!t) return std::nullopt;
    Vec3 out;
    double* parts[] = {&out.x, &out.y, &out.z};
    for (std::size_t i = 0; i < 3; ++i) {
        const Value& n = t->At(i + 1);
        if (!n.IsNumber() || !std::isfinite(n.AsNumber())) return std::nullopt;
        *parts[i] = n.AsNumber();
    }
    return out;
}

// One entry, or nothing (with the reason) when it names no effect.
std::optional<ItemBindFX> BindEntry(const Value& v, std::size_t i, const DataWarn& warn) {
    const std::string where = "bindFX " + std::to_string(i);
    const Table* t = v.AsTable();
    if (!t || !t->At(1).IsString()) {
        warn(where + " names no effect; passed over");
        return std::nullopt;
    }
    ItemBindFX e;
    e.name = t->At(1).AsString();
    if (const Value& s = t->At(2); s.IsNumber() && std::isfinite(s.AsNumber())) {
        e.scale = s.AsNumber();
    } else if (!s.IsNil()) {
        warn(where + ": scale is no finite number; 1 is taken");
    }
    if (t->At(3).IsString()) e.joint = t->At(3).AsString();
    for (std::size_t k : {4u, 5u}) {
        const Value& o = t->At(k);
        const auto triple = Triple(o);
        if (!triple && !o.IsNil()) warn(where + ": an offset is no three finite numbers; none is taken");
        if (k == 4) {
            e.offset = triple.value_or(Vec3{});
        } else {
            e.childOffset = triple;
        }
    }
    return e;
}

}  // namespace

std::shared_ptr<const ItemSubClass> ReadItemSubClass(const Value& v, const DataWarn& warn) {
    const Table* t = v.AsTable();
    if (!t) return nullptr;
    auto s = std::make_shared<ItemSubClass>();
    // The actors' reader knows the shared definitions; an item's `bindFX` has a form of its own,
    // and its sounds (a sample, or a list) are read where they are played.
    Value shared = v.DeepCopy();
    shared.AsTable()->fields.erase("bindFX");
    shared.AsTable()->fields.erase("SoundsDefinitions");
    s->common = ReadActorSubClass(shared, warn);
    const Value& bind = t->Get("bindFX");
    if (const Table* b = bind.AsTable()) {
        // One entry, or a list of them when its first element is itself an entry.
        if (b->At(1).IsTable()) {
            const auto rows = b->Sequence();
            for (std::size_t i = 0; i < rows.size(); ++i) {
                if (auto e = BindEntry(rows[i], i + 1, warn)) s->bindFX.push_back(std::move(*e));
            }
        } else if (auto e = BindEntry(bind, 1, warn)) {
            s->bindFX.push_back(std::move(*e));
        }
    } else if (!bind.IsNil()) {
        warn("bindFX is no table; passed over");
    }
    const Value& actions = t->Get("AnimActions");
    if (const Table* a = actions.AsTable()) {
        s->hasAnimActions = true;
        const Value& idle = a->Get("idle");
        if (idle.IsTable()) {
            s->idleActions = idle.DeepCopy();
        } else if (!idle.IsNil()) {
            warn("AnimActions idle is no list; passed over");
        }
    } else if (!actions.IsNil()) {
        warn("AnimActions is no table; passed over");
    }
    return s;
}

const std::shared_ptr<const ItemSubClass>& EmptyItemSubClass() {
    static const std::shared_ptr<const ItemSubClass> empty = [] {
        auto s = std::make_shared<ItemSubClass>();
        s->common = EmptyActorSubClass();
        return std::shared_ptr<const ItemSubClass>(std::move(s));
    }();
    return empty;
}

}  // namespace grim
