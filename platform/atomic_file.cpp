#include "platform/atomic_file.h"

#include "platform/file_read.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qv71t::platform {
namespace {

// Symbolic links followed before giving up, as the kernel's own limit.
constexpr int kMaxLinks = 40;
constexpr int kTemporaryNameAttempts = 100;

bool fail(std::string* error, const std::string& what, int err) {
    if (error != nullptr) {
        *error = err != 0 ? what + ": " + std::strerror(err) : what;
    }
    return false;
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file a path finally names: symbolic links are followed (the last one may
// point at a file that does not exist yet). Empty with errno set on a loop.
std::filesystem::path followLinks(std::filesystem::path path) {
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        std::error_code ec;
        const std::filesystem::path link = std::filesystem::read_symlink(path, ec);
        if (ec) {
            errno = ec.value();
            return {};
        }
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    errno = ELOOP;
    return {};
}

constexpr std::size_t kTemporarySuffix = 7; // '.' and six characters
constexpr char kTemporaryLetters[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string temporaryName(std::string_view name, std::mt19937& random) {
    const std::size_t room = NAME_MAX - 1 - kTemporarySuffix;
    // Built piece by piece: `"." + string` trips a false -Wrestrict of GCC 12 at -O3.
    std::string temp;
    temp.reserve(NAME_MAX);
    temp.push_back('.');
    temp.append(name.substr(0, room));
    temp.push_back('.');
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kTemporaryLetters - 2);
    for (std::size_t i = 0; i + 1 < kTemporarySuffix; ++i) {
        temp.push_back(kTemporaryLetters[pick(random)]);
    }
    return temp;
}

} // namespace

bool writeFileAtomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes,
                         std::string* error) {
    const std::filesystem::path file = followLinks(target);
    if (file.empty()) {
        return fail(error, "cannot follow the links of " + target.string(), errno);
    }
    struct stat existing {};
    const bool exists = ::stat(file.c_str(), &existing) == 0;
    if (exists) {
        if (!S_ISREG(existing.st_mode)) {
            return fail(error,
                        "cannot write " + target.string() + ": it is " +
                            fileKindName(existing.st_mode) + ", only regular files are replaced",
                        0);
        }
        // A file nobody may write, or that we may not write, is left alone, as
        // writing into it would be (root included).
        if ((existing.st_mode & 0222) == 0 || ::access(file.c_str(), W_OK) != 0) {
            return fail(error, "cannot write " + target.string() + ": it is read-only", 0);
        }
    }

    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::mt19937 random(std::random_device{}());
    int fd = -1;
    std::string tempPath;
    for (int attempt = 0; attempt < kTemporaryNameAttempts && fd < 0; ++attempt) {
        tempPath = (folder / temporaryName(file.filename().string(), random)).string();
        // 0666 less the umask, applied by the kernel: the umask is never changed.
        fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd < 0) {
        return fail(error, "cannot create a temporary file in " + folder.string(), errno);
    }
    const auto abandon = [&](const std::string& what, int err) {
        ::close(fd);
        ::unlink(tempPath.c_str());
        return fail(error, what, err);
    };

    if (exists) {
        // The replaced file's permissions, never its set-uid, set-gid or sticky bits;
        // its owner where we may keep it (root writing another user's file).
        if (::fchmod(fd, existing.st_mode & 0777) != 0) {
            return abandon("cannot set the permissions of " + target.string(), errno);
        }
        if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
            [[maybe_unused]] const int kept = ::fchown(fd, existing.st_uid, existing.st_gid);
        }
    }
    if (!writeAll(fd, bytes)) {
        return abandon("cannot write " + target.string(), errno);
    }
    if (::fsync(fd) != 0) {
        return abandon("cannot flush " + target.string(), errno);
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tempPath.c_str());
        return fail(error, "cannot close " + target.string(), err);
    }
    if (::rename(tempPath.c_str(), file.c_str()) != 0) {
        const int err = errno;
        ::unlink(tempPath.c_str());
        return fail(error, "cannot replace " + target.string(), err);
    }
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

std::string atomicWriteTemporaryName(std::string_view fileName) {
    std::mt19937 random(std::random_device{}());
    return temporaryName(fileName, random);
}

bool isAtomicWriteTemporaryName(std::string_view fileName) {
    // '.', at least one character of the name, '.', six letters or digits.
    if (fileName.size() < 2 + kTemporarySuffix || fileName.front() != '.' ||
        fileName[fileName.size() - kTemporarySuffix] != '.') {
        return false;
    }
    const std::string_view suffix = fileName.substr(fileName.size() - kTemporarySuffix + 1);
    const std::string_view letters(kTemporaryLetters, sizeof kTemporaryLetters - 1);
    return suffix.find_first_not_of(letters) == std::string_view::npos;
}

std::vector<std::filesystem::path>
removeStaleAtomicWriteTemporaries(const std::filesystem::path& folder,
                                  std::chrono::seconds minAge) {
    std::vector<std::filesystem::path> removed;
    std::error_code ec;
    std::filesystem::directory_iterator entries(folder, ec);
    if (ec) {
        return removed;
    }
    const auto now = std::chrono::system_clock::now();
    for (const std::filesystem::directory_entry& entry : entries) {
        const std::filesystem::path path = entry.path();
        if (!isAtomicWriteTemporaryName(path.filename().string())) {
            continue;
        }
        struct stat st {};
        // lstat: a link or anything else with such a name is not one of ours.
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            continue;
        }
        const auto written = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(st.st_mtim.tv_sec) +
                std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
        if (now - written < minAge) {
            continue;
        }
        if (::unlink(path.c_str()) == 0) {
            removed.push_back(path);
        }
    }
    return removed;
}

} // namespace qv71t::platform
