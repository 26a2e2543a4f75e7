// Readers of an actor template's data tables into the typed records that its copies share.
#include "Classes/CActor/ActorData.h"

#include <cmath>
#include <limits>

namespace grim {

namespace {

// Events carry at most seven arguments after their time and method.
constexpr std::size_t kMaxEventArgs = 7;

// A NaN or an infinity counts as absent here, just as a value of another kind does, so the range
// tests and casts further down work on finite numbers.
std::optional<double> Number(const Value& v) {
    if (v.IsNumber() && std::isfinite(v.AsNumber())) return v.AsNumber();
    return std::nullopt;
}

// An empty string is accepted here and comes back as a set optional; Name below is the stricter
// reader that refuses it.
std::optional<std::string> String(const Value& v) {
    if (v.IsString()) return v.AsString();
    return std::nullopt;
}

// A stock vector: a list {x, y, z} or a record {X = .., Y = .., Z = ..}.
std::optional<Vec3> Vector(const Value& v) {
    const Table* t = v.AsTable();
    if (!t) return std::nullopt;
    // The list form is tried first and needs all three numbers. A list {1, 2} falls through to the
    // X, Y, Z keys and, lacking those too, gives nothing; the two forms are not mixed.
    auto x = Number(t->At(1)), y = Number(t->At(2)), z = Number(t->At(3));
    if (x && y && z) return Vec3{*x, *y, *z};
    x = Number(t->Get("X")), y = Number(t->Get("Y")), z = Number(t->Get("Z"));
    if (x && y && z) return Vec3{*x, *y, *z};
    return std::nullopt;
}

// A colour record {R = .., G = .., B = ..}.
Vec3 Colour(const Value& v) {
    const Table* t = v.AsTable();
    if (!t) return {};
    // A missing channel is 0, so {R = 1} reads as (1, 0, 0). A value that is no table gives a
    // default Vec3, with no warning.
    return {Number(t->Get("R")).value_or(0), Number(t->Get("G")).value_or(0), Number(t->Get("B")).value_or(0)};
}

// A value that is no table gives an empty list without a warning, so a caller that must tell
// absent from empty has to test for the table itself, as the DeathJoints reader does. Entries that
// are passed over leave no gap: {"a", 5, "b"} gives a, b.
std::vector<std::string> Strings(const Value& v, const std::string& where, const DataWarn& warn) {
    std::vector<std::string> out;
    const Table* t = v.AsTable();
    if (!t) return out;
    for (std::size_t i = 0; i < t->list.size(); ++i) {
        if (auto s = String(t->list[i])) {
            out.push_back(*s);
        } else {
            // The warning counts from 1, as the data's own lists do, while `i` counts from 0.
            warn(where + " " + std::to_string(i + 1) + " is no name; passed over");
        }
    }
    return out;
}

// An event record {time, method, args...}.
std::optional<AnimEvent> Event(const Value& v, const std::string& where, const DataWarn& warn) {
    // A value that is no table takes the same way out as a record without a time, so both end in
    // the one warning and the event is dropped.
    const Table* t = v.AsTable();
    const auto time = t ? Number(t->At(1)) : std::nullopt;
    if (!time || *time < 0) {
        warn(where + " has no time of 0 or more; passed over");
        return std::nullopt;
    }
    AnimEvent e;
    e.time = *time;
    if (auto m = String(t->At(2))) e.method = *m;  // no method: the walk passes it over
    // Arguments start at position 3, after time and method. The second test stops the loop at
    // position 9, so a record of 12 entries keeps positions 3 to 9 as its seven arguments and the
    // rest are left out.
    for (std::size_t i = 3; i <= t->list.size() && i < 3 + kMaxEventArgs; ++i) e.args.push_back(t->At(i));
    return e;
}

// The events keep the order of the data; nothing here sorts them by time. One bad event is dropped
// and the others stay.
std::vector<AnimEvent> Events(const Value& v, const std::string& where, const DataWarn& warn) {
    std::vector<AnimEvent> out;
    const Table* t = v.AsTable();
    if (!t) return out;
    for (std::size_t i = 0; i < t->list.size(); ++i) {
        if (auto e = Event(t->list[i], where + " event " + std::to_string(i + 1), warn)) out.push_back(std::move(*e));
    }
    return out;
}

// Reads by position: 1 speed, 2 moving curve, 3 events, 4 blend time, 5 move with animation. A
// speed or blend that is missing, or is warned about, stays an empty optional; the default named
// in the warning is not stored in the record.
AnimRecord Animation(const std::string& name, const Table& t, const DataWarn& warn) {
    AnimRecord r;
    const std::string where = "animation " + name;
    if (!t.At(1).IsNil()) {
        r.speed = Number(t.At(1));
        if (!r.speed) warn(where + ": speed is no number; 1 is taken");
    }
    // The length of the list is tested, not the value, so a longer list whose second entry is nil
    // still counts as having one. `movingCurve` alone could not tell that case from a list that
    // ends after the speed.
    r.hasMovingCurveEntry = t.list.size() >= 2;
    r.movingCurve = t.At(2);
    r.events = Events(t.At(3), where, warn);
    if (!t.At(4).IsNil()) {
        r.blend = Number(t.At(4));
        if (!r.blend || *r.blend < 0) {
            warn(where + ": blend time is no number of 0 or more; 0.201 is taken");
            // A negative number has already been stored at this point. Without the reset, a blend
            // of -0.5 would stay in the record although the warning says that 0.201 is taken.
            r.blend.reset();
        }
    }
    r.moveWithAnimation = t.At(5).Truthy();
    return r;
}

// The numbers stay optional, so a playChance of 0 in the data remains distinct from one that is
// missing. A value of the wrong kind reads as missing, without a warning.
SoundDefinition Sound(const Table& t, const std::string& where, const DataWarn& warn) {
    SoundDefinition d;
    d.samples = Strings(t.Get("samples"), where + " sample", warn);
    d.disablePitch = t.Get("disablePitch").Truthy();
    d.playChance = Number(t.Get("playChance"));
    d.dist1 = Number(t.Get("dist1"));
    d.dist2 = Number(t.Get("dist2"));
    d.joint = String(t.Get("joint"));
    d.loop = t.Get("loop").Truthy();
    return d;
}

ParticleDefinition Particle(const Table& t, const std::string& where, const DataWarn& warn) {
    ParticleDefinition d;
    if (auto p = String(t.Get("pfx"))) {
        d.pfx = *p;
    } else {
        // The definition is still returned, with an empty `pfx`, and so still gets its entry in
        // the map under its name. Rows of bindFX without a name are dropped instead.
        warn(where + " names no pfx");
    }
    d.scale = Number(t.Get("scale"));
    d.joint = String(t.Get("joint"));
    d.offset = Vector(t.Get("offset"));
    d.rotateWithJoint = t.Get("rotateWithJoint").Truthy();
    d.rotateWithJointOffset = Vector(t.Get("rotateWithJointOffset"));
    return d;
}

// Walks the named entries of a table that are tables themselves.
template <class F>
void ForEachRecord(const Value& v, const std::string& what, const DataWarn& warn, F&& f) {
    const Table* t = v.AsTable();
    if (!t) {
        // Nil means that the data has no such table, which is no mistake and stays silent; another
        // kind of value is reported.
        if (!v.IsNil()) warn(what + " is no table; passed over");
        return;
    }
    // The walk covers the named fields. Positional entries are held in `list`, so they are neither
    // read nor reported here.
    for (const auto& [name, entry] : t->fields) {
        if (const Table* e = entry.AsTable()) {
            f(name, *e);
        } else {
            warn(what + " " + name + " is no table; passed over");
        }
    }
}

std::optional<RagdollCollisionSet> CollisionSet(const Value& v, const std::string& where, const DataWarn& warn) {
    const Table* t = v.AsTable();
    // Nothing is returned rather than an empty set, so that a template without this table can be
    // told from one whose table lists no bones.
    if (!t) return std::nullopt;
    RagdollCollisionSet set;
    set.MinTime = Number(t->Get("MinTime")).value_or(0);
    set.MinStren = Number(t->Get("MinStren")).value_or(0);
    if (const Table* rows = t->Get("Bones").AsTable()) {
        for (std::size_t i = 0; i < rows->list.size(); ++i) {
            const Table* r = rows->list[i].AsTable();
            // A row that is no table leaves `r` null. The test before each read keeps it from
            // being followed, and such a row then fails in the same way as one without a joint.
            const auto joint = r ? String(r->At(1)) : std::nullopt;
            if (!joint) {
                warn(where + " bone " + std::to_string(i + 1) + " has no joint; passed over");
                continue;
            }
            set.Bones.push_back({*joint, String(r->At(2)), r->At(3).Truthy()});
        }
    }
    return set;
}

// The body's part of the model data: head tracking limits, hits, falling, death joints, ragdoll
// bones and the gib model's effects.
void ReadBodyData(ActorSubClass& s, const Table& t, const DataWarn& warn) {
    // The same key is read twice: here as the angle, and in ReadActorSubClass as a switch.
    // `rotateHead = 45` gives the angle 45 and turns the switch on; `rotateHead = true` turns the
    // switch on and leaves the angle empty.
    s.rotateHeadAngle = Number(t.Get("rotateHead"));
    s.rotateHeadMaxSpeed = Number(t.Get("rotateHeadMaxSpeed")).value_or(0);
    s.Falling = Strings(t.Get("Falling"), "falling animation", warn);
    s.Hits = Strings(t.Get("Hits"), "hit animation", warn);
    // The optional is set just when the data holds a table, so an empty table gives a set but
    // empty list and a missing one leaves it unset.
    if (t.Get("DeathJoints").AsTable()) s.DeathJoints = Strings(t.Get("DeathJoints"), "death joint", warn);
    // Both spellings are taken together: {"head", arm = true, leg = false} gives head and arm. The
    // list must be read first, because its assignment replaces the vector to which the loop
    // appends. A joint named in both ways appears twice.
    if (const Table* nb = t.Get("notBleedingJoints").AsTable()) {
        s.notBleedingJoints = Strings(t.Get("notBleedingJoints"), "not bleeding joint", warn);
        for (const auto& [name, on] : nb->fields) {
            if (on.Truthy()) s.notBleedingJoints.push_back(name);
        }
    }
    s.ragdollJoint = String(t.Get("ragdollJoint"));
    s.gibFX = String(t.Get("gibFX"));
    s.gibShader = String(t.Get("gibShader"));
    s.CollidableRagdoll = t.Get("CollidableRagdoll").Truthy();
    s.RagdollCollisions = CollisionSet(t.Get("RagdollCollisions"), "RagdollCollisions", warn);
    s.RagdollCollisionsGib = CollisionSet(t.Get("RagdollCollisionsGib"), "RagdollCollisionsGib", warn);
    if (const Table* rows = t.Get("GibEmitters").AsTable()) {
        for (std::size_t i = 0; i < rows->list.size(); ++i) {
            const Table* r = rows->list[i].AsTable();
            const auto joint = r ? String(r->At(1)) : std::nullopt;
            const auto effect = r ? String(r->At(2)) : std::nullopt;
            if (!joint || !effect) {
                warn("GibEmitters " + std::to_string(i + 1) + " needs a joint and an effect; passed over");
                continue;
            }
            // The third entry is kept as the raw Value, of whatever kind the data gives, and is
            // not checked here.
            s.GibEmitters.push_back({*joint, *effect, r->At(3)});
        }
    }
    s.GibExplosionStrength = Number(t.Get("GibExplosionStrength"));
    s.GibExplosionRange = Number(t.Get("GibExplosionRange"));
    s.GibExplosionDeltaY = Number(t.Get("GibExplosionDeltaY"));
}

}  // namespace

// The record is filled through a writable pointer and becomes const on return, so every write to
// it has to happen before then. A wrong entry costs that entry or its default, not the whole
// record; null comes back just when `v` is no table.
std::shared_ptr<const ActorSubClass> ReadActorSubClass(const Value& v, const DataWarn& warn) {
    const Table* t = v.AsTable();
    if (!t) return nullptr;
    auto s = std::make_shared<ActorSubClass>();
    // A deep copy, so that later changes to the data's table do not show up in the record that the
    // copies of the template share.
    s->raw = v.DeepCopy();
    ForEachRecord(t->Get("Animations"), "animation", warn, [&](const std::string& name, const Table& e) {
        s->Animations.emplace(name, Animation(name, e, warn));
    });
    if (const Table* b = t->Get("SoundsDefinitionsBindings").AsTable()) {
        // A binding whose value is no table still gets its entry, with an empty list of events.
        for (const auto& [name, list] : b->fields)
            s->SoundsDefinitionsBindings.emplace(name, Events(list, "sound binding " + name, warn));
    }
    if (const Table* rows = t->Get("bindFX").AsTable()) {
        for (std::size_t i = 0; i < rows->list.size(); ++i) {
            const Table* r = rows->list[i].AsTable();
            // A row reads {effect, scale, joint, x, y, z}. {"fx", 2, "root", 0, 1} gives scale 2
            // and offset (0, 1, 0); a missing scale is 1 and a missing coordinate is 0.
            const auto name = r ? String(r->At(1)) : std::nullopt;
            const auto joint = r ? String(r->At(3)) : std::nullopt;
            if (!name || !joint) {
                warn("bindFX " + std::to_string(i + 1) + " needs an effect and a joint; passed over");
                continue;
            }
            s->bindFX.push_back(
                {*name,
                 Number(r->At(2)).value_or(1),
                 *joint,
                 {Number(r->At(4)).value_or(0), Number(r->At(5)).value_or(0), Number(r->At(6)).value_or(0)}});
        }
    }
    s->bindFXkeepScale = Number(t->Get("bindFXkeepScale"));
    if (const Table* trails = t->Get("Trails").AsTable()) {
        for (std::size_t i = 0; i < trails->list.size(); ++i) {
            const Table* r = trails->list[i].AsTable();
            const auto name = r ? String(r->Get("name")) : std::nullopt;
            // The name is what a trail cannot do without. One with a name but no joints is kept,
            // with an empty joint list.
            if (!name) {
                warn("trail " + std::to_string(i + 1) + " has no name; passed over");
                continue;
            }
            s->Trails.push_back({*name, Strings(r->Get("joints"), "trail joint", warn)});
        }
    }
    if (const Table* l = t->Get("BindLight").AsTable()) {
        auto key = String(l->Get("template"));
        auto joint = String(l->Get("joint"));
        if (key && joint) {
            s->BindLight = BindLightDefinition{*key, *joint};
        } else {
            warn("BindLight needs a template and a joint; passed over");
        }
    }
    // The pairs go into a vector, so their order and any repeated names are kept as the data gives
    // them.
    if (const Table* x = t->Get("xchgTextures").AsTable()) {
        for (std::size_t i = 0; i < x->list.size(); ++i) {
            const Table* p = x->list[i].AsTable();
            auto a = p ? String(p->At(1)) : std::nullopt;
            auto b = p ? String(p->At(2)) : std::nullopt;
            if (a && b) {
                s->xchgTextures.emplace_back(*a, *b);
            } else {
                warn("xchgTextures " + std::to_string(i + 1) + " is no pair of names; passed over");
            }
        }
    }
    s->SoundDir = String(t->Get("SoundDir"));
    s->rotateHead = t->Get("rotateHead").Truthy();
    s->rotateHeadBone = String(t->Get("rotateHeadBone"));
    s->rotateHeadRight = Vector(t->Get("rotateHeadRight"));
    s->rotateHeadLeft = Vector(t->Get("rotateHeadLeft"));
    s->rotateHeadCoords = Vector(t->Get("rotateHeadCoords"));
    s->rotateHeadCoordsAdd = Vector(t->Get("rotateHeadCoordsAdd"));
    ForEachRecord(t->Get("SoundsDefinitions"), "sound", warn, [&](const std::string& name, const Table& e) {
        s->SoundsDefinitions.emplace(name, Sound(e, "sound " + name, warn));
    });
    ForEachRecord(t->Get("ParticlesDefinitions"), "effect", warn, [&](const std::string& name, const Table& e) {
        s->ParticlesDefinitions.emplace(name, Particle(e, "effect " + name, warn));
    });
    ForEachRecord(t->Get("Specular"), "specular", warn, [&](const std::string& name, const Table& e) {
        std::array<double, 4> values{};
        // The data counts from 1 and the array from 0. A short list is filled up with zeros: {0.5,
        // 0.2} gives 0.5, 0.2, 0, 0.
        for (std::size_t i = 0; i < 4; ++i) values[i] = Number(e.At(i + 1)).value_or(0);
        s->Specular.emplace(name, values);
    });
    ForEachRecord(t->Get("RefractFresnel"), "fresnel", warn, [&](const std::string& name, const Table& e) {
        s->RefractFresnel.emplace(
            name, FresnelDefinition{Number(e.Get("Refract")).value_or(0), Number(e.Get("Fresnel")).value_or(0),
                                    Colour(e.Get("ReflTint")), Colour(e.Get("RefrTint"))});
    });
    s->rotate45L = String(t->Get("rotate45L"));
    s->rotate45R = String(t->Get("rotate45R"));
    s->rotate90L = String(t->Get("rotate90L"));
    s->rotate90R = String(t->Get("rotate90R"));
    s->Ambients = Strings(t->Get("Ambients"), "ambient", warn);
    ReadBodyData(*s, *t, warn);
    return s;
}

std::shared_ptr<const ActorPhysics> ReadActorPhysics(const Value& v, const DataWarn& warn) {
    const Table* t = v.AsTable();
    if (!t) return nullptr;
    auto p = std::make_shared<ActorPhysics>();
    p->raw = v.DeepCopy();
    if (auto b = Number(t->Get("BodyType"))) {
        // The range is tested before the cast, since casting a double that does not fit an int is
        // undefined. The floor test refuses fractions: 2.5 is warned about and not cut down to 2.
        if (*b >= 0 && *b <= 1000 && *b == std::floor(*b)) {
            p->BodyType = static_cast<int>(*b);
        } else {
            warn("BodyType is no body type; the default is taken");
        }
    }
    // These stay empty when the data has no finite number for them, so that whoever applies the
    // record can tell a given 0 from no setting. No range is tested here.
    p->BodyScale = Number(t->Get("BodyScale"));
    p->Mass = Number(t->Get("Mass"));
    p->Friction = Number(t->Get("Friction"));
    p->Restitution = Number(t->Get("Restitution"));
    p->RagdollFriction = Number(t->Get("RagdollFriction"));
    p->InertiaTensorMultiplier = Number(t->Get("InertiaTensorMultiplier"));
    return p;
}

namespace {

// A number of the table within [lo, hi]; one outside, or of another kind, is passed over.
std::optional<double> Bounded(const Table& t, const char* key, double lo, double hi, const DataWarn& warn) {
    const Value& v = t.Get(key);
    // An absent key is no mistake, so it returns before the warning. ReadGun depends on this: its
    // `note` marks the whole gun as bad whenever it is called.
    if (v.IsNil()) return std::nullopt;
    auto n = Number(v);
    // Both limits are included, and a number outside them is refused, not clamped: with [0, 180],
    // 180 passes and 200 gives nothing.
    if (n && *n >= lo && *n <= hi) return n;
    warn(std::string(key) + ": not a number in [" + std::to_string(lo) + ", " + std::to_string(hi) + "]; passed over");
    return std::nullopt;
}

std::optional<std::string> Name(const Table& t, const char* key, const DataWarn& warn) {
    const Value& v = t.Get(key);
    if (v.IsNil()) return std::nullopt;
    // An empty string counts as a wrong value and is warned about, which String would let through.
    if (v.IsString() && !v.AsString().empty()) return v.AsString();
    warn(std::string(key) + ": not a name; passed over");
    return std::nullopt;
}

std::optional<Vec3> Offset(const Table& t, const char* key, const DataWarn& warn) {
    const Value& v = t.Get(key);
    if (v.IsNil()) return std::nullopt;
    auto o = Vector(v);
    // Each coordinate is also held to 10000 either way, so {0, 20000, 0} is passed over although
    // it is finite.
    if (o && std::abs(o->x) <= 1e4 && std::abs(o->y) <= 1e4 && std::abs(o->z) <= 1e4) return o;
    warn(std::string(key) + ": not a vector of finite numbers; passed over");
    return std::nullopt;
}

std::optional<GunRecord> ReadGun(const Value& v, const DataWarn& warn) {
    // No weapon at all is a normal case and stays silent; a weapon of another kind than a table is
    // reported.
    if (v.IsNil()) return std::nullopt;
    const Table* g = v.AsTable();
    if (!g) {
        warn("weapon: not a table; passed over");
        return std::nullopt;
    }
    // A gun with any value out of its range is not used at all: a shot from half a record would
    // be no shot the designer meant.
    bool bad = false;
    // Stands in for `warn` in the readers below: it puts "weapon." before the key and records the
    // failure in `bad`. A new field of the gun must be read with `note`, not `warn`, or a wrong
    // value in it would no longer reject the gun.
    const DataWarn note = [&](const std::string& m) {
        bad = true;
        warn("weapon." + m);
    };
    GunRecord r;
    // The fallback covers a missing key. It is put in for a bad value too, but `bad` is then set
    // and the record does not leave this function.
    r.spreadAngle = Bounded(*g, "spreadAngle", 0, 180, note).value_or(0);
    // A missing key does not set `bad`, so a gun may be returned with this field empty, and its
    // user has to test the field before reading it.
    r.maxDist = Bounded(*g, "maxDist", 0.001, 1e5, note);
    if (auto n = Bounded(*g, "bulletsPerShot", 1, 100, note)) {
        // Bounded lets fractions through, so 2.5 gets this far and is refused here, which rejects
        // the gun. The cast is sound because the number is already within 1 to 100.
        if (*n == std::floor(*n)) {
            r.bulletsPerShot = static_cast<int>(*n);
        } else {
            note("bulletsPerShot: not a whole number; passed over");
        }
    }
    r.damagePerBullet = Bounded(*g, "damagePerBullet", 0, 1e6, note);
    r.PO_HitForce = Bounded(*g, "PO_HitForce", 0, 1e7, note).value_or(0);
    r.maxYaw = Bounded(*g, "maxYaw", 0, 180, note);
    r.maxPitch = Bounded(*g, "maxPitch", 0, 90, note);
    r.fireParticle = Name(*g, "fireParticle", note);
    r.fireParticleSize = Bounded(*g, "fireParticleSize", 0, 100, note).value_or(1);
    // Assigned just when the data names one, so that the default name set in GunRecord otherwise
    // stays.
    if (auto p = Name(*g, "bulletHitWallParticle", note)) r.bulletHitWallParticle = *p;
    r.bulletHitWallParticleSize = Bounded(*g, "bulletHitWallParticleSize", 0, 100, note).value_or(0.5);
    // Tested after the last field and not at the first failure, so that one reading reports every
    // bad value of the gun.
    if (bad) {
        warn("weapon: the gun record is passed over");
        return std::nullopt;
    }
    return r;
}

// Apart from the gun, each entry here stands alone: it is read with the plain `warn`, and a bad
// one leaves just its own field empty. The keys lie in the AI table itself, beside the ones that
// ReadActorAiParams reads.
void ReadAttackParams(const Table& t, ActorAiParams& a, const DataWarn& warn) {
    a.weapon = ReadGun(t.Get("weapon"), warn);
    a.weaponBindPos = Name(t, "weaponBindPos", warn);
    a.weaponBindPosShift = Offset(t, "weaponBindPosShift", warn);
    a.secondWeaponBindPos = Name(t, "secondWeaponBindPos", warn);
    a.secondWeaponBindPosShift = Offset(t, "secondWeaponBindPosShift", warn);
    a.weaponDamage = Bounded(t, "weaponDamage", 0, 1e6, warn);
    a.weaponRange = Bounded(t, "weaponRange", 0, 1e4, warn);
    a.attackRangeAngle = Bounded(t, "attackRangeAngle", 0, 360, warn);
    a.ThrowableItem = Name(t, "ThrowableItem", warn);
    a.throwItemBindTo = Name(t, "throwItemBindTo", warn);
    a.throwItemBindToOffset = Offset(t, "throwItemBindToOffset", warn);
    a.hideMesh = Name(t, "hideMesh", warn);
    a.throwDeltaY = Bounded(t, "throwDeltaY", -1e3, 1e3, warn);
    a.throwMaxAngleYawDiff = Bounded(t, "throwMaxAngleYawDiff", 0, 180, warn);
    a.throwMaxAnglePitchDiff = Bounded(t, "throwMaxAnglePitchDiff", 0, 90, warn);
    // The lower limit keeps out a speed of zero, as well as negative ones.
    a.throwVelocity = Bounded(t, "throwVelocity", 0.001, 1e3, warn);
    // The limits stop short of 90 degrees either way, so a throw straight up or down is passed
    // over.
    a.throwAngle = Bounded(t, "throwAngle", -89.9, 89.9, warn);
    a.throwDistMinus = Bounded(t, "throwDistMinus", -1e4, 1e4, warn);
    a.throwAngularVelocitySpeed = Bounded(t, "throwAngularVelocitySpeed", -1e4, 1e4, warn);
    a.escapeAfterThrowTime = Bounded(t, "escapeAfterThrowTime", 0, 1e4, warn);
}

}  // namespace

std::shared_ptr<const ActorAiParams> ReadActorAiParams(const Value& v, const DataWarn& warn) {
    const Table* t = v.AsTable();
    if (!t) return nullptr;
    auto a = std::make_shared<ActorAiParams>();
    a->raw = v.DeepCopy();
    a->aiGoals = Strings(t->Get("aiGoals"), "goal", warn);
    a->alwaysSee = t->Get("alwaysSee").Truthy();
    // The view numbers fall back to 0, so a missing one and a given 0 look the same afterwards.
    // `attackRange` below stays optional and keeps the two apart.
    a->viewDistance = Number(t->Get("viewDistance")).value_or(0);
    a->viewDistance360 = Number(t->Get("viewDistance360")).value_or(0);
    a->viewAngle = Number(t->Get("viewAngle")).value_or(0);
    a->viewAnglePitch = Number(t->Get("viewAnglePitch")).value_or(0);
    a->attackRange = Number(t->Get("attackRange"));
    a->updateSpeed = Number(t->Get("updateSpeed")).value_or(0);
    a->huntPlayer = t->Get("huntPlayer").Truthy();
    a->seeThruWalls = t->Get("seeThruWalls").Truthy();
    a->forceRotateHead = t->Get("forceRotateHead").Truthy();
    a->madonnaFX = t->Get("madonnaFX").Truthy();
    a->walkArea = String(t->Get("walkArea"));
    a->walkStep = Number(t->Get("walkStep"));
    a->immortalBodiesCounter = Number(t->Get("immortalBodiesCounter"));
    ReadAttackParams(*t, *a, warn);
    return a;
}

// Built once, on the first call, and shared from then on; the reference stays valid because the
// pointer is static. ActorFrame starts its `s_SubClass` with this record, so a new actor has model
// data to read before a template sets its own.
const std::shared_ptr<const ActorSubClass>& EmptyActorSubClass() {
    static const std::shared_ptr<const ActorSubClass> empty = [] {
        auto s = std::make_shared<ActorSubClass>();
        Value raw = Value::NewTable();
        // The raw table gets this key as well, so that code reading `raw` finds an empty table
        // under it and not nil.
        raw.AsTable()->Set("SoundsDefinitions", Value::NewTable());
        s->raw = raw;
        return std::shared_ptr<const ActorSubClass>(std::move(s));
    }();
    return empty;
}

// Builds a new table on each call, so changing the result does not touch the registered bones. The
// rows come out in rising joint order because std::map is walked by key.
Value BoneDataValue(const BoneCollisionData& bones) {
    Value rows = Value::NewTable();
    for (const auto& [joint, data] : bones) {
        const auto& [sound, bleeds] = data;
        // A missing sound is written as nil and not left out, so that `bleeds` stays in third
        // place: joint 4 without a sound that bleeds gives {4, nil, true}.
        rows.AsTable()->list.push_back(Value::List({joint, sound ? Value(*sound) : Value(), bleeds}));
    }
    return rows;
}

}  // namespace grim
