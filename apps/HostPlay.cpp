// The host's calls that stage scripted play: a monster's walk and a weapon taken by the player.
#include "HostPlay.h"

#include <cmath>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Session.h"
#include "ScriptText.h"

namespace grim::host {

namespace {

// World coordinates beyond this are no place of a level, and keep the path finder's sums exact.
constexpr double kMaxCoordinate = 1e6;

}  // namespace

std::optional<std::string> WalkActorTo(Session& S, const std::vector<std::string>& args) {
    const char* usage = "usage: call CActor:WalkTo NAME X Y Z [run]";
    if (args.size() != 4 && args.size() != 5) return usage;
    if (args.size() == 5 && args[4] != "run") return usage;
    auto* actor = dynamic_cast<CActor*>(S.GObjects.Find(args[0]));
    if (!actor || dynamic_cast<CPlayer*>(actor)) return "there is no actor " + Visible(args[0]);
    double at[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (!ParseFinite(args[1 + i], at[i]) || std::abs(at[i]) > kMaxCoordinate)
            return "a coordinate is a number from -1000000 to 1000000, not " + Visible(args[1 + i]);
    }
    if (actor->_died || !(actor->Health > 0)) return "the actor " + Visible(args[0]) + " is dead";
    if (actor->NeverMove) return "the actor " + Visible(args[0]) + " never moves";
    // The actor answers a walk it will not make with true at times: only a walk set going counts.
    if (!actor->WalkTo(at[0], at[1], at[2], args.size() == 5) || !actor->_isWalking.value_or(false))
        return "the actor " + Visible(args[0]) + " refused the walk";
    return std::nullopt;
}

std::optional<std::string> PlayerTakesWeapon(Session& S, const std::vector<std::string>& args) {
    double slot = 0;
    if (args.size() != 1 || !ParseFinite(args[0], slot) || slot != std::floor(slot) || slot < 1 || slot > 7)
        return "usage: call CPlayer:TakeWeapon SLOT (a slot from 1 to 7)";
    CPlayer* p = S.Player.get();
    if (!p || p->_died) return "there is no live player to take a weapon";
    const int s = static_cast<int>(slot);
    p->EnabledWeapons[s] = DefaultEnabledWeapons().at(s);
    p->Client_OnTakeWeapon(s);
    return std::nullopt;
}

std::optional<std::string> PlayerGetsAmmo(Session& S, const std::vector<std::string>& args) {
    double n = 0;
    if (args.size() != 2 || !ParseFinite(args[1], n) || n != std::floor(n) || n < 0 || n > 999)
        return "usage: call CPlayer:GiveAmmo KIND N (N a whole number from 0 to 999)";
    CPlayer* p = S.Player.get();
    if (!p || p->_died) return "there is no live player to take ammunition";
    const AmmoTable& kinds = CPlayer::s_SubClass().Ammo;
    if (kinds.find(args[0]) == kinds.end()) return "there is no ammunition kind " + Visible(args[0]);
    p->Ammo[args[0]] += n;
    p->CheckMaxAmmo();
    return std::nullopt;
}

std::optional<std::string> PlayerAimsAt(Session& S, const std::vector<std::string>& args) {
    if (args.size() != 1) return "usage: call CPlayer:AimAt NAME";
    CPlayer* p = S.Player.get();
    if (!p || p->_died) return "there is no live player to aim";
    const CObject* o = S.GObjects.Find(args[0]);
    if (!o || o->_Entity == NoEntity || !S.E.entity->Exists(o->_Entity))
        return "there is no object " + Visible(args[0]) + " in the world";
    const Vec3 from = S.E.entity->PO_GetPawnHeadPos(p->_Entity), to = S.E.entity->GetCenter(o->_Entity);
    const Vec3 d{to.x - from.x, to.y - from.y, to.z - from.z};
    const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (!(len > 0) || !std::isfinite(len))
        return "the object " + Visible(args[0]) + " stands where the player looks from";
    // The camera looks down -z at zero angles; a positive pitch looks down.
    constexpr double kDeg = 180 / 3.14159265358979323846;
    S.E.cam->SetAng(std::atan2(d.x, -d.z) * kDeg, -std::asin(d.y / len) * kDeg, 0);
    return std::nullopt;
}

}  // namespace grim::host
