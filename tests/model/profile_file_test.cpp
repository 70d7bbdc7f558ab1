#include "common/byte_reader.h"
#include "model/profile_file.h"
#include "model/utf16.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qv71t::model {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const fs::path kData = QV71T_TEST_DATA_DIR;

// Notices and questions go into the same list, so an empty list proves that the user saw neither.
class RecordingPrompt final : public UserPrompt {
public:
    void inform(const UserMessage& m) override { messages.push_back(m); }
    bool askYesNo(const UserMessage& m) override {
        messages.push_back(m);
        return false;
    }
    std::vector<UserMessage> messages;
};

// Keys other than the one known here give "#Error", so a lookup with a wrong key shows up in the
// compared message text.
const TextLookup kTexts = [](std::string_view key) -> std::string {
    return key == "PROFILE_FORMAT_ERROR" ? "Bad file: %s" : "#Error";
};

Bytes readFile(const fs::path& p) {
    // A failed read gives an empty vector instead of failing the test, so assert the size before
    // indexing the result.
    return readWholeFile(p, kMaxProfileFileBytes).value_or(Bytes{});
}

class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test programs that run side by side out of each
        // other's files.
        dir = fs::temp_directory_path() /
              ("qv71t_profile_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An interrupted run with the same process id may have left files here, and
        // FailedWriteLeavesTheOldFile counts the directory's entries.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        std::error_code ec;
        // Owner permissions come back first, because files can't be removed from a directory that
        // is not writable. The error_code overloads keep a cleanup problem from throwing.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(dir, ec);
    }
    fs::path copyFixture(const std::string& name) {
        const fs::path target = dir / name;
        // A missing fixture makes copy_file throw, so the test stops here instead of going on
        // without its input.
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
    // Byte 31 is the checksum: the sum of bytes 0 to 30, modulo 256. The 32 bytes after it are not
    // part of the sum.
    unsigned sum = 0;
    for (int i = 0; i < 31; ++i)
        sum += bytes[static_cast<std::size_t>(i)];
    EXPECT_EQ(bytes[31], sum % 256);
    EXPECT_EQ(bytes, readFile(kData / "empty.kbp"));
}

TEST_F(ProfileFile, WriterUsesFlagZeroAndTheFixedIdentificationWhateverWasLoaded) {
    ProfileImage image = emptyProfileImage(1);
    // The flag of 1 and this identification are both values that writeProfileFile must not pass
    // on; the table entry set next must get through.
    image.identification.fill(0xAB);
    image.tables[0][0x1E] = {ASSIGN_DISABLED, 0, 0};
    const fs::path path = dir / "foreign.kbp";
    ASSERT_TRUE(writeProfileFile(path, image));
    const Bytes bytes = readFile(path);
    ASSERT_EQ(bytes.size(), 32832u);
    EXPECT_EQ(bytes[30], 0);
    EXPECT_EQ(Bytes(bytes.begin() + 32, bytes.begin() + 64),
              Bytes(kIdentificationBlock.begin(), kIdentificationBlock.end()));
    EXPECT_EQ(checkProfileBytes(bytes), ProfileCheck::Valid);
    EXPECT_EQ(loadProfileFile(path)->tables, image.tables);

    // The faithful form keeps them, so that a readable copy gives the same file back.
    const Bytes faithful = serializeProfileImage(image);
    EXPECT_EQ(faithful[30], 1);
    // Byte 40 lies inside the identification, which fills bytes 32 to 63.
    EXPECT_EQ(faithful[40], 0xAB);
    // An empty file carries the flag it is asked for.
    ASSERT_TRUE(createEmptyProfileFile(dir / "flagged.kbp", 1));
    EXPECT_EQ(readFile(dir / "flagged.kbp")[30], 1);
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
    // slotStrings is one flat array with 512 slots per table, so table 1, slot 0x30 is index 512 +
    // 48 = 560.
    EXPECT_EQ(image->slotStrings[512 + 0x30], u"/usr/bin/gedit12");
    EXPECT_EQ(image->slot(0, 1), (KeyAssignment{ASSIGN_MACRO, 0, 2}));

    // Written again, the file is the same, byte for byte.
    const Bytes again = serializeProfileImage(*image);
    EXPECT_EQ(again.size(), 97898u);
    EXPECT_EQ(again, readFile(kData / "two_macros_text.kbp"));
}

TEST_F(ProfileFile, ThreeCharacterTextTakesEightBytes) {
    ProfileImage image = emptyProfileImage();
    // The value 12345 is a decoy. Writing replaces it with the string's offset in the text area,
    // which is why 0 is read back below.
    image.slot(2, 0x39) = {ASSIGN_TEXT, 0, 12345};
    image.slotString(2, 0x39) = u"x\u00e9\u4e2d";
    image.slotString(0, 5) = u"stale"; // a string of a slot that is no longer a text slot
    const Bytes bytes = serializeProfileImage(image);
    // Three UTF-16 units and a zero unit take (3 + 1) * 2 = 8 bytes. The stale string adds
    // nothing, since the slot's type decides whether a string is written.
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
    // The trip goes through bytes in memory only, so the flag of 1 survives here, unlike in a file
    // from writeProfileFile.
    const auto back = parseProfileImage(serializeProfileImage(image));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->slotString(0, 3).empty());
    EXPECT_EQ(back->flag, 1);
    EXPECT_EQ(back->macros, image.macros);
    EXPECT_EQ(back->slotString(1, 7), u"/opt/tool");
    EXPECT_EQ(back->slotString(3, 9), u"hello");
    // Strings are laid out in slot order, table 1 before table 3. The path has nine units, so the
    // next string starts at (9 + 1) * 2 = 20.
    EXPECT_EQ(back->slot(3, 9).value, 20u); // after "/opt/tool" and its NUL
}

TEST_F(ProfileFile, TextSlotsOutsideTheAreaGetNoString) {
    const auto image = loadProfileFile(kData / "text_outside.kbp");
    // A bad text offset costs a slot its string but does not make the file invalid: slots 3 and 4
    // stay empty, while slots 2 and 5 on either side get theirs.
    ASSERT_TRUE(image);
    EXPECT_EQ(image->slotString(0, 2), u"ok");
    EXPECT_TRUE(image->slotString(0, 3).empty());
    EXPECT_TRUE(image->slotString(0, 4).empty());
    EXPECT_EQ(image->slotString(0, 5), u"k");
}

struct ValidationCase {
    const char* fixture;
    int expected;
    // Kept apart from the result because an invalid file may be refused silently: short_32831.kbp,
    // one byte below the 32832 fixed bytes, gives no message.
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
        // This has to be an ASSERT, since messages[0] is read next and does not exist if the count
        // is wrong.
        ASSERT_EQ(prompt.messages.size(), c.message ? 1u : 0u) << c.fixture;
        if (c.message) {
            EXPECT_EQ(prompt.messages[0].textKey, "PROFILE_FORMAT_ERROR");
            EXPECT_EQ(prompt.messages[0].text, "Bad file: " + path.string());
        }
        // The loader must agree with the validator: a file loads exactly when it is reported as
        // valid.
        EXPECT_EQ(loadProfileFile(path).has_value(), c.expected == PROFILE_VALID) << c.fixture;
    }
}

TEST_F(ProfileFile, EveryHeaderByteIsCovered) {
    const Bytes good = readFile(kData / "empty.kbp");
    for (std::size_t i = 0; i < 31; ++i) {
        Bytes bad = good;
        // Flipping the lowest bit changes the sum by 1 up or down, so the checksum no longer fits,
        // whatever the byte means. The result is compared with Valid only, because another check
        // may refuse the byte first.
        bad[i] ^= 0x01;
        EXPECT_NE(checkProfileBytes(bad), ProfileCheck::Valid) << i;
    }
    Bytes badSum = good;
    // Here the header is intact and the stored checksum itself is off by 128.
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
    fs::permissions(readOnly,
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(validateProfileFile(readOnly, prompt, kTexts), PROFILE_CANNOT_OPEN);
    EXPECT_TRUE(prompt.messages.empty());
    EXPECT_FALSE(loadProfileFile(dir / "missing.kbp"));
    // The loader asks for read-and-update access too: the working copy it
    // loads is written again later.
    std::string why;
    EXPECT_FALSE(loadProfileFile(readOnly, &why));
    EXPECT_NE(why.find("read-only"), std::string::npos) << why;
    EXPECT_TRUE(loadProfileFile(copyFixture("empty.kbp")));
}

// Makes every write beyond `bytes` fail with EFBIG, as a full disk would,
// for every user (root included).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process. With the signal ignored before the limit is set,
        // the write call returns an error instead, and the code under test can handle it.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without special rights.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        // The limit is lifted before the old handler returns, so that no write can raise the
        // signal while the default action is back. Both settings hold for the whole process.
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
    // Starts as true so that the later check can pass only if the call really returned false.
    bool written = true;
    {
        // The limit lies above the old file's 32832 bytes and below the new size, so the write
        // gets well under way before it fails.
        const FileSizeLimit limit(50000); // the new file is 97898 bytes
        written = writeProfileFile(path, *bigger, &error);
    }
    EXPECT_FALSE(written);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(readFile(path), readFile(kData / "empty.kbp"));
    // Nothing but the original file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    // The limit ended with its scope, so the same call now succeeds. This shows that the failure
    // left nothing behind that blocks a later write.
    EXPECT_TRUE(writeProfileFile(path, *bigger));
    EXPECT_EQ(readFile(path), readFile(kData / "two_macros_text.kbp"));
}

TEST_F(ProfileFile, WriteReplacesTheWholeFile) {
    // The old file is 97898 - 32832 = 65066 bytes longer than the new one, so a write that failed
    // to shorten it would leave a tail and break the comparison.
    const fs::path path = copyFixture("two_macros_text.kbp");
    ASSERT_TRUE(writeProfileFile(path, emptyProfileImage()));
    EXPECT_EQ(readFile(path), readFile(kData / "empty.kbp"));
    // A missing parent folder is not created; the write just reports failure.
    EXPECT_FALSE(writeProfileFile(dir / "no_such_folder" / "x.kbp", emptyProfileImage()));
}

// A profile file with no macros, the given text area, and every slot listed
// set to (type, offset); the header agrees with the sizes.
Bytes craftProfile(const Bytes& textArea,
                   const std::vector<std::pair<std::size_t, KeyAssignment>>& slots) {
    // Starting from a serialized empty image gives the fixed part its right size, so just the
    // header and the chosen entries need replacing.
    Bytes bytes = serializeProfileImage(emptyProfileImage());
    const auto header = buildProfileHeader(0, static_cast<std::uint32_t>(textArea.size()), 0);
    std::copy(header.begin(), header.end(), bytes.begin());
    for (const auto& [index, assignment] : slots) {
        // The index counts through all tables without a break, as in slotStrings. Entries are
        // written in place, so their offsets are taken as given and not worked out from strings.
        ByteWriter out(std::span<std::uint8_t>(bytes).subspan(
            kAssignmentTablesOffset + index * kKeyAssignmentBytes, kKeyAssignmentBytes));
        writeKeyAssignment(out, assignment);
    }
    // Appending may move the buffer, so it must come after the loop, whose writers point into it.
    bytes.insert(bytes.end(), textArea.begin(), textArea.end());
    return bytes;
}

Bytes utf16Text(std::size_t units, bool terminated) {
    Bytes text;
    // Each unit is a letter with a zero high byte, in little-endian order. Three units with a
    // terminator give "abc" in 3 * 2 + 2 = 8 bytes.
    for (std::size_t i = 0; i < units; ++i) {
        text.push_back(static_cast<std::uint8_t>('a' + i % 26));
        text.push_back(0);
    }
    if (terminated) {
        text.push_back(0);
        text.push_back(0);
    }
    return text;
}

std::vector<std::pair<std::size_t, KeyAssignment>> everySlot(std::uint16_t type,
                                                             std::uint32_t offsetStep) {
    std::vector<std::pair<std::size_t, KeyAssignment>> slots;
    // A step of 0 points every slot at the start of the text. A step of 2 moves one UTF-16 unit
    // per slot, so slot 2047 gets offset 4094.
    for (std::size_t i = 0; i < kProfileSlotCount; ++i)
        slots.push_back({i, KeyAssignment{type, 0, static_cast<std::uint32_t>(i * offsetStep)}});
    return slots;
}

std::size_t stringBytes(const ProfileImage& image) {
    // Counts the bytes the strings would take if each were stored separately with its zero unit;
    // an empty string takes none. A nine-unit path counts as 20.
    std::size_t total = 0;
    for (const std::u16string& s : image.slotStrings)
        total += s.empty() ? 0 : (s.size() + 1) * 2;
    return total;
}

TEST_F(ProfileFile, CraftedTextAreasNeverGrowTheImageBeyondTheFile) {
    struct Case {
        const char* what;
        Bytes text;
        std::vector<std::pair<std::size_t, KeyAssignment>> slots;
        std::size_t slotsWithString;
    };
    // In the first three cases one string with its terminator fills the whole text area, for
    // example (2047 + 1) * 2 = 4096 bytes, so a second string would break the size bound checked
    // below. The last two cases sit on both sides of the length limit: a string one unit too long
    // is dropped, not shortened.
    const Case cases[] = {
        // Joined again, 2048 copies of one string would make a text area 2048 times the file's.
        {"every slot at offset 0", utf16Text(4000, true), everySlot(ASSIGN_PROGRAM, 0), 1},
        {"every text slot at offset 0, short string", utf16Text(3, true), everySlot(ASSIGN_TEXT, 0),
         1},
        {"slots at every offset of one string", utf16Text(2047, true), everySlot(ASSIGN_TEXT, 2),
         1},
        {"no terminator anywhere", utf16Text(1u << 20, false), everySlot(ASSIGN_TEXT, 2), 0},
        {"a string longer than a slot may hold",
         utf16Text(kMaxSlotStringUnits + 1, true),
         {{7, KeyAssignment{ASSIGN_PROGRAM, 0, 0}}},
         0},
        {"the longest string a slot may hold",
         utf16Text(kMaxSlotStringUnits, true),
         {{7, KeyAssignment{ASSIGN_PROGRAM, 0, 0}}},
         1},
    };
    for (const Case& c : cases) {
        const Bytes file = craftProfile(c.text, c.slots);
        // If the crafted file were invalid, the parser would refuse it for another reason and the
        // case would prove nothing about slot strings.
        ASSERT_EQ(checkProfileBytes(file), ProfileCheck::Valid) << c.what;
        const auto image = parseProfileImage(file);
        ASSERT_TRUE(image) << c.what;
        const auto filled = static_cast<std::size_t>(
            std::count_if(image->slotStrings.begin(), image->slotStrings.end(),
                          [](const std::u16string& s) { return !s.empty(); }));
        EXPECT_EQ(filled, c.slotsWithString) << c.what;
        EXPECT_LE(stringBytes(*image), c.text.size()) << c.what;
        // Written back, it is no larger than what it was read from.
        EXPECT_LE(serializeProfileImage(*image).size(), file.size()) << c.what;
    }
}

TEST_F(ProfileFile, ATextAreaLargerThanTheSlotsCanFillIsRefusedUnread) {
    ProfileImage image = emptyProfileImage();
    Bytes file = serializeProfileImage(image);
    // Two bytes are one UTF-16 unit, so this is the smallest step over the limit that still holds
    // whole units.
    const std::uint64_t textSize = kMaxProfileTextBytes + 2;
    const auto header = buildProfileHeader(0, static_cast<std::uint32_t>(textSize), 0);
    std::copy(header.begin(), header.end(), file.begin());
    // The vector holds no text at all, yet the answer is TooLarge, so the stated size is judged
    // before anyone looks for the text itself.
    EXPECT_EQ(checkProfileBytes(file), ProfileCheck::TooLarge);
    const fs::path path = dir / "huge.kbp";
    // The stream is a temporary that closes at the end of this statement, so the bytes are on file
    // before resize_file extends it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    fs::resize_file(path, kProfileFixedBytes + textSize); // sparse: nothing to read but zeros
    const auto read = readProfileFileBytes(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), kProfileFixedBytes); // the header alone refuses it
    RecordingPrompt prompt;
    EXPECT_EQ(validateProfileFile(path, prompt, kTexts), PROFILE_INVALID);
    EXPECT_EQ(prompt.messages.size(), 1u);
    EXPECT_FALSE(loadProfileFile(path));
}

TEST_F(ProfileFile, OnlyWhatTheHeaderStatesIsRead) {
    const fs::path path = copyFixture("two_macros_text.kbp");
    fs::resize_file(path, 64u << 20); // 64 MB of trailing zeros
    const auto read = readProfileFileBytes(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), 97898u);
    EXPECT_EQ(*read, readFile(kData / "two_macros_text.kbp"));
    RecordingPrompt prompt;
    EXPECT_EQ(validateProfileFile(path, prompt, kTexts), PROFILE_VALID);
    // A file that claims more than it has is read to its end, and no further.
    const fs::path cut = copyFixture("truncated.kbp");
    const auto partial = readProfileFileBytes(cut);
    ASSERT_TRUE(partial);
    // The result is shorter than the header states, and it is left to the later check to refuse
    // it.
    EXPECT_EQ(partial->size(), fs::file_size(cut));
}

TEST_F(ProfileFile, ReadersRefuseWhatIsTooLargeOrNotAFile) {
    const fs::path path = copyFixture("empty.kbp");
    std::string error;
    // The limit is inclusive: 32832 bytes pass with a limit of 32832 and fail with one byte less.
    EXPECT_TRUE(readWholeFile(path, 32832, &error));
    EXPECT_FALSE(readWholeFile(path, 32831, &error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    // Opening a pipe for reading normally blocks until a writer appears, so a reader that opened
    // it the plain way would hang this test.
    const fs::path fifo = dir / "pipe.kbp";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Refused at once, without waiting for a writer.
    EXPECT_FALSE(readWholeFile(fifo, 100, &error));
    EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    EXPECT_FALSE(readProfileFileBytes(fifo, &error));
    EXPECT_FALSE(readWholeFile(dir, 100, &error));
}

} // namespace
} // namespace qv71t::model
