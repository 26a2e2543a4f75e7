// The host's practice dummy: a straw figure that the main job stands before a monster of the
// level, which attacks it; the dummy counts the hits it takes.
#pragma once

#include <optional>
#include <string>

#include "stock/CObject.h"

namespace grim {

class Session;

class GraveDummy : public Derived<GraveDummy, CObject> {
public:
    GraveDummy() { _Class = "CItem"; }
    static void DeclareFields(FieldList<GraveDummy>& f);
    unsigned Answers() const override { return AnswersDamage; }
    void OnDamage(const DamageCall& hit) override;
    // Makes the dummy's entity at `Pos` and maps it to the dummy.
    void Apply() override;
    void Delete() override;

    Vec3 Pos;
    double Health = 1000;
    int Hits = 0;
};

// The registry name of the dummy.
inline constexpr const char* kGraveDummy = "GraveDummy";

// Stands the dummy within reach before the named monster and sets the monster attacking it
// with its "attack" animation; an error text when there is no such monster with a brain, or
// the dummy already stands.
std::optional<std::string> SetMonsterOnDummy(Session& S, const std::string& monster);

}  // namespace grim
