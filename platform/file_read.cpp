/*
 * Opens files for reading, sorts out what is not a regular file, and reads contents in chunks up
 * to a bound. readFileBytes drives the rest: it opens a ReadableFile, compares the stated size
 * with the bound, then lets readMore collect the bytes. The stat data taken at opening serves the
 * type check, the size and the stamp alike, so these describe one moment even if the file changes
 * later. The path-only functions use stat() and open nothing.
 */
#include "platform/file_read.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>
#include <utility>

namespace qv71t::platform {

ReadableFile::ReadableFile(const std::filesystem::path& path, FileKinds kinds) {
    // O_NONBLOCK lets the open of a named pipe return at once; without it the call would wait for
    // a writer before the type could be checked.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        failure_ = errno == ENOENT ? ReadFailure::Missing : ReadFailure::Unreadable;
        error_ = "cannot open " + path.string() + ": " + std::strerror(errno);
        return;
    }
    // Asking the descriptor, not the path, ensures that the file checked is the one read, even if
    // the path is replaced meanwhile.
    const bool fstatOk = ::fstat(fd_, &stat_) == 0;
    const bool stream = fstatOk && (S_ISFIFO(stat_.st_mode) || S_ISCHR(stat_.st_mode));
    if (stream && kinds == FileKinds::StreamsToo) {
        // Read a stream as it comes: wait for its writer like any reader would.
        ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
        // With a size of 0 a stream passes the bound check in readFileBytes, and readMore picks
        // its chunks from consumed_ alone.
        stat_.st_size = 0;
        return;
    }
    if (!fstatOk || !S_ISREG(stat_.st_mode)) {
        failure_ = fstatOk ? ReadFailure::NotRegular : ReadFailure::Unreadable;
        error_ = path.string() + " is not a regular file";
        ::close(fd_);
        // Makes ok() false and keeps the destructor from closing the same number twice.
        fd_ = -1;
    }
}

ReadableFile::~ReadableFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

namespace {

FileStamp stampOf(const struct stat& st) {
    FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
    stamp.size = static_cast<std::int64_t>(st.st_size);
    // Seconds are widened before the multiplication, so the product is computed in 64 bits: 2 s
    // and 5 ns give 2000000005.
    stamp.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 +
                       static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    stamp.changedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 +
                      static_cast<std::int64_t>(st.st_ctim.tv_nsec);
    return stamp;
}

} // namespace

std::optional<FileStamp> regularFileStamp(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return stampOf(st);
}

const char* fileKindName(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a named pipe";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a regular file";
}

std::optional<std::string> whyNotARegularFile(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        // ENOTDIR means that a parent in the path is itself no folder, so nothing can be there
        // either.
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::nullopt; // nothing there yet: the reader starts empty
        }
        return std::string("not readable: ") + std::strerror(errno);
    }
    if (S_ISREG(st.st_mode)) {
        return std::nullopt;
    }
    return fileKindName(st.st_mode);
}

FileStamp ReadableFile::stamp() const {
    return stampOf(stat_);
}

bool ReadableFile::readMore(std::vector<std::uint8_t>& bytes, std::uint64_t count) {
    constexpr std::uint64_t kSmallest = 4096;
    constexpr std::uint64_t kLargest = 1u << 20;
    while (count > 0) {
        // What the file states it still holds, plus one byte that shows its
        // end; past the stated size (a stream, a file that grew) the read
        // doubles what it has read so far.
        const std::uint64_t stated = size();
        // A 10000-byte file is first asked for 10001 bytes; the 10000 that arrive leave nothing
        // stated, so a further read of 10000 returns 0 and ends the loop. A stream asks for 4096,
        // 4096, 8192 and so on while its reads come back full, up to 1 MiB at a time.
        std::uint64_t want = stated > consumed_ ? stated - consumed_ + 1
                                                : std::clamp(consumed_, kSmallest, kLargest);
        want = std::min(want, count);
        const std::size_t start = bytes.size();
        const auto chunk = static_cast<std::size_t>(want);
        bytes.resize(start + chunk);
        const ssize_t n = ::read(fd_, bytes.data() + start, chunk);
        // Cuts the buffer back to what arrived; after an error or at the end it has its former
        // length again, and earlier chunks stay.
        bytes.resize(start + static_cast<std::size_t>(n > 0 ? n : 0));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            break;
        }
        consumed_ += static_cast<std::uint64_t>(n);
        count -= static_cast<std::uint64_t>(n);
    }
    return true;
}

namespace {

FileBytes failed(ReadFailure failure, std::string error) {
    FileBytes result;
    result.failure = failure;
    result.error = std::move(error);
    return result;
}

} // namespace

FileBytes readFileBytes(const std::filesystem::path& path, std::uint64_t maxBytes,
                        FileKinds kinds) {
    ReadableFile file(path, kinds);
    if (!file.ok()) {
        return failed(file.failure(), file.error());
    }
    const auto tooLarge = [&] {
        return failed(ReadFailure::TooLarge, path.string() + " is too large (more than " +
                                                 std::to_string(maxBytes) + " bytes)");
    };
    // Refuses by the stated size before anything is read or reserved.
    if (file.size() > maxBytes) {
        return tooLarge();
    }
    FileBytes result;
    try {
        result.bytes.reserve(static_cast<std::size_t>(file.size()));
        // One byte more than allowed tells a file that grew since it was measured.
        if (!file.readMore(result.bytes, maxBytes + 1)) {
            return failed(ReadFailure::Unreadable, "cannot read " + path.string());
        }
    } catch (const std::bad_alloc&) {
        return failed(ReadFailure::Unreadable, "out of memory reading " + path.string());
    }
    // With a bound of 100, a file that grew from 80 to 150 bytes gives 81 and then 20 bytes: 101
    // in all, so it is refused.
    if (result.bytes.size() > maxBytes) {
        return tooLarge();
    }
    return result;
}

} // namespace qv71t::platform
