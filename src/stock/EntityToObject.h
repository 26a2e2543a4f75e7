// EntityToObject: which object owns an engine entity. The map holds references (registry slot
// and serial), not objects: an entry of an object that was killed reads as absent at once, and
// the registry drops an object's entry for its own entity when it deletes the object.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/Types.h"

namespace grim {

class CObject;
class GObjectsRegistry;

class EntityMap {
public:
    // Maps an entity to a registered object; an unregistered object (or nothing) removes the
    // entry, since nothing could tell when it goes.
    void Set(EntityHandle e, CObject* obj);
    // The live object of the entity; nothing for an unmapped entity or a killed object.
    CObject* Find(EntityHandle e) const;
    void Erase(EntityHandle e) { map_.erase(e); }
    // Drops the entry of `e` when it still refers to `obj` (the registry deletes the object).
    void EraseIfOf(EntityHandle e, const CObject& obj);
    void Clear() { map_.clear(); }
    std::size_t Size() const { return map_.size(); }

private:
    struct Entry {
        const GObjectsRegistry* registry = nullptr;
        std::uint32_t slot = 0, serial = 0;
    };
    std::unordered_map<EntityHandle, Entry> map_;
};

}  // namespace grim
