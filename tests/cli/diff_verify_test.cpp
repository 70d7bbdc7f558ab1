// qv71tctl diff and --verify, run in-process against the in-process simulated
// keyboard: file pairs in text and JSON, the keyboard against a file, and a
// keyboard that acknowledges a write but keeps other bytes.
#include "cli/exit_codes.h"
#include "cli/open_keyboard.h"
#include "cli/run.h"
#include "profile_file_fixtures.h"
#include "sim/in_process_backend.h"
#include "sim/sim_keyboard.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace qv71t::cli::test {
namespace {

namespace fs = std::filesystem;

// The expected JSON in this file spells this slot out as 30 with the key name A, so the constant
// and those literals have to change together.
constexpr int kSlotA = 30; // A
// With assignment type 2 this value prints as "key:B" in the expected diffs.
constexpr std::uint32_t kKeyB = 0x30;

// Builds one assignment on the A key. The table number is what the output calls the profile. The
// expected texts show how type and value are read: 1 gives "disabled", 2 with 0x30 gives "key:B"
// and 8 with 4 gives "function:4".
FixtureSlot assigned(int table, std::uint16_t type, std::uint32_t value = 0) {
    FixtureSlot slot;
    slot.table = table;
    slot.slot = kSlotA;
    slot.type = type;
    slot.value = value;
    return slot;
}

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// A macro whose six actions differ from one another: i / 2 and i % 2 give the pairs 0x1E/0,
// 0x1E/1, 0x1F/0, 0x1F/1, 0x20/0 and 0x20/1. The expected diffs quote its id 2, its name and the
// count of 6, so a change here has to be carried into them.
FixtureMacro mouseAndMedia() {
    FixtureMacro macro;
    macro.name = u"Mouse & media";
    macro.id = 2;
    for (int i = 0; i < 6; ++i)
        macro.actions.push_back(
            {10, static_cast<std::uint16_t>(0x1E + i / 2), static_cast<std::uint16_t>(i % 2)});
    return macro;
}

// Gives each test its own folder, simulated keyboard and services. Tests write profile files with
// file(), pass a command line to run() and compare status, output and errors. The keyboard lives
// as long as the test, so what one command writes is there for the next command to read.
class DiffVerify : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep tests that run at the same time in separate
        // folders.
        dir = fs::temp_directory_path() /
              ("qv71t_diff_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run can leave a folder behind, and process ids are reused, so leftovers go
        // before the folder is made.
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        services.texts = [](std::string_view) { return std::string(); };
        // Every call wraps the same keyboard in a new backend, so separate commands act on one
        // device state. The lambda captures the fixture, so services must not be used after it is
        // gone.
        services.openKeyboard = [this](std::string& why) {
            return OpenKeyboard::open(std::make_unique<sim::InProcessBackend>(keyboard),
                                      services.texts, why);
        };
        services.dataFolder = [this] { return dir / "data"; };
    }
    void TearDown() override {
        // The overload with an error code does not throw when removal fails, so cleanup cannot
        // turn a passed test into a failed one.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string file(const std::string& name, const FixtureProfile& profile) {
        const std::string path = (dir / name).string();
        // EXPECT is used because ASSERT returns without a value, which a function returning a
        // string cannot do.
        EXPECT_TRUE(writeBytes(path, buildProfileFile(profile)));
        return path;
    }
    // The arguments start at the command, without a program name. Each run has fresh streams, so a
    // check on out or err sees the text of that one command.
    Result run(const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        Result result;
        result.status = runCli(args, out, err, services);
        result.out = out.str();
        result.err = err.str();
        return result;
    }
    // Comparing parsed objects ignores spacing and member order. Output that does not parse
    // becomes an empty object, which cannot equal an expected object that has members.
    static QJsonObject json(const std::string& text) {
        return QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    }

    fs::path dir;
    sim::SimKeyboard keyboard;
    CliServices services;
};

TEST_F(DiffVerify, FilePairsInTextAndJson) {
    struct Case {
        const char* name;
        FixtureProfile left;
        FixtureProfile right;
        int status;
        std::string text;
        std::string json;
    };
    const FixtureProfile empty;
    FixtureProfile oneKey;
    oneKey.assignments = {assigned(0, 2, kKeyB)};
    FixtureProfile oneMacro;
    oneMacro.macros = {mouseAndMedia()};
    // A name from a shared file that would forge a line and clear the screen.
    FixtureProfile forged;
    forged.macros = {mouseAndMedia()};
    // The text output must show the line break and the escape byte as the visible characters \n
    // and \x1b, which keeps the macro on one line. In JSON the name stays unchanged inside the
    // string, since JSON's own escaping covers it.
    forged.macros[0].name = u"x\nprofile 0  A: key:B -> default\x1b[2J";
    FixtureProfile profile1;
    profile1.assignments = {assigned(1, 1)};
    FixtureProfile profile2;
    // This pair has no assignment in common, so both directions occur in one diff: the left file's
    // key turns to default in profile 1, and the right file's key starts from default in profile
    // 2.
    profile2.assignments = {assigned(2, 8, 4)};

    // Each difference reads left -> right. A slot that a file does not assign counts as default,
    // while a macro it lacks is "absent" in text and null in JSON. Equal files print nothing in
    // text form but still give a full JSON object.
    const Case cases[] = {
        {"same", oneKey, oneKey, EXIT_OK, "", R"({"same": true, "keys": [], "macros": []})"},
        {"one key", oneKey, empty, EXIT_DIFFERENT, "profile 0  A: key:B -> default\n",
         R"({"same": false, "keys": [{"profile": 0, "slot": 30, "key": "A", "left": "key:B",
             "right": "default"}], "macros": []})"},
        {"one macro", oneMacro, empty, EXIT_DIFFERENT,
         "macro 2: \"Mouse & media\" 6 actions -> absent\n",
         R"({"same": false, "keys": [], "macros": [{"id": 2,
             "left": "\"Mouse & media\" 6 actions", "right": null}]})"},
        {"control characters in a name", forged, empty, EXIT_DIFFERENT,
         "macro 2: \"x\\nprofile 0  A: key:B -> default\\x1b[2J\" 6 actions -> absent\n",
         R"({"same": false, "keys": [], "macros": [{"id": 2,
             "left": "\"x\nprofile 0  A: key:B -> default\u001b[2J\" 6 actions",
             "right": null}]})"},
        {"other profile", profile1, profile2, EXIT_DIFFERENT,
         "profile 1  A: disabled -> default\nprofile 2  A: default -> function:4\n",
         R"({"same": false, "keys": [
             {"profile": 1, "slot": 30, "key": "A", "left": "disabled", "right": "default"},
             {"profile": 2, "slot": 30, "key": "A", "left": "default", "right": "function:4"}],
             "macros": []})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string left = file("left.kbp", c.left);
        const std::string right = file("right.kbp", c.right);
        const Result text = run({"diff", left, right});
        // The status carries the answer too, so a script can tell equal from different without
        // reading the output, and --json must not change it.
        EXPECT_EQ(text.status, c.status);
        EXPECT_EQ(text.out, c.text);
        EXPECT_EQ(text.err, "");
        const Result asJson = run({"diff", "--json", left, right});
        EXPECT_EQ(asJson.status, c.status);
        EXPECT_EQ(json(asJson.out), json(c.json)) << asJson.out;
    }
    // No keyboard is needed for two files.
    keyboard.unplug();
    EXPECT_EQ(run({"diff", file("a.kbp", oneKey), file("b.kbp", oneKey)}).status, EXIT_OK);
}

TEST_F(DiffVerify, BadFilesAndUsage) {
    const std::string good = file("good.kbp", {});
    std::vector<std::uint8_t> cut = buildProfileFile({});
    // The resize cuts only because the built file is longer than 100 bytes; a shorter one would be
    // padded with zeros instead.
    cut.resize(100);
    ASSERT_TRUE(writeBytes((dir / "cut.kbp").string(), cut));
    // The bad file stands once on the right, once on the left and once alone against the keyboard,
    // so each place a file is read from has its failure checked.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"diff", good, (dir / "cut.kbp").string()},
          std::vector<std::string>{"diff", (dir / "missing.kbp").string(), good},
          std::vector<std::string>{"diff", (dir / "missing.kbp").string()}}) {
        const Result r = run(args);
        EXPECT_EQ(r.status, EXIT_FAILURE_DEVICE_OR_FILE) << args[1];
        EXPECT_EQ(r.out, "");
        // One newline means one line of error, however deep in the reading the failure arose.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // The files named here are readable and the keyboard is still plugged in, so these statuses
    // come from the arguments: too few or too many files, --verify on a command that does not take
    // it, and a value given to a plain switch.
    EXPECT_EQ(run({"diff"}).status, EXIT_USAGE);
    EXPECT_EQ(run({"diff", good, good, good}).status, EXIT_USAGE);
    EXPECT_EQ(run({"diff", "--verify", good}).status, EXIT_USAGE);
    EXPECT_EQ(run({"info", "--verify"}).status, EXIT_USAGE);
    EXPECT_EQ(run({"restore", "--verify=yes", good}).status, EXIT_USAGE);
    // Without a keyboard, diff FILE fails as every keyboard command does.
    keyboard.unplug();
    EXPECT_EQ(run({"diff", good}).status, EXIT_FAILURE_DEVICE_OR_FILE);
}

TEST_F(DiffVerify, KeyboardAgainstAFile) {
    FixtureProfile wanted;
    wanted.assignments = {assigned(1, 2, kKeyB)};
    wanted.macros = {mouseAndMedia()};
    const std::string path = file("wanted.kbp", wanted);
    // The simulated keyboard starts without this key and macro, so the later match has to come
    // from the restore.
    EXPECT_EQ(run({"diff", path}).status, EXIT_DIFFERENT);

    // ASSERT stops the test here, because the comparisons that follow mean nothing if the restore
    // failed.
    ASSERT_EQ(run({"restore", "--verify", path}).status, EXIT_OK);
    const Result same = run({"diff", path});
    EXPECT_EQ(same.status, EXIT_OK) << same.out;
    EXPECT_EQ(same.out, "");

    ASSERT_EQ(run({"key", "set", "--profile", "1", "A", "default"}).status, EXIT_OK);
    const Result changed = run({"diff", path});
    EXPECT_EQ(changed.status, EXIT_DIFFERENT);
    // With one file the keyboard is the left side, so its new default comes first and the file's
    // key:B second. The macro is not listed, which shows that key set left it in place.
    EXPECT_EQ(changed.out, "profile 1  A: default -> key:B\n");
}

TEST_F(DiffVerify, VerifyCatchesAWriteTheKeyboardDidNotKeep) {
    // The fault covers a single write, so it is armed again before each run that should meet one.
    const auto garbleNextLayerWrite = [this] {
        keyboard.addFault({.action = sim::SimFault::Action::Garble,
                           .command = 0x08, // write key matrix
                           .nth = 1,
                           .count = 1});
    };
    // key set writes all three layers, profile 0 first: it is the one named.
    garbleNextLayerWrite();
    const Result keySet = run({"key", "set", "--verify", "--profile", "0", "A", "key:B"});
    // The keyboard acknowledged the write, so this failure can only come from reading the layer
    // back and comparing it.
    EXPECT_EQ(keySet.status, EXIT_FAILURE_DEVICE_OR_FILE);
    EXPECT_EQ(keySet.out, "");
    EXPECT_EQ(std::count(keySet.err.begin(), keySet.err.end(), '\n'), 1) << keySet.err;
    EXPECT_NE(keySet.err.find("profile 0"), std::string::npos) << keySet.err;
    EXPECT_NE(keySet.err.find("was written as"), std::string::npos) << keySet.err;

    // The same fault without --verify goes unnoticed: the option is what catches it.
    garbleNextLayerWrite();
    EXPECT_EQ(run({"key", "set", "--profile", "0", "A", "key:B"}).status, EXIT_OK);

    FixtureProfile wanted;
    wanted.assignments = {assigned(2, 2, kKeyB)};
    const std::string path = file("wanted.kbp", wanted);
    garbleNextLayerWrite();
    const Result restore = run({"restore", path, "--verify"});
    EXPECT_EQ(restore.status, EXIT_FAILURE_DEVICE_OR_FILE);
    // The file assigns a key in profile 2 only, yet the error names profile 0: restore writes that
    // layer as well, and the garbled write is the first one.
    EXPECT_NE(restore.err.find("profile 0"), std::string::npos) << restore.err;

    // A healthy keyboard passes, and diff agrees.
    EXPECT_EQ(run({"restore", "--verify", path}).status, EXIT_OK);
    // Here --verify stands before the command, and above it stood after the file, so its position
    // is free.
    const Result key = run({"--verify", "key", "set", "--profile", "2", "B", "key:A"});
    EXPECT_EQ(key.status, EXIT_OK) << key.err;
    // Only B is listed: A in profile 2 matches the file, and nothing remains of the garbled writes
    // to profile 0, so the healthy restore replaced them.
    EXPECT_EQ(run({"diff", path}).out, "profile 2  B: key:A -> default\n");
}

} // namespace
} // namespace qv71t::cli::test
