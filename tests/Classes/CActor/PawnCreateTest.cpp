// The actor's physics pawn: the body type and scale it is made with, from the call's arguments
// and the template's physics.
#include <gtest/gtest.h>

#include "Classes/ActorWorld.h"

namespace grim::test {

// A type in the call settles everything: the template's physics is then ignored, so {BodyType = 4,
// BodyScale = 1.5} with Default and no scale makes scale 1, not 1.5. Without a type the template's
// values win over the call's: scale 3 against BodyScale 1.5 makes 1.5. What neither side gives
// falls back to Fatter and 1.
TEST(ActorPawn, TheBodyTypeAndScaleComeFromTheArgumentsAndTheTemplatesPhysics) {
    struct Case {
        const char* what;
        std::string physics;  // the template's s_Physics, empty for none
        std::optional<int> type;
        std::optional<double> scale;
        int madeType;
        double madeScale;
    };
    const Case cases[] = {
        {"nothing given", "", {}, {}, BodyTypes::Fatter, 1},
        {"a scale without a type and without physics", "", {}, 2, BodyTypes::Fatter, 2},
        {"the physics' type", "{BodyType = 4}", {}, {}, 4, 1},
        {"the physics' type with the call's scale", "{BodyType = 4}", {}, 3, 4, 3},
        {"the physics' scale over the call's", "{BodyType = 4, BodyScale = 1.5}", {}, 3, 4, 1.5},
        {"physics without a type", "{BodyScale = 1.5}", {}, {}, BodyTypes::Fatter, 1.5},
        {"a type given: the call's scale", "{BodyType = 4, BodyScale = 1.5}", BodyTypes::Default, 2.5,
         BodyTypes::Default, 2.5},
        {"a type given without a scale",
         "{BodyType = 4, BodyScale = 1.5}",
         BodyTypes::Default,
         {},
         BodyTypes::Default,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActorWorld w;
        CActor& a = w.Spawn("body", GhoulData(c.physics.empty() ? "" : "o.s_Physics = " + c.physics + "\n"));
        // Spawning must leave the actor without a pawn. Otherwise the checks below could be
        // reading a body made at spawn instead of the one that PO_Create makes from this case's
        // arguments.
        ASSERT_FALSE(w.eng.engine().entity->PO_Exist(a._Entity));
        a.PO_Create(c.type, c.scale);
        const auto* e = w.eng.FindEntity(a._Entity);
        ASSERT_TRUE(e && e->po);
        EXPECT_EQ(e->po->bodyType, c.madeType);
        EXPECT_EQ(e->po->scale, c.madeScale);
    }
}

}  // namespace grim::test
