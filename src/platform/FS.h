// FS: the engine's files. Paths are the game's own: "../Data/..." for the game's data, anything
// else relative to the home (working) folder. A path that would leave its folder, by ".." or
// through a link, is refused as if it were missing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace grim {

// How a read with a size bound ended.
enum class ReadStatus { Read, Missing, TooLarge };
// How a write ended: written, refused (a read-only file or folder, a path that leaves its
// folder), short of space (a full disk or quota), or failed otherwise.
enum class WriteStatus { Written, NotAllowed, NoSpace, Failed };

// A folder listed once and held open, so that each of its files is read by its name alone, without
// walking the folder's path again (a level's hundreds of small files are read this way).
class ListedFolder {
public:
    virtual ~ListedFolder() = default;
    // The listing: files and folders that matched its patterns, each sorted by byte order, as
    // FindFiles gives them.
    const std::vector<std::string>& Files() const { return files_; }
    const std::vector<std::string>& Folders() const { return folders_; }
    // Reads a file of this folder as FS::ReadFileBounded reads the folder's path and `name`, with
    // the same refusals; `name` is one name, never a path (a "/", "..", "." or a control byte in
    // it is refused as missing).
    virtual ReadStatus ReadFileBounded(std::string_view name, std::uint64_t maxBytes, std::string& out) const = 0;

protected:
    std::vector<std::string> files_, folders_;
};

class FS {
public:
    virtual ~FS() = default;
    virtual std::optional<std::string> ReadFile(const std::string& path) const = 0;
    // Reads the file whole into `out` when it holds at most `maxBytes`; a larger file is not read.
    virtual ReadStatus ReadFileBounded(const std::string& path, std::uint64_t maxBytes, std::string& out) const = 0;
    // Writes the file whole: a new temporary file beside it is renamed over the old one, so that a
    // failed write leaves the old file as it was. A new file is readable by its owner alone; a
    // replaced one keeps its permission bits.
    virtual WriteStatus Write(const std::string& path, const std::string& contents) = 0;
    // Write, true when the file was written.
    bool WriteFile(const std::string& path, const std::string& contents) {
        return Write(path, contents) == WriteStatus::Written;
    }
    virtual bool RemoveFile(const std::string& path) = 0;
    virtual bool Exists(const std::string& path) const = 0;
    // Opens a file for reading and closes it at once, reading nothing; true when it was opened.
    // The port's host watches these opens (PORTHOST.h).
    virtual bool OpenForReading(const std::string& path) = 0;
    // Names in a folder matching a pattern ("*" any run, "?" one character; "*.*" every name),
    // sorted by byte order: its files, or its folders when `dirs` is set. A link to a folder is
    // neither, so that a walk down the folders never goes round or leaves.
    virtual std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern,
                                               bool dirs) const = 0;
    // The engine's search form: `pattern` is a folder and a name pattern in one ("../SaveGames/*"),
    // giving the matching names of files, of folders, or of both (`files`, `folders` non-zero),
    // sorted. The flags are numbers, as the engine takes them, so that a call of the form above
    // with a name pattern never lands here.
    virtual std::vector<std::string> FindFiles(const std::string& pattern, int files, int folders) const = 0;
    // Lists a folder once, its files matching `filePattern` and its folders matching
    // `folderPattern` (an empty pattern: none), as the two FindFiles calls would, and keeps it
    // open for reads of its files. Nothing when the folder is missing or refused. The listed
    // folder must not outlive this FS.
    virtual std::unique_ptr<ListedFolder> ListFolder(const std::string& folder, const std::string& filePattern,
                                                     const std::string& folderPattern) const = 0;
    // Size of a file in bytes (`File_GetSize`); nothing for a missing one.
    virtual std::optional<std::uint64_t> GetSize(const std::string& path) const = 0;
    // Makes a folder (and its parents); true when it exists afterwards.
    virtual bool CreateDirectory(const std::string& path) = 0;
    // Deletes the files (not folders) of a folder that match a pattern; the number deleted.
    virtual int DeleteFiles(const std::string& folder, const std::string& pattern) = 0;
};

}  // namespace grim
