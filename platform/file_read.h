// Reading files whole, within a bound: only regular files (or, when asked, a
// pipe or terminal read to its end), never more bytes than the bound, and the
// buffer grows as bytes arrive, so a file that claims much costs only what it
// holds: a read asks for what the file states it has (plus one byte that
// shows its end), never for the whole bound.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qv71t::platform {

enum class FileKinds {
    RegularOnly,
    StreamsToo, // also a pipe or terminal, e.g. /dev/stdin (read to its end)
};

enum class ReadFailure {
    None,
    Missing,    // no such file
    NotRegular, // a folder, device, socket, or a pipe where only files are read
    TooLarge,   // more bytes than the bound
    Unreadable, // cannot be opened or read (permissions, I/O error, out of memory)
};

// What identifies one version of a file: a file replaced by another (a new
// inode) or written to (a new size or time) gives another stamp.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The stamp of the regular file at `path`, or nothing when there is none.
std::optional<FileStamp> regularFileStamp(const std::filesystem::path& path);

// What a file of `mode` is, for messages: "a folder", "a named pipe", "a
// device", "a socket", else "not a regular file".
const char* fileKindName(mode_t mode);

// Nothing when `path` is a regular file or nothing is there (symbolic links
// followed); otherwise what is there instead, as fileKindName names it. For
// paths handed to a reader of its own (QSettings) that would wait forever on a
// named pipe or read a device.
std::optional<std::string> whyNotARegularFile(const std::filesystem::path& path);

// A file opened for reading. Anything but a regular file is refused (a named
// pipe without waiting for a writer), unless `kinds` lets streams in.
class ReadableFile {
public:
    explicit ReadableFile(const std::filesystem::path& path,
                          FileKinds kinds = FileKinds::RegularOnly);
    ~ReadableFile();
    ReadableFile(const ReadableFile&) = delete;
    ReadableFile& operator=(const ReadableFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    ReadFailure failure() const { return failure_; }
    // Why the file is not ok ("" when it is), naming the path.
    const std::string& error() const { return error_; }
    // The size the file system states; 0 for a stream.
    std::uint64_t size() const { return static_cast<std::uint64_t>(stat_.st_size); }
    // The stamp of the opened file, as it was when opened.
    FileStamp stamp() const;

    // Appends up to `count` more bytes to `bytes`; fewer at the end of the
    // file. The buffer grows with what arrives: by what the file states it
    // still holds, and by doubling past that (a stream, a file that grew).
    // False on a read error.
    bool readMore(std::vector<std::uint8_t>& bytes, std::uint64_t count);

private:
    int fd_ = -1;
    std::uint64_t consumed_ = 0; // bytes read so far
    struct stat stat_ {};
    ReadFailure failure_ = ReadFailure::None;
    std::string error_;
};

struct FileBytes {
    std::vector<std::uint8_t> bytes;
    ReadFailure failure = ReadFailure::None;
    std::string error; // one line naming the path and the reason; "" when read
    bool ok() const { return failure == ReadFailure::None; }
};

// The whole file, if it has at most `maxBytes` bytes. A larger file is
// TooLarge with an error that names the bound; it is never read past the
// bound (a file that grows while it is read is caught too).
FileBytes readFileBytes(const std::filesystem::path& path, std::uint64_t maxBytes,
                        FileKinds kinds = FileKinds::RegularOnly);

} // namespace qv71t::platform
