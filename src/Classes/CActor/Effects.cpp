// CActor's effect and sound helpers: samples chosen from the template's sound definitions, the
// one interruptible hit sound and the one stoppable bound sound, particle effects at points and
// on joints, weapon trails, blood, footsteps, material lighting, and a few queries.
#include <cmath>
#include <limits>
#include <numbers>

#include "Classes/CActor/CActor.h"
#include "Classes/CActor/StockSound.h"
#include "Main/Definitions.h"
#include "Main/GameContext.h"
#include "stock/BloodDrops.h"

namespace grim {

namespace {
// Used where neither the caller nor the sound definition gives a distance. Each distance falls
// back on its own, so a definition with just a first distance of 20 plays with 20 and 50.
constexpr double kDefaultDist1 = 10, kDefaultDist2 = 50;
// Fade argument of the SetVolume calls that silence a hit sound.
constexpr double kHitFade = 0.2;

// A uniformly drawn member of a list of names; nothing for an empty list.
std::optional<std::string> Draw(StockContext& ctx, const std::vector<std::string>& names) {
    // Tested before the draw, so an empty list takes no number from the random stream.
    if (names.empty()) return std::nullopt;
    return names[PickIndex(ctx.Rng, names.size())];
}

// Entries that are not strings are dropped before the draw, so {"a", 5, "b"} leaves two names with
// equal chances. A value that is no table gives an empty list.
std::vector<std::string> NamesOf(const Value& list) {
    std::vector<std::string> out;
    if (const Table* t = list.AsTable()) {
        for (const Value& v : t->Sequence()) {
            if (v.IsString()) out.push_back(v.AsString());
        }
    }
    return out;
}

// Offsets and angles reach the engine finite: a non-finite part counts as 0.
double OrZero(double v) {
    return std::isfinite(v) ? v : 0;
}
Vec3 OrZero(Vec3 v) {
    return {OrZero(v.x), OrZero(v.y), OrZero(v.z)};
}

// A joint as callers give it: an index or a name; anything else (and an index that is no whole
// number of int) is the entity's origin.
JointId JointIdOf(const Value& joint) {
    JointId id;
    // A fractional index such as 2.5 has no whole int value and becomes -1, the same index that
    // stands for the entity's origin.
    if (joint.IsNumber()) id.index = WholeNumber<int>(joint.AsNumber()).value_or(-1);
    if (joint.IsString()) id.name = joint.AsString();
    return id;
}

// A name needs the entity's model to be resolved, so without a context or entity it gives -1. A
// number passes through JointIdOf and needs neither.
int JointIndexOf(const CActor& a, const Value& joint) {
    const JointId id = JointIdOf(joint);
    if (!joint.IsString()) return id.index;
    return a.HasContext() && a._Entity != NoEntity ? a.Ctx().E.mdl->GetJointIndex(a._Entity, id.name) : -1;
}
}  // namespace

// Builds the name in a buffer shared by all calls on this actor and returns a reference to it: the
// next call overwrites the result, so a caller must use or copy it first. With the directory "a/",
// "hit" becomes "a/hit", while "$/b/hit" is taken as a full path and becomes "b/hit".
const std::string& CActor::SampleName(const std::string& sample) const {
    std::string& out = sampleName_.value;
    const auto mark = sample.find("$/");
    if (mark == std::string::npos) {
        out.assign(_SoundDirectory).append(sample);
        return out;
    }
    out.assign(sample);
    // The search resumes where the mark was erased, so in "$/$/hit" the second mark, which has
    // moved to that place, is found too.
    for (auto at = out.find("$/"); at != std::string::npos; at = out.find("$/", at)) out.erase(at, 2);
    return out;
}

// Gives access to the lookups cached on the animation event now being fired. The result is null
// when no event is firing or when the event's first argument is not this key; callers then look
// everything up themselves. The pointer leads into the event list, so it holds no longer than that
// list's element.
EventNames* CActor::FiringNames(std::string_view key) {
    const NextEvent& walk = nextEvent_.value;
    // The firing index counts from one, and 0 means that no event is being fired. The upper bound
    // guards against a list shorter than the index.
    if (!walk.list || walk.firing <= 0 || static_cast<std::size_t>(walk.firing) > walk.list->size()) return nullptr;
    const ActorAnimEvent* e = &(*walk.list)[static_cast<std::size_t>(walk.firing - 1)];
    if (e->args.empty() || !e->args[0].IsString() || e->args[0].AsString() != key) return nullptr;
    EventNames& n = e->names;
    // The cached results depend on the template, the entity and the sound directory. A change in
    // one of them discards the whole set, including the flags that say a lookup was already made.
    if (n.sub != s_SubClass || n.entity != _Entity || n.soundDirectory != _SoundDirectory) {
        // The old string is moved out and put back so that its storage survives the reset and the
        // assignment below can reuse it.
        std::string room = std::move(n.soundDirectory);
        n = EventNames{};
        n.sub = s_SubClass;
        n.entity = _Entity;
        n.soundDirectory = std::move(room);
        n.soundDirectory.assign(_SoundDirectory);
    }
    return &n;
}

// With names given, their samples must already have been filled by SoundDefinitionOf from this
// same definition, because the index is used for both lists. Without names the result is the
// shared buffer of SampleName and lasts until its next call.
const std::string& CActor::PlayedSample(const EventNames* names, const SoundDefinition& d, std::size_t index) const {
    if (!names) return SampleName(d.samples[index]);
    return names->samples[index];
}

namespace {
// The definition of a sound key, taken from the event's names when given (found there once).
const SoundDefinition* SoundDefinitionOf(const CActor& a, EventNames* names, const std::string& key) {
    const auto& defs = a.s_SubClass->SoundsDefinitions;
    // The flag is separate from the pointer so that a failed lookup is remembered as well: a key
    // without a definition returns null here without a second search.
    if (names && names->soundFound) return names->sound;
    auto it = defs.find(key);
    const SoundDefinition* d = it == defs.end() ? nullptr : &it->second;
    if (names) {
        names->soundFound = true;
        names->sound = d;
        names->samples.clear();
        if (d) {
            // Kept in the definition's order, so an index drawn from its samples fits this list
            // too. Each name is copied, since SampleName reuses its buffer.
            for (const std::string& sample : d->samples) names->samples.push_back(a.SampleName(sample));
        }
    }
    return d;
}
}  // namespace

// A table is a list of sample names to draw from, while a string has to be a key of the sound
// definitions. This differs from BindRandomSound, where an unknown string is itself a sample name.
void CActor::PlayRandomSound2D(const Value& keyOrList, bool noRandomize) {
    if (!HasContext()) return;
    std::optional<std::string> name;
    if (keyOrList.IsTable()) {
        name = Draw(Ctx(), NamesOf(keyOrList));
    } else if (keyOrList.IsString()) {
        auto def = s_SubClass->SoundsDefinitions.find(keyOrList.AsString());
        if (def == s_SubClass->SoundsDefinitions.end()) return;  // a key without a definition plays nothing
        if (def->second.disablePitch) noRandomize = true;
        name = Draw(Ctx(), def->second.samples);
    }
    // Covers both an empty list and an empty name within a list; neither reaches the engine.
    if (!name || name->empty()) return;
    (void)noRandomize;  // the 2D player has no pitch spread of its own
    Ctx().E.sound->Play2D(SampleName(*name), 100, true);
}

// A string is first tried as a definition key and otherwise bound as a sample name; a table has
// one of its names drawn. NoEntity means that nothing was bound, which includes a failed
// playChance and is therefore no error by itself.
EntityHandle CActor::BindRandomSound(const Value& keyOrList, std::optional<double> dist1, std::optional<double> dist2,
                                     const Value& joint, bool doNotAutodelete, bool loop, bool disablePitch) {
    if (!HasContext() || _Entity == NoEntity) return NoEntity;
    if (keyOrList.IsString()) {
        // An event's key, its samples and its joint are found once (EventNames).
        EventNames* names = FiringNames(keyOrList.AsString());
        if (const SoundDefinition* d = SoundDefinitionOf(*this, names, keyOrList.AsString())) {
            // With a playChance of 0.3, draws above 0.3 end here, so about 70 percent of the
            // requests stay silent. A definition without a chance takes no random number for it.
            if (d->playChance && Ctx().FRand(0, 1) > *d->playChance) return NoEntity;
            if (d->samples.empty()) return NoEntity;
            const std::size_t drawn = PickIndex(Ctx().Rng, d->samples.size());
            if (d->samples[drawn].empty()) return NoEntity;
            const std::string& sample = PlayedSample(names, *d, drawn);
            // The definition overrides the caller here: a caller's 5 against a definition's 12
            // gives 12. PlayStockSound decides the other way round. The two flags below can be
            // switched on by the definition but not off.
            if (d->dist1) dist1 = d->dist1;
            if (d->dist2) dist2 = d->dist2;
            if (d->disablePitch) disablePitch = true;
            if (d->loop) loop = true;
            int jointIndex;
            // The cached index is matched by the address of the joint argument, not by its value.
            // Another argument object is resolved again and replaces the entry.
            if (names && names->jointFound && names->jointArg == &joint) {
                jointIndex = names->joint;
            } else {
                // A joint named in the definition takes precedence over the caller's.
                jointIndex = JointIndexOf(*this, d->joint ? Value(*d->joint) : joint);
                if (names) names->jointFound = true, names->jointArg = &joint, names->joint = jointIndex;
            }
            return Ctx().E.sound->BindSound(_Entity, sample, dist1.value_or(kDefaultDist1),
                                            dist2.value_or(kDefaultDist2), loop, jointIndex, disablePitch,
                                            !doNotAutodelete);
        }
    }
    // Reached by tables and by strings that are no definition key. The caller's distances and
    // flags apply unchanged on this path.
    std::optional<std::string> name;
    if (keyOrList.IsTable()) {
        name = Draw(Ctx(), NamesOf(keyOrList));
    } else if (keyOrList.IsString()) {
        name = keyOrList.AsString();  // a plain name binds as itself
    }
    if (!name || name->empty()) return NoEntity;
    return Ctx().E.sound->BindSound(_Entity, SampleName(*name), dist1.value_or(kDefaultDist1),
                                    dist2.value_or(kDefaultDist2), loop, JointIndexOf(*this, joint), disablePitch,
                                    !doNotAutodelete);
}

// Returns nothing when no sound was requested from the engine, which lets PlaySoundAndStopLast
// keep its record of the previous one. The definition's playChance is not consulted here.
std::optional<SoundHandle> PlayStockSound(CActor& a, const std::string& name, std::optional<double> dist1,
                                          std::optional<double> dist2) {
    if (!a.HasContext() || name.empty()) return std::nullopt;
    // Keys of the sound definitions play one of their samples; other names play as given.
    const std::string* sample = &name;
    EventNames* names = a.FiringNames(name);
    if (const SoundDefinition* d = SoundDefinitionOf(a, names, name)) {
        if (d->samples.empty()) return std::nullopt;
        // Points either into the event's names or into the shared buffer of SampleName, so no
        // other sample name may be built before Play3D has taken it.
        sample = &a.PlayedSample(names, *d, PickIndex(a.Ctx().Rng, d->samples.size()));
        // The caller's distances win here and the definition fills in the missing ones: a caller's
        // 5 stays 5 even if the definition says 12.
        if (!dist1) dist1 = d->dist1;
        if (!dist2) dist2 = d->dist2;
    }
    // An actor without an entity still has a position of its own, so its sound can be placed.
    const Vec3 at = a._Entity != NoEntity ? a.Ctx().E.entity->GetPosition(a._Entity) : a.Pos;
    return a.Ctx().E.sound->Play3D(*sample, at, dist1.value_or(kDefaultDist1), dist2.value_or(kDefaultDist2));
}

SoundHandle CActor::PlaySoundAndStopLast(const std::string& name, std::optional<double> dist1,
                                         std::optional<double> dist2, bool noRandomize) {
    // No name is no sound: the one playing is not cut for nothing.
    if (!HasContext() || name.empty()) return NoSound;
    SOUND& snd = *Ctx().E.sound;
    // Has to come before the new sound starts, because _sndHitId is the one record of the old
    // sound and is overwritten below.
    if (_sndHitId != NoSound && snd.IsPlaying(_sndHitId)) snd.SetVolume(_sndHitId, 0, kHitFade);
    (void)noRandomize;
    const std::optional<SoundHandle> played = PlayStockSound(*this, name, dist1, dist2);
    // Nothing new started, for example because the definition has no samples. The old handle and
    // name stay recorded, although that sound has already been faded.
    if (!played) return NoSound;
    _sndHitId = *played;
    _sndHitName = name;
    return _sndHitId;
}

SoundHandle CActor::PlaySoundHit(const std::string& name, std::optional<double> dist1, std::optional<double> dist2) {
    // The comparison uses the requested name, not the sample drawn for it, so a second request for
    // the same key is dropped while one of its samples plays. A different name goes on and
    // interrupts.
    if (IsPlayingLastSound() && _sndHitName == name) return NoSound;
    return PlaySoundAndStopLast(name, dist1, dist2);
}

SoundHandle CActor::PlaySoundHitIfNotPlayingLast(const std::string& name, std::optional<double> dist1,
                                                 std::optional<double> dist2) {
    // Stricter than PlaySoundHit: a hit sound still playing blocks the new one whatever its name.
    if (IsPlayingLastSound()) return NoSound;
    return PlaySoundAndStopLast(name, dist1, dist2);
}

bool CActor::IsPlayingLastSound() const {
    // The engine is asked each time, since _sndHitId keeps its value after the sound has ended by
    // itself.
    return HasContext() && _sndHitId != NoSound && Ctx().E.sound->IsPlaying(_sndHitId);
}

bool CActor::StopLastSound(std::optional<SoundHandle> handle) {
    // A caller that holds an older handle gets false and cannot silence a hit sound started since.
    // Without a handle the current sound is meant. True says that the handle matched or was
    // absent, not that something was playing.
    if (handle && *handle != _sndHitId) return false;
    if (HasContext() && _sndHitId != NoSound && Ctx().E.sound->IsPlaying(_sndHitId))
        Ctx().E.sound->SetVolume(_sndHitId, 0, kHitFade);
    return true;
}

// Keeps one bound sound per actor. A repeat of the name that is playing is dropped, and another
// name releases the old sound first. NoEntity covers both the dropped repeat and a sound that
// could not be bound.
EntityHandle CActor::PlaySoundHitBinded(const Value& nameOrList, std::optional<double> dist1,
                                        std::optional<double> dist2, const Value& joint, bool loop) {
    if (!HasContext()) return NoEntity;
    const Engine& E = Ctx().E;
    if (_sndStoppableID_CBinded != NoEntity && E.sound->IsBoundPlaying(_sndStoppableID_CBinded) &&
        E.entity->Exists(_sndStoppableID_CBinded)) {
        // Value equality: names by value, lists by identity ("the very same list").
        if (_sndStoppableID_CBindedName == nameOrList) return NoEntity;
        E.entity->Release(_sndStoppableID_CBinded);
    }
    const EntityHandle bound = BindRandomSound(nameOrList, dist1, dist2, joint, false, loop);
    // Recorded even when nothing was bound. The handle is then NoEntity, so the next request with
    // the same name skips the repeat test and tries again.
    _sndStoppableID_CBinded = bound;
    _sndStoppableID_CBindedName = nameOrList;
    return bound;
}

void CActor::StopSoundHitBinded() {
    if (!HasContext() || _sndStoppableID_CBinded == NoEntity) return;
    const Engine& E = Ctx().E;
    // A sound that has already ended is not released here, and its record stays until the next
    // PlaySoundHitBinded replaces it.
    if (!E.sound->IsBoundPlaying(_sndStoppableID_CBinded)) return;
    E.entity->Release(_sndStoppableID_CBinded);
    _sndStoppableID_CBinded = NoEntity;
    // Cleared together with the handle, so no name is left without its sound.
    _sndStoppableID_CBindedName = Value();
}

// The name is first a key of the template's particle definitions. When it is not found, AddPFXOf
// receives null and uses the name directly as the effect.
EntityHandle CActor::AddPFX(const std::string& effect, std::optional<double> scale, std::optional<Vec3> pos,
                            std::optional<Quat> rot, std::optional<Vec3> normal) {
    if (disablePFX.value_or(false) || !HasContext()) return NoEntity;
    auto def = s_SubClass->ParticlesDefinitions.find(effect);
    return AddPFXOf(def == s_SubClass->ParticlesDefinitions.end() ? nullptr : &def->second, effect, scale, pos, rot,
                    normal);
}

// Takes a definition that was already looked up, so FootFX can pass its cached one without another
// search. A null definition means that the effect name itself is used.
EntityHandle CActor::AddPFXOf(const ParticleDefinition* def, const std::string& effect, std::optional<double> scale,
                              std::optional<Vec3> pos, std::optional<Quat> rot, std::optional<Vec3> normal) {
    if (disablePFX.value_or(false) || !HasContext()) return NoEntity;
    if (!def) return Ctx().AddPFX(effect, scale.value_or(1), pos.value_or(Vec3{}), rot, normal);
    // The definition's scale and joint replace the caller's: with 0.1 asked for and 0.4 defined,
    // the effect gets 0.4, and a defined joint overrides even an explicit position.
    if (def->scale) scale = def->scale;
    if (def->joint) pos = GetJointPos(*def->joint);
    return Ctx().AddPFX(def->pfx, scale.value_or(1), pos.value_or(Vec3{}), rot, normal);
}

// Creates an effect and hangs it on a joint of the actor. With a particle definition, its own
// scale, offset and turning setting are used and the caller's are not; the caller's joint and
// rotation serve where the definition has none.
EntityHandle CActor::BindFX(const std::string& name, std::optional<double> scale, const Value& joint, Vec3 offset,
                            const Value& rotateWithJoint, std::optional<Vec3> rotation) {
    if (!HasContext() || _Entity == NoEntity) return NoEntity;
    const Engine& E = Ctx().E;
    auto def = s_SubClass->ParticlesDefinitions.find(name);
    if (def != s_SubClass->ParticlesDefinitions.end()) {
        const ParticleDefinition& d = def->second;
        const EntityHandle fx = AddPFX(d.pfx, d.scale);
        if (fx == NoEntity) return NoEntity;
        const Value jointUsed = d.joint ? Value(*d.joint) : joint;
        E.entity->RegisterChild(_Entity, fx, false, JointIndexOf(*this, jointUsed));
        // The default is a quarter turn about z, replaced first by the caller's rotation and then
        // by the definition's. The result matters just when the definition turns the effect with
        // its joint.
        Vec3 rot = OrZero(rotation.value_or(Vec3{0, 0, std::numbers::pi / 2}));
        if (d.rotateWithJointOffset) rot = *d.rotateWithJointOffset;
        const Vec3 off = d.offset.value_or(Vec3{});
        if (d.rotateWithJoint) {
            E.particle->SetParentOffset(fx, off, JointIdOf(jointUsed), rot);
        } else {
            E.particle->SetParentOffset(fx, off, JointIdOf(jointUsed), std::nullopt);
        }
        return fx;
    }
    const EntityHandle fx = AddPFX(name, scale);
    if (fx == NoEntity) return NoEntity;
    E.entity->RegisterChild(_Entity, fx, false, JointIndexOf(*this, joint));
    // Any value but absent and false turns the effect with the joint; 0 counts as present.
    const bool turns = !rotateWithJoint.IsNil() && !(rotateWithJoint.IsBool() && !rotateWithJoint.AsBool());
    // Without a rotation the value itself is a factor of the quarter turn: 1 gives pi/2 and 0.5
    // gives pi/4. This branch places the effect at the joint with a zero offset.
    if (turns && !rotation) {
        // Only a finite number scales the quarter turn; anything else leaves it unturned.
        const double k = OrZero(rotateWithJoint.AsNumber(0));
        E.particle->SetParentOffset(fx, {}, JointIdOf(joint), Vec3{0, 0, std::numbers::pi / 2 * k});
    } else if (turns) {
        E.particle->SetParentOffset(fx, OrZero(offset), JointIdOf(joint), OrZero(*rotation));
    } else {
        // No rotation is passed, which marks an effect that does not turn with the joint.
        E.particle->SetParentOffset(fx, OrZero(offset), JointIdOf(joint), std::nullopt);
    }
    return fx;
}

EntityHandle CActor::BindTrail(const std::string& name, const std::vector<std::string>& joints) {
    if (!HasContext() || name.empty()) return NoEntity;
    const Engine& E = Ctx().E;
    const EntityHandle trail = E.entity->Create(ETypes::Trail, name, "trailName", 1);
    // The trail is tied to its joints before the world receives it.
    E.entity->AttachTrailToBones(trail, _Entity, joints);
    E.world->AddEntity(trail);
    return trail;
}

void CActor::BindTrailSword(const std::string& name, const std::vector<std::string>& joints) {
    // The previous trail is released first, because _trailSword can hold one handle and the old
    // one would be lost.
    EndTrailSword();
    // Five joints are cut to the first three, and two stay two; the minimum keeps the end iterator
    // inside a short list.
    std::vector<std::string> first(joints.begin(), joints.begin() + std::min<std::size_t>(joints.size(), 3));
    _trailSword = BindTrail(name, first);
}

void CActor::EndTrailSword() {
    if (_trailSword == NoEntity) return;
    if (HasContext()) Ctx().E.entity->Release(_trailSword);
    // Cleared even without a context, so a repeated call finds nothing to release.
    _trailSword = NoEntity;
}

void CActor::BloodFX(Vec3 at, std::optional<Vec3> normal) {
    if (!HasContext() || !std::isfinite(at.x) || !std::isfinite(at.y) || !std::isfinite(at.z)) return;
    GameContext& S = GameCtx(*this);
    // The drops need just a position; the splash below also needs a surface normal to be oriented
    // by.
    BloodDrops(S, at);
    if (!normal) return;
    // A missing settings table or entry leads to null or a false flag, and so to the ordinary
    // effect name.
    const Table* global = S.Tweak.AsTable() ? S.Tweak.AsTable()->Get("GlobalData").AsTable() : nullptr;
    const bool german = global && global->Get("GermanVersion").Truthy();
    AddPFX(german ? "BodyBlood_german" : "BodyBlood", 0.3, at, QuatFromNormal(*normal));
}

void CActor::FootFX(const std::string& joint, std::optional<double> size) {
    if (!HasContext() || _Entity == NoEntity) return;
    static const std::string kDust = "but";
    // An event's foot and the template's dust are found once (EventNames).
    EventNames* names = FiringNames(joint);
    // The flag also records a foot that was not found: its negative index is kept, and later
    // firings stop without asking the model again.
    if (names && !names->footFound) {
        names->footFound = true;
        names->footJoint = Ctx().E.mdl->GetJointIndex(_Entity, joint);
    }
    const int index = names ? names->footJoint : Ctx().E.mdl->GetJointIndex(_Entity, joint);
    if (index < 0) return;  // no foot of that name: no dust
    const Vec3 at = Ctx().E.mdl->TransformPointByJoint(_Entity, index, {});
    // Looked up after the foot is known to exist. A missing definition is cached as null, which
    // AddPFXOf accepts.
    if (names && !names->dustFound) {
        names->dustFound = true;
        auto def = s_SubClass->ParticlesDefinitions.find(kDust);
        names->dust = def == s_SubClass->ParticlesDefinitions.end() ? nullptr : &def->second;
    }
    // Both branches end in AddPFXOf and differ in who does the lookup. The size of 0.1 is a
    // default that the dust's definition can override.
    if (names) {
        AddPFXOf(names->dust, kDust, size.value_or(0.1), at, std::nullopt, std::nullopt);
    } else {
        AddPFX(kDust, size.value_or(0.1), at);
    }
}

// A null map selects the template's own values.
void CActor::ApplySpecular(const std::map<std::string, std::array<double, 4>, std::less<>>* map) {
    if (!s_SubClass || !HasContext() || _Entity == NoEntity) return;
    MDL& mdl = *Ctx().E.mdl;
    // Without the reset, materials absent from the new map would keep the values of an earlier
    // one.
    mdl.ResetMaterialSpecular(_Entity);
    for (const auto& [material, values] : map ? *map : s_SubClass->Specular)
        mdl.SetMaterialSpecular(_Entity, material, values);
}

void CActor::ApplyFresnel(const std::map<std::string, FresnelDefinition, std::less<>>* map) {
    if (!s_SubClass || !HasContext() || _Entity == NoEntity) return;
    MDL& mdl = *Ctx().E.mdl;
    // There is no reset before this loop, unlike in ApplySpecular: materials absent from the map
    // are not touched.
    for (const auto& [material, f] : map ? *map : s_SubClass->RefractFresnel)
        mdl.SetMaterialRefractFresnel(_Entity, material, f.Refract, f.Fresnel, f.ReflTint, f.RefrTint);
}

CActor::TraceResult CActor::Trace(double length, double angDegrees, bool fixed) {
    TraceResult r;
    if (!HasContext() || !std::isfinite(length) || !std::isfinite(angDegrees)) return r;
    const Engine& E = Ctx().E;
    // The actor's angle is in radians and the argument in degrees. Heading 0 points along +z, so
    // an actor at angle 0 tracing at 90 degrees looks along +x.
    const double a = angle + angDegrees * std::numbers::pi / 180;
    // The ray is level and starts above the ground point: the default sphere size of 0.8 gives a
    // height of 1.68.
    const Vec3 from{_groundx, _groundy + 2.1 * _SphereSize.value_or(0.8), _groundz};
    const Vec3 to{from.x + std::sin(a) * length, from.y, from.z + std::cos(a) * length};
    WORLD::TraceHit hit;
    if (fixed) {
        hit = E.world->LineTraceFixedGeom(from, to);
    } else {
        // The actor's own body is out of the trace; one that was out already stays out.
        const bool own = _Entity != NoEntity && E.entity->IsInIntersectionSolver(_Entity);
        if (own) E.entity->RemoveRagdollFromIntersectionSolver(_Entity);
        hit = E.world->LineTrace(from, to);
        if (own) E.entity->AddToIntersectionSolver(_Entity);
    }
    r.hit = hit.hit;
    if (hit.hit) r.distance = hit.distance;
    r.entity = hit.entity;
    return r;
}

// Measures in the horizontal plane, so the height of p is neither used nor checked. The result is
// -1 when there is no other actor or p is not finite, so callers must test the sign before
// comparing distances.
double CActor::GetNearestActorDist(Vec3 p) const {
    if (!HasContext() || !std::isfinite(p.x) || !std::isfinite(p.z)) return -1;
    double best = -1;
    Ctx().GObjects.Actors([&](const CObject& o) {
        if (&o == this) return;
        const auto& other = static_cast<const CActor&>(o);
        const double d = Dist2D(other.Pos.x, other.Pos.z, p.x, p.z);
        if (best < 0 || d < best) best = d;
    });
    return best;
}

CActor::ClosestJoint CActor::GetClosestJoint(Vec3 p, EntityHandle target) const {
    ClosestJoint best;
    if (!HasContext()) return best;
    const MDL& mdl = *Ctx().E.mdl;
    // Also the outer limit: a joint at this distance or beyond is not chosen, and the default
    // result is returned if none is nearer.
    double bound = 9999;
    for (const char* name : {"r_l_bark", "r_p_bark", "k_szyja", "root"}) {
        const int j = mdl.GetJointIndex(target, name);
        if (j < 0) continue;
        const Vec3 at = mdl.GetJointPos(target, j);
        const double d = Dist3D(at.x, at.y, at.z, p.x, p.y, p.z);
        // The comparison is strict, so of two joints equally near the one earlier in the list is
        // kept.
        if (d < bound) {
            bound = d;
            best = {j, at};
        }
    }
    return best;
}

int CActor::GetAnyJoint() const {
    if (!HasContext() || _Entity == NoEntity) return -1;
    const MDL& mdl = *Ctx().E.mdl;
    int j = mdl.GetJointIndex(_Entity, "root", true);
    if (j >= 0) return j;
    for (const char* name : {"k_ogo", "k_zebra", "k_head"}) {
        j = mdl.GetJointIndex(_Entity, name, true);
        if (j >= 0) return j;
    }
    // The last attempt asks for the root again without the flag used above, and its result is
    // returned even if negative.
    return mdl.GetJointIndex(_Entity, "root");
}

void CActor::StopMovement() {
    // Without a process object the request has no effect. The method is called by its name, so the
    // process must answer to exactly this string.
    if (CObject* p = _proc.get()) p->CallMethod("Stop");
}

void CActor::StartMovement() {
    if (CObject* p = _proc.get()) p->CallMethod("Start");
}

}  // namespace grim
