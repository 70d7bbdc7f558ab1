/*
 * Checks that writeFileAtomically replaces a file completely or leaves the old one as it was. Each
 * test works in its own folder, and counting the folder's entries afterwards reveals a temporary
 * file left behind. The tests go from plain replacement and failures to targets that need care:
 * folders, pipes, links and read-only files. The rest cover what a replacement by a new file could
 * lose or get wrong, namely mode bits, umask, long names and ownership.
 */
#include "platform/atomic_file.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qv71t::platform {
namespace {

// Process id and test name make the folder unique, so tests running in parallel processes don't
// count each other's files.
class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("qv71t-atomic-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An aborted run with the same process id may have left files that would spoil the entry
        // counts.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // FailureKeepsTheOldFile takes away write permission, and without it the folder's files
        // can't be removed.
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir_);
    }
    static std::vector<std::uint8_t> readAll(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Counts direct entries only, hidden ones included, so a temporary file with a leading dot
    // shows up too.
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_),
                                                      std::filesystem::directory_iterator()));
    }
    std::filesystem::path dir_;
};

TEST_F(AtomicFileTest, ReplacesContentAndLeavesNoTemporaryFile) {
    const auto target = dir_ / "profile.kbp";
    ASSERT_TRUE(writeFileAtomically(target, std::vector<std::uint8_t>{1, 2, 3}));
    // Shorter than the first content, so bytes left from the old file would show.
    ASSERT_TRUE(writeFileAtomically(target, std::vector<std::uint8_t>{9}));
    EXPECT_EQ(readAll(target), (std::vector<std::uint8_t>{9}));
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, FailureKeepsTheOldFile) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root ignores folder permissions";
    }
    const auto target = dir_ / "profile.kbp";
    ASSERT_TRUE(writeFileAtomically(target, std::vector<std::uint8_t>{1, 2, 3}));
    // The file itself stays writable, but no new name can be created beside it. Falling back to
    // writing in place would succeed here and break the promise to keep the old file.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_exec);
    std::string error;
    EXPECT_FALSE(writeFileAtomically(target, std::vector<std::uint8_t>{7, 7}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readAll(target), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(AtomicFileTest, MissingFolderIsAnErrorNotACrash) {
    std::string error;
    EXPECT_FALSE(
        writeFileAtomically(dir_ / "no" / "such" / "file", std::vector<std::uint8_t>{1}, &error));
    // The message names the step that failed, creating the temporary file in the target's folder.
    EXPECT_NE(error.find("temporary"), std::string::npos);
}

TEST_F(AtomicFileTest, TargetIsAFolderKeepsItAndCleansUp) {
    const auto target = dir_ / "folder";
    // A file can't be renamed over a folder, so the failure may come after the temporary file was
    // written; hence the count below.
    std::filesystem::create_directories(target / "inside");
    EXPECT_FALSE(writeFileAtomically(target, std::vector<std::uint8_t>{1}));
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
    EXPECT_EQ(entries(), 1u) << "the temporary file must be removed";
}

// A rename would turn the pipe into a regular file, and opening a pipe for writing can block until
// a reader comes. The link case shows that the check looks at what the link leads to.
TEST_F(AtomicFileTest, SpecialFilesAreRefusedAndKept) {
    const auto fifo = dir_ / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const auto linkToFifo = dir_ / "link-to-pipe";
    std::filesystem::create_symlink(fifo, linkToFifo);
    for (const auto& target : {fifo, linkToFifo}) {
        std::string error;
        EXPECT_FALSE(writeFileAtomically(target, std::vector<std::uint8_t>{1}, &error)) << target;
        EXPECT_NE(error.find("named pipe"), std::string::npos) << error;
        EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(linkToFifo));
    EXPECT_EQ(entries(), 2u) << "no temporary file is left";
}

// Renaming onto the link's own path would replace the link and leave the real file old. The chain
// goes chained.kbp, links/backup.kbp, real.kbp, and its relative step resolves correctly only from
// the links folder.
TEST_F(AtomicFileTest, ASymbolicLinkIsFollowedAndStaysALink) {
    const auto real = dir_ / "real.kbp";
    ASSERT_TRUE(writeFileAtomically(real, std::vector<std::uint8_t>{1, 2}));
    std::filesystem::create_directories(dir_ / "links");
    const auto link = dir_ / "links" / "backup.kbp";
    std::filesystem::create_symlink("../real.kbp", link); // relative to the link's folder
    const auto chained = dir_ / "chained.kbp";
    std::filesystem::create_symlink(link, chained);
    ASSERT_TRUE(writeFileAtomically(chained, std::vector<std::uint8_t>{7}));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_symlink(chained));
    EXPECT_EQ(readAll(real), (std::vector<std::uint8_t>{7}));
    // A link to a file that does not exist yet creates that file.
    const auto dangling = dir_ / "dangling.kbp";
    std::filesystem::create_symlink("made-through-link.kbp", dangling);
    ASSERT_TRUE(writeFileAtomically(dangling, std::vector<std::uint8_t>{5}));
    EXPECT_TRUE(std::filesystem::is_symlink(dangling));
    EXPECT_EQ(readAll(dir_ / "made-through-link.kbp"), (std::vector<std::uint8_t>{5}));
}

// Renaming needs write permission on the folder, not on the file, so a read-only file would be
// replaced without an explicit check. The test isn't skipped for root, so the refusal must hold
// there too.
TEST_F(AtomicFileTest, AReadOnlyFileIsNotReplaced) {
    const auto target = dir_ / "locked.kbp";
    ASSERT_TRUE(writeFileAtomically(target, std::vector<std::uint8_t>{1, 2, 3}));
    ::chmod(target.c_str(), 0444);
    const auto link = dir_ / "link.kbp";
    std::filesystem::create_symlink(target, link);
    for (const auto& path : {target, link}) {
        std::string error;
        EXPECT_FALSE(writeFileAtomically(path, std::vector<std::uint8_t>{9}, &error)) << path;
        EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    }
    EXPECT_EQ(readAll(target), (std::vector<std::uint8_t>{1, 2, 3}));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(entries(), 2u);
}

// The replacement is a new file that has to take over the old mode. Only the nine permission bits
// survive: 04755 becomes 0755, and the sticky bit of 01644 goes as well. The mask 07777 makes a
// surviving special bit visible.
TEST_F(AtomicFileTest, PermissionsAreKeptWithoutSetIdBits) {
    struct Case {
        mode_t before;
        mode_t after;
    };
    const Case cases[] = {{0600, 0600},  {0640, 0640},  {04755, 0755},
                          {02775, 0775}, {06711, 0711}, {01644, 0644}};
    for (const Case& c : cases) {
        const auto target = dir_ / "mode.kbp";
        ASSERT_TRUE(writeFileAtomically(target, std::vector<std::uint8_t>{1}));
        ASSERT_EQ(::chmod(target.c_str(), c.before), 0);
        ASSERT_TRUE(writeFileAtomically(target, std::vector<std::uint8_t>{2}));
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after) << std::oct << c.before;
        std::filesystem::remove(target);
    }
}

TEST_F(AtomicFileTest, ANewFileFollowsTheUmaskWhichStaysAsItWas) {
    const mode_t before = ::umask(027);
    const auto target = dir_ / "new.kbp";
    const bool written = writeFileAtomically(target, std::vector<std::uint8_t>{1});
    // The umask can be read only by setting it, so this call fetches the current value and
    // restores the old one. It comes before the assertions because a failing ASSERT returns at
    // once and would leave 027 for later tests.
    const mode_t during = ::umask(before);
    ASSERT_TRUE(written);
    EXPECT_EQ(during, 027u);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // 0666 without the bits of 027 is 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// 255 bytes is the usual limit for a file name on Linux, so a temporary name made by lengthening
// the target's can be too long although the target is valid. Eight more characters would fit at
// 247 but not at 248.
TEST_F(AtomicFileTest, ALongNameStillGetsATemporaryName) {
    for (const std::size_t length : {200u, 247u, 248u, 255u}) {
        const auto target = dir_ / std::string(length, 'n');
        std::string error;
        EXPECT_TRUE(writeFileAtomically(target, std::vector<std::uint8_t>{3}, &error))
            << length << ": " << error;
        EXPECT_EQ(readAll(target), (std::vector<std::uint8_t>{3})) << length;
        std::filesystem::remove(target);
    }
    EXPECT_EQ(entries(), 0u);
}

// A new file made by root belongs to root, so the old owner and group must be carried over to the
// replacement.
TEST_F(AtomicFileTest, RootKeepsTheOwnerOfAnotherUsersFile) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may write another user's file here";
    }
    const auto target = dir_ / "theirs.kbp";
    ASSERT_TRUE(writeFileAtomically(target, std::vector<std::uint8_t>{1}));
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(writeFileAtomically(target, std::vector<std::uint8_t>{2}));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}

} // namespace
} // namespace qv71t::platform
