// The headless engine's files under attack: links planted in the data and home folders, and a
// temporary file's name taken before a write; the permission bits that writes leave.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include "TestWorld.h"

namespace grim::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Plants links, pipes and folders in temporary data and home folders, sends requests through
// HeadlessFiles, and compares its answers, its log and the state of the disk with what is
// expected. The helpers that write, read, list and stat go to the disk directly, so they show what
// is really there even when the engine refuses a path. Walk instead goes through the engine's
// FindFiles, because the recursion over its listings is what is being tested. Planting has to come
// before the request it should affect; one test deliberately swaps a file between listing a folder
// and reading from it.
void Write(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// A file that is missing or cannot be opened reads as an empty string, so comparing with the
// expected text also catches a deleted file.
std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Looks at one level only and lists links under their own names. The set makes comparisons
// independent of the order in which the directory is read, which is unspecified.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

unsigned Mode(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    // The mask drops the file type but keeps the setuid, setgid and sticky bits besides the nine
    // permission bits; 0777 would hide a setuid bit that survived a write.
    return st.st_mode & 07777;
}

std::string Logged(const headless::HeadlessEngine& eng) {
    std::string log;
    // Each entry ends in a newline, so a searched text without one cannot match across two
    // entries.
    for (const auto& l : eng.LogLines()) log += l + "\n";
    return log;
}

// Walks a folder's object files and "C*" sub-folders as the level loader does, each file by its
// path below the start.
void Walk(headless::HeadlessFiles& files, const std::string& path, const std::string& below,
          std::vector<std::string>& found, int depth = 0) {
    // Stops a walk that follows a link back to its own folder, which would otherwise recurse
    // without end. The assertion returns from this call only; the callers go on with their
    // remaining folders.
    ASSERT_LT(depth, 16) << "the walk went round in circles at " << path;
    // Sub-folders are walked before the folder's own files, so "CSub/b.CItem" is found ahead of
    // "a.CItem". The engine is asked with path, while below collects the name relative to the
    // start.
    for (const std::string& sub : files.FindFiles(path, "C*", true))
        Walk(files, path + sub + "/", below + sub + "/", found, depth + 1);
    for (const std::string& file : files.FindFiles(path, "*.C*", false)) found.push_back(below + file);
}

TEST(HeadlessFileLinks, AFolderWalkDoesNotFollowLinksToFolders) {
    TempDir data;
    const fs::path level = data.path() / "Levels/L";
    Write(level / "a.CItem", "x");
    Write(level / "CSub/b.CItem", "x");
    // All three link names match "C*", so the walk would enter them if FindFiles listed them: the
    // folder itself, the root of the disk, and the parent folder.
    fs::create_directory_symlink(".", level / "CSelf");
    fs::create_directory_symlink("/", level / "CRoot");
    fs::create_directory_symlink("..", level / "CUp");
    headless::HeadlessEngine eng(data.path());
    headless::HeadlessFiles& files = eng.Files();

    std::vector<std::string> found;
    Walk(files, "../Data/Levels/L/", "", found);
    EXPECT_THAT(found, ElementsAre("CSub/b.CItem", "a.CItem"));
    EXPECT_THAT(files.FindFiles("../Data/Levels/L", "*.*", true), ElementsAre("CSub"));
    EXPECT_THAT(files.FindFiles("../Data/Levels/L", "*.*", false), ElementsAre("a.CItem"));
    // Asked for by name, a folder through the link to "/" is outside the data folder.
    EXPECT_THAT(files.FindFiles("../Data/Levels/L/CRoot/etc", "*.*", false), IsEmpty());
    EXPECT_THAT(Logged(eng), HasSubstr("Levels/L/CRoot/etc refused: a link leads outside the data folder"));
}

TEST(HeadlessFileLinks, AFileLinkedOutsideTheDataFolderIsMissing) {
    TempDir data, outside;
    Write(outside.path() / "secret.CItem", "o.Secret = 1\n");
    Write(data.path() / "Shared/kept.CItem", "o.Kept = 1\n");
    const fs::path level = data.path() / "Levels/L";
    fs::create_directories(level);
    fs::create_symlink(outside.path() / "secret.CItem", level / "bad.CItem");
    // A relative link is resolved from the folder it lies in, so two steps up from Levels/L reach
    // the data folder and then Shared.
    fs::create_symlink("../../Shared/kept.CItem", level / "good.CItem");
    fs::create_symlink(data.path() / "Shared/kept.CItem", level / "absolute.CItem");
    fs::create_directory_symlink(outside.path(), level / "Out");
    // Opening a pipe for reading normally blocks until something opens it for writing, so a plain
    // open would hang the test here.
    ASSERT_EQ(::mkfifo((level / "pipe.CItem").c_str(), 0600), 0);
    headless::HeadlessEngine eng(data.path());
    headless::HeadlessFiles& files = eng.Files();

    // Links that stay inside are followed, by a relative or an absolute path.
    EXPECT_EQ(files.ReadFile("../Data/Levels/L/good.CItem"), "o.Kept = 1\n");
    EXPECT_EQ(files.ReadFile("../Data/Levels/L/absolute.CItem"), "o.Kept = 1\n");
    // The size is that of the linked file, the 11 bytes of "o.Kept = 1" and its newline, not the
    // length of the link's path.
    EXPECT_EQ(files.GetSize("../Data/Levels/L/absolute.CItem"), 11u);
    EXPECT_EQ(files.ReadFile("../Data/Levels/L/pipe.CItem"), std::nullopt);  // and no wait for a writer
    // This must stand before the refused paths below: links that stay inside and the pipe leave no
    // log entry, while refusals do.
    EXPECT_THAT(eng.LogLines(), IsEmpty());
    // The first path ends in a link to a file, the second passes through a linked folder, so
    // checking only the last part of a path would let the second through.
    for (const char* bad : {"../Data/Levels/L/bad.CItem", "../Data/Levels/L/Out/secret.CItem"}) {
        EXPECT_EQ(files.ReadFile(bad), std::nullopt) << bad;
        EXPECT_FALSE(files.Exists(bad)) << bad;
        EXPECT_EQ(files.GetSize(bad), std::nullopt) << bad;
        // Dropping the first three characters removes "../", since the log names the path from
        // "Data/" on.
        EXPECT_THAT(Logged(eng), HasSubstr(std::string(bad).substr(3) + " refused")) << bad;
    }
}

// A listed folder reads its files by name below the open folder: what it lists and reads is what
// FindFiles and the path read give, links and other planted files included.
TEST(HeadlessFileLinks, AListedFolderReadsAsThePathReadAndRefusesWhatItRefuses) {
    TempDir data, outside;
    Write(outside.path() / "secret.CItem", "o.Secret = 1\n");
    Write(data.path() / "Shared/kept.CItem", "o.Kept = 1\n");
    const fs::path level = data.path() / "Levels/L";
    Write(level / "a.CItem", "o.A = 1\n");
    Write(level / "swapped.CItem", "o.B = 1\n");
    Write(level / "CSub/b.CItem", "x");
    fs::create_symlink(outside.path() / "secret.CItem", level / "bad.CItem");
    fs::create_symlink("../../Shared/kept.CItem", level / "good.CItem");
    fs::create_directory_symlink(".", level / "CSelf");
    ASSERT_EQ(::mkfifo((level / "pipe.CItem").c_str(), 0600), 0);
    fs::create_directory_symlink(outside.path(), data.path() / "Levels/Out");
    headless::HeadlessEngine eng(data.path());
    headless::HeadlessFiles& files = eng.Files();

    // The first pattern chooses files and the second folders, so one listing has to equal the two
    // FindFiles calls below.
    const auto listed = files.ListFolder("../Data/Levels/L/", "*.C*", "C*");
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(listed->Files(), files.FindFiles("../Data/Levels/L/", "*.C*", false));
    EXPECT_EQ(listed->Folders(), files.FindFiles("../Data/Levels/L/", "C*", true));
    EXPECT_THAT(listed->Folders(), ElementsAre("CSub"));
    // A file replaced by a link to outside after the listing.
    fs::remove(level / "swapped.CItem");
    fs::create_symlink(outside.path() / "secret.CItem", level / "swapped.CItem");

    struct Case {
        const char* name;
        std::uint64_t maxBytes;
        ReadStatus status;
        const char* text;
    };
    // A name must be a plain entry of the listed folder: "CSub/b.CItem" and
    // "../../Shared/kept.CItem" both exist, yet count as missing because they contain a path. The
    // limit is in bytes: "o.A = 1" with its newline has 8, so 100 lets it through and 3 gives
    // TooLarge.
    const Case cases[] = {
        {"a.CItem", 100, ReadStatus::Read, "o.A = 1\n"},
        {"a.CItem", 3, ReadStatus::TooLarge, ""},
        {"good.CItem", 100, ReadStatus::Read, "o.Kept = 1\n"},  // a link that stays inside
        {"bad.CItem", 100, ReadStatus::Missing, ""},
        {"swapped.CItem", 100, ReadStatus::Missing, ""},
        {"pipe.CItem", 100, ReadStatus::Missing, ""},  // and no wait for a writer
        {"CSub", 100, ReadStatus::Missing, ""},
        {"none.CItem", 100, ReadStatus::Missing, ""},
        {"CSub/b.CItem", 100, ReadStatus::Missing, ""},
        {"../../Shared/kept.CItem", 100, ReadStatus::Missing, ""},
        {"..", 100, ReadStatus::Missing, ""},
        {".", 100, ReadStatus::Missing, ""},
        {"", 100, ReadStatus::Missing, ""},
        {"a.CItem\n", 100, ReadStatus::Missing, ""},
    };
    for (const Case& c : cases) {
        // The text starts out filled so that a read which fails has to clear it; otherwise a
        // caller could take old content for the file's.
        std::string text = "left over";
        EXPECT_EQ(listed->ReadFileBounded(c.name, c.maxBytes, text), c.status) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
    const std::string log = Logged(eng);
    EXPECT_THAT(log, HasSubstr("Levels/L/bad.CItem refused: a link leads outside the data folder"));
    EXPECT_THAT(log, HasSubstr("Levels/L/swapped.CItem refused: a link leads outside the data folder"));
    // A folder that is missing, or lies outside through a link, is not listed.
    EXPECT_EQ(files.ListFolder("../Data/Levels/None", "*.C*", "C*"), nullptr);
    EXPECT_EQ(files.ListFolder("../Data/Levels/Out", "*.C*", "C*"), nullptr);
    // The ".." after the data prefix climbs out of the folder, so this is refused by its path
    // alone, with no link involved.
    EXPECT_EQ(files.ListFolder("../Data/../Levels/L", "*.C*", "C*"), nullptr);
}

// Past the folders that may be held open at once, a listed folder still reads, by path.
TEST(HeadlessFileLinks, ManyListedFoldersAtOnceAllRead) {
    TempDir data;
    for (int i = 0; i < 80; ++i) Write(data.path() / ("L/C" + std::to_string(i)) / "f.CItem", std::to_string(i));
    headless::HeadlessEngine eng(data.path());
    std::vector<std::unique_ptr<ListedFolder>> held;
    // The vector keeps all 80 listings alive together. If each were dropped before the next was
    // made, the number held open would never grow.
    for (int i = 0; i < 80; ++i) held.push_back(eng.Files().ListFolder("../Data/L/C" + std::to_string(i), "*.*", ""));
    for (int i = 0; i < 80; ++i) {
        ASSERT_NE(held[i], nullptr) << i;
        std::string text;
        EXPECT_EQ(held[i]->ReadFileBounded("f.CItem", 100, text), ReadStatus::Read) << i;
        // Each file holds its own folder's number, so a listing that read from another folder
        // would show here.
        EXPECT_EQ(text, std::to_string(i));
    }
}
TEST(HeadlessFileLinks, NothingIsWrittenOrRemovedThroughALinkLeadingOutOfTheHomeFolder) {
    TempDir home, outside;
    Write(outside.path() / "victim", "keep");
    Write(outside.path() / "config.ini", "keep");
    fs::create_directory_symlink(outside.path(), home.path() / "SaveGames");
    fs::create_symlink(outside.path() / "config.ini", home.path() / "config.ini");
    headless::HeadlessEngine eng({}, home.path());
    headless::HeadlessFiles& files = eng.Files();

    EXPECT_FALSE(files.WriteFile("config.ini", "Cfg.ServerPassword = \"x\"\n"));
    // The folder s1 does not exist beyond the link, so a writer that creates parent folders first
    // could leave it there even if the write itself then failed.
    EXPECT_FALSE(files.WriteFile("../SaveGames/s1/SaveGame.State", "x"));
    EXPECT_FALSE(files.WriteFile("../SaveGames/victim", "x"));
    EXPECT_FALSE(files.CreateDirectory("../SaveGames/s2"));
    EXPECT_FALSE(files.RemoveFile("../SaveGames/victim"));
    EXPECT_EQ(files.DeleteFiles("../SaveGames", "*.*"), 0);
    // The names reveal anything created or removed outside, such as s1, s2 or a temporary file;
    // the contents checked next reveal an overwrite.
    EXPECT_EQ(Names(outside.path()), (std::set<std::string>{"config.ini", "victim"}));
    EXPECT_EQ(Read(outside.path() / "victim"), "keep");
    EXPECT_EQ(Read(outside.path() / "config.ini"), "keep");
    EXPECT_THAT(Logged(eng), HasSubstr("config.ini refused: a link leads outside the home folder"));
}

TEST(HeadlessSafeWrites, APlantedTemporaryFileLinkDoesNotRedirectTheWrite) {
    TempDir home, outside;
    Write(outside.path() / "target", "keep");
    // The name a plain writer would use, and the names that this test's process takes first
    // (each test runs in a process of its own), to an existing file and to none.
    std::vector<std::string> planted = {"config.ini.tmp"};
    for (int n = 0; n < 4; ++n)
        planted.push_back(".grimvane-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp");
    // Even positions link to the existing target, odd ones to "made", which does not exist.
    // Writing through the first kind would change target, and creating a file through the second
    // would bring "made" into being.
    for (std::size_t i = 0; i < planted.size(); ++i)
        fs::create_symlink(outside.path() / (i % 2 ? "made" : "target"), home.path() / planted[i]);
    headless::HeadlessEngine eng({}, home.path());

    ASSERT_TRUE(eng.Files().WriteFile("config.ini", "Cfg.A = 1\n"));
    EXPECT_EQ(Read(outside.path() / "target"), "keep");
    EXPECT_FALSE(fs::exists(outside.path() / "made"));
    // The planted links are all still in place, so the writer passed over the taken names instead
    // of removing or renaming them.
    for (const std::string& name : planted) EXPECT_TRUE(fs::is_symlink(home.path() / name)) << name;
    EXPECT_FALSE(fs::is_symlink(home.path() / "config.ini"));
    EXPECT_EQ(Read(home.path() / "config.ini"), "Cfg.A = 1\n");
}

TEST(HeadlessSafeWrites, ANewFileIsTheOwnersAloneAndAReplacedOneKeepsItsBits) {
    struct Case {
        const char* name;
        // Without a value the file is not made beforehand, which is the case of a new file.
        std::optional<unsigned> before;
        unsigned after;
    };
    // A replaced file keeps its permission bits but not setuid: 04755 becomes 0755. A new one gets
    // 0600, readable and writable by its owner alone.
    const Case cases[] = {
        {"new", std::nullopt, 0600}, {"public", 0644, 0644},          {"group", 0640, 0640},
        {"private", 0600, 0600},     {"setuid dropped", 04755, 0755},
    };
    TempDir home;
    headless::HeadlessEngine eng({}, home.path());
    for (const Case& c : cases) {
        const fs::path p = home.path() / c.name;
        if (c.before) {
            Write(p, "old");
            // The bits are set by chmod after writing, because those of a newly created file
            // depend on the process's umask.
            ASSERT_EQ(::chmod(p.c_str(), *c.before), 0);
        }
        ASSERT_TRUE(eng.Files().WriteFile(c.name, "new")) << c.name;
        EXPECT_EQ(Read(p), "new") << c.name;
        EXPECT_EQ(Mode(p), c.after) << c.name;
    }
}

TEST(HeadlessSafeWrites, AWriteLeavesNoTemporaryFileBehind) {
    TempDir home;
    fs::create_directories(home.path() / "Saves/slot");  // a folder where a file is asked for
    headless::HeadlessEngine eng({}, home.path());
    headless::HeadlessFiles& files = eng.Files();

    ASSERT_TRUE(files.WriteFile("config.ini", "a"));
    ASSERT_TRUE(files.WriteFile("config.ini", "b"));
    // The target is a folder, so a file cannot take its place; whatever was prepared for the write
    // has to be cleared away again.
    EXPECT_FALSE(files.WriteFile("Saves/slot", "x"));
    eng.SetWritesFail(true);
    EXPECT_FALSE(files.WriteFile("Saves/other", "x"));
    // Two successful writes and two failed ones of different kinds have run by now. All three
    // folders are listed, since a leftover could lie beside either target or inside the slot
    // folder.
    EXPECT_EQ(Names(home.path()), (std::set<std::string>{"Saves", "config.ini"}));
    EXPECT_EQ(Names(home.path() / "Saves"), std::set<std::string>{"slot"});
    EXPECT_THAT(Names(home.path() / "Saves/slot"), IsEmpty());
}

}  // namespace
}  // namespace grim::test
