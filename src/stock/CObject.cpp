// CObject: fields by name, methods by name, timers and sounds of the stock object base.
#include "stock/CObject.h"

#include <algorithm>

#include "stock/StockContext.h"

namespace grim {

const ObjectField* ClassInfo::ScanFields(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->base) {
        for (const ObjectField& f : c->fields) {
            if (f.name == n) return &f;
        }
    }
    return nullptr;
}

const ObjectField* ClassInfo::FindField(std::string_view n) const {
    if (!indexed_) return ScanFields(n);
    const auto it = index_.find(n);
    if (it == index_.end()) return nullptr;
    const ClassInfo* c = this;
    for (std::uint32_t i = 0; i < it->second.up; ++i) c = c->base;
    return &c->fields[it->second.at];
}

void ClassInfo::IndexFields() {
    index_.clear();
    std::uint32_t up = 0;
    // The nearest class first, and in a table its first field of a name, as the walk finds them.
    for (const ClassInfo* c = this; c; c = c->base, ++up) {
        for (std::uint32_t at = 0; at < c->fields.size(); ++at) index_.try_emplace(c->fields[at].name, FieldAt{up, at});
    }
    indexed_ = true;
}

const Method* ClassInfo::FindMethod(std::string_view n) const {
    for (const ClassInfo* c = this; c; c = c->base) {
        for (const auto& [name, m] : c->methods) {
            if (name == n) return &m;
        }
    }
    return nullptr;
}

CObject::CObject(const CObject& o)
    : ctx_(o.ctx_),
      reg_(),             // a copy is not registered, nor does it run the original's timers
      _Entity(NoEntity),  // nor owns it an engine entity until it makes its own
      _Name(o._Name),
      _Class(o._Class),
      BaseObj(o.BaseObj),
      ObjOwner(o.ObjOwner),
      _bodyType(o._bodyType),
      _OnBreakRemoved(o._OnBreakRemoved),
      _Exploded(o._Exploded.DeepCopy()),
      _GotInstantExplosion(o._GotInstantExplosion),
      timers_(),
      replaced_(o.replaced_) {
    for (const auto& [k, v] : o.bag_) bag_.emplace(k, v.DeepCopy());
}

CObject::~CObject() = default;

void CObject::InitTemplateOnce() {
    if (templateInitRan_) return;
    templateInitRan_ = true;
    if (auto hook = Hooks().OnInitTemplate) hook(*this);
}

const ClassInfo& CObject::StaticInfo() {
    static const ClassInfo info = [] {
        ClassInfo i;
        i.name = "CObject";
        i.type = &typeid(CObject);
        FieldList<CObject> f(i.fields);
        f.Add("_Name", &CObject::_Name)
            .Add("_Class", &CObject::_Class)
            .Add("BaseObj", &CObject::BaseObj)
            .Add("_bodyType", &CObject::_bodyType)
            .Add("_Exploded", &CObject::_Exploded)
            .Add("_GotInstantExplosion", &CObject::_GotInstantExplosion)
            .Add("_OnBreakRemoved", &CObject::_OnBreakRemoved)
            // Set once the registry marks the object for killing; only the registry sets it.
            .Custom("_ToKill", [](const CObject& o) { return o.Killed() ? Value(true) : Value(); })
            // The engine gives entities; data may read the handle but never forge one.
            .Custom("_Entity", [](const CObject& o) { return Value(static_cast<double>(o._Entity)); })
            .Custom("ObjOwner", [](const CObject& o) {
                const CObject* owner = o.ObjOwner.get();
                return owner ? Value(owner->_Name) : Value();
            });
        static ObjectHooks none;
        i.hooks = &none;
        i.IndexFields();
        return i;
    }();
    return info;
}

void CObject::Delete() {
    if (ctx_ && _Entity != NoEntity) {
        ctx_->EntityToObject.Erase(_Entity);
        ctx_->E.entity->Release(_Entity);
    }
    _Entity = NoEntity;
    ReleaseTimers();
}

Value CObject::GetField(std::string_view name) const {
    if (const ObjectField* f = Info().FindField(name)) return f->get(*this);
    auto it = bag_.find(name);
    return it == bag_.end() ? Value() : it->second;
}

bool CObject::SetField(std::string_view name, const Value& v) {
    return SetField(name, v, [this, name](const std::string& text) {
        if (ctx_) ctx_->E.sys->Log(_Class + " '" + _Name + "': field " + std::string(name) + ": " + text);
    });
}

bool CObject::SetField(std::string_view name, const Value& v, const FieldWarn& warn) {
    if (const ObjectField* f = Info().FindField(name)) {
        if (f->set && f->set(*this, v, warn)) {
            WorkMaskChanged();  // a field set by name may wake the object (AIenabled, an animation)
            return true;
        }
        warn(RefusalText(name, v));
        return false;
    }
    auto it = bag_.find(name);
    if (v.IsNil()) {
        if (it != bag_.end()) bag_.erase(it);
    } else if (it == bag_.end()) {
        bag_.emplace(std::string(name), v);
    } else {
        it->second = v;
    }
    return true;
}

std::string CObject::RefusalText(std::string_view name, const Value& v) const {
    std::string shown = v.IsTable() ? std::string("a table") : FormatValue(v);
    if (shown.size() > 80) shown = shown.substr(0, 80) + "...";
    return "takes no " + std::string(v.TypeName()) + " (" + shown + "); kept as it was";
}

const Method* CObject::ResolveMethod(std::string_view name) const {
    if (auto it = replaced_.find(name); it != replaced_.end()) return &it->second;
    return Info().FindMethod(name);
}

bool CObject::CallMethod(std::string_view name, std::span<const Value> args) {
    const Method* m = ResolveMethod(name);
    if (!m || !*m) return false;
    Method call = *m;  // the call may replace the slot again
    call(*this, args);
    return true;
}

Method CObject::ReplaceFunction(const std::string& name, Method replacement) {
    Method previous;
    if (const Method* m = ResolveMethod(name)) previous = *m;
    Method& slot = replaced_[name];
    slot = std::move(replacement);
    // Timers of the name now run the replacement (map nodes do not move).
    for (Timer& t : timers_) {
        if (t.method == name) t.fn = &slot;
    }
    return previous;
}

void CObject::WorkMaskChanged() {
    if (reg_.registry) reg_.registry->WorkChanged(*this);
}

void CObject::AddTimer(const std::string& method, double seconds) {
    for (Timer& t : timers_) {
        if (t.method == method && !t.removed) {
            t.interval = seconds;
            t.elapsed = 0;
            return;
        }
    }
    timers_.push_back({method, ResolveMethod(method), seconds, 0, false});
    if (reg_.registry && !(reg_.listed & WorkTimers)) reg_.registry->WorkChanged(*this);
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
        if (timers_[i].removed || reg_.killed) continue;
        timers_[i].elapsed += delta;
        // Steps of 1/30 add up with rounding: a hair of slack lets the n-th step reach n/30.
        if (!(timers_[i].interval >= 0) || timers_[i].elapsed + 1e-9 < timers_[i].interval) continue;
        timers_[i].elapsed -= timers_[i].interval;
        const Method* fn = timers_[i].fn;
        if (!fn || !*fn) continue;
        Method call = *fn;  // the method may replace itself or add timers
        call(*this, {});
    }
    std::erase_if(timers_, [](const Timer& t) { return t.removed; });
    if (timers_.empty() && reg_.registry) reg_.registry->WorkChanged(*this);
}

void CObject::PlaySound(const std::string& name) {
    if (!ctx_) return;
    const Vec3 at = _Entity != NoEntity ? ctx_->E.entity->GetPosition(_Entity) : Vec3{};
    ctx_->E.sound->Play3D(name, at, 10, 50);
}

void CObject::PO_Create(int bodyType) {
    _bodyType = bodyType;
}

}  // namespace grim
