// The headless engine's level services: maps with named entities, materials that are released,
// file sizes, folders and deleting files, all inside their folders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "HeadlessTestSupport.h"
#include "TestWorld.h"

namespace grim::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Small maps and files are written into temporary folders, and an engine opened on them is asked
// what it made of them. The map test loads one map after another and checks which entities stay:
// those of a map go with it, while one made through the engine remains. The material test does the
// same for handles across releases. The file test tries sizes, new folders and deletions with
// paths that stay inside the data folder and paths that climb out of it.
TEST(HeadlessMap, AMapsNamedEntitiesAreTheWorldsAndGoWithTheNextMap) {
    TempDir data;
    Write(data.path() / "Maps/a.map", "# comment\nGate 1 2 3\n\nBad line\nGate 4 5 6\nTower 0 9 0 # top\nShort 1 2\n");
    Write(data.path() / "Maps/b.map", "Bridge 0 0 0\n");
    headless::HeadlessEngine eng(data.path());
    const EntityHandle mine = eng.Create(ETypes::Model, "mine");
    ASSERT_TRUE(eng.World().LoadMap("../Data/Maps/a.map"));
    EXPECT_EQ(eng.MapEntityCount(), 2u);
    EXPECT_EQ(eng.LiveEntityCount(), 1u);  // only what the layer made
    const EntityHandle gate = eng.FindEntityByName("Gate");
    // The first line that names Gate wins: it stands at 1 2 3, and the later 4 5 6 is only logged.
    EXPECT_EQ(eng.GetPosition(gate), (Vec3{1, 2, 3}));
    EXPECT_TRUE(eng.IsInWorld(gate));
    EXPECT_NE(eng.FindEntityByName("Tower"), NoEntity);
    EXPECT_EQ(eng.FindEntityByName("Short"), NoEntity);
    std::string log;
    for (const auto& l : eng.LogLines()) log += l + "\n";
    EXPECT_THAT(log, HasSubstr("a.map:4: not a map entity line"));
    EXPECT_THAT(log, HasSubstr("a.map:5: map entity Gate given twice"));
    EXPECT_THAT(log, HasSubstr("a.map:7: not a map entity line"));

    ASSERT_TRUE(eng.World().LoadMap("../Data/Maps/b.map"));
    EXPECT_FALSE(eng.Exists(gate));
    EXPECT_EQ(eng.FindEntityByName("Gate"), NoEntity);
    EXPECT_NE(eng.FindEntityByName("Bridge"), gate);  // handles are never reused
    EXPECT_TRUE(eng.Exists(mine));
    EXPECT_FALSE(eng.World().LoadMap("../Data/Maps/none.map"));
    // The failed load has already dropped the Bridge of the map before it, so a failure leaves no
    // map entities behind.
    EXPECT_EQ(eng.MapEntityCount(), 0u);
    EXPECT_TRUE(eng.World().LoadMap(""));
}

TEST(HeadlessMaterials, AReleasedMaterialsHandleIsNeverGivenAgain) {
    headless::HeadlessEngine eng;
    const MaterialHandle a = eng.GetMaterial("HUD/a");
    // Asking again for a path whose material is alive gives the same handle, so a single release
    // is enough to end it.
    EXPECT_EQ(eng.GetMaterial("HUD/a"), a);
    eng.Hud().ReleaseMaterial(a);
    // A second release of the same handle and a release of NoMaterial are both accepted and change
    // nothing.
    eng.Hud().ReleaseMaterial(a);
    eng.Hud().ReleaseMaterial(NoMaterial);
    EXPECT_EQ(eng.LiveMaterialCount(), 0u);
    const MaterialHandle again = eng.GetMaterial("HUD/a");
    EXPECT_NE(again, a);
    EXPECT_EQ(eng.LiveMaterialCount(), 1u);
}

TEST(HeadlessFiles, SizesFoldersAndDeletingStayInsideTheirFolders) {
    TempDir data, home;
    Write(data.path() / "Levels/L/a.CItem", "12345");
    Write(data.path() / "Levels/L/b.txt", "1");
    Write(data.path() / "Levels/L/CItem/c.CItem", "1");
    Write(data.path() / "outside.txt", "1");
    headless::HeadlessEngine eng(data.path(), home.path());
    EXPECT_EQ(eng.Files().GetSize("../Data/Levels/L/a.CItem"), 5u);
    EXPECT_EQ(eng.Files().GetSize("../Data/Levels/L"), std::nullopt);
    EXPECT_EQ(eng.Files().GetSize("../Data/../outside.txt"), std::nullopt);
    EXPECT_TRUE(eng.Files().CreateDirectory("../Data/Levels/New/Templates"));
    EXPECT_TRUE(std::filesystem::is_directory(data.path() / "Levels/New/Templates"));
    EXPECT_FALSE(eng.Files().CreateDirectory("../Data/../../escape"));
    // This path leads back to the data folder itself, where the pattern would match outside.txt,
    // so the result must be 0 and the file must still be there at the end.
    EXPECT_EQ(eng.Files().DeleteFiles("../Data/Levels/..", "*.*"), 0);
    // The two are a.CItem and b.txt; the file in the CItem folder below them is not counted or
    // touched.
    EXPECT_EQ(eng.Files().DeleteFiles("../Data/Levels/L", "*.*"), 2);  // files only, not the sub-folder's
    EXPECT_TRUE(std::filesystem::exists(data.path() / "Levels/L/CItem/c.CItem"));
    EXPECT_TRUE(std::filesystem::exists(data.path() / "outside.txt"));
}

}  // namespace
}  // namespace grim::test
