// The Swamp's hooks, looks, damage gate, ring walk, flames and animation events: see Swamp.h.
// Its goals are in SwampGoals.cpp.
#include "Templates/Monsters/Swamp/Swamp.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "Classes/CActor/ThrowVectors.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/Definitions.h"
#include "Main/GameContext.h"
#include "Templates/Monsters/Swamp/SwampItems.h"
#include "stock/CLevel.h"
#include "stock/Cache.h"
#include "stock/Kit.h"

namespace grim {

namespace {

// Runs a boss that circles the world origin in two looks: a watery one that shots pass through,
// and a solid one that can be hurt. Hits pass through a damage gate: low health sets `_ABdo`, and
// a later bubble blast switches the look to solid. Each tick moves the boss round its ring and the
// flying flames towards the target that `_getSwampLights` names. Animation events throw balls,
// send flames, raise tentacles and make ripples. Slots for bubbles and ripples are held as
// references, so each use checks that the object is still there.
constexpr double kPi = std::numbers::pi;
constexpr const char* kLights = "swamp_lights_001";
constexpr const char* kWater = "water";

Value RefList(std::span<const Ref<CObject>> refs) {
    Value v = Value::NewTable();
    for (const Ref<CObject>& r : refs) v.AsTable()->list.push_back(RefName(r));
    return v;
}

// A value that is no table reads as having no entries. The result may refer into `raw`, which must
// outlive it.
const Value& RawOf(const Value& raw, std::string_view key) {
    const Table* t = raw.AsTable();
    return t ? t->Get(key) : NilValue();
}

}  // namespace

Swamp::Swamp() {
    ending = EndingOf("Swamp");
    _CustomAiStates.emplace_back(std::make_unique<IdleSwampGoal>());
    _CustomAiStates.emplace_back(std::make_unique<SwampAttackGoal>(SwampAttackGoal::Kind::WaterBall));
    _CustomAiStates.emplace_back(std::make_unique<SwampAttackGoal>(SwampAttackGoal::Kind::WaterHand));
    _CustomAiStates.emplace_back(std::make_unique<SwampAttackGoal>(SwampAttackGoal::Kind::GetFlames));
    _CustomAiStates.emplace_back(std::make_unique<SwampABGoal>());
    _CustomAiStates.emplace_back(std::make_unique<ExtinguishFireGoal>());
}

void Swamp::DeclareFields(FieldList<Swamp>& f) {
    f.Add("ABHp", &Swamp::ABHp)
        .Add("minTimeBetweenBubble", &Swamp::minTimeBetweenBubble)
        .Add("timeOutAfterExtinguished", &Swamp::timeOutAfterExtinguished)
        .Add("flamesSpeed", &Swamp::flamesSpeed)
        .Add("flamesDamage", &Swamp::flamesDamage)
        .Add("disturbFlyingFlames", &Swamp::disturbFlyingFlames)
        .Add("splashFX", &Swamp::splashFX)
        .Add("waterWALKImpAmplitude", &Swamp::waterWALKImpAmplitude)
        .Add("waterWALKImpPeriod", &Swamp::waterWALKImpPeriod)
        .Add("waterWALKImpRange", &Swamp::waterWALKImpRange)
        .Add("waterWALKImpSpeed", &Swamp::waterWALKImpSpeed)
        .Add("throwDistMinus", &Swamp::throwDistMinus)
        .Add("walkRadiusMin", &Swamp::walkRadiusMin)
        .Add("walkRadiusMax", &Swamp::walkRadiusMax)
        .Add("bubbleThrowAngle", &Swamp::bubbleThrowAngle)
        .Add("FarAttack", &Swamp::FarAttack)
        .Add("_ABeffectON", &Swamp::_ABeffectON)
        .Add("_canGetNormalDamage", &Swamp::_canGetNormalDamage)
        .Add("bulletsFliesThru", &Swamp::bulletsFliesThru)
        .Add("_oldRagdollColGroup", &Swamp::_oldRagdollColGroup)
        .Add("_afterAB", &Swamp::_afterAB)
        .Custom("_bubbles", [](const Swamp& s) { return RefList(s._bubbles); })
        .Add("_startBubblesIn", &Swamp::_startBubblesIn)
        .Add("_ABdo", &Swamp::_ABdo)
        .Add("_ABdone", &Swamp::_ABdone)
        .Add("_ABdone1", &Swamp::_ABdone1)
        .Add("_ABdoNEXT", &Swamp::_ABdoNEXT)
        .Add("_noBubbleToExtin", &Swamp::_noBubbleToExtin)
        .Custom("_waterImpact", [](const Swamp& s) { return RefList(s._waterImpact); })
        .Custom("_objONWaterImpact", [](const Swamp& s) { return RefList(s._objONWaterImpact); })
        .Add("_currentWaterImapct", &Swamp::_currentWaterImapct)
        .Add("_currentCircle", &Swamp::_currentCircle)
        .Add("_getSwampLights", &Swamp::_getSwampLights)
        .Add("_targetx", &Swamp::_targetx)
        .Add("_targety", &Swamp::_targety)
        .Add("_targetz", &Swamp::_targetz)
        .Custom("_bindedPos",
                [](const Swamp& s) {
                    // The keys are the flame numbers, counted from 1, written as text.
                    Value v = Value::NewTable();
                    for (const auto& [n, p] : s._bindedPos) v.AsTable()->Set(std::to_string(n), ToValue(p));
                    return v;
                })
        .Add("_oldeSpeed", &Swamp::_oldeSpeed)
        .Add("_canDamageByFlames", &Swamp::_canDamageByFlames)
        .Add("_lastTimeMethan", &Swamp::_lastTimeMethan)
        .Add("_lastPlayedDamage", &Swamp::_lastPlayedDamage);
}

void Swamp::DeclareMethods(MethodList<Swamp>& m) {
    // Without both x and z the ripple falls back to the boss's own place.
    m.Add("DisturbWater",
          [](Swamp& s, std::span<const Value> args) {
              const EventArgs a(args);
              const auto x = a.Number(0), y = a.Number(1), z = a.Number(2);
              s.DisturbWater(x && z ? std::optional<Vec3>(Vec3{*x, y.value_or(kSwampWaterY), *z}) : std::nullopt);
          })
        .Add("ThrowBubble", [](Swamp& s, std::span<const Value>) { s.ThrowBubble(); })
        .Add("Fireball", [](Swamp& s, std::span<const Value>) { s.Fireball(); })
        .Add("FootFX",
             [](Swamp& s, std::span<const Value> args) {
                 // The first argument is the joint and the next three its offset; an incomplete
                 // offset is dropped whole.
                 const EventArgs a(args);
                 const auto x = a.Number(1), y = a.Number(2), z = a.Number(3);
                 s.SplashFX(a.Text(0), x && y && z ? std::optional<Vec3>(Vec3{*x, *y, *z}) : std::nullopt);
             })
        .Add("Extin", [](Swamp& s, std::span<const Value>) { s.Extin(); })
        .Add("CreateTentacle",
             [](Swamp& s, std::span<const Value> args) { s.CreateTentacle(EventArgs(args).Number(0).value_or(0)); });
}

void Swamp::Warn(const std::string& m) const {
    if (HasContext()) Ctx().E.sys->Log("Swamp '" + (_Name.empty() ? BaseObj : _Name) + "': " + m);
}

// ---- making the boss ----

void Swamp::OnInitTemplate() {
    // The base class goes first, then the data overrides the defaults, and last the checks repair
    // what is out of range. The rest of the class relies on the repaired values.
    BossActor::OnInitTemplate();
    _lastTimeMethan = 0;
    // An entry of AiParams that is there but no finite number spoils the value it sets.
    auto number = [&](std::string_view key, double& out) {
        // Three outcomes: a usable number is taken, a missing entry leaves the default, and a bad
        // entry becomes not-a-number so that the checks below catch and report it.
        if (auto v = AiNumber(*this, key)) {
            out = *v;
        } else if (AiParams && !RawOf(AiParams->raw, key).IsNil()) {
            out = std::numeric_limits<double>::quiet_NaN();
        }
    };
    number("walkRadiusMin", walkRadiusMin);
    number("walkRadiusMax", walkRadiusMax);
    number("bubbleThrowAngle", bubbleThrowAngle);
    if (auto t = AiText(*this, "FarAttack")) FarAttack = *t;
    if (AiParams)
        _actionsAB = ReadActions(RawOf(AiParams->raw, "actionsAB"), [&](const std::string& m) { Warn("AB " + m); });
    // Bad tunables are told once and replaced by values that keep the fight sound.
    if (!std::isfinite(walkRadiusMin) || !std::isfinite(walkRadiusMax) || walkRadiusMin <= 0 || walkRadiusMax <= 0) {
        Warn("walkRadiusMin and walkRadiusMax must be finite and above 0; the ring 40 to 76 is taken");
        walkRadiusMin = 40, walkRadiusMax = 76;
    } else if (walkRadiusMin > walkRadiusMax) {
        Warn("walkRadiusMin is above walkRadiusMax; the two are swapped");
        std::swap(walkRadiusMin, walkRadiusMax);
    } else if (walkRadiusMin == walkRadiusMax) {
        Warn("walkRadiusMin equals walkRadiusMax: no point lies between; the ring is widened by 10");
        // RingWalk accepts radii strictly between the two, so with equal bounds no step could
        // pass.
        walkRadiusMax = walkRadiusMin + 10;
    }
    if (!std::isfinite(ABHp) || ABHp < 0 || ABHp > 1) {
        Warn("ABHp must lie from 0 to 1; 0.5 is taken");
        ABHp = 0.5;
    }
    // Zero has a plain effect for these: a minTimeBetweenBubble of 0 leaves just the random 0 to 3
    // between methane bubbles.
    for (double* v : {&minTimeBetweenBubble, &timeOutAfterExtinguished, &flamesSpeed, &flamesDamage,
                      &disturbFlyingFlames, &throwDistMinus}) {
        if (!std::isfinite(*v) || *v < 0) {
            Warn("a tunable that is no finite number of 0 or more counts as 0");
            *v = 0;
        }
    }
    if (!std::isfinite(bubbleThrowAngle) || bubbleThrowAngle <= 0 || bubbleThrowAngle >= 90) {
        Warn("bubbleThrowAngle must lie between 0 and 90 degrees; 30 is taken");
        bubbleThrowAngle = 30;
    }
    // The solid look's settings, read once.
    fresnelAB_.clear();
    if (const Table* t = RawOf(s_SubClass->raw, "RefractFresnelAB").AsTable()) {
        for (const auto& [name, v] : t->fields) {
            const Table* e = v.AsTable();
            // Entries that are no table are left out; within a table, a bad number counts as 0.
            if (!e) continue;
            const Value& r = e->Get("Refract");
            const Value& fr = e->Get("Fresnel");
            FresnelDefinition d;
            d.Refract = r.IsNumber() && std::isfinite(r.AsNumber()) ? r.AsNumber() : 0;
            d.Fresnel = fr.IsNumber() && std::isfinite(fr.AsNumber()) ? fr.AsNumber() : 0;
            fresnelAB_.emplace(name, d);
        }
    }
    // Kept because the solid look kills the particle children, and the return to the watery look
    // has to bind them again.
    bindFX_ = s_SubClass->bindFX;
    hitSounds_.clear();
    splashSound_.reset();
    if (const Table* snd = RawOf(s_SubClass->raw, "Sounds").AsTable()) {
        if (const Table* hits = snd->Get("hits").AsTable())
            for (const Value& h : hits->Sequence())
                if (h.IsString()) hitSounds_.push_back(h.AsString());
        if (const Value& splash = snd->Get("hitsSplash"); splash.IsString()) splashSound_ = splash.AsString();
    }
}

void Swamp::OnPrecache() {
    if (!HasContext()) return;
    // The two looks' materials ("Special/empty", "Models/swampsw") are the engine's own here;
    // what the fight makes in play is cached ahead of it.
    Precache& cache = GameCtx(*this).GetPrecache();
    for (const char* key : {"Bubble.CItem", "BubbleV2.CItem", "StoneX.CItem"}) cache.PrecacheItem(key);
    cache.PrecacheActor("SwampTentacle.CActor");
    cache.PrecacheActor(splashFX);
}

void Swamp::OnCreateEntity() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    WriteBossCompass(S.Game, CompassSlot::Swamp);
    _lastPlayedDamage = 0;
    _bindedPos.clear();
    _waterImpact = {};
    _objONWaterImpact = {};
    _currentWaterImapct = 0;
    _currentCircle = 0;
    if (s_Physics)
        if (auto g = RawOf(s_Physics->raw, "RagdollCollisionGroup"); g.IsNumber() && std::isfinite(g.AsNumber()))
            _oldRagdollColGroup = static_cast<int>(std::clamp(g.AsNumber(), 0.0, 64.0));
    // The boss starts in its watery look, without ragdoll collisions. The group read above is what
    // ApplyLook gives back for the solid look.
    if (_Entity != NoEntity) S.E.body->SetRagdollCollisionGroup(_Entity, ECollisionGroups::Noncolliding);
    bulletsFliesThru = true;
    SetBossBar(S.Game, Health, Health);
}

void Swamp::CheckLevel() {
    // Set first, so the warnings come once. Nothing is stopped by a missing object: the code that
    // uses the lights or the water tests for them itself.
    levelChecked_.value = true;
    GameContext& S = GameCtx(*this);
    if (!S.GObjects.Find(kLights)) Warn("the level has no swamp_lights_001: no flying flames");
    if (!S.GObjects.Find(kWater)) Warn("the level has no water: no walking ripples");
    const CLevel* lev = Level();
    if (!lev || lev->_flames.empty()) Warn("the level has no flames: the AB phase lights no bubble");
}

CLevel* Swamp::Level() const {
    return HasContext() ? GameCtx(*this).Lev.get() : nullptr;
}

CObject* Swamp::Lights() const {
    return HasContext() ? GameCtx(*this).GObjects.Find(kLights) : nullptr;
}

// Gives the world origin when there is no player, so callers aim at the middle of the ring then.
Vec3 Swamp::PlayerFloor() const {
    const CPlayer* p = HasContext() ? GameCtx(*this).Player.get() : nullptr;
    if (!p) return {};
    return {p->_groundx, p->_groundy, p->_groundz};
}

// Bubbles are numbered 1 to 6, the slots 0 to 5; a number outside that range gives null, like an
// empty slot.
CObject* Swamp::BubbleAt(int number) const {
    if (number < 1 || number > 6) return nullptr;
    return _bubbles[static_cast<std::size_t>(number - 1)].get();
}

int Swamp::BurningCount() const {
    int n = 0;
    for (const Ref<CObject>& r : _bubbles) {
        // An empty slot, or one that holds something else, adds nothing.
        if (const auto* b = dynamic_cast<const Bubble*>(r.get())) n += b->_burnin;
    }
    return n;
}

// ---- the step ----

void Swamp::CustomUpdate() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    // What the fight needs of its level, told once its first play has set the level up.
    if (!levelChecked_.value) CheckLevel();
    SetBossBarValue(S.Game, Health);
    if (_startBubblesIn) {
        *_startBubblesIn -= 1;
        // Counts steps and fires below zero: a value of 30 shows the bubbles on the 31st step.
        if (*_startBubblesIn < 0) {
            _startBubblesIn.reset();
            for (const Ref<CObject>& r : _bubbles) {
                if (auto* b = dynamic_cast<Bubble*>(r.get())) b->Show();
            }
        }
    }
    // Methane bubbles stop for good once `_ABdone` is set, unless something clears it again.
    if (!_ABdone && _lastTimeMethan + minTimeBetweenBubble < S.Game.currentTime) MakeMethaneBubble();
}

void Swamp::MakeMethaneBubble() {
    GameContext& S = GameCtx(*this);
    // The mark is set up to 3 ahead, and before the template is cloned, so a missing template is
    // not tried again on the next step. With a minimum of 5, the next bubble comes after 5 to 8.
    _lastTimeMethan = S.Game.currentTime + DrawWhole(S.Rng, 0, 3);
    const double a = DrawWhole(S.Rng, 0, 360) * kPi / 180;
    const double d = FRand(S.Rng, 40, 76);
    // The sums of sine and cosine make a vector of length 1.41, so the bubbles rise about 57 to
    // 107 from the origin, not 40 to 76.
    const Vec3 at{(std::sin(a) + std::cos(a)) * d, kSwampMethaneY, (std::cos(a) - std::sin(a)) * d};
    static constexpr double kScales[] = {0.7, 0.9, 1.2, 1.5};
    const double scale = kScales[PickIndex(S.Rng, 4)];
    auto made = S.Templates.CloneTemplate("Bubble.CItem");
    if (!made) return;
    if (auto* b = dynamic_cast<Bubble*>(made.get())) {
        // Scale and owner are set while the clone is still held here; AddObject takes it over, and
        // the object is then reached through the returned pointer.
        b->_scale = scale;
        b->ObjOwner = Ref<CObject>(this);
    }
    CObject* obj = S.AddObject(std::move(made), scale, at, {}, true);
    if (auto* b = dynamic_cast<Bubble*>(obj); b && b->_Entity != NoEntity)
        b->_CurAnimIndex = S.E.mdl->SetAnim(b->_Entity, "wyplywa", false, 1.0, 0, {}, {});
    if (Chances(S.Rng, 24))
        S.PlaySound3D("actor/Swamp/Swamp_bubbleOut" + std::to_string(DrawWhole(S.Rng, 1, 3)), at, 40, 160);
}

// ---- damage ----

DamageOverride Swamp::CustomOnDamage(int body, Vec3 at, CObject*, double, int attackType, Vec3) {
    // The damage gate. `skip` drops the damage, an empty result lets it through unchanged. Bubble
    // blasts are judged first and leave before the ripple and the splash; other hits show both
    // even when their damage is dropped.
    if (!HasContext()) return {};
    if (attackType == AttackTypes::Bubble) {
        // The one blast that turns the boss solid: the AB phase is over, `_afterAB` is set and no
        // blast has done this yet. It costs no health itself and sets `_ABdoNEXT`.
        if (_ABdone && !_ABdone1 && _afterAB.value_or(false)) {
            _ABdone1 = true;
            _ABdoNEXT = true;
            ABeffectON();
            return {.skip = true, .damage = std::nullopt};
        }
        return {};
    }
    // Ripples belong to the watery look, so a solid boss gets none.
    if (body >= 0 && !_ABeffectON.value_or(false)) HitRipple(body, at);
    if (splashSound_) GameCtx(*this).PlaySound3D(SampleName(*splashSound_), Floor(), 60, 300);
    // ABeffectON sets this flag and ABeffectOFF clears it, so ordinary hits hurt in the solid
    // look.
    if (_canGetNormalDamage.value_or(false)) return {};
    return {.skip = true, .damage = std::nullopt};
}

void Swamp::HitRipple(int, Vec3 at) {
    GameContext& S = GameCtx(*this);
    // Three slots are used in turn. The number moves on even when the slot turns out to be busy,
    // so the next hit tries another one.
    _currentWaterImapct = (_currentWaterImapct + 1) % 3;
    Ref<CObject>& slot = _waterImpact[static_cast<std::size_t>(_currentWaterImapct)];
    if (CObject* old = slot.get()) {
        const auto* r = dynamic_cast<const StoneX*>(old);
        if (!r || !r->_canKillme) return;  // still waving: no new ripple here
        // The finished ripple is removed before the position is checked, so a bad hit point still
        // frees the slot.
        S.GObjects.ToKill(old);
        slot.reset();
    }
    if (!Finite(at) || _Entity == NoEntity) return;
    CObject* ripple = AddRipple(at, this);
    if (!ripple) return;
    if (auto* r = dynamic_cast<StoneX*>(ripple)) r->_no = _currentWaterImapct;
    if (ripple->_Entity != NoEntity) {
        // The ripple is tied to the joint nearest the hit, so it moves with that part of the body.
        const ClosestJoint j = GetClosestJoint(at, _Entity);
        S.E.entity->ComputeChildMatrix(ripple->_Entity, _Entity, j.index);
        S.E.entity->RegisterChild(_Entity, ripple->_Entity, true, j.index);
    }
    slot = Ref<CObject>(ripple);
}

CObject* Swamp::AddRipple(Vec3 at, CObject* owner) {
    GameContext& S = GameCtx(*this);
    auto made = S.Templates.CloneTemplate("StoneX.CItem");
    if (!made) {
        Warn("no StoneX.CItem template: no ripple");
        return nullptr;
    }
    // The owner must be set before the move below, which empties `made`.
    made->ObjOwner = Ref<CObject>(owner);
    return S.AddObject(std::move(made), 1, at, {}, true);
}

void Swamp::CustomOnHit(double) {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    const double max = _HealthMax.value_or(Health);
    // Asks for the AB phase once health falls strictly below the share: with a maximum of 1000 and
    // ABHp 0.5, at 499 but not at 500. A phase already asked for or done is not asked for again.
    if (!_ABdone && !_ABdo && max * ABHp > Health) _ABdo = true;
    _damage = true;
    const CAiBrain* brain = Brain();
    const double now = brain ? brain->_currentTime : 0;
    // At most one hit sound per 1.5. Without a brain the time reads 0, and since the last mark is
    // at least 0, no sound plays.
    if (_lastPlayedDamage + 1.5 < now && !hitSounds_.empty()) {
        _lastPlayedDamage = now;
        S.E.sound->Play2D(SampleName(hitSounds_[PickIndex(S.Rng, hitSounds_.size())]), 100, true);
    }
}

// ---- looks ----

void Swamp::ABeffectON() {
    // Does nothing when the look is already solid, so the particles are not killed twice. The
    // damage flag and the look flag change together here and in ABeffectOFF.
    if (_ABeffectON.value_or(false) || !HasContext()) return;
    ApplyLook(true);
    _canGetNormalDamage = true;
    _ABeffectON = true;
}

// The reverse of ABeffectON: the watery look returns and ordinary damage is dropped again.
void Swamp::ABeffectOFF() {
    if (!_ABeffectON.value_or(false) || !HasContext()) return;
    ApplyLook(false);
    _canGetNormalDamage.reset();
    _ABeffectON.reset();
}

// Switches all parts of the look together: particles, fresnel, ragdoll group, main ripple, shots
// passing through, and texture. It does not touch the damage flag; ABeffectON and ABeffectOFF do
// that. Without an entity the parts that need one are left out.
void Swamp::ApplyLook(bool solid) {
    GameContext& S = GameCtx(*this);
    auto* mainRipple = dynamic_cast<StoneX*>(_objWaterImpactMain.get());
    if (solid) {
        if (_Entity != NoEntity) S.E.entity->KillAllChildren(_Entity, ETypes::ParticleFX);
        ApplyFresnel(&fresnelAB_);
        if (_Entity != NoEntity) S.E.body->SetRagdollCollisionGroup(_Entity, _oldRagdollColGroup);
        // An amplitude of 0 flattens the main ripple; the watery branch gives it back its own
        // impAmplitude.
        if (mainRipple) mainRipple->_amp = 0;
        bulletsFliesThru.reset();
        if (_Entity != NoEntity) S.E.mdl->SetTexture(_Entity, "swampsw", "empty");
        return;
    }
    ApplyFresnel();
    if (mainRipple) mainRipple->_amp = mainRipple->impAmplitude;
    bulletsFliesThru = true;
    if (_Entity == NoEntity) return;
    S.E.body->SetRagdollCollisionGroup(_Entity, ECollisionGroups::Noncolliding);
    S.E.mdl->SetTexture(_Entity, "swampsw", "swampsw");
    // Replaces the particle effects that the solid look killed.
    for (const BindFXRow& row : bindFX_) BindFX(row.name, row.scale, Value(row.joint), row.offset);
}

// ---- the ring walk and the flames ----

double Swamp::SideValue(bool* inward) const {
    const double d1 = std::hypot(_groundx, _groundz);
    const double hx = std::sin(angle), hz = std::cos(angle);
    const double d2 = std::hypot(_groundx + hx, _groundz + hz);
    if (inward) *inward = d1 > d2;
    if (!(d1 > 0) || !std::isfinite(d1)) return 0;
    return (_groundx * hz - _groundz * hx) / d1;
}

// Picks the 45 degree turn that brings the facing nearer to the ring's tangent. At (50, 0) facing
// -60 degrees the side value is 0.5 and the facing inward, so the answer is 45: at -15 degrees the
// side value is 0.97. A side value of exactly 0 favours neither way and gives nothing.
std::optional<double> Swamp::RingTurn() const {
    bool inward = false;
    const double p = SideValue(&inward);
    if ((inward && p > 0) || (!inward && p < 0)) return 45.0;
    if ((!inward && p > 0) || (inward && p < 0)) return -45.0;
    return std::nullopt;
}

// Orders one short walk along the ring, or a turn when the boss faces too much in or out. It tries
// random points with growing spread and distance until one lies between the two radii.
void Swamp::RingWalk() {
    GameContext& S = GameCtx(*this);
    const double p = SideValue();
    if (std::abs(p) < 0.3) {
        RotateWithAnim(RingTurn().value_or(45.0));
        return;
    }
    // `s1` is the spread towards the centre and `s2` the spread away from it. The first tries bend
    // only inward, as a straight step along the tangent leaves the circle outward. `b` is the
    // extra distance.
    double s1 = 0.15, s2 = 0.0, b = 0;
    for (int tries = 0; tries < 64; ++tries) {
        const double head = p < 0 ? angle + FRand(S.Rng, -s2, s1) : angle + FRand(S.Rng, -s1, s2);
        const double dist = FRand(S.Rng, 3.0, 3.5) + b;
        const double x = _groundx + std::sin(head) * dist, z = _groundz + std::cos(head) * dist;
        const double r = std::hypot(x, z);
        const bool accepted = r > walkRadiusMin && r < walkRadiusMax;
        if (accepted) WalkTo(x, _groundy, z, false);
        // The spreads widen after each try, `s1` up to 45 degrees. `s2` passes 45 degrees after 16
        // tries (16 * 0.05 = 0.8 against 0.785), which ends a round.
        s1 = std::min(s1 + 0.1, kPi / 4);
        s2 += 0.05;
        if (accepted) return;
        if (s2 > kPi / 4) {
            // After a fruitless round, a boss that still faces well off the tangent turns instead
            // of reaching farther.
            if (std::abs(p) < 0.7) {
                if (auto turn = RingTurn()) {
                    RotateWithAnim(*turn);
                    return;
                }
            }
            if (b > 20) return;
            // Each round reaches 8 to 10 farther. After three rounds `b` is at least 24, so the
            // fourth is the last: 4 times 16 tries is the loop's 64.
            b += FRand(S.Rng, 8, 10);
            s1 = 0.15, s2 = 0.0;
        }
    }
}

void Swamp::OnTick(double delta) {
    if (!HasContext() || !std::isfinite(delta)) return;
    // A new ring step starts only when the last turn and walk are over, so OnTick does not
    // override an order still being carried out.
    if (!_rotatingWithAnim.value_or(false) && !_isWalking.value_or(false) && _CANWALK.value_or(false)) RingWalk();
    if (_getSwampLights) FlyFlames(delta);
}

// Moves each bound flame one tick towards its target: the left hand in state 0, the point stored
// by Fireball in state 1, its own recorded place in state 2. The state is shared, so the first
// flame to arrive switches it for all of them, and the loop ends there for this tick.
void Swamp::FlyFlames(double delta) {
    GameContext& S = GameCtx(*this);
    auto* lights = dynamic_cast<SwampLights*>(Lights());
    if (!lights) return;
    const Vec3 hand = GetJointPos("dlo_lewa_root");
    const CPlayer* player = S.Player.get();
    const Vec3 pf = PlayerFloor();
    for (std::size_t i = 0; i < lights->_binded.size(); ++i) {
        auto* flame = dynamic_cast<CItem*>(S.EntityToObject.Find(lights->_binded[i]));
        if (!flame) continue;
        const int state = *_getSwampLights;
        Vec3 target = hand;
        if (state == 1) target = {_targetx, _targety, _targetz};
        if (state == 2) {
            // Places are recorded from 1, while the loop counts from 0. A flame with no recorded
            // place stays where it is.
            auto it = _bindedPos.find(static_cast<int>(i) + 1);
            if (it == _bindedPos.end()) continue;
            target = it->second;
        }
        // Points from the target to the flame, which is why the step at the end is subtracted.
        Vec3 off = Sub(flame->Pos, target);
        const double L = Length(off);
        // A flame this close is left alone, which also keeps L from being zero in the division
        // below.
        if (!(L > 0.1)) continue;
        if (disturbFlyingFlames > 0) {
            // The random wobble shrinks near the target: at a distance of 0.2 it is at most 0.4,
            // so the flames still arrive.
            const double w = std::min(disturbFlyingFlames, 2 * L);
            off = VectorRotate(off, FRand(S.Rng, -w, w), FRand(S.Rng, -w, w), FRand(S.Rng, -w, w));
        }
        // In states 0 and 2 this is a share of the remaining distance per second, so flames slow
        // down as they near: in state 0 a tick of 1/30 covers about 9 percent of it.
        const double speed = state == 0 ? 2.6 : 1.0;
        auto reached = [&] {
            // From here the flames fly home, and the looping flight sound ends.
            _getSwampLights = 2;
            if (_bindedEnergy != NoEntity) S.E.entity->Release(_bindedEnergy);
            _bindedEnergy = NoEntity;
            S.E.sound->Play2D("actor/swamp/Swamp-energyballHitsHero", 100, true);
        };
        if (state == 1) {
            if (L > delta * flamesSpeed) {
                // In state 1 the offset is cut to length flamesSpeed, so the flight has a steady
                // speed. When one tick would carry the flame to the target or past it, it counts
                // as arrived.
                off = grim::Scale(off, flamesSpeed / L);
            } else {
                reached();
                return;
            }
            if (L < 0.7) {
                reached();
                return;
            }
            if (player && _canDamageByFlames) {
                const Vec3 chest{pf.x, pf.y + 1.7, pf.z};
                // Tested against the player's present place, not the stored target, so a player
                // who walks into the flames is hit and one who left the target can escape.
                if (Length(Sub(flame->Pos, chest)) <= 3.0) {
                    if (CPlayer* pl = S.Player.get())
                        pl->OnDamage({.damage = flamesDamage, .attacker = nullptr, .at = flame->Pos});
                    // One flight hurts the player once at most; the flag has to be set again
                    // before flames can do damage.
                    _canDamageByFlames = false;
                    reached();
                    return;
                }
            }
        }
        // The first flame within 1 of its place ends the flight for all: BindAll takes them back,
        // and the lights' animation gets its earlier speed again.
        if (state == 2 && L < 1.0) {
            _getSwampLights.reset();
            lights->BindAll();
            _bindedPos.clear();
            _canDamageByFlames = false;
            if (lights->_Entity != NoEntity)
                S.E.mdl->SetAnimTimeScale(lights->_Entity, lights->_CurAnimIndex, _oldeSpeed);
            return;
        }
        flame->Pos = Sub(flame->Pos, grim::Scale(off, delta * speed));
    }
}

// ---- animation events ----

void Swamp::DisturbWater(std::optional<Vec3> at) {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    // The height is fixed to the water's, whatever the given point says.
    const Vec3 place{at ? at->x : _groundx, kSwampWaterY, at ? at->z : _groundz};
    // A point beyond the world's range is the data's mistake: no ripple there.
    constexpr double kWorld = 1e6;
    if (!Finite(place) || std::abs(place.x) > kWorld || std::abs(place.z) > kWorld) return;
    // Three circles are used in turn. One that exists is moved and its wave started afresh instead
    // of making a new object.
    Ref<CObject>& slot = _objONWaterImpact[static_cast<std::size_t>(_currentCircle)];
    if (auto* r = dynamic_cast<StoneX*>(slot.get())) {
        r->Pos = place;
        if (r->_Entity != NoEntity) S.E.entity->SetPosition(r->_Entity, place);
        r->_amp = 0;
        r->_canKillme = false;
        r->_up = true;
    } else if (CObject* water = S.GObjects.Find(kWater)) {
        if (auto* made = dynamic_cast<StoneX*>(AddRipple(place, water))) {
            made->_amp = 0;
            // A new circle takes its wave settings from the boss's tunables; a reused one keeps
            // those it was made with.
            made->impAmplitude = waterWALKImpAmplitude;
            made->impPeriod = waterWALKImpPeriod;
            made->impRange = waterWALKImpRange;
            made->impSpeed = waterWALKImpSpeed;
            made->speedUp = 0.5;
            made->speedDown = 2.0;
            made->_no = _currentCircle;
            made->_notBinded = true;
            slot = Ref<CObject>(made);
        }
    }
    // Moves on even when no ripple could be made, but not when the place was refused above.
    _currentCircle = (_currentCircle + 1) % 3;
}

void Swamp::ThrowBubble() {
    if (!HasContext() || _Entity == NoEntity) return;
    GameContext& S = GameCtx(*this);
    const Vec3 joint = GetJointPos("bru1");
    if (!Finite(joint)) return;
    auto made = S.Templates.CloneTemplate("BubbleV2.CItem");
    if (!made) {
        Warn("no BubbleV2.CItem template: no water ball");
        return;
    }
    made->ObjOwner = Ref<CObject>(this);
    CObject* ball = S.AddObject(std::move(made), 1, joint, {}, true);
    if (!ball || ball->_Entity == NoEntity) return;
    S.E.sound->BindSound(ball->_Entity, "actor/swamp/Swamp_bubbleFlying-loop", 30, 120, true, -1, false, false);
    const Vec3 pf = PlayerFloor();
    // The distance is raised to 4 before the deduction: with a throwDistMinus of 2, a player 30
    // away is thrown at as if at 28, and one 1 away as if at 2.
    const double dist = std::max(4.0, Dist2D(joint.x, joint.z, pf.x, pf.z)) - throwDistMinus;
    const double dirx = pf.x - _groundx, dirz = pf.z - _groundz;
    // This angle runs from the x axis, unlike the actors' yaw, which is atan2(x, z). Swapping the
    // arguments would throw the ball the wrong way.
    const double dirAngle = std::atan2(dirz, dirx);
    const ThrowVector v =
        CalcThrowVectorGivenAngle(StockGravity(S), dist, bubbleThrowAngle, dirAngle, pf.y + 1.6 - joint.y);
    // If no finite throw comes out, the ball is left without a velocity from here.
    if (Finite(v.v)) S.E.entity->SetVelocity(ball->_Entity, v.v);
}

void Swamp::Fireball() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    _getSwampLights = 1;
    const Vec3 pf = PlayerFloor();
    // The target is the player's chest at this moment and does not follow the player afterwards.
    _targetx = pf.x, _targety = pf.y + 1.7, _targetz = pf.z;
    auto* lights = dynamic_cast<SwampLights*>(Lights());
    if (!lights || lights->_binded.empty()) return;
    // The sound of an earlier flight is released first, or its handle would be lost and the loop
    // would play on. The new one hangs on the first flame and ends when a flame arrives.
    if (_bindedEnergy != NoEntity) S.E.entity->Release(_bindedEnergy);
    _bindedEnergy = S.E.sound->BindSound(lights->_binded.front(), "actor/swamp/Swamp-energyballFLying-loop", 30, 160,
                                         true, -1, false, false);
}

void Swamp::SplashFX(const std::string& joint, std::optional<Vec3> offset) {
    if (!HasContext() || _Entity == NoEntity) return;
    GameContext& S = GameCtx(*this);
    const int j = S.E.mdl->GetJointIndex(_Entity, joint);
    // An offset is taken in the joint's own space, so the splash follows the foot's turn; without
    // one the joint's position is used.
    const Vec3 at = offset ? S.E.mdl->TransformPointByJoint(_Entity, j, *offset) : GetJointPos(joint);
    if (!Finite(at)) return;
    if (!S.AddObject(splashFX, 1, at, {}, true)) Warn("no splash template '" + splashFX + "'");
}

void Swamp::Extin() {
    if (!AIenabled) return;
    // The number may name an empty slot or a bubble already gone; the cast then gives null and
    // nothing happens.
    if (auto* b = dynamic_cast<Bubble*>(BubbleAt(_noBubbleToExtin))) b->Extinguish();
}

// Places a tentacle on the water beyond the player, seen from the origin, turned aside by `offset`
// and some chance. All angles here are radians.
void Swamp::CreateTentacle(double offset) {
    if (!AIenabled || !HasContext() || !std::isfinite(offset)) return;
    GameContext& S = GameCtx(*this);
    const Vec3 pf = PlayerFloor();
    double D = std::hypot(pf.x, pf.z);
    Vec3 dir{pf.x, 0, pf.z};
    // A player almost at the origin has no usable direction, so the boss's own is taken, or +z
    // when the boss stands there too.
    if (D < 0.01) {
        const double d = std::hypot(_groundx, _groundz);
        dir = d > 0 ? Vec3{_groundx / d, 0, _groundz / d} : Vec3{0, 0, 1};
        D = 0;
    } else {
        dir = grim::Scale(dir, 1 / D);
    }
    const double diff = AngDist(std::atan2(pf.x, pf.z), std::atan2(_groundx, _groundz) + offset);
    double turn;
    // With an offset of 0, a player whose bearing is far from the boss's gets the tentacle within
    // 0.2 of that bearing. A player in line with the boss gets it 0.35 to 0.45 to one side, about
    // 20 to 26 degrees.
    if (std::abs(diff) > 0.4) {
        turn = offset + FRand(S.Rng, -0.2, 0.2);
    } else {
        turn = offset + FRand(S.Rng, 0.35, 0.45);
        if (diff < 0) turn = -turn;
    }
    dir = VectorRotate(dir, 0, turn, 0);
    // A player 20 from the origin gives a radius of 42 to 44, one at 40 gives 72 to 74, and from
    // 48 outward the cap of 80 holds.
    double radius = FRand(S.Rng, 32, 34) + (D < 34 ? D / 2 : D);
    radius = std::min(radius, 80.0);
    const Vec3 at{dir.x * radius, kSwampWaterY, dir.z * radius};
    if (!Finite(at)) return;
    if (!S.AddObject("SwampTentacle.CActor", 1, at, {}, true)) Warn("no SwampTentacle.CActor template: no tentacle");
}

// ---- death and removal ----

void Swamp::RemoveAll(std::span<Ref<CObject>> objects) {
    // Marks the objects for removal and empties the slots, so later code finds no reference to a
    // dying object.
    GameContext& S = GameCtx(*this);
    for (Ref<CObject>& r : objects) {
        if (CObject* o = r.get()) S.GObjects.ToKill(o);
        r.reset();
    }
}

bool Swamp::CustomOnDeath(CObject*) {
    if (!HasContext()) return false;
    // The bar, ripples and bubbles go at once, while the body stays until the countdown in
    // OnDeathUpdate hides it.
    ClearBossBar(GameCtx(*this).Game);
    RemoveAll(_waterImpact);
    RemoveAll(_objONWaterImpact);
    RemoveAll(_bubbles);
    _disableDemonic = true;
    StartEndingCountdown();
    return false;
}

void Swamp::OnDeathUpdate() {
    if (!HasContext()) return;
    GameContext& S = GameCtx(*this);
    ClearBossCompass(S.Game);
    if (_deathTimer) {
        // Counts steps down to 0 and on the following one hides and pins the body. Resetting the
        // timer makes this happen once, while EndingStep goes on running at each call.
        if (*_deathTimer > 0) {
            *_deathTimer -= 1;
        } else {
            if (_Entity != NoEntity) {
                S.E.entity->EnableDraw(_Entity, false);
                S.E.entity->PO_SetPinned(_Entity, true);
            }
            _deathTimer.reset();
        }
    }
    EndingStep();
}

void Swamp::CustomDelete() {
    // When the level itself is being released, no burst or sound is started on its way out.
    if (!HasContext() || GameCtx(*this).LevelReleasing()) return;
    BindFX("explo_bUble", 2.0, Value("root"));
    GameCtx(*this).E.sound->Play2D("actor/swamp/Swamp_bubbleIgnite", 100, true);
}

void Swamp::RestoreFromSave() {
    // The base class goes first, as the look flag is tested right after it.
    CActor::RestoreFromSave();
    if (!_ABeffectON.value_or(false) || !HasContext() || _Entity == NoEntity) return;
    // Only the fresnel and the texture are applied again. ABeffectON would not do it, since it
    // returns at once when the flag is already set.
    ApplyFresnel(&fresnelAB_);
    GameCtx(*this).E.mdl->SetTexture(_Entity, "swampsw", "empty");
}

}  // namespace grim
