// GObjects: registration, the killed-object protocol and the object walks of a frame.
#include "stock/GObjects.h"


#include "stock/StockContext.h"

namespace grim {

GObjectsRegistry::~GObjectsRegistry() { Clear(); }

CObject* GObjectsRegistry::Add(const std::string& name, std::unique_ptr<CObject> obj) {
    if (!obj) return nullptr;
    if (CObject* old = Find(name)) ToKill(old);
    obj->_Name = name;
    obj->SetContext(&ctx_);
    CObject* raw = obj.get();
    objects_.push_back(std::move(obj));
    byName_[name] = raw;
    return raw;
}

void GObjectsRegistry::ToKill(CObject* obj) {
    if (!obj || obj->_killed) return;
    obj->_killed = true;
    ++killedCount_;
    auto it = byName_.find(obj->_Name);
    if (it != byName_.end() && it->second == obj) byName_.erase(it);
}

CObject* GObjectsRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

template <class F>
void GObjectsRegistry::ForLive(F&& f) {
    // Indexing: a call may add objects (appended, first called in the next walk) or kill them.
    const std::size_t n = objects_.size();
    for (std::size_t i = 0; i < n; ++i) {
        CObject* o = objects_[i].get();
        if (!o->_killed) f(*o);
    }
}

void GObjectsRegistry::Tick(double delta) {
    ForLive([delta](CObject& o) {
        o.Tick(delta);
        if (o.HasTimers() && !o._killed) o.TickTimers(delta);
    });
}

void GObjectsRegistry::Update() {
    ForLive([](CObject& o) { o.PreUpdate(); });
    ForLive([](CObject& o) { o.Update(); });
}
void GObjectsRegistry::Synchronize(double delta) {
    ForLive([delta](CObject& o) { o.Synchronize(delta); });
}
void GObjectsRegistry::Tick2(double delta) {
    ForLive([delta](CObject& o) { o.Tick2(delta); });
}
void GObjectsRegistry::Tick3(double delta) {
    ForLive([delta](CObject& o) { o.Tick3(delta); });
    DeleteKilled();
}
void GObjectsRegistry::Render(double delta) {
    ForLive([delta](CObject& o) { o.Render(delta); });
}
void GObjectsRegistry::PostRender(double delta) {
    ForLive([delta](CObject& o) { o.PostRender(delta); });
}
void GObjectsRegistry::Apply() {
    ForLive([](CObject& o) { o.Apply(); });
}
void GObjectsRegistry::AfterLoad() {
    ForLive([](CObject& o) { o.AfterLoad(); });
}

void GObjectsRegistry::DeleteKilled() {
    if (killedCount_ == 0 || deleting_) return;
    deleting_ = true;
    // A Delete may kill further objects; run until none is left. The compaction keeps the order
    // of the live objects and reuses the buffer of the dead, so a death allocates nothing.
    while (killedCount_ > 0) {
        killedCount_ = 0;
        std::size_t keep = 0;
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            if (objects_[i]->_killed) {
                dead_.push_back(std::move(objects_[i]));
            } else if (i != keep) {
                objects_[keep++] = std::move(objects_[i]);
            } else {
                ++keep;
            }
        }
        objects_.resize(keep);
        for (std::size_t i = 0; i < dead_.size(); ++i) {
            CObject* o = dead_[i].get();
            if (!o->deleted_) {
                o->deleted_ = true;
                o->Delete();
            }
        }
        dead_.clear();
    }
    deleting_ = false;
}

void GObjectsRegistry::Clear() {
    for (auto& o : objects_) {
        if (!o->_killed) {
            o->_killed = true;
            ++killedCount_;
        }
    }
    byName_.clear();
    DeleteKilled();
}

}  // namespace grim
