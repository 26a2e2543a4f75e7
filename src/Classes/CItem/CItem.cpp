// CItem's record and life cycle: the fields by name, the entity build of Apply with its
// collision set-up and respawn data, the pose synchronisation, Delete, OnClone, the template
// switch for items that never update, AddItem and the throw-out DropOut.
#include "Classes/CItem/CItem.h"

#include <cmath>

#include "Classes/CActor/ActorData.h"
#include "Main/GameContext.h"
#include "stock/DataFiles.h"

namespace grim {

namespace {

// Turns item data into a live world object and back. The field setters parse tables into records
// that the entity build later reads. Apply either builds an engine entity or moves the existing
// one, then runs textures, pose synchronisation and hooks on it. Behaviour hangs on replaceable
// slots for update, tick, synchronisation and collision, and the work and answer masks are derived
// from which slots are filled, so a change of the update, tick or synchronise slot has to be
// announced through WorkMaskChanged. AddItem and DropOut sit on top of this: one clones a template
// and applies it, the other gives an item a physics body and an impulse.
constexpr const char* kItemsFolder = "../Data/Items/";

// Refuses NaN and infinities as well as other kinds, so numbers taken from data through this test
// can go into arithmetic without a further check.
bool Finite(const Value& v) {
    return v.IsNumber() && std::isfinite(v.AsNumber());
}

// Reads a number member of a data record; a wrong kind is passed over with a warning.
void ReadNumber(const Table& t, const char* key, double& out, const FieldWarn& warn) {
    const Value& v = t.Get(key);
    if (v.IsNil()) return;
    // Only a finite number overwrites `out`. A missing or refused member leaves the record's
    // default standing.
    if (Finite(v)) {
        out = v.AsNumber();
    } else {
        warn(std::string(key) + " is not a finite number");
    }
}
// Same rule for members that may be absent: an empty optional means "not given", which later code
// tests, as BuildEntity does with MinSpeedOnCollision.
void ReadNumber(const Table& t, const char* key, std::optional<double>& out, const FieldWarn& warn) {
    const Value& v = t.Get(key);
    if (v.IsNil()) return;
    if (Finite(v)) {
        out = v.AsNumber();
    } else {
        warn(std::string(key) + " is not a finite number");
    }
}
void ReadString(const Table& t, const char* key, std::optional<std::string>& out, const FieldWarn& warn) {
    const Value& v = t.Get(key);
    if (v.IsNil()) return;
    if (v.IsString()) {
        out = v.AsString();
    } else {
        warn(std::string(key) + " is not a text");
    }
}

// The `Destroy` record from data: the defaults, with what the table gives on top.
bool SetDestroy(CItem& item, const Value& v, const FieldWarn& warn) {
    if (v.IsNil()) {
        item.Destroy.reset();
        return true;
    }
    const Table* t = v.AsTable();
    if (!t) return false;
    // The record is filled aside and moved in at the end. A value that is no table has already
    // been refused with the item's old record untouched, and a new table starts from the defaults
    // instead of merging with the previous record.
    DestroyRecord d;
    ReadString(*t, "Effect", d.Effect, warn);
    ReadNumber(*t, "EffectScale", d.EffectScale, warn);
    ReadNumber(*t, "AverageDelay", d.AverageDelay, warn);
    ReadNumber(*t, "AverageVariation", d.AverageVariation, warn);
    ReadNumber(*t, "ExplosionStrength", d.ExplosionStrength, warn);
    ReadNumber(*t, "ExplosionStrengthVariation", d.ExplosionStrengthVariation, warn);
    ReadNumber(*t, "ExplosionRadius", d.ExplosionRadius, warn);
    ReadNumber(*t, "ExplosionDamage", d.ExplosionDamage, warn);
    ReadNumber(*t, "Strength", d.Strength, warn);
    ReadNumber(*t, "LifetimeAfterExplosion", d.LifetimeAfterExplosion, warn);
    ReadNumber(*t, "Radius", d.Radius, warn);
    ReadNumber(*t, "MinSpeedOnCollision", d.MinSpeedOnCollision, warn);
    ReadNumber(*t, "ThrowItemCount", d.ThrowItemCount, warn);
    ReadNumber(*t, "ThrowItemSpread", d.ThrowItemSpread, warn);
    d.PartsNoncollidableWithSelf = t->Get("PartsNoncollidableWithSelf").Truthy();
    d.BurningParts = t->Get("BurningParts").Truthy();
    d.Light = t->Get("Light").Truthy();
    if (const Value& b = t->Get("BindEffectTo"); b.IsString()) d.BindEffectTo = b.AsString();
    if (const Table* be = t->Get("BindEffect").AsTable()) {
        for (const Value& n : be->Sequence())
            if (n.IsString()) d.BindEffect.push_back(n.AsString());
    }
    if (Vec3 f; FromValue(t->Get("VelocityFactor"), f)) d.VelocityFactor = f;
    if (const Table* tr = t->Get("Treasures").AsTable()) {
        for (const Value& e : tr->Sequence()) {
            const Table* pair = e.AsTable();
            // The level totals name the entries that are no (count, kind) pair.
            if (pair && Finite(pair->At(1)) && pair->At(2).IsString())
                d.Treasures.push_back({pair->At(1).AsNumber(), pair->At(2).AsString()});
        }
    }
    // ThrowItem may be a single name or a list of names. Both end up as a list, so a single name
    // becomes a list of one, and entries that are not text are dropped.
    const Value& throwItem = t->Get("ThrowItem");
    if (throwItem.IsString()) {
        d.ThrowItem.push_back(throwItem.AsString());
    } else if (const Table* list = throwItem.AsTable()) {
        for (const Value& k : list->Sequence())
            if (k.IsString()) d.ThrowItem.push_back(k.AsString());
    }
    // Keeps the table as given, including members the parser passed over. The deep copy cuts the
    // tie to the caller's table, so later changes there do not reach the item.
    d.raw = v.DeepCopy();
    item.Destroy = std::move(d);
    return true;
}

// Reads back the stored source table, not the parsed record, so defaults filled in by SetDestroy
// do not show up. The caller gets a copy and cannot alter the item through it.
Value DestroyValue(const CItem& item) {
    return item.Destroy ? item.Destroy->raw.DeepCopy() : Value();
}

bool SetCollisionDetect(CItem& item, const Value& v, const FieldWarn& warn) {
    if (v.IsNil()) {
        item.CollisionDetect.reset();
        return true;
    }
    const Table* t = v.AsTable();
    if (!t) return false;
    // As in SetDestroy, the new record starts from its defaults and replaces the old one whole;
    // nil clears it, and any other kind than a table is refused without a change.
    CollisionDetectRecord c;
    ReadString(*t, "joint", c.joint, warn);
    ReadNumber(*t, "MinTime", c.MinTime, warn);
    ReadNumber(*t, "MinStren", c.MinStren, warn);
    c.enableShuffle = t->Get("enableShuffle").Truthy();
    c.myVelocityMustBeGreater = t->Get("myVelocityMustBeGreater").Truthy();
    c.raw = v.DeepCopy();
    item.CollisionDetect = std::move(c);
    return true;
}

Value SubClassValue(const CItem& item) {
    return item.s_SubClass;
}

// Sets the raw value and its parsed form together. Nil gives an empty table with the empty
// sub-class rather than nothing, since Apply reads through sub_ without a null test. If parsing
// fails, both stay as they were.
bool SetSubClassField(CItem& item, const Value& v, const FieldWarn& warn) {
    if (v.IsNil()) {
        item.SetSubClass(Value::NewTable(), EmptyItemSubClass());
        return true;
    }
    auto read = ReadItemSubClass(v, warn);
    if (!read) return false;
    item.SetSubClass(v, std::move(read));
    return true;
}

Value CollisionDetectValue(const CItem& item) {
    return item.CollisionDetect ? item.CollisionDetect->raw.DeepCopy() : Value();
}

// A pack from data as a path under the items folder; a name that would leave the folder is
// refused and logged, and the class's own pack stands in.
std::string PackPath(GameContext& S, const CItem& item, const std::string& pack) {
    // The name comes from data and is joined to a folder path, so it has to pass the check before
    // the join.
    if (IsSafePathPart(pack)) return kItemsFolder + pack;
    S.E.sys->Log(item._Name + ": pack \"" + pack + "\" is no file of the items folder; the default pack is used\n");
    // A freshly constructed item supplies the class default; the item's own Pack holds the refused
    // name and is left unchanged.
    return std::string(kItemsFolder) + CItem().Pack;
}

}  // namespace

// The names here are those that data and saved fields use, so renaming one breaks existing data.
// Entries given by Custom with a getter alone have no setter and can only be read.
void CItem::DeclareFields(FieldList<CItem>& f) {
    f.Add("Health", &CItem::Health)
        .Add("Pack", &CItem::Pack)
        .Add("Mesh", &CItem::Mesh)
        .Add("Model", &CItem::Model)
        .Add("Pos", &CItem::Pos)
        .Add("Rot", &CItem::Rot)
        .Add("RespawnTime", &CItem::RespawnTime)
        .Add("NotCountable", &CItem::NotCountable)
        .Add("Scale", &CItem::Scale)
        .Add("Place", &CItem::Place)
        .Add("_Rst", &CItem::_Rst)
        .Add("_curAnimTime", &CItem::_curAnimTime)
        .Add("DefaultMaterial", &CItem::DefaultMaterial)
        .Custom("Destroy", DestroyValue, SetDestroy)
        .Custom("s_SubClass", SubClassValue, SetSubClassField)
        .Add("CubeMap", &CItem::CubeMap)
        .Add("DetailMap", &CItem::DetailMap)
        .Add("NormalMap", &CItem::NormalMap)
        .Add("takeDistance", &CItem::takeDistance)
        .Add("Frozen", &CItem::Frozen)
        .Add("TimeToLive", &CItem::TimeToLive)
        .Add("DontTranslateToZero", &CItem::DontTranslateToZero)
        .Add("DontLighting", &CItem::DontLighting)
        .Add("Mass", &CItem::Mass)
        .Add("InertiaTensorMultiplier", &CItem::InertiaTensorMultiplier)
        .Custom("CollisionDetect", CollisionDetectValue, SetCollisionDetect)
        .Add("RagdollCreakSound", &CItem::RagdollCreakSound)
        .Add("TestDeathZone", &CItem::TestDeathZone)
        .Add("DestroyPack", &CItem::DestroyPack)
        .Add("Value", &CItem::Value_)
        .Add("BonusItemValue", &CItem::BonusItemValue)
        .Add("isHolyItem", &CItem::isHolyItem)
        .Add("Immortal", &CItem::Immortal)
        .Add("killOnCollision", &CItem::killOnCollision)
        .Add("_giveDamageOnCollision", &CItem::_giveDamageOnCollision)
        .Add("_onCollsionDestroy", &CItem::_onCollsionDestroy)
        .Add("SoundImpactMinDelay", &CItem::SoundImpactMinDelay)
        .Add("SmallWaterSplash", &CItem::SmallWaterSplash)
        .Add("SoundInWater", &CItem::SoundInWater)
        .Add("disablePFX", &CItem::disablePFX)
        .Add("AddedToDestroyedCounter", &CItem::AddedToDestroyedCounter)
        .Add("_burning", &CItem::_burning)
        .Add("_CurAnimIndex", &CItem::_CurAnimIndex)
        .Add("_RespawnHealth", &CItem::_RespawnHealth)
        .Add("_mpWarmUp", &CItem::_mpWarmUp)
        .Add("_dontFirstApply", &CItem::_dontFirstApply)
        .Custom("_blockedBy",
                [](const CItem& i) {
                    // Reads as the name of the blocking object, or nil when there is none.
                    const CObject* by = i._blockedBy.get();
                    return by ? grim::Value(by->_Name) : grim::Value();
                })
        .Add("force", &CItem::force)
        .Add("rotate", &CItem::rotate)
        .Add("angularDamping", &CItem::angularDamping)
        .Add("notBleeding", &CItem::notBleeding)
        .Add("_frozen", &CItem::_frozen)
        .Add("enableGibWhenHPBelow", &CItem::enableGibWhenHPBelow)
        .Add("gibGetVelFromJoint", &CItem::gibGetVelFromJoint)
        .Add("_RespawnPos", &CItem::_RespawnPos)
        .Add("_RespawnRot", &CItem::_RespawnRot)
        // The engine gives sounds; data may read the handles but never forge one.
        .Custom("_lastPlayedImpactSound",
                [](const CItem& i) { return grim::Value(static_cast<double>(i._lastPlayedImpactSound)); })
        .Custom("_soundSample", [](const CItem& i) { return grim::Value(static_cast<double>(i._soundSample)); })
        .Add("_lastPlayedImpactSoundDelay", &CItem::_lastPlayedImpactSoundDelay)
        .Add("_delayCreak", &CItem::_delayCreak)
        .Add("_j", &CItem::_j)
        .Add("_gibbed", &CItem::_gibbed)
        .Custom("_raggDollPrecomputedCollData",
                [](const CItem& i) { return BoneDataValue(i._raggDollPrecomputedCollData); });
}

void CItem::DeclareMethods(MethodList<CItem>& m) {
    m.Add("DestroyMe", [](CItem& i, std::span<const grim::Value>) {
         i.DestroyMe();
     }).Add("StdCreak", [](CItem& i, std::span<const grim::Value>) { i.StdCreak(); });
}

// Methods reachable without a context test HasContext before calling this. BuildEntity and
// SetUpCollisions do not; they rely on the test in Apply.
GameContext& CItem::S() const {
    return GameCtx(*this);
}

Value CItem::DefaultMap(const char* flag, bool on) {
    Value m = Value::NewTable();
    m.AsTable()->Set(flag, on);
    m.AsTable()->Set("Tex", "");
    return m;
}

// s_SubClass and sub_ must describe the same data, so change them through here. A null `read` is
// replaced by the empty sub-class.
void CItem::SetSubClass(Value v, std::shared_ptr<const ItemSubClass> read) {
    s_SubClass = std::move(v);
    sub_ = read ? std::move(read) : EmptyItemSubClass();
}

std::optional<double> CItem::RespawnSteps() const {
    // Absent, not finite, or 0 and less: the item does not come back.
    if (!RespawnTime || !std::isfinite(*RespawnTime) || *RespawnTime <= 0) return std::nullopt;
    // Thirty steps for each unit of RespawnTime: 2 gives 60, 0.5 gives 15.
    return *RespawnTime * 30;
}

unsigned CItem::WorkMask() const {
    // Starts with all bits set and clears only those whose slot is empty, so kinds of work this
    // class does not know stay enabled.
    unsigned m = ~0u;
    if (!UpdateSlot) m &= ~static_cast<unsigned>(WorkUpdate);
    if (!TickSlot) m &= ~static_cast<unsigned>(WorkTick);
    if (!SynchronizeSlot) m &= ~static_cast<unsigned>(WorkSynchronize);
    return m;
}

unsigned CItem::Answers() const {
    unsigned a = AnswersDeathZone;
    // A thrown-out item has lost its damage operation.
    if (!droppedOut_) a |= AnswersDamage;
    // Either an own collision slot or the class hook is enough to have collisions answered.
    if (OnCollisionSlot || ItemHooks().CustomOnCollision) a |= AnswersCollision;
    return a;
}

void CItem::AppendDataFields(std::vector<std::pair<std::string, grim::Value>>& out) const {
    static const CItem fresh;
    // Fields are compared with the item's template when it can be found, otherwise with a default
    // item, so only what differs from that reference is written.
    const CObject* reference = &fresh;
    if (HasContext() && !BaseObj.empty()) {
        if (const CObject* t = Ctx().Templates.Find(BaseObj)) reference = t;
    }
    for (const ObjectField& f : StaticInfo().fields) {
        if (f.name.starts_with("_") || f.name == "s_SubClass") continue;
        grim::Value v = f.get(*this);
        // A field is left out when it is equal to the reference's or is written as the same text.
        // The second test catches values that do not compare equal yet would produce an identical
        // literal.
        if (!v.IsNil() && !(v == f.get(*reference)) && FormatLiteral(v) != FormatLiteral(f.get(*reference)))
            out.emplace_back(f.name, std::move(v));
    }
}

void CItem::Apply(const CItem* old) {
    if (!HasContext()) return;
    GameContext& s = S();
    const int state = s.MPCfg.GameState;
    if ((state == GameStates::WarmUp || state == GameStates::Counting) && RespawnTime && *RespawnTime <= 0)
        _mpWarmUp = true;
    // Runs before the comparison with `old`, so a hook that changes Mesh, Model or Scale here
    // still causes a rebuild.
    if (auto h = ItemHooks().PreApply) h(*this);
    // Without an earlier state, or when one of these three differs, the entity is made anew.
    // Otherwise it is kept and only moved, which leaves its collision set-up and respawn data
    // alone.
    if (!old || old->Mesh != Mesh || old->Model != Model || old->Scale != Scale) {
        BuildEntity();
    } else if (_Entity != NoEntity) {
        s.E.entity->SetPosition(_Entity, Pos);
        s.E.entity->SetRotation(_Entity, Rot);
    }
    // The build may have failed; the steps below need an entity handle.
    if (_Entity == NoEntity) return;
    CItem_ApplyTextures(s, _Entity, *this);
    ApplySpecular();
    ApplyFresnel();
    if (TestDeathZone) s.E.entity->EnableDeathZoneTest(_Entity, true);
    SyncBySlot();
    if (auto h = ItemHooks().OnApply) h(*this, old);
    if (HasSound("SoundImpact")) {
        _lastPlayedImpactSound = NoSound;
        _lastPlayedImpactSoundDelay.reset();
    }
    if (!DefaultMaterial.empty()) s.E.mdl->SetMaterial(_Entity, DefaultMaterial);
    // A tick handler already in place is kept. WorkMaskChanged has to follow the assignment
    // because WorkMask leaves the tick bit out while the slot is empty.
    if (sub_->hasAnimActions && !TickSlot) {
        TickSlot = TickHook::Member<CItem>(&CItem::AnimActionTick);
        WorkMaskChanged();
    }
}

void CItem::BuildEntity() {
    GameContext& s = S();
    // The map entry goes first, while _Entity still holds the key; after the release and reset
    // there would be no handle left to erase by.
    if (_Entity != NoEntity) {
        s.EntityToObject.Erase(_Entity);
        s.E.entity->Release(_Entity);
        _Entity = NoEntity;
    }
    const bool model = Model && !Model->empty();
    // Zero, negative, infinite or NaN scales count as 1 for the build; the Scale field itself is
    // not changed.
    const double scale = std::isfinite(Scale) && Scale > 0 ? Scale : 1;
    if (model) {
        // Models are created at a tenth of the scale, meshes at the full one: Scale 2 gives 0.2
        // here and 2 in the mesh branch.
        _Entity = s.E.entity->Create(ETypes::Model, *Model, "", scale * 0.1);
        // The index is kept because AnimActionTick asks for the time of this very animation to
        // notice the loop starting over.
        if (_Entity != NoEntity) _CurAnimIndex = s.E.mdl->SetAnim(_Entity, "idle", true);
    } else {
        _Entity = s.E.entity->Create(ETypes::Mesh, PackPath(s, *this, Pack), Mesh, scale);
    }
    // A handle the engine does not know is treated like a failed creation, and Apply then stops at
    // its own test.
    if (_Entity == NoEntity || !s.E.entity->Exists(_Entity)) {
        _Entity = NoEntity;
        return;
    }
    s.E.entity->SetPosition(_Entity, Pos);
    s.E.entity->SetRotation(_Entity, Rot);
    s.E.world->AddEntity(_Entity);
    s.EntityToObject.Set(_Entity, this);
    // The Destroy record survives the build only with a DestroyPack or a MinSpeedOnCollision. A
    // record holding, say, just an Effect is dropped here, so SetUpCollisions and later readers
    // see none.
    if (DestroyPack || (Destroy && Destroy->MinSpeedOnCollision)) {
        s.E.entity->EnableNetworkSynchronization(_Entity, true);
    } else {
        Destroy.reset();
    }
    if (auto h = ItemHooks().OnCreateEntity) h(*this);
    if (Mass && std::isfinite(*Mass)) s.E.entity->PO_SetMass(_Entity, *Mass);
    SetUpCollisions();
    if (const Table* creak = RagdollCreakSound.AsTable()) {
        AddTimer("StdCreak", 0.2);
        const Value& joint = creak->Get("joint");
        // A joint that is not text gives -1 without asking the engine, so both a missing and an
        // unknown joint end in the message below. The timer is added either way.
        _j = joint.IsString() ? s.E.mdl->GetJointIndex(_Entity, joint.AsString()) : -1;
        if (_j < 0) s.Game.Print(_Name + " RagdollCreakSound, joint not found");
        _delayCreak.reset();
    }
    BindTemplateFX();
    // Taken at each build, so a rebuild replaces the remembered pose and health with the current
    // ones.
    if (RespawnTime) {
        _RespawnPos = Pos;
        _RespawnRot = Rot;
        _RespawnHealth = Health;
    }
}

void CItem::SetUpCollisions() {
    GameContext& s = S();
    // CollisionDetect takes precedence: when it is present, the thresholds of the Destroy record
    // are not used.
    if (CollisionDetect) {
        if (CollisionDetect->joint) {
            // The reports come from that bone; set-up goes on with the engine's index.
            const int j = s.E.mdl->GetJointIndex(_Entity, *CollisionDetect->joint);
            if (j < 0) s.Game.Print(_Name + " CollisionDetect, joint not found");
            if (s.E.body)
                s.E.body->EnableCollisionsToRagdoll(_Entity, j, CollisionDetect->MinTime, CollisionDetect->MinStren);
        } else {
            s.E.bodies->EnableCollisions(_Entity, true, CollisionDetect->MinTime, CollisionDetect->MinStren);
        }
        // Set after the OnCreateEntity hook has run, so it replaces a collision handler that hook
        // may have put in the slot.
        OnCollisionSlot = CollisionHook::Member<CItem>(&CItem::StdOnCollision);
        return;
    }
    // A rebuilt item whose slot already holds the base handler from its earlier build needs the
    // reports on its new entity as much as on the first one.
    if (Destroy && Destroy->MinSpeedOnCollision) {
        const double m = *Destroy->MinSpeedOnCollision;
        // With an impact sound the threshold drops to a fifth, so weaker hits are reported too: a
        // MinSpeedOnCollision of 10 gives reports from 2 instead of 10.
        s.E.bodies->EnableCollisions(_Entity, true, 0.5, HasSound("SoundImpact") ? m * 0.2 : m);
        OnCollisionSlot = CollisionHook::Member<CItem>(&CItem::StdOnCollision);
    }
}

void CItem::PO_Create(int bodyType, std::optional<double> bodyScale, int collisionGroup) {
    if (!HasContext()) return;
    // Synchronises before the body exists. SyncPose changes direction once there is one: until
    // then it writes the item's Pos to the entity, afterwards it reads the position back.
    SyncBySlot();
    const double scale = bodyScale.value_or(Scale);
    // An entity that already has a body keeps it; neither the engine call nor the base class's
    // step runs a second time.
    if (_Entity != NoEntity && !S().E.entity->PO_Exist(_Entity)) {
        S().E.entity->PO_Create(_Entity, bodyType, scale, collisionGroup);
        CObject::PO_Create(bodyType);
    }
}

// Uses only the active slot, so an item whose slot was put away by StdOnInitTemplate does nothing
// here.
void CItem::Synchronize(double) {
    if (SynchronizeSlot) SynchronizeSlot(*this);
}

void CItem::SyncBySlot() {
    // Falls back on the handler put away by StdOnInitTemplate, so Apply and PO_Create can still
    // synchronise an item that has no regular synchronisation.
    if (const UpdateHook& h = SynchronizeSlot ? SynchronizeSlot : _SynchronizeSlot) h(*this);
}

void CItem::SyncPose() {
    if (!HasContext() || _Entity == NoEntity) return;
    ENTITY& e = *S().E.entity;
    // Without a body the item's fields lead and are written to the entity. With one, physics leads
    // and Pos is read from it, so setting Pos alone does not move such an item.
    if (!e.PO_Exist(_Entity)) {
        e.SetPosition(_Entity, Pos);
        e.SetRotation(_Entity, Rot);
    } else {
        Pos = e.GetPosition(_Entity);
    }
    Rot = e.GetRotation(_Entity);
}

void CItem::OnClone(const CItem* old) {
    // Shifts the copy so that it does not sit inside the original: (10, 0, 5) becomes (8, 0, 3).
    if (old && old != this) Pos = {old->Pos.x - 2, old->Pos.y, old->Pos.z - 2};
    // The handle belongs to the original. Kept here, it would make the copy's first BuildEntity
    // release the original's entity.
    _Entity = NoEntity;
}

void CItem::Delete() {
    // The hook comes before the base class's Delete, so it finds the item as it stood.
    if (auto h = ItemHooks().OnRelease) h(*this);
    CObject::Delete();
}

void CItem::StdOnInitTemplate() {
    UpdateSlot = nullptr;
    // The handler is saved before the slot is emptied. A second run would save the empty slot over
    // it and lose the handler, so this may run only once for an item.
    _SynchronizeSlot = SynchronizeSlot;
    SynchronizeSlot = nullptr;
    WorkMaskChanged();
}

void CItem::DropOut() {
    if (!HasContext()) return;
    GameContext& s = S();
    const double a = DrawWhole(s.Rng, 0, 360);
    const double up = s.FRand(1.5, 2.0);
    const Table* force = this->force.AsTable();
    const Table* rotate = this->rotate.AsTable();
    // A missing table, or an entry that is not a finite number, counts as 0, so that axis gets no
    // push or spin.
    auto factor = [](const Table* t, std::size_t i) { return t && Finite(t->At(i)) ? t->At(i).AsNumber() : 0.0; };
    // The drawn value changes the horizontal direction, not its strength, when entries 1 and 3 are
    // equal: with force {10, 5, 10} the horizontal length stays about 14.1, while the upward part
    // lies between 7.5 and 10.
    const Vec3 impulse{(std::sin(a) + std::cos(a)) * factor(force, 1), up * factor(force, 2),
                       (std::cos(a) - std::sin(a)) * factor(force, 3)};
    // The body has to exist before the spin, damping and hit below are applied to it.
    PO_Create(BodyTypes::FromMesh, Scale, ECollisionGroups::InsideItems);
    if (_Entity != NoEntity) {
        s.E.bodies->SetAngularVelocity(_Entity,
                                       {factor(rotate, 1) * s.FRand(0.9, 1.1), factor(rotate, 2) * s.FRand(0.7, 1.2),
                                        factor(rotate, 3) * s.FRand(0.9, 1.1)});
        if (angularDamping && std::isfinite(*angularDamping))
            s.E.bodies->PO_SetAngularDamping(_Entity, *angularDamping);
        s.E.entity->PO_SetMovedByExplosions(_Entity, false);
        s.E.entity->RemoveFromIntersectionSolver(_Entity);
        s.E.bodies->PO_Hit(_Entity, Pos, impulse);
    }
    // An item without a lifetime keeps none: there is nothing to shorten.
    if (TimeToLive) *TimeToLive *= s.FRand(0.8, 1.1);
    droppedOut_ = true;
}

AddedItem AddItem(GameContext& S, std::string_view key, std::optional<double> scale, std::optional<Vec3> pos,
                  bool collect, std::optional<Vec3> rot) {
    AddedItem r;
    auto made = S.Templates.CloneTemplate(key);
    auto* item = dynamic_cast<CItem*>(made.get());
    // When the template is missing or is no item, the result is empty and `made` still owns the
    // clone and frees it. Ownership passes on only after this test.
    if (!item) return r;
    made.release();
    if (item->BaseObj.empty()) item->BaseObj = std::string(key);
    std::unique_ptr<CItem> owned(item);
    owned->SetContext(&S);
    // Multiplies the template's own scale instead of replacing it: a template at 2 with `scale`
    // 1.5 gives 3.
    if (scale) owned->Scale *= *scale;
    if (pos) owned->Pos = *pos;
    if (rot) owned->Rot = *rot;
    if (collect) {
        // The object list takes ownership, so r.owned stays empty and `item` is a borrowed pointer
        // to what the list returned.
        item = static_cast<CItem*>(S.GObjects.Add(S.TempObjName(), std::move(owned)));
        item->Apply(nullptr);
    } else {
        // Must come before Apply, which looks at the slots that the initialisation may change.
        owned->InitTemplateOnce();
        owned->Apply(nullptr);
        // Lives on in the world, answering no events; the caller owns the item.
        if (owned->_Entity != NoEntity) S.EntityToObject.Erase(owned->_Entity);
        r.owned = std::move(owned);
    }
    item->_dontFirstApply = true;
    r.item = item;
    // The handle as of now, possibly NoEntity if the build failed. A later rebuild gives the item
    // a new handle and leaves this copy stale.
    r.entity = item->_Entity;
    return r;
}

}  // namespace grim
