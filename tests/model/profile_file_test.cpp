#include "model/profile_file.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>
#include <vector>

#include "model/utf16.h"

namespace qv71t::model {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path kData = QV71T_TEST_DATA_DIR;

class RecordingPrompt final : public UserPrompt {
public:
    void inform(const UserMessage& m) override { messages.push_back(m); }
    bool askYesNo(const UserMessage& m) override {
        messages.push_back(m);
        return false;
    }
    std::vector<UserMessage> messages;
};

const TextLookup kTexts = [](std::string_view key) -> std::string {
    return key == "PROFILE_FORMAT_ERROR" ? "Bad file: %s" : "#Error";
};

Bytes readFile(const fs::path& p) { return readWholeFile(p).value_or(Bytes{}); }

class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("qv71t_profile_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    fs::path copyFixture(const std::string& name) {
        const fs::path target = dir / name;
        fs::copy_file(kData / name, target, fs::copy_options::overwrite_existing);
        return target;
    }
    fs::path dir;
};

TEST_F(ProfileFile, EmptyFileMatchesTheFixtureByteForByte) {
    const fs::path path = dir / "empty.kbp";
    ASSERT_TRUE(createEmptyProfileFile(path));
    const Bytes bytes = readFile(path);
    ASSERT_EQ(bytes.size(), 32832u);
    const Bytes start = {0x46, 0x44, 0x20, 0x00, 0x03, 0x00, 0x01, 0x00, 0x40, 0x80,
                         0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 20), start);
    unsigned sum = 0;
    for (int i = 0; i < 31; ++i)
        sum += bytes[static_cast<std::size_t>(i)];
    EXPECT_EQ(bytes[31], sum % 256);
    EXPECT_EQ(bytes, readFile(kData / "empty.kbp"));
}

TEST_F(ProfileFile, TwoMacrosAndTextRoundTripThroughTheFixture) {
    const auto image = loadProfileFile(kData / "two_macros_text.kbp");
    ASSERT_TRUE(image);
    ASSERT_EQ(image->macros.size(), 2u);
    EXPECT_EQ(image->macros[0].nameText(), u"ab");
    EXPECT_EQ(image->macros[0].actions[0], (MacroAction{100, 0x01E, 0}));
    EXPECT_EQ(image->macros[1].nameText(), u"copy");
    EXPECT_EQ(image->macros[1].cycles, 2);
    EXPECT_EQ(image->slot(0, 0x1E).type, ASSIGN_TEXT);
    EXPECT_EQ(image->slotStrings[0x1E], u"abc");
    EXPECT_EQ(image->slotStrings[512 + 0x30], u"/usr/bin/gedit12");
    EXPECT_EQ(image->slot(0, 1), (KeyAssignment{ASSIGN_MACRO, 0, 2}));

    // Written again, the file is the same, byte for byte.
    const Bytes again = serializeProfileImage(*image);
    EXPECT_EQ(again.size(), 97898u);
    EXPECT_EQ(again, readFile(kData / "two_macros_text.kbp"));
}

TEST_F(ProfileFile, ThreeCharacterTextTakesEightBytes) {
    ProfileImage image = emptyProfileImage();
    image.slot(2, 0x39) = {ASSIGN_TEXT, 0, 12345};
    image.slotString(2, 0x39) = u"x\u00e9\u4e2d";
    image.slotString(0, 5) = u"stale"; // a string of a slot that is no longer a text slot
    const Bytes bytes = serializeProfileImage(image);
    EXPECT_EQ(bytes.size(), 32832u + 8);
    ProfileHeader header;
    ASSERT_TRUE(parseProfileHeader(bytes, header));
    EXPECT_EQ(header.textSize, 8u);
    const auto back = parseProfileImage(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->slotString(2, 0x39), u"x\u00e9\u4e2d");
    EXPECT_EQ(back->slot(2, 0x39).value, 0u); // offset in the text area
    EXPECT_TRUE(back->slotString(0, 5).empty());
}

TEST_F(ProfileFile, MacrosAndStringsRoundTrip) {
    ProfileImage image = emptyProfileImage(1);
    for (std::uint16_t i = 0; i < 3; ++i) {
        MacroRecord r;
        r.id = static_cast<std::uint16_t>(i + 1);
        r.setName(utf8ToUtf16("macro " + std::to_string(i)));
        r.appendAction({static_cast<std::int32_t>(i * 10), 0x01E, MACRO_RELEASE});
        r.actions[100].keyId = 0x55; // garbage past actionCount survives
        image.macros.push_back(r);
    }
    image.slot(1, 7) = {ASSIGN_PROGRAM, 0, 0};
    image.slotString(1, 7) = u"/opt/tool";
    image.slot(3, 9) = {ASSIGN_TEXT, 0, 0};
    image.slotString(3, 9) = u"hello";
    image.slot(0, 3) = {ASSIGN_PROGRAM, 0, 0}; // no path: must not pick up "/opt/tool" at offset 0
    const auto back = parseProfileImage(serializeProfileImage(image));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->slotString(0, 3).empty());
    EXPECT_EQ(back->flag, 1);
    EXPECT_EQ(back->macros, image.macros);
    EXPECT_EQ(back->slotString(1, 7), u"/opt/tool");
    EXPECT_EQ(back->slotString(3, 9), u"hello");
    EXPECT_EQ(back->slot(3, 9).value, 20u); // after "/opt/tool" and its NUL
}

TEST_F(ProfileFile, TextSlotsOutsideTheAreaGetNoString) {
    const auto image = loadProfileFile(kData / "text_outside.kbp");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->slotString(0, 2), u"ok");
    EXPECT_TRUE(image->slotString(0, 3).empty());
    EXPECT_TRUE(image->slotString(0, 4).empty());
    EXPECT_EQ(image->slotString(0, 5), u"k");
}

struct ValidationCase {
    const char* fixture;
    int expected;
    bool message;
};

TEST_F(ProfileFile, ValidationOfFixtures) {
    const ValidationCase cases[] = {
        {"empty.kbp", PROFILE_VALID, false},
        {"two_macros_text.kbp", PROFILE_VALID, false},
        {"text_outside.kbp", PROFILE_VALID, false},
        {"bad_checksum.kbp", PROFILE_INVALID, true},
        {"macro_count_101.kbp", PROFILE_INVALID, true},
        {"short_32831.kbp", PROFILE_INVALID, false},
        {"truncated.kbp", PROFILE_INVALID, true},
    };
    for (const ValidationCase& c : cases) {
        RecordingPrompt prompt;
        const fs::path path = copyFixture(c.fixture);
        EXPECT_EQ(validateProfileFile(path, prompt, kTexts), c.expected) << c.fixture;
        ASSERT_EQ(prompt.messages.size(), c.message ? 1u : 0u) << c.fixture;
        if (c.message) {
            EXPECT_EQ(prompt.messages[0].textKey, "PROFILE_FORMAT_ERROR");
            EXPECT_EQ(prompt.messages[0].text, "Bad file: " + path.string());
        }
        EXPECT_EQ(loadProfileFile(path).has_value(), c.expected == PROFILE_VALID) << c.fixture;
    }
}

TEST_F(ProfileFile, EveryHeaderByteIsCovered) {
    const Bytes good = readFile(kData / "empty.kbp");
    for (std::size_t i = 0; i < 31; ++i) {
        Bytes bad = good;
        bad[i] ^= 0x01;
        EXPECT_NE(checkProfileBytes(bad), ProfileCheck::Valid) << i;
    }
    Bytes badSum = good;
    badSum[31] ^= 0x80;
    EXPECT_EQ(checkProfileBytes(badSum), ProfileCheck::BadFormat);
    Bytes longer = good; // trailing bytes after the stated size are ignored
    longer.push_back(0);
    EXPECT_EQ(checkProfileBytes(longer), ProfileCheck::Valid);
}

TEST_F(ProfileFile, MissingAndReadOnlyFiles) {
    RecordingPrompt prompt;
    EXPECT_EQ(validateProfileFile(dir / "missing.kbp", prompt, kTexts), PROFILE_INVALID);
    EXPECT_EQ(validateProfileFile(dir, prompt, kTexts), PROFILE_INVALID);
    const fs::path readOnly = copyFixture("empty.kbp");
    fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(validateProfileFile(readOnly, prompt, kTexts), PROFILE_CANNOT_OPEN);
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_FALSE(loadProfileFile(dir / "missing.kbp"));
}

// Makes every write beyond `bytes` fail with EFBIG, as a full disk would,
// for every user (root included).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(ProfileFile, FailedWriteLeavesTheOldFile) {
    const fs::path path = copyFixture("empty.kbp");
    const auto bigger = loadProfileFile(kData / "two_macros_text.kbp");
    ASSERT_TRUE(bigger);
    std::string error;
    bool written = true;
    {
        const FileSizeLimit limit(50000); // the new file is 97898 bytes
        written = writeProfileFile(path, *bigger, &error);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readFile(path), readFile(kData / "empty.kbp"));
    // Nothing but the original file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    EXPECT_TRUE(writeProfileFile(path, *bigger));
    EXPECT_EQ(readFile(path), readFile(kData / "two_macros_text.kbp"));
}

TEST_F(ProfileFile, WriteReplacesTheWholeFile) {
    const fs::path path = copyFixture("two_macros_text.kbp");
    ASSERT_TRUE(writeProfileFile(path, emptyProfileImage()));
    EXPECT_EQ(readFile(path), readFile(kData / "empty.kbp"));
    EXPECT_FALSE(writeProfileFile(dir / "no_such_folder" / "x.kbp", emptyProfileImage()));
}

} // namespace
} // namespace qv71t::model
