// The host's practice dummy and the ghoul's attack on it.
#include "GraveDummy.h"

#include <cmath>

#include "Classes/CActor/CActor.h"
#include "Main/Session.h"

namespace grim {

namespace {
// How far before the ghoul the dummy stands: within the ghoul's reach.
constexpr double kDummyDistance = 1.5;
}  // namespace

void GraveDummy::DeclareFields(FieldList<GraveDummy>& f) {
    f.Add("Pos", &GraveDummy::Pos).Add("Health", &GraveDummy::Health).Add("Hits", &GraveDummy::Hits);
}

void GraveDummy::OnDamage(const DamageCall& hit) {
    ++Hits;
    if (std::isfinite(hit.damage)) Health -= hit.damage;
}

void GraveDummy::Apply() {
    if (!HasContext() || _Entity != NoEntity) return;
    _Entity = Ctx().E.entity->Create(ETypes::Mesh, "grave_dummy");
    Ctx().E.entity->SetPosition(_Entity, Pos);
    Ctx().E.world->AddEntity(_Entity);
    Ctx().EntityToObject.Set(_Entity, this);
}

void GraveDummy::Delete() {
    if (!HasContext() || _Entity == NoEntity) return;
    Ctx().EntityToObject.Erase(_Entity);
    Ctx().E.entity->Release(_Entity);
    _Entity = NoEntity;
}

std::optional<std::string> SetMonsterOnDummy(Session& S, const std::string& monster) {
    CObject* found = S.GObjects.Find(monster);
    CActor* actor = found && found->IsActor() ? static_cast<CActor*>(found) : nullptr;
    CAiBrain* brain = actor ? actor->Brain() : nullptr;
    if (!brain) return "no monster with a brain named " + monster.substr(0, 64);
    // A dead monster's brain no longer runs: it would only play its attack over its body.
    if (actor->_died || !(actor->Health > 0)) return "the monster " + monster.substr(0, 64) + " is dead";
    if (S.GObjects.Find(kGraveDummy)) return "the dummy already stands";
    auto dummy = std::make_unique<GraveDummy>();
    dummy->SetContext(&S);
    dummy->Pos = {actor->_groundx + std::sin(actor->angle) * kDummyDistance, actor->_groundy,
                  actor->_groundz + std::cos(actor->angle) * kDummyDistance};
    auto* placed = static_cast<GraveDummy*>(S.GObjects.Add(kGraveDummy, std::move(dummy)));
    placed->Apply();
    // The brain's own senses and goals would take the monster back to its own enemy and animation.
    actor->AIenabled = false;
    brain->r_closestEnemy = Ref<CObject>(placed);
    brain->_enemyLastSeenPoint = placed->Pos;
    actor->SetAnim("attack", true);
    return std::nullopt;
}

}  // namespace grim
