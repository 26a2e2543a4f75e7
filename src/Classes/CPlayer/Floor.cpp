// CPlayer's floor: what the pawn stands on, and the damage of floors that burn.
#include <string_view>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/GameContext.h"

namespace grim {

namespace {

// The words in a floor entity's name that make it hurt, and the damage of each.
struct HurtingFloor {
    std::string_view word;
    double damage;
};
constexpr HurtingFloor kHurtingFloors[] = {{"fire_hurt", 5}, {"lava_hurt", 10}, {"acid_hurt", 15}};
// Steps of the pause after a hurt (the pause ends on the 12th step after it).
constexpr int kLavaPause = 10;

}  // namespace

CPlayer::GroundHit CPlayer::IsOnGround() const {
    if (_Entity == NoEntity || !HasContext()) return {};
    const Engine& E = Ctx().E;
    const Vec3 at = E.entity->GetPosition(_Entity);
    E.entity->RemoveFromIntersectionSolver(_Entity);
    const WORLD::TraceHit t = E.world->LineTrace({at.x, at.y + 0.5, at.z}, {at.x, at.y - 0.6, at.z});
    // Always back into the tracer, whatever it was before: the pawn belongs there.
    E.entity->AddToIntersectionSolver(_Entity);
    return {t.hit, t.entity};
}

void CPlayer::FloorDamage() {
    if (!HasContext() || !S().Game.IsServer()) return;
    if (_lava >= 0) {
        --_lava;
        return;
    }
    const GroundHit ground = IsOnGround();
    if (ground.entity == NoEntity) return;
    const std::string& name = S().E.entity->GetName(ground.entity);
    for (const HurtingFloor& f : kHurtingFloors) {
        if (name.find(f.word) == std::string::npos) continue;
        OnDamage({.damage = f.damage, .attackType = AttackTypes::Lava});
        _lava = kLavaPause;
        // The damage may have ended the player's life or its pawn.
        if (_died || _Entity == NoEntity) return;
    }
}

}  // namespace grim
