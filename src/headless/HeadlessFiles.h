// FS of the headless engine: game paths mapped onto the data folder ("../Data/...") and the home
// folder (everything else), never outside them: not by ".." and not through a link that leads
// out. Writes go through a new temporary file renamed over the target.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FS.h"
#include "platform/SYSTEM.h"

namespace grim::headless {

class HeadlessFiles final : public FS {
public:
    // Either folder may be empty: its files then simply do not exist. Refused paths are logged
    // to `sys`.
    HeadlessFiles(std::filesystem::path dataDir, std::filesystem::path homeDir, SYSTEM& sys);
    HeadlessFiles(const HeadlessFiles&) = delete;
    HeadlessFiles& operator=(const HeadlessFiles&) = delete;
    ~HeadlessFiles() override;

    std::optional<std::string> ReadFile(const std::string& path) const override;
    ReadStatus ReadFileBounded(const std::string& path, std::uint64_t maxBytes, std::string& out) const override;
    WriteStatus Write(const std::string& path, const std::string& contents) override;
    bool RemoveFile(const std::string& path) override;
    bool Exists(const std::string& path) const override;
    bool OpenForReading(const std::string& path) override;
    std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern, bool dirs) const override;
    std::vector<std::string> FindFiles(const std::string& pattern, int files, int folders) const override;
    std::unique_ptr<ListedFolder> ListFolder(const std::string& folder, const std::string& filePattern,
                                             const std::string& folderPattern) const override;
    std::optional<std::uint64_t> GetSize(const std::string& path) const override;
    bool CreateDirectory(const std::string& path) override;
    int DeleteFiles(const std::string& folder, const std::string& pattern) override;

    // The prefix of the port host's commands, and who receives the rest of such a name; an open
    // under the prefix is never made on disk, with or without a receiver.
    static constexpr std::string_view kPortHostPrefix = "__port__/";
    void SetPortOpens(std::function<void(std::string_view)> receiver) { portOpens_ = std::move(receiver); }

    // Read-only mode, for tests: while on, every write, removal and new folder is refused
    // (NotAllowed, false, 0) and the disk stays as it is; reads go on.
    void SetReadOnly(bool on) { readOnly_ = on; }
    bool ReadOnly() const { return readOnly_; }
    // Makes the next writes of files fail, as on a read-only file.
    void SetWritesFail(bool on) { SetWriteFailure(on ? WriteStatus::NotAllowed : WriteStatus::Written); }
    // Makes the next writes of files end as `how` says (Written: as the disk has it).
    void SetWriteFailure(WriteStatus how) { writeFailure_ = how; }
    // Removes the temporary files that writes of a process no longer running left behind (killed
    // before their rename), in the folders that this system writes: the home folder, its
    // "Demos" folder and each save folder. Only regular files of the writer's exact naming;
    // links are neither followed nor removed. Each removal is logged; the number removed.
    int RemoveLeftovers();
    const std::filesystem::path& HomeDir() const { return home_.dir; }
    const std::filesystem::path& DataDir() const { return data_.dir; }
    // Where a game path lies on disk by its name, or nothing when the name would leave its folder.
    // Links are not followed here; every file operation also refuses a path whose links lead out.
    std::optional<std::filesystem::path> Resolve(const std::string& path) const;

private:
    // One of the two folders.
    struct Folder {
        std::filesystem::path dir;
        const char* name;  // "data" or "home", for the log
        // The folder opened (O_PATH) at its first use and kept, so that a file below it costs one
        // open; opened anew when a name below it is missing (the folder may have been made again).
        mutable int fd = -1;
    };
    // A game path placed in its folder, by name alone.
    struct Place {
        std::filesystem::path path;  // the folder's path joined with `rel`
        std::filesystem::path rel;   // below the folder; "." for the folder itself
        const Folder* folder;
        Place Parent() const;
    };
    std::optional<Place> Locate(const std::string& path) const;
    // Opens a placed path (open(2) flags) when it really lies in its folder, links followed; -1
    // when it is missing, or when it leads out, which is logged as the refusal of `path`.
    int Open(const Place& at, int flags, const std::string& path) const;
    // Opens `rel` below the folder where the kernel refuses any resolution that leaves it (a link
    // out, or any absolute link): -1 with errno EXDEV then, and ENOSYS where the kernel cannot.
    static int OpenBeneath(const Folder& folder, const std::filesystem::path& rel, int flags);
    // The placed path with every link resolved, or nothing, logged as the refusal of `path`, when
    // that leaves its folder.
    std::optional<std::filesystem::path> Inside(const Place& at, const std::string& path) const;
    // Where a game path really lies, inside its folder; nothing when it does not.
    std::optional<std::filesystem::path> Real(const std::string& path) const;
    // The names in an open folder that match a pattern, sorted; links to folders are left out.
    static std::vector<std::string> List(int folder, const std::string& pattern, bool dirs);
    // Both lists of an open folder in one pass: files matching `filePattern` into `files`, folders
    // matching `folderPattern` into `folders` (either may be null: none), each sorted.
    static void List(int folder, const std::string& filePattern, std::vector<std::string>* files,
                     const std::string& folderPattern, std::vector<std::string>* folders);
    class Listed;
    // Listed folders holding their descriptor now; past a bound, a listed folder reads by path.
    static constexpr int kMaxHeldFolders = 64;
    mutable int heldFolders_ = 0;

    Folder data_, home_;
    SYSTEM& sys_;
    WriteStatus writeFailure_ = WriteStatus::Written;
    std::function<void(std::string_view)> portOpens_;
    bool readOnly_ = false;
};

// Whether a name is that of a write's temporary file, and which process made it.
std::optional<long> TemporaryFileOwner(std::string_view name);

// Whether a file name matches a pattern of "*" and "?" (case-insensitive, as the engine's file
// search is); "*.*" matches every name.
bool MatchPattern(const std::string& pattern, const std::string& name);

}  // namespace grim::headless
