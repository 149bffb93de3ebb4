#include "platform/storage/data_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace fs = std::filesystem;

namespace {

// Temporary files are hidden siblings of their target, named ".zsurv-tmp-XXXXXX" whatever the
// target is called, so that any name the folder can hold can also be written. Earlier builds
// named them ".NAME.tmp-XXXXXX"; those are hidden from listings too.
constexpr std::string_view kTempPrefix = ".zsurv-tmp-";
constexpr std::size_t kTempLength = kTempPrefix.size() + 6;
constexpr std::string_view kOldTempMark = ".tmp-";
constexpr std::size_t kOldTempTail = kOldTempMark.size() + 6;

bool isOurTempName(std::string_view name) {
    return name.size() == kTempLength && name.substr(0, kTempPrefix.size()) == kTempPrefix;
}

// An earlier build's temporary file for target NAME: NAME itself, or nothing.
std::string_view oldTempTarget(std::string_view name) {
    if (name.size() < kOldTempTail + 2 || name.front() != '.' ||
        name.substr(name.size() - kOldTempTail, kOldTempMark.size()) != kOldTempMark) {
        return {};
    }
    return name.substr(1, name.size() - kOldTempTail - 1);
}

bool isTempName(std::string_view name) {
    return isOurTempName(name) || !oldTempTarget(name).empty();
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporary files in `dir` that no write holds any more: a writer keeps its
// temporary file locked until it is renamed, and the lock goes with the writer, so an
// unlocked one is what a killed or crashed write left behind. Best effort: whatever cannot
// be removed now is tried again at the next write.
void removeLeftovers(const fs::path& dir) {
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // The folder may be anyone's (the save tool writes where it is told): an earlier
        // build's name is taken for ours only beside the file it was written for.
        const std::string_view oldTarget = oldTempTarget(name);
        std::error_code targetEc;
        if (!isOurTempName(name) &&
            (oldTarget.empty() || !fs::is_regular_file(dir / std::string(oldTarget), targetEc))) {
            continue;
        }
        const std::string path = it->path().string();
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            sameFile(held, named)) {
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
}

// Creates and locks a fresh temporary file in `dir`; -1 with errno set when it cannot.
int createTemp(const fs::path& dir, std::string& temp) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        temp = (dir / (std::string(kTempPrefix) + "XXXXXX")).string();
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        // Another write may have taken the file for a leftover before the lock was in place
        // and removed it; then this one starts again with a new file.
        struct stat held {};
        struct stat named {};
        int rc;
        do {
            rc = ::flock(fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc == 0 && ::fstat(fd, &held) == 0 && ::lstat(temp.c_str(), &named) == 0 &&
            sameFile(held, named)) {
            return fd;
        }
        const int code = rc != 0 ? errno : 0;
        ::close(fd);
        if (code != 0) {
            ::unlink(temp.c_str());
            errno = code;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

std::string errnoText(int code) {
    return std::generic_category().message(code);
}

std::string said(std::string_view op, std::string_view path, std::string_view what) {
    std::string text(op);
    text.append(" '").append(path).append("': ").append(what);
    return text;
}

struct Resolved {
    fs::path full;
    std::string refusal;  // set when the path is not allowed
};

// Joins a relative path to the root, refusing anything that could leave it.
Resolved resolve(const fs::path& root, std::string_view rel, bool wantFile) {
    if (rel.find('\0') != std::string_view::npos) return {{}, "path contains a NUL byte"};
    if (!rel.empty() && rel.front() == '/') return {{}, "path is absolute"};
    std::string_view last;
    for (std::size_t start = 0;;) {
        const std::size_t end = rel.find('/', start);
        last = rel.substr(start, end == std::string_view::npos ? rel.npos : end - start);
        if (last == "..") return {{}, "path leaves the data folder"};
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    if (wantFile && (last.empty() || last == ".")) return {{}, "path names no file"};
    return {root / fs::path(std::string(rel)), {}};
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

// Makes a rename in `dir` durable. Returns 0 or the errno.
int syncFolder(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    int code = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return code == EINVAL ? 0 : code;  // some file systems cannot sync folders
}

}  // namespace

std::optional<fs::path> resolveDataRoot(std::string_view explicitDir, std::string_view xdgDataHome,
                                        std::string_view home) {
    if (!explicitDir.empty()) return fs::path(std::string(explicitDir));
    if (!xdgDataHome.empty() && xdgDataHome.front() == '/') {
        return fs::path(std::string(xdgDataHome)) / "zsurv";
    }
    if (!home.empty()) return fs::path(std::string(home)) / ".local" / "share" / "zsurv";
    return std::nullopt;
}

std::optional<fs::path> resolveDataRoot(std::string_view explicitDir) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    return resolveDataRoot(explicitDir, xdg ? xdg : "", home ? home : "");
}

StorageStatus DataFolder::createFolders(std::string_view path) const {
    const Resolved dir = resolve(root_, path, false);
    if (!dir.refusal.empty()) return StorageStatus::failure(said("create", path, dir.refusal));
    std::error_code ec;
    fs::create_directories(dir.full, ec);
    if (ec) return StorageStatus::failure(said("create", path, ec.message()));
    return StorageStatus::success();
}

bool DataFolder::fileExists(std::string_view path) const {
    const Resolved file = resolve(root_, path, true);
    struct stat st {};
    return file.refusal.empty() && ::stat(file.full.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

FileRead DataFolder::readFile(std::string_view path, std::size_t maxBytes) const {
    FileRead result;
    auto unreadable = [&](std::string_view why) {
        result.outcome = ReadOutcome::unreadable;
        result.bytes.clear();
        result.error = said("read", path, why);
        return result;
    };
    const Resolved file = resolve(root_, path, true);
    if (!file.refusal.empty()) return unreadable(file.refusal);

    // Not blocking: a FIFO or device named like a file must not hang the read (it is
    // refused as not a regular file below).
    const int fd = ::open(file.full.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return result;  // missing
        return unreadable(errnoText(errno));
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};

    struct stat st {};
    if (::fstat(fd, &st) != 0) return unreadable(errnoText(errno));
    if (!S_ISREG(st.st_mode)) return unreadable("not a regular file");
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) return unreadable(tooLarge);

    // Straight into the result at the size the file has, then whatever it grew by while
    // being read, up to the limit.
    result.bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t size = 0;
    std::uint8_t chunk[1 << 16];
    for (;;) {
        const bool expected = size < result.bytes.size();
        const ssize_t n = expected
                              ? ::read(fd, result.bytes.data() + size, result.bytes.size() - size)
                              : ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return unreadable(errnoText(errno));
        }
        if (n == 0) break;
        if (!expected) {
            if (size + static_cast<std::size_t>(n) > maxBytes) {
                return unreadable(tooLarge);  // grew while being read
            }
            result.bytes.insert(result.bytes.end(), chunk, chunk + n);
        }
        size += static_cast<std::size_t>(n);
    }
    result.bytes.resize(size);  // shrank while being read
    result.outcome = ReadOutcome::ok;
    return result;
}

StorageStatus DataFolder::writeFile(std::string_view path,
                                    std::span<const std::uint8_t> bytes) const {
    const Resolved target = resolve(root_, path, true);
    if (!target.refusal.empty()) return StorageStatus::failure(said("write", path, target.refusal));

    const fs::path dir = target.full.parent_path();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return StorageStatus::failure(said("write", path, "no folder: " + ec.message()));

    if (isTempName(target.full.filename().string())) {
        return StorageStatus::failure(said("write", path, "the name is that of a temporary file"));
    }
    removeLeftovers(dir);

    std::string temp;
    const int fd = createTemp(dir, temp);
    if (fd < 0) {
        return StorageStatus::failure(
            said("write", path, "no temporary file: " + errnoText(errno)));
    }
    std::string problem;
    if (!writeAll(fd, bytes)) {
        problem = "cannot write: " + errnoText(errno);
    } else if (::fsync(fd) != 0) {
        problem = "cannot flush: " + errnoText(errno);
    }
    // Renamed while still locked, so that no other write takes it for a leftover.
    if (problem.empty() && ::rename(temp.c_str(), target.full.c_str()) != 0) {
        problem = "cannot replace: " + errnoText(errno);
    }
    if (!problem.empty()) {
        ::unlink(temp.c_str());
        ::close(fd);
        return StorageStatus::failure(said("write", path, problem));
    }
    if (::close(fd) != 0) {
        return StorageStatus::failure(said("write", path, "cannot close: " + errnoText(errno)));
    }
    // The new content is in place; report an unsynced folder all the same, since
    // callers must not confirm a save that a power cut could still undo.
    if (const int code = syncFolder(dir)) {
        return StorageStatus::failure(said("write", path, "folder not synced: " + errnoText(code)));
    }
    return StorageStatus::success();
}

StorageStatus DataFolder::writeFile(std::string_view path, std::string_view text) const {
    return writeFile(path,
                     std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

FileList DataFolder::listFiles(std::string_view path) const {
    FileList list;
    const Resolved dir = resolve(root_, path, false);
    if (!dir.refusal.empty()) return {false, {}, said("list", path, dir.refusal)};

    std::error_code ec;
    fs::directory_iterator it(dir.full, ec);
    if (ec == std::errc::no_such_file_or_directory) return list;
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc)) continue;
        std::string name = it->path().filename().string();
        if (!isTempName(name)) list.names.push_back(std::move(name));
    }
    if (ec) return {false, {}, said("list", path, ec.message())};
    std::sort(list.names.begin(), list.names.end());  // char_traits<char> compares bytes unsigned
    return list;
}

StorageStatus DataFolder::removeFile(std::string_view path) const {
    const Resolved file = resolve(root_, path, true);
    if (!file.refusal.empty()) return StorageStatus::failure(said("remove", path, file.refusal));
    if (::unlink(file.full.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
        return StorageStatus::failure(said("remove", path, errnoText(errno)));
    }
    return StorageStatus::success();
}

StorageStatus DataFolder::renameFile(std::string_view from, std::string_view to) const {
    auto fail = [&](std::string_view why) {
        std::string text = "rename '" + std::string(from) + "' to '" + std::string(to) + "': ";
        return StorageStatus::failure(text.append(why));
    };
    const Resolved source = resolve(root_, from, true);
    const Resolved target = resolve(root_, to, true);
    if (!source.refusal.empty()) return fail(source.refusal);
    if (!target.refusal.empty()) return fail(target.refusal);
    if (::rename(source.full.c_str(), target.full.c_str()) != 0) return fail(errnoText(errno));
    int code = syncFolder(target.full.parent_path());
    if (code == 0 && source.full.parent_path() != target.full.parent_path()) {
        code = syncFolder(source.full.parent_path());
    }
    if (code) return fail("folder not synced: " + errnoText(code));
    return StorageStatus::success();
}

StorageStatus DataFolder::moveAside(std::string_view path) const {
    return renameFile(path, std::string(path) + ".bad");
}

}  // namespace plat
