// FS of the headless engine: reads, whole-file writes and searches, inside the data and home
// folders.
#include "headless/HeadlessFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

namespace grim::headless {

namespace fs = std::filesystem;

namespace {

// A file descriptor closed when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }
    // Closes now, reporting whether the close (and so the last write) succeeded.
    bool close() {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

int OpenAt2(int dir, const fs::path& rel, int flags) {
    open_how how{};
    how.flags = static_cast<std::uint64_t>(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, dir, rel.c_str(), &how, sizeof how));
}

bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads to the end into `out`, unless more than `maxBytes` come (TooLarge) or a read fails
// (Missing); `expected` (the size the file had when opened) sizes the first read, one byte more
// so that a file that did not grow ends in a read that comes short.
ReadStatus ReadAll(int fd, std::uint64_t expected, std::uint64_t maxBytes, std::string& out) {
    // A short read of a regular file is its end, for reads of this size at least.
    constexpr std::size_t kShortMeansEnd = std::size_t{1} << 30;
    constexpr std::size_t kStep = 65536;
    std::size_t have = 0;
    out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(expected, kShortMeansEnd)) + 1);
    for (;;) {
        if (have == out.size()) out.resize(have + std::min(have, kShortMeansEnd) + kStep);
        const std::size_t room = std::min(out.size() - have, kShortMeansEnd);
        const ssize_t n = ::read(fd, out.data() + have, room);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return ReadStatus::Missing;
        if (static_cast<std::uint64_t>(n) > maxBytes - have) return ReadStatus::TooLarge;
        have += static_cast<std::size_t>(n);
        if (static_cast<std::size_t>(n) < room) break;
    }
    out.resize(have);
    return ReadStatus::Read;
}

// Reads an opened file whole when it is a regular file of at most `maxBytes`; anything else
// (a folder, a FIFO, a device) reads as missing.
ReadStatus ReadOpened(int fd, std::uint64_t maxBytes, std::string& out) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return ReadStatus::Missing;
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return ReadStatus::TooLarge;
    // The file may grow while it is read: the bound holds for what is read, not for the size seen.
    const ReadStatus status = ReadAll(fd, static_cast<std::uint64_t>(st.st_size), maxBytes, out);
    if (status != ReadStatus::Read) out.clear();
    return status;
}

constexpr std::string_view kTemporaryPrefix = ".grimvane-", kTemporarySuffix = ".tmp";

// A name for a write's temporary file that no other write of this process or of another one
// takes: the process id and a counter shared by every engine of the process. It carries no
// extension of the game's, so that a file search never takes a leftover for a data file.
std::string TemporaryName() {
    static std::atomic<std::uint64_t> counter{0};
    return std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-" + std::to_string(counter++) +
           std::string(kTemporarySuffix);
}

WriteStatus StatusOf(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return WriteStatus::NoSpace;
        case EACCES:
        case EPERM:
        case EROFS:
            return WriteStatus::NotAllowed;
        default:
            return WriteStatus::Failed;
    }
}

// Whether process `pid` may still be running (and so still writing its temporary file).
bool MayBeRunning(long pid) {
    if (pid == static_cast<long>(::getpid())) return true;
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// `p` with every link resolved; the parts of it that do not exist yet are kept as they are named.
std::optional<fs::path> Resolved(const fs::path& p, std::error_code& ec) {
    // realpath answers the common case, a path that exists, in one call.
    if (std::unique_ptr<char, decltype(&std::free)> real(::realpath(p.c_str(), nullptr), &std::free); real)
        return fs::path(real.get());
    fs::path real = fs::weakly_canonical(p, ec);
    if (ec) return std::nullopt;
    return real;
}

// Whether `real` is `root` or lies below it; both are resolved paths.
bool IsWithin(const fs::path& real, fs::path root) {
    if (!root.has_filename()) root = root.parent_path();  // "/home/" is "/home"
    auto [r, p] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    return r == root.end();
}

// What a folder's entry is to a search. A link to a folder is left out of both lists: following
// it would walk the folder again (a link to ".") or the whole disk (a link to "/").
enum class Kind { File, Folder, FolderLink };

Kind KindOf(int folder, const dirent& e) {
    unsigned char type = e.d_type;
    struct stat st {};
    if (type == DT_UNKNOWN) {
        if (::fstatat(folder, e.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Kind::File;
        type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
    }
    if (type == DT_DIR) return Kind::Folder;
    if (type != DT_LNK) return Kind::File;
    return ::fstatat(folder, e.d_name, &st, 0) == 0 && S_ISDIR(st.st_mode) ? Kind::FolderLink : Kind::File;
}

}  // namespace

std::optional<long> TemporaryFileOwner(std::string_view name) {
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(kTemporarySuffix)) return std::nullopt;
    const std::string_view middle =
        name.substr(kTemporaryPrefix.size(), name.size() - kTemporaryPrefix.size() - kTemporarySuffix.size());
    const auto dash = middle.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::string_view pid = middle.substr(0, dash), count = middle.substr(dash + 1);
    const auto digits = [](std::string_view d) {
        return !d.empty() && d.size() <= 20 &&
               std::all_of(d.begin(), d.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(pid) || !digits(count) || pid.size() > 9) return std::nullopt;
    return std::stol(std::string(pid));
}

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

HeadlessFiles::HeadlessFiles(fs::path dataDir, fs::path homeDir, SYSTEM& sys)
    : data_{std::move(dataDir), "data"}, home_{std::move(homeDir), "home"}, sys_(sys) {}

HeadlessFiles::~HeadlessFiles() {
    for (const Folder* f : {&data_, &home_})
        if (f->fd >= 0) ::close(f->fd);
}

int HeadlessFiles::OpenBeneath(const Folder& folder, const fs::path& rel, int flags) {
    const bool kept = folder.fd >= 0;
    if (kept) {
        const int fd = OpenAt2(folder.fd, rel, flags);
        if (fd >= 0 || errno != ENOENT) return fd;
    }
    const int dir = ::open(folder.dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return -1;
    if (kept) ::close(folder.fd);
    folder.fd = dir;
    return OpenAt2(dir, rel, flags);
}

std::optional<fs::path> HeadlessFiles::Resolve(const std::string& path) const {
    auto at = Locate(path);
    if (!at) return std::nullopt;
    return at->path;
}

std::optional<HeadlessFiles::Place> HeadlessFiles::Locate(const std::string& path) const {
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    std::string rest = path;
    std::replace(rest.begin(), rest.end(), '\\', '/');
    const Folder* folder = &home_;
    // "../Data/..." is the game's data; any other "../" path (the save folders) lies in the home
    // folder, as the working folder's siblings do on the real machine.
    if (rest.rfind("../Data/", 0) == 0 || rest.rfind("../data/", 0) == 0) {
        folder = &data_;
        rest = rest.substr(8);
    } else if (rest.rfind("../", 0) == 0) {
        rest = rest.substr(3);
    }
    if (folder->dir.empty()) return std::nullopt;
    fs::path rel(rest);
    if (rel.is_absolute()) return std::nullopt;
    for (const auto& part : rel) {
        if (part == "..") return std::nullopt;
    }
    if (rel.empty()) rel = ".";
    return Place{folder->dir / rel, rel, folder};
}

HeadlessFiles::Place HeadlessFiles::Place::Parent() const {
    fs::path up = rel.parent_path();
    if (up.empty()) up = ".";
    return {folder->dir / up, up, folder};
}

int HeadlessFiles::Open(const Place& at, int flags, const std::string& path) const {
    flags |= O_CLOEXEC;
    const int fd = OpenBeneath(*at.folder, at.rel, flags);
    if (fd >= 0 || (errno != EXDEV && errno != ENOSYS && errno != EPERM)) return fd;
    // The kernel refused a link (or cannot judge): resolved here, a link that lands inside the
    // folder is followed, one that leaves it is refused.
    auto real = Inside(at, path);
    return real ? ::open(real->c_str(), flags | O_NOFOLLOW) : -1;
}

std::optional<fs::path> HeadlessFiles::Inside(const Place& at, const std::string& path) const {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(at.folder->dir, ec);
    if (ec) return std::nullopt;
    auto real = Resolved(at.path, ec);
    if (!real) {
        sys_.Log("File " + path + " refused: its links cannot be followed (" + ec.message() + ")");
        return std::nullopt;
    }
    if (!IsWithin(*real, root)) {
        sys_.Log("File " + path + " refused: a link leads outside the " + at.folder->name + " folder");
        return std::nullopt;
    }
    return real;
}

std::optional<fs::path> HeadlessFiles::Real(const std::string& path) const {
    auto at = Locate(path);
    if (!at) return std::nullopt;
    return Inside(*at, path);
}

std::optional<std::string> HeadlessFiles::ReadFile(const std::string& path) const {
    std::string out;
    if (ReadFileBounded(path, std::numeric_limits<std::uint64_t>::max(), out) != ReadStatus::Read) return std::nullopt;
    return out;
}

ReadStatus HeadlessFiles::ReadFileBounded(const std::string& path, std::uint64_t maxBytes, std::string& out) const {
    out.clear();
    auto at = Locate(path);
    if (!at) return ReadStatus::Missing;
    // A FIFO planted in the folder does not hold the open.
    Fd in(Open(*at, O_RDONLY | O_NONBLOCK, path));
    if (in.get() < 0) return ReadStatus::Missing;
    return ReadOpened(in.get(), maxBytes, out);
}

WriteStatus HeadlessFiles::Write(const std::string& path, const std::string& contents) {
    if (readOnly_) return WriteStatus::NotAllowed;
    if (writeFailure_ != WriteStatus::Written) return writeFailure_;
    auto real = Real(path);
    if (!real || !real->has_filename()) return WriteStatus::NotAllowed;
    std::error_code ec;
    fs::create_directories(real->parent_path(), ec);
    // A new file may hold a password (config.ini): its owner alone reads it. A file replaced keeps
    // its permission bits, and one that may not be written is refused, as a read-only file is.
    mode_t mode = S_IRUSR | S_IWUSR;
    struct stat st {};
    if (::stat(real->c_str(), &st) == 0) {
        if (!(st.st_mode & S_IWUSR)) return WriteStatus::NotAllowed;
        mode = st.st_mode & 0777;
    }
    Fd dir(::open(real->parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (dir.get() < 0) return StatusOf(errno);
    // The temporary file is always a new one: never an existing file or a link planted under its
    // name.
    std::string tmp;
    Fd out;
    for (int attempt = 0; attempt < 8 && out.get() < 0; ++attempt) {
        tmp = TemporaryName();
        out.reset(::openat(dir.get(), tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (out.get() < 0 && errno != EEXIST) return StatusOf(errno);
    }
    if (out.get() < 0) return WriteStatus::Failed;
    const std::string name = real->filename().string();
    if (!WriteAll(out.get(), contents) || ::fchmod(out.get(), mode) != 0 || !out.close() ||
        ::renameat(dir.get(), tmp.c_str(), dir.get(), name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(dir.get(), tmp.c_str(), 0);
        return StatusOf(error);
    }
    return WriteStatus::Written;
}

int HeadlessFiles::RemoveLeftovers() {
    if (home_.dir.empty()) return 0;
    Fd home(::open(home_.dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (home.get() < 0) return 0;
    // The folders below home, each opened without following a link.
    const auto sub = [](int parent, const char* name) {
        return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    };
    int removed = 0;
    const auto clean = [&](int folder, const std::string& shown) {
        for (const std::string& name : List(folder, "*", false)) {
            const auto owner = TemporaryFileOwner(name);
            struct stat st {};
            if (!owner || MayBeRunning(*owner) || ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISREG(st.st_mode))
                continue;
            if (::unlinkat(folder, name.c_str(), 0) == 0) {
                ++removed;
                sys_.Log("File " + shown + name + " removed: a write that did not finish left it");
            }
        }
    };
    clean(home.get(), "");
    Fd demos(sub(home.get(), "Demos"));
    if (demos.get() >= 0) clean(demos.get(), "Demos/");
    Fd saves(sub(home.get(), "SaveGames"));
    if (saves.get() >= 0) {
        for (const std::string& slot : List(saves.get(), "*", true)) {
            Fd one(sub(saves.get(), slot.c_str()));
            if (one.get() >= 0) clean(one.get(), "SaveGames/" + slot + "/");
        }
    }
    return removed;
}

bool HeadlessFiles::RemoveFile(const std::string& path) {
    if (readOnly_) return false;
    auto at = Locate(path);
    if (!at || at->rel == "." || !at->rel.has_filename()) return false;
    // A link is removed itself, never what it points to; the folders above it must stay inside.
    Fd dir(Open(at->Parent(), O_RDONLY | O_DIRECTORY, path));
    if (dir.get() < 0) return false;
    const std::string name = at->rel.filename().string();
    return ::unlinkat(dir.get(), name.c_str(), 0) == 0 ||
           (errno == EISDIR && ::unlinkat(dir.get(), name.c_str(), AT_REMOVEDIR) == 0);
}

bool HeadlessFiles::Exists(const std::string& path) const {
    auto at = Locate(path);
    if (!at) return false;
    Fd f(Open(*at, O_PATH, path));
    return f.get() >= 0;
}

bool HeadlessFiles::OpenForReading(const std::string& path) {
    // The port's host takes what follows its prefix as a command inside the open; such a name
    // never reaches the disk.
    if (path.starts_with(kPortHostPrefix)) {
        if (portOpens_) portOpens_(std::string_view(path).substr(kPortHostPrefix.size()));
        return false;
    }
    auto at = Locate(path);
    if (!at) return false;
    Fd f(Open(*at, O_RDONLY | O_NONBLOCK, path));
    return f.get() >= 0;
}

std::vector<std::string> HeadlessFiles::List(int folder, const std::string& pattern, bool dirs) {
    std::vector<std::string> out;
    List(folder, dirs ? std::string() : pattern, dirs ? nullptr : &out, dirs ? pattern : std::string(),
         dirs ? &out : nullptr);
    return out;
}

void HeadlessFiles::List(int folder, const std::string& filePattern, std::vector<std::string>* files,
                         const std::string& folderPattern, std::vector<std::string>* folders) {
    const int own = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return;
    struct CloseDir {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    std::unique_ptr<DIR, CloseDir> d(::fdopendir(own));
    if (!d) {
        ::close(own);
        return;
    }
    while (const dirent* e = ::readdir(d.get())) {
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        const Kind kind = KindOf(folder, *e);
        if (kind == Kind::FolderLink) continue;
        const bool dir = kind == Kind::Folder;
        std::vector<std::string>* into = dir ? folders : files;
        if (into && MatchPattern(dir ? folderPattern : filePattern, e->d_name)) into->emplace_back(name);
    }
    for (std::vector<std::string>* v : {files, folders})
        if (v) std::sort(v->begin(), v->end());
}

// A folder listed and held open. A file is opened below the folder's descriptor by its name, never
// following a link; a link (followed when it stays inside, refused when it leads out) and a name
// that went missing since the listing are read by their path, so that every answer is the one
// the path read gives.
class HeadlessFiles::Listed final : public ListedFolder {
public:
    Listed(const HeadlessFiles& owner, std::string path, int fd) : owner_(owner), path_(std::move(path)), fd_(fd) {
        if (fd_ >= 0) ++owner_.heldFolders_;
    }
    Listed(const Listed&) = delete;
    Listed& operator=(const Listed&) = delete;
    ~Listed() override {
        if (fd_ >= 0) {
            ::close(fd_);
            --owner_.heldFolders_;
        }
    }
    void Take(std::vector<std::string> files, std::vector<std::string> folders) {
        files_ = std::move(files);
        folders_ = std::move(folders);
    }

    ReadStatus ReadFileBounded(std::string_view name, std::uint64_t maxBytes, std::string& out) const override {
        out.clear();
        if (!IsOneName(name)) return ReadStatus::Missing;
        if (fd_ < 0) return ByPath(name, maxBytes, out);
        // A FIFO planted in the folder does not hold the open.
        Fd in(::openat(fd_, std::string(name).c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
        if (in.get() < 0) return errno == ELOOP || errno == ENOENT ? ByPath(name, maxBytes, out) : ReadStatus::Missing;
        return ReadOpened(in.get(), maxBytes, out);
    }

private:
    // A name of this folder: no separator, not "." or "..", no control byte.
    static bool IsOneName(std::string_view name) {
        if (name.empty() || name == "." || name == "..") return false;
        return std::none_of(name.begin(), name.end(),
                            [](char c) { return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20; });
    }
    ReadStatus ByPath(std::string_view name, std::uint64_t maxBytes, std::string& out) const {
        return owner_.ReadFileBounded(path_ + std::string(name), maxBytes, out);
    }

    const HeadlessFiles& owner_;
    std::string path_;  // the game path, ending in "/"
    int fd_;
};

std::unique_ptr<ListedFolder> HeadlessFiles::ListFolder(const std::string& folder, const std::string& filePattern,
                                                        const std::string& folderPattern) const {
    const std::string shown = folder.empty() ? std::string(".") : folder;
    auto at = Locate(shown);
    if (!at) return nullptr;
    Fd dir(Open(*at, O_RDONLY | O_DIRECTORY, shown));
    if (dir.get() < 0) return nullptr;
    std::vector<std::string> files, folders;
    List(dir.get(), filePattern, filePattern.empty() ? nullptr : &files, folderPattern,
         folderPattern.empty() ? nullptr : &folders);
    std::string path = folder;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') path += '/';
    // Past the bound the descriptor is given back, and the files are read by their paths.
    const int held = heldFolders_ < kMaxHeldFolders ? ::fcntl(dir.get(), F_DUPFD_CLOEXEC, 0) : -1;
    auto listed = std::make_unique<Listed>(*this, std::move(path), held);
    listed->Take(std::move(files), std::move(folders));
    return listed;
}

std::vector<std::string> HeadlessFiles::FindFiles(const std::string& folder, const std::string& pattern,
                                                  bool dirs) const {
    auto at = Locate(folder.empty() ? std::string(".") : folder);
    if (!at) return {};
    Fd dir(Open(*at, O_RDONLY | O_DIRECTORY, folder));
    if (dir.get() < 0) return {};
    return List(dir.get(), pattern, dirs);
}

std::vector<std::string> HeadlessFiles::FindFiles(const std::string& pattern, int files, int folders) const {
    // The folder is everything up to the last separator; the name pattern never holds one.
    std::string path = pattern;
    std::replace(path.begin(), path.end(), '\\', '/');
    const auto cut = path.rfind('/');
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut);
    const std::string names = cut == std::string::npos ? path : path.substr(cut + 1);
    if (names.empty() || (!files && !folders)) return {};
    std::vector<std::string> out;
    if (files) out = FindFiles(folder, names, false);
    if (folders) {
        std::vector<std::string> dirs = FindFiles(folder, names, true);
        out.insert(out.end(), dirs.begin(), dirs.end());
        std::sort(out.begin(), out.end());
    }
    return out;
}

std::optional<std::uint64_t> HeadlessFiles::GetSize(const std::string& path) const {
    auto at = Locate(path);
    if (!at) return std::nullopt;
    Fd f(Open(*at, O_PATH, path));
    struct stat st {};
    if (f.get() < 0 || ::fstat(f.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
}

bool HeadlessFiles::CreateDirectory(const std::string& path) {
    if (readOnly_) return false;
    if (writeFailure_ != WriteStatus::Written) return false;
    auto real = Real(path);
    if (!real) return false;
    std::error_code ec;
    fs::create_directories(*real, ec);
    return fs::is_directory(*real, ec);
}

int HeadlessFiles::DeleteFiles(const std::string& folder, const std::string& pattern) {
    if (readOnly_) return 0;
    auto at = Locate(folder);
    if (!at) return 0;
    Fd dir(Open(*at, O_RDONLY | O_DIRECTORY, folder));
    if (dir.get() < 0) return 0;
    int n = 0;
    for (const std::string& name : List(dir.get(), pattern, false)) {
        if (::unlinkat(dir.get(), name.c_str(), 0) == 0) ++n;
    }
    return n;
}

}  // namespace grim::headless
