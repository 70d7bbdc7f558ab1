// Reading files whole, within a bound: only regular files (or, when asked, a
// pipe or terminal read to its end), never more bytes than the bound, and the
// buffer grows as bytes arrive, so a file that claims much costs only what it
// holds.
#pragma once

#include <cstdint>
#include <filesystem>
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

    // Appends up to `count` more bytes to `bytes`; fewer at the end of the
    // file. False on a read error.
    bool readMore(std::vector<std::uint8_t>& bytes, std::uint64_t count);

private:
    int fd_ = -1;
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
