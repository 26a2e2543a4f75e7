// FS: the engine's files. Paths are the game's own: "../Data/..." for the game's data, anything
// else relative to the home (working) folder. A path that would leave its folder is refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace grim {

class FS {
public:
    virtual ~FS() = default;
    virtual std::optional<std::string> ReadFile(const std::string& path) const = 0;
    // Writes the file whole: a temporary file beside it is renamed over the old one, so that a
    // failed write leaves the old file as it was. False when the file could not be written.
    virtual bool WriteFile(const std::string& path, const std::string& contents) = 0;
    virtual bool RemoveFile(const std::string& path) = 0;
    virtual bool Exists(const std::string& path) const = 0;
    // Names in a folder matching a pattern ("*" any run, "?" one character; "*.*" every name),
    // sorted by byte order; folders too when `dirs` is set.
    virtual std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern,
                                               bool dirs) const = 0;
    // Size of a file in bytes (`File_GetSize`); nothing for a missing one.
    virtual std::optional<std::uint64_t> GetSize(const std::string& path) const = 0;
    // Makes a folder (and its parents); true when it exists afterwards.
    virtual bool CreateDirectory(const std::string& path) = 0;
    // Deletes the files (not folders) of a folder that match a pattern; the number deleted.
    virtual int DeleteFiles(const std::string& folder, const std::string& pattern) = 0;
};

}  // namespace grim
