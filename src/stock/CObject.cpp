// CObject: fields by name, methods by name, timers and sounds of the stock object base.
#include "stock/CObject.h"

#include <algorithm>

#include "stock/StockContext.h"

namespace grim {

MethodTable& MethodTable::Add(std::string name, Method m) {
    methods_.emplace_back(std::move(name), std::move(m));
    return *this;
}

const Method* MethodTable::Find(std::string_view name) const {
    for (const auto& [n, m] : methods_) {
        if (n == name) return &m;
    }
    return nullptr;
}

CObject::CObject(const CObject& o)
    : _Name(o._Name),
      _Class(o._Class),
      BaseObj(o.BaseObj),
      _Entity(NoEntity),  // a copy owns no engine entity until it makes its own
      ObjOwner(o.ObjOwner),
      _bodyType(o._bodyType),
      ctx_(o.ctx_),
      timers_(),
      replaced_(o.replaced_) {
    for (const auto& [k, v] : o.bag_) bag_.emplace(k, v.DeepCopy());
}

CObject::~CObject() {
    if (ctx_) ctx_->EntityToObject.ForgetObject(this);
}

void CObject::Delete() {
    if (ctx_ && _Entity != NoEntity) {
        ctx_->EntityToObject.Erase(_Entity);
        ctx_->E.entity->Release(_Entity);
    }
    _Entity = NoEntity;
    ReleaseTimers();
}

namespace {
const FieldTable<CObject>& ObjectFields() {
    static const FieldTable<CObject> table = [] {
        FieldTable<CObject> t;
        t.Add("_Name", &CObject::_Name).Add("_Class", &CObject::_Class).Add("BaseObj", &CObject::BaseObj);
        return t;
    }();
    return table;
}
}  // namespace

Value CObject::GetField(std::string_view name) const {
    if (auto v = ObjectFields().Get(*this, name)) return *v;
    if (name == "_Entity") return static_cast<double>(_Entity);
    auto it = bag_.find(name);
    return it == bag_.end() ? Value() : it->second;
}

void CObject::SetField(std::string_view name, const Value& v) {
    if (ObjectFields().Find(name)) {
        ObjectFields().Set(*this, name, v);
        return;
    }
    auto it = bag_.find(name);
    if (v.IsNil()) {
        if (it != bag_.end()) bag_.erase(it);
    } else if (it == bag_.end()) {
        bag_.emplace(std::string(name), v);
    } else {
        it->second = v;
    }
}

const MethodTable& CObject::Methods() const {
    static const MethodTable none;
    return none;
}

bool CObject::CallMethod(std::string_view name, std::span<const Value> args) {
    if (auto it = replaced_.find(name); it != replaced_.end()) {
        if (!it->second) return false;
        Method m = it->second;  // the call may replace the slot again
        m(*this, args);
        return true;
    }
    if (const Method* m = Methods().Find(name)) {
        (*m)(*this, args);
        return true;
    }
    return false;
}

Method CObject::ReplaceFunction(const std::string& name, Method replacement) {
    Method previous;
    if (auto it = replaced_.find(name); it != replaced_.end()) {
        previous = std::move(it->second);
    } else if (const Method* m = Methods().Find(name)) {
        previous = *m;
    }
    replaced_[name] = std::move(replacement);
    return previous;
}

void CObject::AddTimer(const std::string& method, double seconds) {
    for (Timer& t : timers_) {
        if (t.method == method && !t.removed) {
            t.interval = seconds;
            t.elapsed = 0;
            return;
        }
    }
    timers_.push_back({method, seconds, 0, false});
}

void CObject::RemoveTimer(std::string_view method) {
    for (Timer& t : timers_) {
        if (t.method == method) t.removed = true;
    }
}

void CObject::ReleaseTimers() {
    for (Timer& t : timers_) t.removed = true;
}

void CObject::TickTimers(double delta) {
    // Indexing, not iterators: a timer's method may add timers.
    for (std::size_t i = 0; i < timers_.size(); ++i) {
        if (timers_[i].removed || _killed) continue;
        timers_[i].elapsed += delta;
        if (timers_[i].interval <= 0 || timers_[i].elapsed < timers_[i].interval) continue;
        timers_[i].elapsed -= timers_[i].interval;
        const std::string method = timers_[i].method;
        CallMethod(method);
    }
    std::erase_if(timers_, [](const Timer& t) { return t.removed; });
}

void CObject::PlaySound(const std::string& name) {
    if (!ctx_) return;
    const Vec3 at = _Entity != NoEntity ? ctx_->E.entity->GetPosition(_Entity) : Vec3{};
    ctx_->E.sound->Play3D(name, at, 10, 50);
}

void CObject::PO_Create(int bodyType) { _bodyType = bodyType; }

}  // namespace grim
