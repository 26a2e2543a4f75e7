// The host's monster operations: see HostMonsters.h.
#include "HostMonsters.h"

#include <cctype>
#include <cmath>

#include "Classes/CActor/CActor.h"
#include "Classes/CPlayer/CPlayer.h"
#include "Main/Definitions.h"
#include "Main/Session.h"
#include "ScriptText.h"

namespace grim {

namespace {

// The cast matters: isalnum is undefined for a negative char, which a byte above 0x7f can be.
bool PlainName(const std::string& s) {
    if (s.empty() || s.size() > 64) return false;
    for (char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

// A name as an error may show it: printable and short.
std::string Shown(const std::string& s) {
    // Cuts first, then puts ? for each control character, so a line break in a name cannot split
    // the message. Bytes from 0x80 up pass unchanged.
    std::string out;
    for (char c : s.substr(0, 64)) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    return out;
}

}  // namespace

// Every check comes before the registry is changed, so an error return adds no object.
std::optional<std::string> SpawnMonster(Session& S, const std::vector<std::string>& args) {
    if (args.size() != 3) return "usage: call Monster:Spawn TEMPLATE NAME DISTANCE";
    const std::string &key = args[0], &name = args[1], &distance = args[2];
    double d = 0;
    if (!host::ParseFinite(distance, d) || d < 1 || d > 100)
        return "a distance is a number from 1 to 100, not " + Shown(distance);
    if (!PlainName(name)) return "a monster's name is 1 to 64 letters, digits and _, not " + Shown(name);
    if (S.GObjects.Find(name)) return "an object named " + name + " already stands";
    // The key is a plain name and ".CActor" before the registry may look for its file.
    const bool plainKey =
        key.size() > 7 && key.compare(key.size() - 7, 7, ".CActor") == 0 && PlainName(key.substr(0, key.size() - 7));
    // The order of the test keeps a key with a slash or a dot in its stem from reaching Find.
    // ".CActor" is 7 characters, so a longer key has a stem: "Abc.CActor" passes with "Abc".
    if (!plainKey || !S.Templates.Find(key)) return "no actor template " + Shown(key);
    CPlayer* p = S.Player.get();
    if (!p && !S.Lev) return "there is neither a player nor a level to stand the monster in";
    auto made = S.Templates.CloneTemplate(key);
    auto* actor = dynamic_cast<CActor*>(made.get());
    // The cast gives null for a template that is not an actor, so one message covers both cases.
    // The clone is dropped on return.
    if (!actor || !actor->AiParams) return Shown(key) + " is no monster with AI parameters";
    // Ahead along the view on the ground plane; straight ahead in z when the view is vertical.
    // Without a player (a dedicated server) the level's start point stands in for him, facing +z.
    double fx = p ? p->ForwardVector.x : 0, fz = p ? p->ForwardVector.z : 1;
    // Scales the ground part of the view to length 1, so that the distance holds when the player
    // looks up or down. A view of x 3, z 4 has length 5 and becomes 0.6, 0.8; at distance 10 the
    // monster stands 6 and 8 away along the axes.
    const double len = std::hypot(fx, fz);
    if (len > 1e-6 && std::isfinite(len)) {
        fx /= len, fz /= len;
    } else {
        fx = 0, fz = 1;
    }
    const Vec3 from = p ? Vec3{p->_groundx, p->_groundy, p->_groundz} : S.Lev->Pos;
    // The height is copied from the starting point, with no regard to the ground at the new spot.
    actor->Pos = {from.x + fx * d, from.y, from.z + fz * d};
    // Both signs are turned, so the monster faces back toward the point it was placed from.
    actor->angle = std::atan2(-fx, -fz);
    // Ownership passes to the registry here. Position and angle are set beforehand, so Apply runs
    // on a monster already placed and registered.
    CObject* added = S.GObjects.Add(name, std::move(made));
    added->Apply();
    return std::nullopt;
}

std::optional<std::string> MonsterStrike(Session& S, const std::vector<std::string>& args) {
    if (args.size() != 1) return "usage: call Monster:Strike ACTOR";
    const std::string& monster = args[0];
    CObject* found = S.GObjects.Find(monster);
    // static_cast checks nothing at run time, so IsActor must be asked first.
    auto* actor = found && found->IsActor() ? static_cast<CActor*>(found) : nullptr;
    if (!actor || !actor->Brain()) return "no monster with a brain named " + Shown(monster);
    if (actor->_died) return "the monster " + Shown(monster) + " is dead";
    if (!actor->ForceAnim("attack", false)) return "the monster " + Shown(monster) + " has no attack";
    return std::nullopt;
}

// The damage goes to the object the monster holds, through that object's own OnDamage, and not to
// the monster. Zero damage is accepted and still delivered.
std::optional<std::string> HitHeld(Session& S, const std::vector<std::string>& args) {
    if (args.size() != 2) return "usage: call Monster:HitHeld ACTOR DAMAGE";
    const std::string& monster = args[0];
    double damage = 0;
    if (!host::ParseFinite(args[1], damage) || damage < 0 || damage > 100000)
        return "a damage is a number from 0 to 100000, not " + Shown(args[1]);
    CObject* found = S.GObjects.Find(monster);
    auto* actor = found && found->IsActor() ? static_cast<CActor*>(found) : nullptr;
    if (!actor) return "no monster named " + Shown(monster);
    CObject* held = actor->_objTakenToThrow.get();
    if (!held) return "the monster " + Shown(monster) + " holds nothing";
    DamageCall hit;
    hit.damage = damage;
    // Null when the session has no player.
    hit.attacker = S.Player.get();
    hit.attackType = AttackTypes::MiniGun;
    // Without an entity there is no position to ask for, and the hit keeps its default point.
    if (held->_Entity != NoEntity) hit.at = S.E.entity->GetPosition(held->_Entity);
    held->OnDamage(hit);
    return std::nullopt;
}

}  // namespace grim
