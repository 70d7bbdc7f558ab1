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

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("qv71t-atomic-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
        std::filesystem::remove_all(dir_);
    }
    static std::vector<std::uint8_t> readAll(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir_),
                                                      std::filesystem::directory_iterator()));
    }
    std::filesystem::path dir_;
};

TEST_F(AtomicFileTest, ReplacesContentAndLeavesNoTemporaryFile) {
    const auto target = dir_ / "profile.kbp";
    ASSERT_TRUE(writeFileAtomically(target, std::vector<std::uint8_t>{1, 2, 3}));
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
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_exec);
    std::string error;
    EXPECT_FALSE(writeFileAtomically(target, std::vector<std::uint8_t>{7, 7}, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readAll(target), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(AtomicFileTest, MissingFolderIsAnErrorNotACrash) {
    std::string error;
    EXPECT_FALSE(writeFileAtomically(dir_ / "no" / "such" / "file", std::vector<std::uint8_t>{1}, &error));
    EXPECT_NE(error.find("temporary"), std::string::npos);
}

TEST_F(AtomicFileTest, TargetIsAFolderKeepsItAndCleansUp) {
    const auto target = dir_ / "folder";
    std::filesystem::create_directories(target / "inside");
    EXPECT_FALSE(writeFileAtomically(target, std::vector<std::uint8_t>{1}));
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
    EXPECT_EQ(entries(), 1u) << "the temporary file must be removed";
}

} // namespace
} // namespace qv71t::platform
