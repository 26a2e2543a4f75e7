// FS of the headless engine: reads, whole-file writes and searches, inside the data and home
// folders.
#include "headless/HeadlessFiles.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace grim::headless {

bool MatchPattern(const std::string& pattern, const std::string& name) {
    if (pattern == "*.*") return true;
    // Iterative glob match with backtracking on the last "*".
    std::size_t p = 0, n = 0, star = std::string::npos, mark = 0;
    auto eq = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || eq(pattern[p], name[n]))) {
            ++p, ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++, mark = n;
        } else if (star != std::string::npos) {
            p = star + 1, n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

HeadlessFiles::HeadlessFiles(std::filesystem::path dataDir, std::filesystem::path homeDir)
    : dataDir_(std::move(dataDir)), homeDir_(std::move(homeDir)) {}

std::optional<std::filesystem::path> HeadlessFiles::Resolve(const std::string& path) const {
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    std::string rest = path;
    std::replace(rest.begin(), rest.end(), '\\', '/');
    std::filesystem::path root = homeDir_;
    // "../Data/..." is the game's data; any other "../" path (the save folders) lies in the home
    // folder, as the working folder's siblings do on the real machine.
    if (rest.rfind("../Data/", 0) == 0 || rest.rfind("../data/", 0) == 0) {
        root = dataDir_;
        rest = rest.substr(8);
    } else if (rest.rfind("../", 0) == 0) {
        rest = rest.substr(3);
    }
    if (root.empty()) return std::nullopt;
    std::filesystem::path rel(rest);
    if (rel.is_absolute()) return std::nullopt;
    for (const auto& part : rel) {
        if (part == "..") return std::nullopt;
    }
    return root / rel;
}

std::optional<std::string> HeadlessFiles::ReadFile(const std::string& path) const {
    auto p = Resolve(path);
    if (!p) return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(*p, ec)) return std::nullopt;
    std::ifstream in(*p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool HeadlessFiles::WriteFile(const std::string& path, const std::string& contents) {
    auto p = Resolve(path);
    if (!p || writesFail_) return false;
    std::error_code ec;
    std::filesystem::create_directories(p->parent_path(), ec);
    // A target that exists but may not be written is refused, as a read-only file would be.
    if (std::filesystem::exists(*p, ec)) {
        auto perms = std::filesystem::status(*p, ec).permissions();
        if ((perms & std::filesystem::perms::owner_write) == std::filesystem::perms::none) return false;
    }
    std::filesystem::path tmp = *p;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        out.flush();
        if (!out) {
            out.close();
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::filesystem::rename(tmp, *p, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

bool HeadlessFiles::RemoveFile(const std::string& path) {
    auto p = Resolve(path);
    if (!p) return false;
    std::error_code ec;
    return std::filesystem::remove(*p, ec);
}

bool HeadlessFiles::Exists(const std::string& path) const {
    auto p = Resolve(path);
    std::error_code ec;
    return p && std::filesystem::exists(*p, ec);
}

std::vector<std::string> HeadlessFiles::FindFiles(const std::string& folder, const std::string& pattern,
                                                   bool dirs) const {
    std::vector<std::string> out;
    auto p = Resolve(folder.empty() ? std::string(".") : folder);
    std::error_code ec;
    if (!p || !std::filesystem::is_directory(*p, ec)) return out;
    for (const auto& entry : std::filesystem::directory_iterator(*p, ec)) {
        const bool isDir = entry.is_directory(ec);
        if (isDir != dirs) continue;
        std::string name = entry.path().filename().string();
        if (MatchPattern(pattern, name)) out.push_back(std::move(name));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::uint64_t> HeadlessFiles::GetSize(const std::string& path) const {
    auto p = Resolve(path);
    std::error_code ec;
    if (!p || !std::filesystem::is_regular_file(*p, ec)) return std::nullopt;
    const auto n = std::filesystem::file_size(*p, ec);
    if (ec) return std::nullopt;
    return n;
}

bool HeadlessFiles::CreateDirectory(const std::string& path) {
    auto p = Resolve(path);
    if (!p || writesFail_) return false;
    std::error_code ec;
    std::filesystem::create_directories(*p, ec);
    return std::filesystem::is_directory(*p, ec);
}

int HeadlessFiles::DeleteFiles(const std::string& folder, const std::string& pattern) {
    auto p = Resolve(folder);
    std::error_code ec;
    if (!p || !std::filesystem::is_directory(*p, ec)) return 0;
    int n = 0;
    for (const std::string& name : FindFiles(folder, pattern, false)) {
        if (std::filesystem::remove(*p / name, ec)) ++n;
    }
    return n;
}

}  // namespace grim::headless
