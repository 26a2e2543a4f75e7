// The stone golem's march on the boss and its blow: see StoneGolem.h.
#include "Templates/Monsters/StoneGolem/StoneGolem.h"

#include <cmath>

#include "Main/Definitions.h"
#include "Main/GameContext.h"

namespace grim {

namespace {

// Sends one actor against the nearest living boss. The goal looks the boss up afresh on each call,
// walks until the boss's edge is in reach, then turns and plays the attack animation; the damage
// comes from Strike, which looks up and measures again by the same rule.
StoneGolem* GolemOf(CAiBrain& brain) {
    return dynamic_cast<StoneGolem*>(brain.Objactor());
}

// weaponRange goes before attackRange. A chosen value that is not finite gives 2 and does not fall
// back to the other.
double Reach(const CActor& a) {
    if (!a.AiParams) return 2;
    const auto r = a.AiParams->weaponRange ? a.AiParams->weaponRange : a.AiParams->attackRange;
    return r && std::isfinite(*r) ? *r : 2;
}

const std::string kAttack = "attack";

}  // namespace

StoneGolem::StoneGolem() {
    _CustomAiStates.emplace_back(std::make_unique<GolemAttackGoal>());
}

CActor* StoneGolem::Boss() const {
    if (!HasContext()) return nullptr;
    CActor* best = nullptr;
    double nearest = INFINITY;
    Ctx().GObjects.Actors([&](CObject& o) {
        auto& a = static_cast<CActor&>(o);
        // The negated test also rules out a health that is not a number.
        if (!a.IsBoss || a._died || !(a.Health > 0)) return;
        const double d = Dist2D(a._groundx, a._groundz, _groundx, _groundz);
        if (d < nearest) nearest = d, best = &a;
    });
    return best;
}

// The boss may have died or moved since the swing began, so target and distance are checked anew.
// With a reach of 2 and an edge of 5, the blow lands up to 7 from the centre.
void StoneGolem::Strike() {
    CActor* boss = Boss();
    if (!boss || !HasContext() || _died) return;
    // The boss's body is large: its reach is measured to its edge, not to its centre.
    const double edge = Ctx().E.entity->PO_GetMaxSphereRay(boss->_Entity);
    if (Dist2D(boss->_groundx, boss->_groundz, _groundx, _groundz) > Reach(*this) + edge) return;
    DamageCall blow;
    blow.damage = AiParams && AiParams->weaponDamage ? *AiParams->weaponDamage : 0;
    blow.attacker = this;
    blow.attackType = AttackTypes::AIClose;
    blow.at = boss->Pos;
    boss->OnDamage(blow);
}

double GolemAttackGoal::Evaluate(CAiBrain& brain) {
    StoneGolem* g = GolemOf(brain);
    return g && g->Boss() ? 0.6 : 0;
}

void GolemAttackGoal::OnUpdate(CAiBrain& brain) {
    StoneGolem* g = GolemOf(brain);
    CActor* boss = g ? g->Boss() : nullptr;
    if (!boss || !g->HasContext()) return;
    const double edge = g->Ctx().E.entity->PO_GetMaxSphereRay(boss->_Entity);
    const double d = Dist2D(boss->_groundx, boss->_groundz, g->_groundx, g->_groundz);
    const Vec3 at{boss->_groundx, boss->_groundy, boss->_groundz};
    if (d <= Reach(*g) + edge) {
        if (g->_isWalking.value_or(false)) g->Stop();
        g->RotateToVector(at);
        // A swing in progress is not restarted, or it might never get to its blow.
        if (!(g->Animation == kAttack && g->_isAnimating.value_or(false))) g->SetAnim(kAttack, false);
        return;
    }
    const bool walking = g->_isWalking.value_or(false);
    // The walk is ordered again only when the boss has moved more than 2 from its goal.
    if (!walking || Dist2D(g->_destx, g->_destz, at.x, at.z) > 2) g->WalkTo(at.x, at.y, at.z, false);
}

// Otherwise the last ordered walk would go on under the next goal.
void GolemAttackGoal::OnRelease(CAiBrain& brain) {
    if (CActor* a = brain.Objactor()) a->Stop();
}

}  // namespace grim
