// Test fixture of the armoured spider: the pentagon (C6L4_Pentagon) loaded and played with its
// spider, steps of 1/30 s, and helpers that put the spider into a phase or a goal's state.
#pragma once

#include <string>

#include "Classes/CPlayer/CPlayer.h"
#include "Main/Definitions.h"
#include "Templates/Monsters/Panzer_Spider/Panzer_Spider.h"
#include "Templates/Monsters/QuarryWorld.h"

namespace grim::test {

struct SpiderWorld : QuarryWorld {
    SpiderWorld() : QuarryWorld("C6L4_Pentagon"), spider(Find<Panzer_Spider>("Spider")) {}
    // A hit of an attack type from the player (or another attacker) at a point.
    void Hit(double damage, int type, Vec3 at = {}, CObject* attacker = nullptr) {
        DamageCall hit;
        hit.damage = damage;
        hit.attackType = type;
        if (at.x != 0 || at.y != 0 || at.z != 0) hit.at = at;
        hit.attacker = attacker ? attacker : s.Player.get();
        spider->OnDamage(hit);
    }
    IdleSpiderGoal& Idle() { return *static_cast<IdleSpiderGoal*>(spider->_CustomAiStates[0].get()); }
    SpiderPhase2Goal& Phase2() { return *static_cast<SpiderPhase2Goal*>(spider->_CustomAiStates[1].get()); }
    CAiBrain& Brain() { return *spider->Brain(); }
    Panzer_Spider* spider;
};

}  // namespace grim::test
