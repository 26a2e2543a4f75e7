// FS of the headless engine: game paths mapped onto the data folder ("../Data/...") and the home
// folder (everything else), never outside them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/FS.h"

namespace grim::headless {

class HeadlessFiles final : public FS {
public:
    // Either folder may be empty: its files then simply do not exist.
    HeadlessFiles(std::filesystem::path dataDir, std::filesystem::path homeDir);

    std::optional<std::string> ReadFile(const std::string& path) const override;
    bool WriteFile(const std::string& path, const std::string& contents) override;
    bool RemoveFile(const std::string& path) override;
    bool Exists(const std::string& path) const override;
    std::vector<std::string> FindFiles(const std::string& folder, const std::string& pattern,
                                       bool dirs) const override;
    std::optional<std::uint64_t> GetSize(const std::string& path) const override;
    bool CreateDirectory(const std::string& path) override;
    int DeleteFiles(const std::string& folder, const std::string& pattern) override;

    // Makes the next writes of files fail, as on a full disk or a read-only file.
    void SetWritesFail(bool on) { writesFail_ = on; }
    const std::filesystem::path& HomeDir() const { return homeDir_; }
    const std::filesystem::path& DataDir() const { return dataDir_; }
    // Where a game path lies on disk, or nothing when it would leave its folder.
    std::optional<std::filesystem::path> Resolve(const std::string& path) const;

private:
    std::filesystem::path dataDir_, homeDir_;
    bool writesFail_ = false;
};

// Whether a file name matches a pattern of "*" and "?" (case-insensitive, as the engine's file
// search is); "*.*" matches every name.
bool MatchPattern(const std::string& pattern, const std::string& name);

}  // namespace grim::headless
