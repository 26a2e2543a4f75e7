// The rule for declared fields: what the host, saves and the console set by name reaches the
// member the game reads (not the bag), and the handles, references and records that only the
// game's own code gives are read-only. That every declared field reads back what a set wrote is
// the object model's test over every registered class.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Classes/CActor/CActor.h"
#include "Classes/CItem/CItem.h"
#include "Classes/CPlayer/CPlayer.h"
#include "stock/DataFiles.h"

namespace grim::test {
namespace {

struct ClassCase {
    const char* name;
    std::function<std::unique_ptr<CObject>()> make;
};

const ClassCase kClasses[] = {
    {"CActor", [] { return std::make_unique<CActor>(); }},
    {"CPlayer", [] { return CPlayer::New(); }},
    {"CItem", [] { return std::make_unique<CItem>(); }},
};

std::string Shown(const Value& v) {
    return FormatLiteral(v).value_or("<unwritable " + std::string(v.TypeName()) + ">");
}

// What data, the host and outside code set by name lands in the member the game reads.
TEST(DeclaredFields, ASetReachesTheMemberTheGameReads) {
    struct Case {
        const char* field;
        Value value;
        std::function<std::unique_ptr<CObject>()> make;
        std::function<bool(const CObject&)> holds;
    };
    auto player = [] { return CPlayer::New(); };
    auto item = [] { return std::make_unique<CItem>(); };
    auto actor = [] { return std::make_unique<CActor>(); };
    auto P = [](const CObject& o) -> const CPlayer& { return static_cast<const CPlayer&>(o); };
    auto I = [](const CObject& o) -> const CItem& { return static_cast<const CItem&>(o); };
    const Case cases[] = {
        {"_timeToRespawn", 4, player, [&](const CObject& o) { return P(o)._timeToRespawn == 4; }},
        {"_score", 12, player, [&](const CObject& o) { return P(o)._score == 12; }},
        {"collisionMinSpeed", 30, player, [&](const CObject& o) { return P(o).collisionMinSpeed == 30; }},
        {"collisionMaxSpeed", 90, player, [&](const CObject& o) { return P(o).collisionMaxSpeed == 90; }},
        {"collisionDamageModif", 0.5, player, [&](const CObject& o) { return P(o).collisionDamageModif == 0.5; }},
        {"_LastStep", Value::List({1, 2, 3}), player,
         [&](const CObject& o) { return P(o)._LastStep.x == 1 && P(o)._LastStep.z == 3; }},
        {"_ColorOfQuad", Value::List({10, 20, 30, 40}), player,
         [&](const CObject& o) { return P(o)._ColorOfQuad[3] == 40; }},
        {"_gibbed", true, item, [&](const CObject& o) { return I(o)._gibbed; }},
        {"_RespawnPos", Value::List({4, 5, 6}), item, [&](const CObject& o) { return I(o)._RespawnPos.y == 5; }},
        {"_frozen", true, item, [&](const CObject& o) { return I(o)._frozen == true; }},
        {"notBleeding", true, item, [&](const CObject& o) { return I(o).notBleeding; }},
        {"angularDamping", 0.25, item, [&](const CObject& o) { return I(o).angularDamping == 0.25; }},
        {"_delayCreak", 2, item, [&](const CObject& o) { return I(o)._delayCreak == 2; }},
        {"_sndStoppableID_CBindedName", "growl", actor,
         [](const CObject& o) { return static_cast<const CActor&>(o)._sndStoppableID_CBindedName == Value("growl"); }},
        {"_Exploded", 9, actor, [](const CObject& o) { return o._Exploded == Value(9); }},
        {"_OnBreakRemoved", true, item, [](const CObject& o) { return o._OnBreakRemoved; }},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<CObject> obj = c.make();
        EXPECT_TRUE(obj->DeclaresField(c.field)) << c.field;
        EXPECT_TRUE(obj->SetField(c.field, c.value)) << c.field;
        EXPECT_TRUE(c.holds(*obj)) << c.field;
    }
}

// Engine handles and registry references are read, never forged from data or the console.
TEST(DeclaredFields, HandlesAndReferencesAreReadOnly) {
    struct Case {
        const char* cls;
        const char* field;
    };
    const Case cases[] = {
        {"CActor", "_sndHitId"},
        {"CActor", "_Path"},
        {"CActor", "_trails"},
        {"CActor", "_proc"},
        {"CActor", "_procBind"},
        {"CActor", "_randomizedParams"},
        {"CPlayer", "_OldEntity"},
        {"CPlayer", "_procHit"},
        {"CPlayer", "Weapons"},
        {"CPlayer", "_poison"},
        {"CItem", "_soundSample"},
        {"CItem", "_blockedBy"},
        {"CItem", "_lastPlayedImpactSound"},
        {"CItem", "_raggDollPrecomputedCollData"},
    };
    for (const Case& c : cases) {
        for (const ClassCase& k : kClasses) {
            if (std::string(k.name) != c.cls) continue;
            const std::unique_ptr<CObject> obj = k.make();
            ASSERT_TRUE(obj->DeclaresField(c.field)) << c.cls << "." << c.field;
            const std::string before = Shown(obj->GetField(c.field));
            EXPECT_FALSE(obj->SetField(c.field, 42, [](const std::string&) {})) << c.cls << "." << c.field;
            EXPECT_EQ(Shown(obj->GetField(c.field)), before) << c.cls << "." << c.field;
            EXPECT_FALSE(obj->Bag().contains(c.field)) << c.cls << "." << c.field;
        }
    }
}

// The actor's state records pack without holes: an actor grows only by what a change adds on
// purpose, and that change raises this bound with it.
TEST(ActorState, TheActorStaysWithinItsSize) {
    EXPECT_LE(sizeof(CActor), 2904u);
}

}  // namespace
}  // namespace grim::test
