/*
 * Checks reading a whole file under a byte bound and the stamps that tell whether a path still
 * holds the same file. Each test writes small files into a temporary folder, then compares
 * contents, failure kinds or stamps.
 */
#include "platform/file_read.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qv71t::platform {
namespace {

namespace fs = std::filesystem;

class FileReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("qv71t-file-read-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The stream is a temporary that closes at the end of its statement, so the bytes are written
    // out before the path is returned.
    fs::path write(const std::string& name, const std::string& bytes) const {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    fs::path dir_;
};

// The buffer follows the file, not the bound: a 300-byte file read with a
// 16 MB bound must not cost a megabyte of zeroed memory.
TEST_F(FileReadTest, ASmallFileCostsWhatItHolds) {
    const std::string text(300, 'x');
    const FileBytes read = readFileBytes(write("small.ini", text), 16u << 20);
    ASSERT_TRUE(read.ok()) << read.error;
    EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), text);
    // Capacity, not size, shows the memory used: the size would be 300 even with 16 MB reserved.
    EXPECT_LE(read.bytes.capacity(), 8192u);
}

TEST_F(FileReadTest, BoundsAndKindsAreKept) {
    const fs::path big = write("big.bin", std::string(5000, 'y'));
    // The bound is inclusive: 5000 bytes fail at 4999 and pass at 5000.
    EXPECT_EQ(readFileBytes(big, 4999).failure, ReadFailure::TooLarge);
    const FileBytes exact = readFileBytes(big, 5000);
    ASSERT_TRUE(exact.ok());
    EXPECT_EQ(exact.bytes.size(), 5000u);

    EXPECT_EQ(readFileBytes(dir_ / "absent", 10).failure, ReadFailure::Missing);
    EXPECT_EQ(readFileBytes(dir_, 10).failure, ReadFailure::NotRegular);
    // Opening a pipe to read normally waits for a writer, and none exists here, so a plain open
    // would hang the test.
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(readFileBytes(fifo, 10).failure, ReadFailure::NotRegular);
}

// Both files hold three bytes, so the size can't tell them apart and the stamp needs more than
// that.
TEST_F(FileReadTest, StampsTellVersionsApart) {
    const fs::path path = write("a.ini", "one");
    const auto first = regularFileStamp(path);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(regularFileStamp(path), first);
    EXPECT_EQ(first->size, 3);

    // Replaced by another file (a new inode), as atomic writes do.
    const fs::path other = write("b.ini", "two");
    fs::rename(other, path);
    const auto replaced = regularFileStamp(path);
    ASSERT_TRUE(replaced.has_value());
    EXPECT_NE(replaced, first);

    ReadableFile file(path);
    ASSERT_TRUE(file.ok());
    // The stamp of the opened file equals the one taken by path, so the two can be compared to
    // notice a replacement.
    EXPECT_EQ(file.stamp(), *replaced);
    EXPECT_FALSE(regularFileStamp(dir_).has_value());
    EXPECT_FALSE(regularFileStamp(dir_ / "absent").has_value());
}

} // namespace
} // namespace qv71t::platform
