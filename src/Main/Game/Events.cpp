// The engine's event queue: what the engine reports of the physical world arrives in Game_GetMsg,
// mostly during physics. Explosions damage at once; everything else waits in the session's queue
// for the end of the after-physics tick, except on a multiplayer client, which handles its own
// few kinds at once. Every argument is the engine's, or the server's, and is checked before use.
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"

namespace grim {

namespace {

// Kinds that arrive at Game_GetMsg, by the engine's names.
enum class Arrival : std::uint8_t {
    Queued,        // kept for the dispatch, as `queued` says
    Explosion,     // applied at once
    EntityCreate,  // a multiplayer client's
    EntityDelete,
    POCreate,
};
struct KindRow {
    std::string_view name;
    Arrival arrival;
    MsgKind queued;  // for Arrival::Queued
};
constexpr KindRow kKinds[] = {
    {"COLLISION_WITH_OTHER_ENTITY", Arrival::Queued, MsgKind::Collision},
    {"EXPLOSION", Arrival::Explosion, MsgKind::Collision},
    {"EXPLODEMESH", Arrival::Queued, MsgKind::ExplodeMesh},
    {"IN_DEATH_ZONE", Arrival::Queued, MsgKind::InDeathZone},
    {"BROKEN_GLASS", Arrival::Queued, MsgKind::BrokenGlass},
    {"REGION_ENTERED", Arrival::Queued, MsgKind::RegionEntered},
    {"REGION_LEFT", Arrival::Queued, MsgKind::RegionLeft},
    {"PLAYER_HIT_GROUND", Arrival::Queued, MsgKind::PlayerHitGround},
    {"BREAKABLE_BROKEN", Arrival::Queued, MsgKind::BreakableBroken},
    {"ENTITY_CREATE", Arrival::EntityCreate, MsgKind::Collision},
    {"ENTITY_DELETE", Arrival::EntityDelete, MsgKind::Collision},
    {"PO_CREATE", Arrival::POCreate, MsgKind::Collision},
};

// A hook that keeps sending events from its own dispatch must not hold the frame for ever: one
// pass dispatches at most this many, and drops the rest with a log line.
constexpr std::size_t kMaxEventsPerPass = 1u << 16;

// The longest synchro string a server may send, and the longest text an event keeps.
constexpr std::size_t kMaxSynchroString = 64;
constexpr std::size_t kMaxEventText = 256;

// The arguments of one event as they arrived, read with the checks that outside input needs.
class Args {
public:
    explicit Args(std::span<const EventArg> a) : a_(a) {}
    bool Has(std::size_t n) const { return n >= 1 && n <= a_.size() && a_[n - 1].type != EventArg::Type::Absent; }
    std::optional<double> Number(std::size_t n) const {
        if (!Has(n) || !a_[n - 1].IsNumber() || !std::isfinite(a_[n - 1].number)) return std::nullopt;
        return a_[n - 1].number;
    }
    // A whole number of T (handles, bodies, ids, groups), nothing for anything else.
    // Every whole number up to 2^53 is exact as a double, and every handle and id lies below.
    template <class T>
    std::optional<T> Whole(std::size_t n) const {
        constexpr double kExact = 9007199254740992.0;
        const auto v = Number(n);
        if (!v || !(*v >= -kExact && *v <= kExact)) return std::nullopt;
        const auto whole = static_cast<std::int64_t>(*v);
        if (static_cast<double>(whole) != *v || !std::in_range<T>(whole)) return std::nullopt;
        return static_cast<T>(whole);
    }
    std::optional<EntityHandle> Entity(std::size_t n) const { return Whole<EntityHandle>(n); }
    std::optional<Vec3> Point(std::size_t n) const {
        if (n < 1 || n + 2 > a_.size()) return std::nullopt;
        const EventArg* p = &a_[n - 1];
        if (!p[0].IsNumber() || !p[1].IsNumber() || !p[2].IsNumber()) return std::nullopt;
        const Vec3 v{p[0].number, p[1].number, p[2].number};
        if (!(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))) return std::nullopt;
        return v;
    }
    std::optional<std::string_view> Text(std::size_t n) const {
        if (!Has(n) || !a_[n - 1].IsText()) return std::nullopt;
        return a_[n - 1].text;
    }
    // The argument as the layer's value: nil, a number or a text.
    Value AsValue(std::size_t n) const {
        if (!Has(n)) return Value();
        if (a_[n - 1].IsText()) return Value(a_[n - 1].text.substr(0, kMaxEventText));
        return Value(a_[n - 1].number);
    }

private:
    std::span<const EventArg> a_;
};

// A template key as a server may name one: "Name.CClass", letters, digits and "_" only.
bool IsTemplateKeyForm(std::string_view key) {
    const std::size_t dot = key.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 2 > key.size() || key.find('.', dot + 1) != key.npos)
        return false;
    for (char c : key) {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        if (!word && c != '.') return false;
    }
    return key[dot + 1] == 'C';
}

// A synchro string split at its colon: the key and, after a colon, the parameter.
struct Synchro {
    std::string_view key;
    std::optional<std::string_view> param;
};
// Nothing for a string that is too long, holds a byte outside printable ASCII, has more than one
// colon, or whose key is no template key.
std::optional<Synchro> ParseSynchro(std::string_view s) {
    if (s.empty() || s.size() > kMaxSynchroString) return std::nullopt;
    for (char c : s) {
        if (c < 0x21 || c > 0x7e) return std::nullopt;
    }
    Synchro out{s, std::nullopt};
    if (const std::size_t colon = s.find(':'); colon != s.npos) {
        if (s.find(':', colon + 1) != s.npos) return std::nullopt;
        out.key = s.substr(0, colon);
        out.param = s.substr(colon + 1);
    }
    if (!IsTemplateKeyForm(out.key)) return std::nullopt;
    return out;
}

CollisionReport FillCollision(Vec3 at, Vec3 normal, EntityHandle other, int ownBody, int otherBody, Vec3 own,
                              Vec3 theirs);
void ApplyExplosion(Session& S, std::span<const EventArg> args);
void ClientEvent(Session& S, const KindRow& row, std::span<const EventArg> args);
void DispatchMsg(Session& S, QueuedMsg& m);

}  // namespace

// As the dispatch of a collision decides: the entity's live object when it answers collisions,
// else the level when the entity has no object. A client answers through templates too, found
// by a synchro string that is too dear to read at every step: it hears of every collision.
bool Session::Game_AnswersCollision(EntityHandle e) {
    if (Game.GMode == GModes::MultiplayerClient) return true;
    if (!Game.Active) return false;
    if (const CObject* obj = EntityToObject.Find(e)) return !obj->Killed() && (obj->Answers() & AnswersCollision);
    return Lev && Lev->Hooks->OnCollision;
}

void Session::Game_GetMsg(std::string_view kind, std::span<const EventArg> args) {
    const KindRow* row = nullptr;
    for (const KindRow& r : kKinds) {
        if (r.name == kind) {
            row = &r;
            break;
        }
    }
    CGame& g = Game;
    if (!row) {
        g.Print("engine event of unknown kind \"" + std::string(kind.substr(0, kMaxEventText)) + "\" dropped");
        return;
    }
    const Args a(args);
    const auto drop = [&](const char* why) { g.Print("engine event " + std::string(row->name) + " dropped: " + why); };

    if (g.GMode == GModes::MultiplayerClient) {
        ClientEvent(*this, *row, args);
        return;
    }
    if (!g.Active) return;

    if (row->arrival == Arrival::Explosion) {
        ApplyExplosion(*this, args);
        return;
    }
    if (row->arrival != Arrival::Queued) return;  // a client's kind, which a server gets no use of

    // Read straight into the queue's next entry, which a warm queue has room for; a dropped event
    // gives it back.
    QueuedMsg& m = MsgQueue.emplace_back();
    m.kind = row->queued;
    const auto refuse = [&](const char* why) {
        MsgQueue.pop_back();
        drop(why);
    };
    // #1 is an entity for every queued kind but these two.
    if (m.kind != MsgKind::ExplodeMesh && m.kind != MsgKind::BrokenGlass) {
        const auto e = a.Entity(1);
        if (!e) return refuse("#1 is no entity");
        m.entity = *e;
    }
    switch (m.kind) {
        case MsgKind::Collision: {
            const auto at = a.Point(2), normal = a.Point(5);
            const auto other = a.Entity(8);
            const auto ownBody = a.Whole<int>(9), otherBody = a.Whole<int>(10);
            if (!at || !normal || !other || !ownBody || !otherBody) return refuse("missing or bad arguments #2 to #10");
            Vec3 own, theirs;
            // Read now, before the physics step damps them.
            if (g.GMode == GModes::SingleGame) {
                own = E.physics->GetHavokBodyVelocity(*ownBody);
                theirs = E.physics->GetHavokBodyVelocity(*otherBody);
            } else {
                own = E.entity->GetVelocity(m.entity);
                theirs = E.entity->GetVelocity(*other);
            }
            if (!Finite(own) || !Finite(theirs)) return refuse("a velocity is not finite");
            m.collision = FillCollision(*at, *normal, *other, *ownBody, *otherBody, own, theirs);
            m.at = *at;
            break;
        }
        case MsgKind::ExplodeMesh: {
            const auto group = a.Whole<int>(1);
            const auto at = a.Point(2);
            if (!group || !at) return refuse("missing or bad arguments #1 to #4");
            m.number = *group;
            m.at = *at;
            break;
        }
        case MsgKind::InDeathZone: {
            const auto at = a.Point(2);
            if (!at) return refuse("missing or bad arguments #2 to #4");
            m.at = *at;
            if (const auto zone = a.Text(5)) m.text = std::string(zone->substr(0, kMaxEventText));
            break;
        }
        case MsgKind::BrokenGlass: {
            const auto at = a.Point(1);
            if (!at) return refuse("missing or bad arguments #1 to #3");
            m.at = *at;
            if (a.Has(4))
                m.text = a.Text(4) ? std::string(a.Text(4)->substr(0, kMaxEventText))
                                   : FormatNumber(a.Number(4).value_or(0));
            break;
        }
        case MsgKind::RegionEntered:
            m.arg = a.AsValue(2);
            break;
        case MsgKind::PlayerHitGround: {
            const auto speed = a.Number(2);
            if (!speed) return refuse("#2 is no finite landing speed");
            m.number = *speed;
            break;
        }
        case MsgKind::RegionLeft:
        case MsgKind::BreakableBroken:
            break;
    }
}

namespace {

CollisionReport FillCollision(Vec3 at, Vec3 normal, EntityHandle other, int ownBody, int otherBody, Vec3 own,
                              Vec3 theirs) {
    CollisionReport r;
    r.at = at;
    r.normal = normal;
    r.other = other;
    r.ownBody = ownBody;
    r.otherBody = otherBody;
    r.relVelocity = {own.x - theirs.x, own.y - theirs.y, own.z - theirs.z};
    r.relSpeed = Length(r.relVelocity);
    r.ownSpeed = Length(own);
    r.otherSpeed = Length(theirs);
    return r;
}

void ApplyExplosion(Session& S, std::span<const EventArg> args) {
    const Args a(args);
    CGame& g = S.Game;
    const auto e = a.Entity(1);
    const auto at = a.Point(2);
    if (!e || !at || !a.Has(5)) {
        g.Print("engine event EXPLOSION dropped: missing or bad arguments #1 to #5");
        return;
    }
    CObject* obj = S.EntityToObject.Find(*e);
    if (!obj || obj->Killed() || !obj->HasField("Health")) return;
    const Value id = a.AsValue(5);
    if (obj->_Exploded == id) return;
    obj->_Exploded = id;  // also when no damage follows

    const double damage = a.Number(8).value_or(0);
    if (!(damage > 0) || !obj->TakesDamage()) return;
    if (obj->_GotInstantExplosion && *obj->_GotInstantExplosion == g.Counter) return;

    CObject* attacker = nullptr;
    if (a.Has(6)) {
        if (g.GMode == GModes::SingleGame) {
            if (const auto by = a.Entity(6)) attacker = S.EntityToObject.Find(*by);
        } else if (const auto id6 = a.Whole<int>(6)) {
            attacker = g.FindPlayerByClientID(*id6);
        }
    }
    DamageCall hit;
    hit.damage = damage;
    hit.attacker = attacker;
    hit.attackType = a.Whole<int>(7);
    hit.at = *at;
    hit.msg = "EXPLOSION";
    const CObject* local = S.Player.get();
    // A sticky bomb hurts others half as much unless the local player set it off or is struck.
    if (hit.attackType == AttackTypes::StickyBomb && obj != local && (!attacker || attacker != local)) hit.damage /= 2;
    obj->OnDamage(hit);
}

void ClientEvent(Session& S, const KindRow& row, std::span<const EventArg> args) {
    const std::string_view kind = row.name;
    const Args a(args);
    CGame& g = S.Game;
    const auto e = a.Entity(1);
    if (!e) return;
    const auto drop = [&](const char* why) { g.Print("engine event " + std::string(kind) + " dropped: " + why); };
    // The template that a synchro string names; only loaded templates are looked up, and a
    // string that is not of the form is dropped.
    const auto templateOf = [&](std::optional<std::string_view> text, Synchro& parsed) -> CObject* {
        const auto s = text ? ParseSynchro(*text) : std::nullopt;
        if (!s) {
            drop("no valid synchro string");
            return nullptr;
        }
        parsed = *s;
        return S.Templates.FindLoaded(s->key);
    };
    Synchro parsed;
    if (row.arrival == Arrival::Queued && row.queued == MsgKind::Collision) {
        CObject* target = S.EntityToObject.Find(*e);
        if (!target) {
            const std::string synchro = S.E.entity->GetSynchroString(*e);
            // The whole string names the template, parameter and all: a string with a parameter
            // names none.
            if (synchro.empty() || synchro.size() > kMaxSynchroString || !IsTemplateKeyForm(synchro)) return;
            target = S.Templates.FindLoaded(synchro);
        }
        if (!target || !target->Hooks().Client_OnCollision) return;
        const auto at = a.Point(2), normal = a.Point(5);
        const auto other = a.Entity(8);
        if (!at || !normal || !other) return drop("missing or bad arguments #2 to #8");
        const Vec3 own = S.E.entity->GetVelocity(*e), theirs = S.E.entity->GetVelocity(*other);
        if (!Finite(own) || !Finite(theirs)) return drop("a velocity is not finite");
        const CollisionReport r =
            FillCollision(*at, *normal, *other, a.Whole<int>(9).value_or(0), a.Whole<int>(10).value_or(0), own, theirs);
        target->Hooks().Client_OnCollision(*target, r);
    } else if (row.arrival == Arrival::EntityCreate) {
        if (CObject* t = templateOf(a.Text(2), parsed); t && t->Hooks().Client_OnCreateEntity) {
            // A template sees no game of its own: it is lent this one while its hook makes the effects.
            StockContext* own = t->HasContext() ? &t->Ctx() : nullptr;
            t->SetContext(&S);
            t->Hooks().Client_OnCreateEntity(*t, *e, parsed.param);
            t->SetContext(own);
        }
    } else if (row.arrival == Arrival::EntityDelete) {
        if (CObject* t = templateOf(a.Text(2), parsed); t && t->Hooks().Client_OnDeleteEntity)
            t->Hooks().Client_OnDeleteEntity(*t, *e, parsed.param);
        // The entity's entry goes, the object stays (its owner deletes it).
        if (S.EntityToObject.Find(*e)) S.EntityToObject.Erase(*e);
    } else if (row.arrival == Arrival::POCreate) {
        if (CObject* t = templateOf(a.Text(3), parsed); t && t->Hooks().Client_OnCreatePO)
            t->Hooks().Client_OnCreatePO(*t, *e, a.AsValue(2), parsed.param);
    } else if (row.arrival == Arrival::Queued && row.queued == MsgKind::RegionEntered) {
        CObject* obj = S.EntityToObject.Find(*e);
        if (obj && (obj->Answers() & AnswersEnter)) obj->OnEnter(a.AsValue(2));
    }
}

// Takes out of the entry what the hook is given before it calls the hook: a hook may add events,
// and the queue may move in memory then.
void DispatchMsg(Session& S, QueuedMsg& m) {
    CObject* obj = m.entity != NoEntity ? S.EntityToObject.Find(m.entity) : nullptr;
    const unsigned answers = obj ? obj->Answers() : 0;
    switch (m.kind) {
        case MsgKind::Collision: {
            const CollisionReport r = m.collision;
            if (obj) {
                if (!obj->Killed() && (answers & AnswersCollision)) obj->OnCollision(r);
            } else if (S.Lev && S.Lev->Hooks->OnCollision && r.ownSpeed > r.otherSpeed) {
                // A piece of the level reports: the level hears of it when that piece is the faster.
                S.Lev->Hooks->OnCollision(*S.Lev, r.at, r.other, r.ownBody, m.entity);
            }
            break;
        }
        case MsgKind::ExplodeMesh:
            if (S.Lev && S.Lev->Hooks->OnExplodeMesh)
                S.Lev->Hooks->OnExplodeMesh(*S.Lev, static_cast<int>(m.number), m.at);
            break;
        case MsgKind::InDeathZone: {
            const std::string zone = std::move(m.text).value_or(std::string());
            // Reported once: the object's own code switches the test on again when it needs it.
            S.E.entity->EnableDeathZoneTest(m.entity, false);
            if (answers & AnswersDeathZone) obj->InDeathZone(m.at, zone);
            break;
        }
        case MsgKind::BrokenGlass: {
            const std::optional<std::string> tag = std::move(m.text);
            S.Game.OnBrokenGlass(m.at, tag);
            break;
        }
        case MsgKind::RegionEntered:
            if (answers & AnswersEnter) obj->OnEnter(Value(std::move(m.arg)));
            break;
        case MsgKind::PlayerHitGround:
            if (answers & AnswersHitGround) obj->OnHitGround(m.number);
            break;
        case MsgKind::BreakableBroken:
            if ((answers & AnswersBreak) && !obj->_OnBreakRemoved) {
                // Marked first: the break may report itself again from inside its own hook.
                obj->_OnBreakRemoved = true;
                obj->OnBreak();
            }
            break;
        case MsgKind::RegionLeft:
            break;
    }
}

}  // namespace

void CGame::ExecMsgQueue() {
    std::vector<QueuedMsg>& q = S.MsgQueue;
    // By index: a hook may add events (they are dispatched in this pass, after the others) or
    // clear the level (which empties the queue).
    std::size_t i = 0;
    for (; i < q.size() && i < kMaxEventsPerPass; ++i) DispatchMsg(S, q[i]);
    if (i < q.size()) Print(std::to_string(q.size() - i) + " engine events beyond one pass's limit dropped");
    q.clear();
}

void CGame::OnBrokenGlass(Vec3 at, const std::optional<std::string>& tag) {
    // Panes breaking together carry one tag and make one effect.
    if (tag && _lastfrm && *tag == *_lastfrm) return;
    S.E.sound->Play3D("impacts/glass_crack", at, 100, 150);
    const int variant = static_cast<int>(std::floor(S.FRand(1, 4)));
    S.E.sound->Play3D("impacts/glass_pause_" + std::to_string(std::clamp(variant, 1, 3)), at, 100, 150);
    const EntityHandle fx = S.AddPFX("FX_BrokenGlass", 1, at);
    S.ParticleFXArray.push_back(fx);
    _lastfrm = tag;
}

}  // namespace grim
