/*
 * Runs the atomic file writer against a real folder and checks what is left on disk afterwards:
 * content, mode bits, owner, links and stray files. The tests share a fixture that makes a folder
 * of its own for the running test, so a plain count of the folder's entries shows whether a
 * temporary file was left behind. Most tests write a first version, set up an obstacle or a
 * property, write again and then compare. The last ones cover the life of a temporary: the form of
 * its name, how a killed write leaves one, and which ones the clean-up may remove once they are
 * old enough.
 */
#include "platform/atomic_file.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace qv71t::platform {
namespace {

// Gives a test an empty folder under the system's temporary directory. The process id and the test
// name are part of the folder's name, so test processes running side by side do not share one.
class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("qv71t-atomic-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder from an earlier run that ended before TearDown may
        // still be there. Its files would upset the entry counts.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // FailureKeepsTheOldFile takes write permission off the folder. Unless it is given back
        // first, an ordinary user could not delete the entries and remove_all would throw.
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir_);
    }
    // Reads raw bytes through stream buffer iterators, which skip no whitespace. A file that
    // cannot be opened gives an empty vector, so a comparison with non-empty content fails and
    // nothing throws.
    static std::vector<std::uint8_t> readAll(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Counts direct children only. Names with a leading dot are included, which is what makes
    // leftover temporaries visible, and a folder counts as one however much it holds.
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_),
                                                      std::filesystem::directory_iterator()));
    }
    std::filesystem::path dir_;
};

TEST_F(AtomicFileTest, ReplacesContentAndLeavesNoTemporaryFile) {
    const auto target = dir_ / "profile.kbp";
    ASSERT_TRUE(writeFileAtomically(target, std::vector<std::uint8_t>{1, 2, 3}));
    // The second content is shorter on purpose: writing over the old bytes without truncating
    // would leave 9, 2, 3.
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
    // This replaces the folder's whole mode. Search permission stays so that the target can still
    // be read back below, while without write permission no entry can be created or renamed in the
    // folder.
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
    // Pins the wording as well as the failure: the message has to mention the temporary file.
    EXPECT_NE(error.find("temporary"), std::string::npos);
}

TEST_F(AtomicFileTest, TargetIsAFolderKeepsItAndCleansUp) {
    const auto target = dir_ / "folder";
    // The inner folder shows that the contents survive too, not just an entry called "folder".
    std::filesystem::create_directories(target / "inside");
    EXPECT_FALSE(writeFileAtomically(target, std::vector<std::uint8_t>{1}));
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
    EXPECT_EQ(entries(), 1u) << "the temporary file must be removed";
}

TEST_F(AtomicFileTest, SpecialFilesAreRefusedAndKept) {
    const auto fifo = dir_ / "pipe";
    // Nobody opens the pipe for reading, so a plain blocking open for writing would hang here
    // instead of failing. The refusal has to come before such an open.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const auto linkToFifo = dir_ / "link-to-pipe";
    std::filesystem::create_symlink(fifo, linkToFifo);
    // The link must give the same message as the pipe itself, so the check has to look at what the
    // link leads to.
    for (const auto& target : {fifo, linkToFifo}) {
        std::string error;
        EXPECT_FALSE(writeFileAtomically(target, std::vector<std::uint8_t>{1}, &error)) << target;
        EXPECT_NE(error.find("named pipe"), std::string::npos) << error;
        EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(linkToFifo));
    EXPECT_EQ(entries(), 2u) << "no temporary file is left";
}

TEST_F(AtomicFileTest, ASymbolicLinkIsFollowedAndStaysALink) {
    const auto real = dir_ / "real.kbp";
    ASSERT_TRUE(writeFileAtomically(real, std::vector<std::uint8_t>{1, 2}));
    std::filesystem::create_directories(dir_ / "links");
    const auto link = dir_ / "links" / "backup.kbp";
    std::filesystem::create_symlink("../real.kbp", link); // relative to the link's folder
    const auto chained = dir_ / "chained.kbp";
    // The path is now chained.kbp to links/backup.kbp to ../real.kbp. The last step counts from
    // the links folder and gives real.kbp in dir_; resolved from dir_ it would end up one level
    // too high.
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

TEST_F(AtomicFileTest, AReadOnlyFileIsNotReplaced) {
    const auto target = dir_ / "locked.kbp";
    ASSERT_TRUE(writeFileAtomically(target, std::vector<std::uint8_t>{1, 2, 3}));
    ::chmod(target.c_str(), 0444);
    const auto link = dir_ / "link.kbp";
    std::filesystem::create_symlink(target, link);
    // The folder stays writable, so replacing the file by a rename would be possible; the file's
    // own mode has to stop it. Root is not skipped here, so the refusal is expected even for a
    // user whom mode bits do not hold back.
    for (const auto& path : {target, link}) {
        std::string error;
        EXPECT_FALSE(writeFileAtomically(path, std::vector<std::uint8_t>{9}, &error)) << path;
        EXPECT_NE(error.find("read-only"), std::string::npos) << error;
    }
    EXPECT_EQ(readAll(target), (std::vector<std::uint8_t>{1, 2, 3}));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The mask 07777 keeps permission, set-id and sticky bits and drops the file type that st_mode
    // also holds.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    EXPECT_EQ(entries(), 2u);
}

TEST_F(AtomicFileTest, PermissionsAreKeptWithoutSetIdBits) {
    struct Case {
        mode_t before;
        mode_t after;
    };
    // The plain modes come through unchanged. 04755 loses set-user-id, 02775 set-group-id, 06711
    // both, and 01644 its sticky bit, so only the lower nine bits are carried over.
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
        // Without this the next case would start from a file that already has this case's mode,
        // not from a new one.
        std::filesystem::remove(target);
    }
}

TEST_F(AtomicFileTest, ANewFileFollowsTheUmaskWhichStaysAsItWas) {
    const mode_t before = ::umask(027);
    const auto target = dir_ / "new.kbp";
    const bool written = writeFileAtomically(target, std::vector<std::uint8_t>{1});
    // umask can only be read by setting it, so this one call both fetches the value left by the
    // write and restores the old one. It comes before the first ASSERT, which would return early
    // and leave 027 in force for later tests in the process.
    const mode_t during = ::umask(before);
    ASSERT_TRUE(written);
    EXPECT_EQ(during, 027u);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // 0666 without the bits of 027 is 0640.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(AtomicFileTest, ALongNameStillGetsATemporaryName) {
    // A temporary adds eight characters to the name: two dots and six characters at the end. 247 +
    // 8 = 255 just fits the usual limit for a file name, 248 + 8 = 256 does not, so from there on
    // the name inside the temporary has to be shortened.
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

TEST_F(AtomicFileTest, RootKeepsTheOwnerOfAnotherUsersFile) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root may write another user's file here";
    }
    const auto target = dir_ / "theirs.kbp";
    ASSERT_TRUE(writeFileAtomically(target, std::vector<std::uint8_t>{1}));
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    // A new file made by root belongs to root, so the replacement keeps the other owner only if
    // the write hands it over.
    ASSERT_TRUE(writeFileAtomically(target, std::vector<std::uint8_t>{2}));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
}

// Sets the file's last write `age` into the past.
void makeOld(const std::filesystem::path& path, std::chrono::seconds age) {
    // The time has to come from the file clock, because its epoch may differ from that of
    // system_clock.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - age);
}

TEST_F(AtomicFileTest, TemporaryNamesHaveOneFormThatIsRecognised) {
    for (const std::size_t length : {1u, 9u, 200u, 255u}) {
        const std::string name = atomicWriteTemporaryName(std::string(length, 'n'));
        EXPECT_TRUE(isAtomicWriteTemporaryName(name)) << name;
        EXPECT_LE(name.size(), 255u);
    }
    // Near misses: ".x.abcde" ends in five characters instead of six, ".x.abc-ef" has a hyphen
    // among them, "..abcdef" has nothing between the dots, and "$Profile0.Ab12Cd" lacks the
    // leading dot.
    for (const char* other : {"", ".", "profile.kbp", ".hidden", ".x.abcde", ".x.abc-ef",
                              "x.abcdef.", "..abcdef", "$Profile0.Ab12Cd"}) {
        EXPECT_FALSE(isAtomicWriteTemporaryName(other)) << other;
    }
}

// A write killed mid-way (here by the file size limit, as a kill -9 would)
// leaves its temporary; it is removed once it is stale, the file it was to
// replace stays as it was.
TEST_F(AtomicFileTest, AWriteKilledMidWayLeavesATemporaryThatIsRemovedOnceStale) {
    const auto target = dir_ / "$Profile0";
    ASSERT_TRUE(writeFileAtomically(target, std::vector<std::uint8_t>{1, 2, 3}));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The default action of SIGXFSZ also dumps core; a limit of 0 keeps a core file from being
        // written.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        // Writing past 16 bytes raises SIGXFSZ. Its default action is set again below because an
        // inherited "ignore" would turn the kill into an ordinary write error, which the writer
        // could clean up after.
        const rlimit small{16, 16};
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::signal(SIGXFSZ, SIG_DFL);
        // Should this ever return, _exit keeps the child from running on into TearDown, which
        // would delete the folder the parent is about to inspect.
        writeFileAtomically(target, std::vector<std::uint8_t>(4096, 7));
        ::_exit(0); // not reached: the write past 16 bytes ends the process
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;

    std::vector<std::filesystem::path> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
        if (entry.path() != target)
            left.push_back(entry.path());
    }
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(isAtomicWriteTemporaryName(left[0].filename().string())) << left[0];
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(left[0].filename().string().rfind(".$Profile0.", 0), 0u) << left[0];

    // Fresh: it may be a write under way.
    EXPECT_TRUE(removeStaleAtomicWriteTemporaries(dir_, std::chrono::seconds(60)).empty());
    EXPECT_TRUE(std::filesystem::exists(left[0]));
    makeOld(left[0], std::chrono::minutes(5));
    EXPECT_EQ(removeStaleAtomicWriteTemporaries(dir_, std::chrono::seconds(60)), left);
    EXPECT_FALSE(std::filesystem::exists(left[0]));
    EXPECT_EQ(readAll(target), (std::vector<std::uint8_t>{1, 2, 3}));
}

// Only regular files with a temporary's name: never another file, a folder,
// a link or a file too young.
TEST_F(AtomicFileTest, OnlyStaleTemporariesAreRemoved) {
    struct Case {
        std::string name;
        enum Kind { File, Folder, Link } kind;
        bool old;
        bool removed;
    };
    const Case cases[] = {
        {".$Profile0.Ab12Cd", Case::File, true, true},  {".b.kbp.zzzzzz", Case::File, true, true},
        {".wskb.ini.000000", Case::File, false, false}, {"$Profile0", Case::File, true, false},
        {".hidden", Case::File, true, false},           {".notes.abcde", Case::File, true, false},
        {".folder.abcdef", Case::Folder, true, false},  {".link.abcdef", Case::Link, true, false},
    };
    for (const Case& c : cases) {
        const auto path = dir_ / c.name;
        if (c.kind == Case::Folder) {
            std::filesystem::create_directory(path);
        } else if (c.kind == Case::Link) {
            std::filesystem::create_symlink(dir_ / "$Profile0", path);
        } else {
            // The stream is a temporary object and closes at the end of this statement, so no
            // later flush can renew the time that makeOld sets.
            std::ofstream(path) << "copy";
        }
        // last_write_time follows links and would change the file behind the link, so the link is
        // left out.
        if (c.old && c.kind != Case::Link)
            makeOld(path, std::chrono::hours(2));
    }
    const auto removed = removeStaleAtomicWriteTemporaries(dir_, std::chrono::seconds(10));
    for (const Case& c : cases) {
        const bool wasRemoved =
            std::find(removed.begin(), removed.end(), dir_ / c.name) != removed.end();
        EXPECT_EQ(wasRemoved, c.removed) << c.name;
        // symlink_status looks at the link itself, so the answer does not depend on whether its
        // target exists.
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(dir_ / c.name)),
                  !c.removed)
            << c.name;
    }
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_TRUE(removeStaleAtomicWriteTemporaries(dir_ / "none", std::chrono::seconds(0)).empty());
}

} // namespace
} // namespace qv71t::platform
