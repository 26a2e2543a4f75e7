// CActor's animation: starting animations, the event lists and their per-step walk, the
// per-frame clock with the end of an animation, and the walk-animation speed ramp.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Classes/CActor/CActor.h"
#include "Main/Definitions.h"
#include "Main/GameContext.h"

namespace grim {

namespace {
constexpr double kDefaultBlend = 0.201;

// The moving curve of an animation record: true is forward motion, false none, a number its
// channel mask; an absent entry is passed on as absent.
std::optional<int> MovingCurveOf(const AnimRecord& r, bool& has) {
    const Value& v = r.movingCurve;
    if (v.IsBool()) {
        has = v.AsBool();
        return v.AsBool() ? MovingCurve::ETransZ : 0;
    }
    if (v.IsNumber() && std::isfinite(v.AsNumber()) && std::abs(v.AsNumber()) < 1 << 30) {
        const int mask = static_cast<int>(v.AsNumber());
        has = mask != 0;
        return mask;
    }
    has = true;  // absent: passed on as absent, and counted as a curve
    return std::nullopt;
}

bool IsWalkAnim(const CActor& a) {
    return a.Animation == "walk" || a.Animation == "run" || (a._forceWalkAnim && a.Animation == *a._forceWalkAnim) ||
           (a._runAltAnim && a.Animation == *a._runAltAnim);
}
}  // namespace

bool CActor::SetAnim(const std::string& anim, std::optional<bool> loop, std::optional<double> speed,
                     std::optional<double> blend) {
    // Absent and false count as different loop values here.
    if (_isAnimating.value_or(false) && anim == Animation && _animLoop == loop) return true;
    if (_enabledRD) return false;
    _noAnimTimer = 0;
    EndTrailSword();
    if (auto hook = ActorHooks().EndTrailSword2) hook(*this);
    if (auto hook = ActorHooks().OnSetAnim) hook(*this, anim);
    _CurAnimTime = 0;
    _CurAnimIndex = -1;

    const auto rec = s_SubClass->Animations.find(anim);
    const AnimRecord* record = rec == s_SubClass->Animations.end() ? nullptr : &rec->second;
    if (record) {
        if (!speed) speed = record->speed;
        if (!blend) blend = record->blend;
    }
    const double spd = speed.value_or(1.0), bl = blend.value_or(kDefaultBlend);
    _HasMovingCurve = false;
    _moveWithAnimation = false;
    std::optional<int> curve = 0;
    if (record) {
        bool has = false;
        curve = MovingCurveOf(*record, has);
        _HasMovingCurve = has;
        _AnimationEventsOf = anim;
        eventsCache_.value = nullptr;
        if (record->moveWithAnimation) {
            _moveWithAnimation = true;
            _oldAngle = angle;
        }
    } else {
        // An animation without a record has no events: the previous animation's must not fire
        // again against the new clock.
        _AnimationEventsOf.reset();
        eventsCache_.value = nullptr;
    }
    double finalSpeed = spd;
    if (_AIBrain && HasContext()) finalSpeed *= Ctx().FRand(0.97, 1.03);
    if (anim.empty() || !HasContext() || _Entity == NoEntity) return false;
    MDL& mdl = *Ctx().E.mdl;
    const int index = mdl.SetAnim(_Entity, anim, loop.value_or(false), finalSpeed, bl, curve, _HasMovingCurveRot);
    if (index < 0) return false;
    _CurAnimIndex = index;
    _CurAnimLength = mdl.GetAnimLength(_Entity, index);
    _LastAnimTime = 0;
    ZeroEventsTime();
    _animLoop = loop;
    _isAnimating = true;
    WorkMaskChanged();
    ++animStarts_;
    if (auto hook = ActorHooks().OnStartAnim) hook(*this, Animation);
    Animation = anim;
    return true;
}

bool CActor::ForceAnim(const std::string& anim, std::optional<bool> loop, std::optional<double> speed,
                       std::optional<double> blend) {
    _isAnimating = false;
    return SetAnim(anim, loop, speed, blend);
}

void CActor::SetAnimSpeed(double speed) {
    if (!HasContext() || _Entity == NoEntity || !std::isfinite(speed)) return;
    Ctx().E.mdl->SetAnimTimeScale(_Entity, _CurAnimIndex, speed);
}

void CActor::BuildAnimEvents() {
    _AnimEVENTS.clear();
    eventsCache_.value = nullptr;
    const ActorSubClass& sub = *s_SubClass;
    const ClassInfo& info = Info();
    auto resolve = [&](const AnimEvent& e) {
        return ActorAnimEvent{e.time, e.method, e.method.empty() ? nullptr : info.FindMethod(e.method), e.args};
    };
    for (const auto& [name, record] : sub.Animations) {
        auto& list = _AnimEVENTS[name];
        list.reserve(record.events.size());
        for (const AnimEvent& e : record.events) list.push_back(resolve(e));
    }
    for (const auto& [name, events] : sub.SoundsDefinitionsBindings) {
        auto it = _AnimEVENTS.find(name);
        if (it == _AnimEVENTS.end() || events.empty()) continue;  // bindings of no animation are dropped
        for (const AnimEvent& e : events) it->second.push_back(resolve(e));
    }
    SortEvents();
}

void CActor::SortEvents() {
    nextEvent_.value = {};  // and the mark of a firing event, which may have moved
    for (auto& [name, list] : _AnimEVENTS) {
        std::stable_sort(list.begin(), list.end(),
                         [](const ActorAnimEvent& a, const ActorAnimEvent& b) { return a.time < b.time; });
    }
}

const std::vector<ActorAnimEvent>* CActor::AnimationEvents() {
    if (!eventsCache_.value && _AnimationEventsOf) {
        auto it = _AnimEVENTS.find(*_AnimationEventsOf);
        if (it != _AnimEVENTS.end()) eventsCache_.value = &it->second;
    }
    return eventsCache_.value;
}

void CActor::WalkAnimEvents() {
    // Most steps have no event due, which the cached next event of the current list tells by
    // itself: nothing else of the actor is read then.
    if (const NextEvent& due = nextEvent_.value;
        due.list && due.list == eventsCache_.value && due.cursor == _lastEventCheck && due.time > _CurAnimTime)
        return;
    if (!HasContext() || _Entity == NoEntity || Animation.empty() || !_isAnimating.value_or(false)) return;
    const std::vector<ActorAnimEvent>* list = AnimationEvents();
    if (!list) return;
    const double now = _CurAnimTime;
    int cursor = _lastEventCheck;
    NextEvent& next = nextEvent_.value;
    if (next.list != list || next.cursor != cursor) {
        const bool inList = cursor >= 1 && static_cast<std::size_t>(cursor) <= list->size();
        next = {list, cursor, 0,
                inList ? (*list)[static_cast<std::size_t>(cursor - 1)].time : std::numeric_limits<double>::infinity()};
    }
    // Most steps have no event due: they end here, without reading the list or asking the engine.
    if (next.time > now) return;
    if (!(Ctx().E.mdl->GetAnimTimeScale(_Entity, _CurAnimIndex) > 0)) return;
    const std::uint64_t starts = animStarts_;
    while (cursor >= 1 && static_cast<std::size_t>(cursor) <= list->size()) {
        const ActorAnimEvent& e = (*list)[static_cast<std::size_t>(cursor - 1)];
        if (e.time > now || _died) break;
        ++cursor;
        if (e.fn && *e.fn) {
            if (GameObserver* o = GameCtx(*this).Observer) {
                o->AnimEventFired(*this);
                o->AnimEventMethod(*this, e.method);
            }
            {
                // Left as it was however the call ends; a call that sorts or rebuilds the lists
                // drops the mark itself.
                struct Firing {
                    CActor& a;
                    const std::vector<ActorAnimEvent>* list;
                    ~Firing() {
                        if (a.nextEvent_.value.list == list) a.nextEvent_.value.firing = 0;
                    }
                } firing{*this, list};
                if (next.list == list) next.firing = cursor - 1;
                (*e.fn)(*this, e.args);
            }
            // An event that started an animation on this actor ends the walk over the old list:
            // the new animation's events run from their start against its own clock.
            if (animStarts_ != starts) return;
        }
    }
    _lastEventCheck = cursor;
}

void CActor::LaunchFullAnimEvent(const std::string& anim) {
    auto rec = s_SubClass->Animations.find(anim);
    if (rec == s_SubClass->Animations.end()) return;
    const ClassInfo& info = Info();
    for (const AnimEvent& e : rec->second.events) {
        const Method* fn = e.method.empty() ? nullptr : info.FindMethod(e.method);
        if (!fn || !*fn) continue;
        const std::size_t n = std::min<std::size_t>(e.args.size(), 3);
        (*fn)(*this, std::span<const Value>(e.args.data(), n));
    }
}

void CActor::UpdateAnimClock() {
    if (!HasContext() || _Entity == NoEntity) return;
    _CurAnimTime = Ctx().E.mdl->GetAnimTime(_Entity, _CurAnimIndex);
    if (!_isAnimating.value_or(false)) return;
    if (!(_CurAnimTime < _LastAnimTime || _CurAnimTime == _CurAnimLength)) return;
    ZeroEventsTime();
    if (_animationBeforeHit) {
        const std::string resume = *_animationBeforeHit;
        _animationBeforeHit.reset();
        if (!AIenabled && !_died) SetAnim(resume, true);
    }
    if (auto hook = ActorHooks().OnFinishAnim) hook(*this, Animation);
    if (!_animLoop.value_or(false)) {
        _isAnimating.reset();
        _state = "IDLE";
    }
}

void CActor::UpdateWalkAnimRamp(double delta) {
    if (!_walkAnimSpeed || !_walkAnimSpeedMax || !(delta > 0)) return;
    const double step = delta / MonsterAcceleration * *_walkAnimSpeedMax;
    if (_isWalking.value_or(false) && !_flying.value_or(false)) {
        _walkAnimSpeed = std::min(*_walkAnimSpeed + step, *_walkAnimSpeedMax);
        if (_HasMovingCurve && !_frozen.value_or(false)) SetAnimSpeed(*_walkAnimSpeed);
    } else if (!IsWalkAnim(*this)) {
        _walkAnimSpeed = std::max(*_walkAnimSpeed - step, 0.1 * *_walkAnimSpeedMax);
    }
}

}  // namespace grim
