// The headless engine's mesh maps: the last of each call is kept per entity, a tiling that is
// not finite is refused, and an entity that goes takes its maps with it.
#include <gtest/gtest.h>

#include <limits>

#include "headless/HeadlessEngine.h"
#include "platform/Codes.h"

namespace grim::test {
namespace {

TEST(HeadlessMesh, TheLastMapsAreKeptUntilTheEntityGoesAndATilingThatIsNotFiniteIsRefused) {
    headless::HeadlessEngine eng;
    MESH& mesh = *eng.engine().mesh;
    const EntityHandle e = eng.Entity().Create(ETypes::Mesh, "../Data/Items/box.dat", "box", 1);
    mesh.SetDetailMap(e, "moss", 2, 3);
    mesh.SetDetailMap(e, "rust", std::numeric_limits<double>::infinity(), 1);
    mesh.SetCubeMap(e, "sky");
    mesh.SetNormalMap(e, "");
    mesh.SetCubeMap(NoEntity, "sky");  // no entity: nothing to keep
    const headless::MeshLook* look = eng.Mesh().Look(e);
    ASSERT_NE(look, nullptr);
    ASSERT_TRUE(look->detail);
    EXPECT_EQ(look->detail->texture, "moss");
    EXPECT_EQ(look->detail->tileV, 3);
    EXPECT_EQ(look->cube, "sky");
    EXPECT_EQ(look->normal, "");
    EXPECT_EQ(eng.Mesh().Look(NoEntity), nullptr);
    eng.Entity().Release(e);
    EXPECT_EQ(eng.Mesh().Look(e), nullptr);
}

}  // namespace
}  // namespace grim::test
