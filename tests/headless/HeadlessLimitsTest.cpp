// Bounds of the headless engine on outside input: the log's kept tail, map lines beyond the
// world or past their kind's count, model entries of absurd values, reads above a size bound,
// write failures by their cause, and the clean-up of temporary files that a killed write left.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "HeadlessTestSupport.h"
#include "headless/HeadlessDemo.h"
#include "headless/MapFile.h"
#include "headless/ModelCatalogue.h"
#include "stock/AssignmentReader.h"

namespace grim::test {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;

// Each test pushes one input past a limit, in most cases takes another right up to it, and checks
// both what is kept and what is reported. Map and model text goes straight to the readers through
// two small helpers that collect the reasons, or through a whole engine where the shortened log
// matters. The file tests work in temporary folders and use the id of a process that has really
// ended, since leftovers are judged by their writer. The demo test puts a false frame count at the
// end of a short recording.
TEST(LogTail, AFloodOfLinesKeepsABoundedTailAndTheHookSeesEveryLine) {
    TempDir data, home;
    headless::HeadlessEngine eng(data.path(), home.path());
    std::size_t seen = 0;
    eng.onLog = [&seen](const std::string&) { ++seen; };
    constexpr std::size_t kTail = headless::HeadlessSystem::kLogTail;
    // This is well past twice the tail and not a multiple of it, so the log has to be cut several
    // times and the end does not fall on a round count.
    const std::size_t lines = 5 * kTail + 7;
    for (std::size_t i = 0; i < lines; ++i) eng.System().Log("line " + std::to_string(i));
    EXPECT_EQ(seen, lines);
    // The kept size may lie anywhere from kTail up to just below twice that, which leaves room to
    // drop old lines in blocks rather than one for each new line.
    EXPECT_GE(eng.LogLines().size(), kTail);
    EXPECT_LT(eng.LogLines().size(), 2 * kTail);
    EXPECT_EQ(eng.LogLines().back(), "line " + std::to_string(lines - 1));
    // The tail is the newest lines, in order.
    const std::size_t first = lines - eng.LogLines().size();
    EXPECT_EQ(eng.LogLines().front(), "line " + std::to_string(first));
}

TEST(DrawnLimits, AFrameKeepsTheFirstSpritesAndStripsUpToItsBoundAndANewFrameStartsEmpty) {
    TempDir data, home;
    headless::HeadlessEngine eng(data.path(), home.path());
    headless::HeadlessRenderer& r = eng.Renderer();
    constexpr std::size_t kMax = headless::HeadlessRenderer::kMaxDrawn;
    // Each x is the index of its draw call, so the last entry kept tells which calls were dropped.
    for (std::size_t i = 0; i < kMax + 900; ++i) {
        const double x = static_cast<double>(i);
        r.DrawSprite("s", {x, 0, 0}, 1, 0, 255, 255, 255, 255);
        r.DrawSprite1DOF("t", {x, 0, 0}, {x, 1, 0}, 0.1, 255, 255, 255);
    }
    ASSERT_EQ(r.Sprites().size(), kMax);
    ASSERT_EQ(r.Strips().size(), kMax);
    // The bound keeps the first draws and drops the later ones, the reverse of the log, which
    // keeps the newest lines.
    EXPECT_EQ(r.Sprites().back().at.x, static_cast<double>(kMax - 1));
    EXPECT_EQ(r.Strips().back().from.x, static_cast<double>(kMax - 1));
    r.BeginFrame();
    r.DrawSprite1DOF("t", {7, 0, 0}, {7, 1, 0}, 0.1, 255, 255, 255);
    // Only a strip was drawn since BeginFrame, so an empty sprite list shows that the new frame
    // cleared it and that no draw did.
    EXPECT_TRUE(r.Sprites().empty());
    ASSERT_EQ(r.Strips().size(), 1u);
    EXPECT_EQ(r.Strips()[0].from.x, 7.0);
}

// Reads the map text without an engine and returns each refusal as "line: reason", in the order
// reported. The parsed data is handed over only if out is given, so a caller interested in the
// reasons alone can leave it off.
std::vector<std::string> MapLog(const std::string& map, headless::MapData* out = nullptr) {
    std::vector<std::string> why;
    auto m =
        headless::ReadMap(map, [&](int line, const std::string& w) { why.push_back(std::to_string(line) + ": " + w); });
    if (out) *out = std::move(m);
    return why;
}

TEST(MapLimits, EachKindOfVolumeIsCountedToItsBound) {
    const struct {
        const char* kind;
        const char* plural;
    } kinds[] = {{"region", "regions"}, {"deathzone", "deathzones"}, {"glass", "glass panes"}};
    for (const auto& [kind, plural] : kinds) {
        std::string map;
        for (int i = 0; i < 1000; ++i) map += std::string(kind) + " v" + std::to_string(i) + " 0 0 0 1 1 1\n";
        map += "box 0 0 0 1 1 1\n";
        headless::MapData m;
        const auto why = MapLog(map, &m);
        EXPECT_EQ(m.volumes.size(), static_cast<std::size_t>(headless::kMaxVolumesOfAKind)) << kind;
        // The box comes after the 1000 volumes, so reaching the bound of one kind must not end the
        // reading of the map.
        EXPECT_EQ(m.boxes.size(), 1u) << kind;
        ASSERT_FALSE(why.empty()) << kind;
        EXPECT_THAT(why.front(), HasSubstr("65: a map has at most 64 " + std::string(plural) + "; left out")) << kind;
    }
}

// 3 kinds of 64 make 192 volumes without a refusal, so one kind at its bound takes no room from
// another. They all share the name v, so volumes may repeat a name.
TEST(MapLimits, TheKindsAreCountedApart) {
    std::string map;
    for (const char* kind : {"region", "deathzone", "glass"})
        for (int i = 0; i < 64; ++i) map += std::string(kind) + " v 0 0 0 1 1 1\n";
    headless::MapData m;
    EXPECT_TRUE(MapLog(map, &m).empty());
    EXPECT_EQ(m.volumes.size(), 192u);
}

TEST(MapLimits, AMapOfManyVolumesCostsTheEngineOnlyTheBound) {
    std::string map = "floor 0\n";
    for (int i = 0; i < 10000; ++i) map += "glass g " + std::to_string(i % 100) + " 0 0 1 1 1\n";
    MapEngine m(map);
    ASSERT_TRUE(m.loaded);
    EXPECT_EQ(m.eng.Geometry().Volumes().size(), static_cast<std::size_t>(headless::kMaxVolumesOfAKind));
    // Ten of the refusals are shown; the rest are counted in one line.
    int shown = 0;
    // The comparison gives 1 for a line that holds the text and 0 otherwise, so the sum counts the
    // refusals written out in full.
    for (const auto& l : m.eng.LogLines()) shown += l.find("at most 64 glass panes") != std::string::npos;
    EXPECT_EQ(shown, BadLineLog::kShown);
    // Of 10000 lines, 64 are kept and kShown are written out, and this line counts the rest. With
    // ten shown that is 9926.
    EXPECT_THAT(m.eng.LogLines(), Contains(HasSubstr("test.map: " + std::to_string(10000 - 64 - BadLineLog::kShown) +
                                                     " more bad lines not shown")));
}

TEST(MapLimits, AnythingBeyondTheWorldsBoundsIsLeftOut) {
    // The bound is 1e6 on each axis and applies to the far side as well: a box at x 1e6 with width
    // 1 ends at 1000001 and is refused. The values of 1e300 are finite, so the check for finite
    // numbers alone would let them through.
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {"box 1e6 0 0 1 1 1", "box reaches beyond the world's bounds"},
        {"box -2e6 0 0 1 1 1", "box reaches beyond the world's bounds"},
        {"box 0 0 0 1 1e300 1", "box reaches beyond the world's bounds"},
        {"box 0 0 0 1e300 1 1", "box reaches beyond the world's bounds"},
        {"ladder 0 0 0 1 3e6 1", "ladder reaches beyond the world's bounds"},
        {"floor -1e7", "floor height lies beyond the world's bounds"},
        {"waypoint w 0 1e9 0", "waypoint w lies beyond the world's bounds"},
        {"region r 0 0 5e6 1 1 1", "region reaches beyond the world's bounds"},
        {"deathzone d 0 0 0 2e6 1 1", "deathzone reaches beyond the world's bounds"},
        {"glass g -1e300 0 0 1 1 1", "glass reaches beyond the world's bounds"},
        {"Gate 0 0 1.5e6", "map entity Gate lies beyond the world's bounds"},
    };
    for (const auto& c : cases) {
        headless::MapData m;
        const auto why = MapLog(c.line, &m);
        // One bad line gives exactly one reason, even if its value is far beyond the bound.
        ASSERT_EQ(why.size(), 1u) << c.line;
        EXPECT_THAT(why[0], HasSubstr(c.why)) << c.line;
        EXPECT_TRUE(m.boxes.empty() && m.ladders.empty() && m.floors.empty() && m.waypoints.empty() &&
                    m.volumes.empty() && m.entities.empty())
            << c.line;
    }
    // At the bound itself everything stays.
    headless::MapData m;
    // The box starts at -1e6 and reaches inward to -999999, so it fits, while the same box at +1e6
    // in the table above does not.
    EXPECT_TRUE(MapLog("box -1e6 0 0 1 1 1\nfloor 1e6\nwaypoint w 1e6 -1e6 0\nGate 1e6 1e6 1e6\n", &m).empty());
    EXPECT_EQ(m.boxes.size() + m.floors.size() + m.waypoints.size() + m.entities.size(), 4u);
}

TEST(MapLimits, AWaypointLinkOfNoFiniteLengthIsLeftOut) {
    headless::WaypointGraph g;
    std::vector<std::string> why;
    // The graph is built directly because ReadMap already refuses positions this far out. From
    // -1e308 to 1e308 the difference is 2e308, more than a double holds, so the length becomes
    // infinite. The link from c to d has length 1 and stays.
    g.Build({{1, "a", {-1e308, 0, 0}}, {2, "b", {1e308, 0, 0}}, {3, "c", {0, 0, 0}}, {4, "d", {0, 0, 1}}},
            {{5, "a", "b"}, {6, "c", "d"}},
            [&](int line, const std::string& w) { why.push_back(std::to_string(line) + ": " + w); });
    EXPECT_THAT(why, Contains(HasSubstr("5: link a b is of no finite length; left out")));
    EXPECT_EQ(g.Size(), 2u);  // a and b have no link left
}

// Does for model text what MapLog does for maps; these reasons carry no separate line number, and
// the name m.model is passed in for the messages.
std::vector<std::string> ModelLog(const std::string& text, headless::ModelInfo* out = nullptr) {
    std::vector<std::string> why;
    auto m = headless::ReadModel(text, "m.model", [&](const std::string& w) { why.push_back(w); });
    if (out) *out = std::move(m);
    return why;
}

TEST(ModelLimits, AbsurdValuesAreLeftOutWithTheirEntry) {
    // A length must be above 0 and at most 3600, a velocity part may reach 1000 either way and a
    // joint's coordinate 1e6. One bad velocity refuses its whole animation, even with a good
    // length of 1.
    const char* refused[] = {
        "m.Animations = {a = {length = 0}}",
        "m.Animations = {a = {length = -1}}",
        "m.Animations = {a = {length = 3600.5}}",
        "m.Animations = {a = {length = 1e300}}",
        "m.Animations = {a = {length = 1, velocity = {0, 0, 1001}}}",
        "m.Animations = {a = {length = 1, velocity = {-1e300, 0, 0}}}",
        "m.Joints = {{\"j\", {0, 1e6 + 1, 0}}}",
        "m.Joints = {{\"j\", {-1e300, 0, 0}}}",
    };
    for (const char* line : refused) {
        headless::ModelInfo m;
        const auto why = ModelLog(line, &m);
        EXPECT_EQ(why.size(), 1u) << line;
        EXPECT_TRUE(m.animations.empty() && m.joints.empty()) << line;
    }
    headless::ModelInfo m;
    // These values lie exactly on the limits, so the limits themselves are allowed.
    EXPECT_TRUE(ModelLog("m.Animations = {a = {length = 3600, velocity = {0, 0, -1000}}}\n"
                         "m.Joints = {{\"j\", {1e6, -1e6, 0}}}\n",
                         &m)
                    .empty());
    EXPECT_EQ(m.animations.size(), 1u);
    EXPECT_EQ(m.joints.size(), 1u);
}

TEST(ModelLimits, AModelOfManyBadLinesLogsTheFirstFewAndACount) {
    std::string text;
    for (int i = 0; i < 500; ++i) text += "m.Nothing = {}\n";
    const auto why = ModelLog(text);
    // The log has kShown reasons and one closing line that counts the others, so its size does not
    // grow with the number of bad lines.
    ASSERT_EQ(why.size(), static_cast<std::size_t>(BadLineLog::kShown + 1));
    EXPECT_EQ(why.back(), "m.model: " + std::to_string(500 - BadLineLog::kShown) + " more bad lines not shown");
}

TEST(BoundedRead, AFileAboveTheBoundIsNotRead) {
    TempDir data, home;
    headless::HeadlessEngine eng(data.path(), home.path());
    Write(home.path() / "f.txt", std::string(100, 'x'));
    std::string out = "old";
    EXPECT_EQ(eng.Files().ReadFileBounded("f.txt", 99, out), ReadStatus::TooLarge);
    // The old text must be gone after a refusal, so that a caller who overlooks the status does
    // not take it for the file's content.
    EXPECT_TRUE(out.empty());
    // The bound is inclusive: 100 bytes pass a bound of 100 and fail one of 99.
    EXPECT_EQ(eng.Files().ReadFileBounded("f.txt", 100, out), ReadStatus::Read);
    EXPECT_EQ(out, std::string(100, 'x'));
    EXPECT_EQ(eng.Files().ReadFileBounded("missing.txt", 100, out), ReadStatus::Missing);
}

TEST(WriteStatus, AReadOnlyFileIsNotAllowedAndAFailureNamesItsCause) {
    TempDir data, home;
    headless::HeadlessEngine eng(data.path(), home.path());
    Write(home.path() / "locked.ini", "old");
    // This replaces all permissions of the file, leaving its owner the right to read and no one
    // the right to write.
    fs::permissions(home.path() / "locked.ini", fs::perms::owner_read);
    EXPECT_EQ(eng.Files().Write("locked.ini", "new"), WriteStatus::NotAllowed);
    EXPECT_EQ(eng.Files().Write("open.ini", "new"), WriteStatus::Written);
    eng.SetWriteFailure(WriteStatus::NoSpace);
    EXPECT_EQ(eng.Files().Write("open.ini", "newer"), WriteStatus::NoSpace);
    // The failure set above is still in force, and WriteFile reports it only as false, without the
    // cause that Write gives.
    EXPECT_FALSE(eng.Files().WriteFile("open.ini", "newer"));
}

// The id of a process that has ended.
long EndedProcess() {
    // The child leaves through _exit, so it runs none of the exit handlers and flushes none of the
    // output buffers it copied from the test.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    // Waiting also removes the ended child from the process table; until then its id would still
    // count as that of an existing process.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST(Leftovers, TemporaryFilesOfAnEndedWriterAreRemovedFromTheFoldersWrittenOnly) {
    TempDir data, home, outside;
    const std::string dead = std::to_string(EndedProcess());
    const std::string own = std::to_string(::getpid());
    const std::string tmp = ".grimvane-" + dead + "-3.tmp";
    // These are the three places searched: the home folder, Demos, and a folder directly below
    // SaveGames.
    const fs::path removed[] = {home.path() / tmp, home.path() / "Demos" / tmp, home.path() / "SaveGames/q1" / tmp};
    const fs::path kept[] = {
        home.path() / (".grimvane-" + own + "-0.tmp"),   // this process may be writing it
        home.path() / (".grimvane-" + dead + "-x.tmp"),  // not the writer's naming
        home.path() / ("grimvane-" + dead + "-1.tmp"),   // not the writer's naming
        home.path() / (".grimvane-" + dead + "-1.tmp.ini"),
        home.path() / "Other" / tmp,                // a folder that is not written
        home.path() / "SaveGames/q1/deeper" / tmp,  // nor is one below a save
        data.path() / tmp,                          // nor the data folder
        outside.path() / tmp,                       // reached only through links
    };
    for (const auto& p : removed) Write(p, "half a file");
    for (const auto& p : kept) Write(p, "kept");
    // Neither a linked folder nor a linked file may lead the clean-up to the outside folder, and
    // the folder made below has a matching name but is no file. None of the three may add to the
    // count.
    fs::create_directory_symlink(outside.path(), home.path() / "SaveGames/linked");
    fs::create_symlink(outside.path() / tmp, home.path() / "SaveGames/q1" / (".grimvane-" + dead + "-4.tmp"));
    fs::create_directories(home.path() / ("Demos/.grimvane-" + dead + "-5.tmp"));  // a folder of that name

    headless::HeadlessEngine eng(data.path(), home.path());
    EXPECT_EQ(eng.Files().RemoveLeftovers(), 3);
    for (const auto& p : removed) EXPECT_FALSE(fs::exists(p)) << p;
    for (const auto& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
    // is_symlink looks at the link itself, so this fails if the link was deleted, even though its
    // target still exists.
    EXPECT_TRUE(fs::is_symlink(home.path() / "SaveGames/q1" / (".grimvane-" + dead + "-4.tmp")));
    EXPECT_TRUE(fs::is_directory(home.path() / ("Demos/.grimvane-" + dead + "-5.tmp")));
    EXPECT_THAT(eng.LogLines(), Contains("File Demos/" + tmp + " removed: a write that did not finish left it"));
    // A second run finds nothing more, so the links and the folder left in place are not counted
    // either.
    EXPECT_EQ(eng.Files().RemoveLeftovers(), 0);
}

TEST(Leftovers, TheWritersOwnNamesAreTheOnesItLooksFor) {
    EXPECT_EQ(headless::TemporaryFileOwner(".grimvane-123-0.tmp"), 123);
    // Each name departs from the pattern in one way: an empty or non-numeric part, text before or
    // after it, a missing counter, or an id of ten digits.
    for (const char* name : {".grimvane--0.tmp", ".grimvane-123-.tmp", ".grimvane-12a-0.tmp", ".grimvane-123-0.tmp~",
                             "x.grimvane-123-0.tmp", ".grimvane-123.tmp", ".grimvane-1234567890-0.tmp"})
        EXPECT_FALSE(headless::TemporaryFileOwner(name)) << name;
}

TEST(DemoLimits, TheFrameCountIsCheckedBeforeTheFramesAreRead) {
    const std::string head = "grimvane-demo 2\nlevel L\nseed 1\nmode single\n";
    const std::string frame = "frame 0.1 0 0 0 0 0 0 0\n";
    std::string error;
    // The text holds a single frame, so the count is wrong in two ways. The error names the bound
    // and not the mismatch, which shows that the bound is checked first.
    EXPECT_FALSE(headless::ReadDemo(head + frame + "end 10000001\n", error));
    EXPECT_EQ(error, "too many frames");
    // A count that lies below the bound still has to match the frames.
    EXPECT_FALSE(headless::ReadDemo(head + frame + "end 9999999\n", error));
    EXPECT_THAT(error, HasSubstr("the frame count does not match"));
    const auto demo = headless::ReadDemo(head + frame + frame + "end 2\n", error);
    ASSERT_TRUE(demo) << error;
    EXPECT_EQ(demo->frames.size(), 2u);
}

}  // namespace
}  // namespace grim::test
