// EntityToObject: the not-owning map from engine entity to object.
#include "stock/EntityToObject.h"

#include <iterator>

namespace grim {

void EntityMap::Set(EntityHandle e, CObject* obj) {
    if (e == NoEntity) return;
    if (obj) {
        map_[e] = obj;
    } else {
        map_.erase(e);
    }
}

CObject* EntityMap::Find(EntityHandle e) const {
    auto it = map_.find(e);
    return it == map_.end() ? nullptr : it->second;
}

void EntityMap::ForgetObject(const CObject* obj) {
    std::erase_if(map_, [obj](const auto& kv) { return kv.second == obj; });
}

}  // namespace grim
