// EntityToObject: which object owns an engine entity. The map does not own its objects: an
// object's entries go when the object goes.
#pragma once

#include <unordered_map>

#include "platform/Types.h"

namespace grim {

class CObject;

class EntityMap {
public:
    void Set(EntityHandle e, CObject* obj);
    CObject* Find(EntityHandle e) const;
    void Erase(EntityHandle e) { map_.erase(e); }
    // Drops every entry of an object (it is being destroyed).
    void ForgetObject(const CObject* obj);
    void Clear() { map_.clear(); }
    std::size_t Size() const { return map_.size(); }

private:
    std::unordered_map<EntityHandle, CObject*> map_;
};

}  // namespace grim
