// qv71tctl run as a process against qv71t-sim over virtual HID, for every
// command, with the faults a real keyboard and real files bring.
#include "cli/command_table.h"
#include "tests/cli/process_harness.h"
#include "tests/cli/profile_file_fixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace qv71t::cli::test {
namespace {

// Exit status for a command line that is wrong in itself. kFailure is for a correct one that the
// keyboard or a file made fail.
constexpr int kUsage = 2;
constexpr int kFailure = 1;
// 126 keys with 3 bytes each: 126 * 3 = 378.
constexpr std::size_t kLayerBytes126 = 378;
// The commands that change the keyboard, as they appear in receivedCommands(). The refusal tests
// check that they are absent; reading commands may still have been sent.
constexpr int CMD_WRITE_PARAMETERS = 0x06;
constexpr int CMD_WRITE_KEY_MATRIX = 0x08;
constexpr int CMD_WRITE_MACRO_MEMORY = 0x0A;

// Parses the whole of stdout, so a stray line beside the JSON fails the test. After a parse error
// the object is empty and its members read as 0, false or "".
QJsonObject jsonOf(const ProcessResult& result) {
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray::fromStdString(result.out), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << result.out;
    return document.object();
}

// A failure must be one line on stderr and a clean exit.
void expectOneErrorLine(const ProcessResult& result, int exitCode) {
    EXPECT_FALSE(result.crashed) << result.err;
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, exitCode) << result.err;
    // Exactly one newline: this rejects a second line as well as a message that does not end its
    // line.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_EQ(result.err.rfind("qv71tctl: ", 0), 0u) << result.err;
}

// True when at least one of `wanted` was received. Tests use the negation to show that none of the
// writes was sent.
bool containsAny(const std::vector<int>& commands, std::initializer_list<int> wanted) {
    return std::any_of(commands.begin(), commands.end(), [&](int c) {
        return std::find(wanted.begin(), wanted.end(), c) != wanted.end();
    });
}

std::vector<std::uint8_t> layer(const std::vector<std::uint8_t>& matrix, int index,
                                std::size_t bytes) {
    // A dump too short to hold the layer gives an empty vector instead of reading past its end.
    if (matrix.size() < bytes * static_cast<std::size_t>(index + 1))
        return {};
    // Layers lie one after the other. With 378 bytes each, layer 1 is bytes 378 to 755.
    return {matrix.begin() + static_cast<std::ptrdiff_t>(bytes * static_cast<std::size_t>(index)),
            matrix.begin() +
                static_cast<std::ptrdiff_t>(bytes * static_cast<std::size_t>(index + 1))};
}

// Matrix position whose default entry is {kind, sub, value}; -1 when none is.
int positionOf(const std::vector<std::uint8_t>& defaultMatrix, std::uint8_t kind, std::uint8_t sub,
               std::uint8_t value) {
    // Entries are 3 bytes, so a match at byte 12 is position 4. The bound i + 2 leaves an
    // incomplete entry at the end unread, and the first match wins.
    for (std::size_t i = 0; i + 2 < defaultMatrix.size(); i += 3) {
        if (defaultMatrix[i] == kind && defaultMatrix[i + 1] == sub &&
            defaultMatrix[i + 2] == value) {
            return static_cast<int>(i / 3);
        }
    }
    return -1;
}

// A profile with changed keys in every profile, two named macros, a program
// path and a text block.
FixtureProfile sampleProfile() {
    FixtureProfile profile;
    // Each entry begins with the profile, the key's code and the type of assignment. The later
    // tests rely on these particular keys: A and B on profile 0, Q on profile 1, and the two
    // texts.
    profile.assignments = {
        {0, 0x1E, 2, 0, 0x01, 0, {}},                  // A -> Esc
        {0, 0x30, 4, 0, 2, 0, {}},                     // B -> macro 2
        {1, 0x10, 7, 0, 7, 0, {}},                     // Q -> Mute
        {1, 0x3B, 3, 0, 0, 0, u"/usr/bin/galculator"}, // F1 -> a program
        {2, 0x11, 1, 0, 0, 0, {}},                     // W disabled
        {2, 0x12, 6, 0, 0, 0, u"Kind regards,\nQ."},   // E -> a text block
        {2, 256, 8, 0x0301, 3, 0, {}},                 // G1 -> function 3
    };
    // Macros are numbered from 1 in this order, so "hello" is macro 2, the one B plays. The
    // restore test expects its 3 cycles and 2 actions back.
    profile.macros = {
        {u"copy", 1, 1, {{20, 0x01D, 0}, {20, 0x02E, 0}, {20, 0x02E, 1}, {0, 0x01D, 1}}},
        {u"hello", 3, 2, {{50, 0x023, 0}, {0, 0x023, 1}}},
    };
    return profile;
}

// Each test gets its own folder, and a keyboard only when it calls startKeyboard(). Without that
// call the tool finds none, which the tests on usage and on files rely on.
class CtlTest : public ::testing::Test {
protected:
    void startKeyboard(const QStringList& options = {}) {
        std::string why;
        // An ASSERT leaves just this helper: the test is marked as failed, but its body goes on.
        ASSERT_TRUE(hid.startKeyboard(options, &why)) << why;
    }
    // The same path as hid.workFile(), as the std::string that the byte helpers and the C calls
    // take.
    std::string work(const char* name) const { return hid.workFile(name).toStdString(); }

    VirtualHidFolder hid;
};

// ---- without a keyboard ---------------------------------------------------------

TEST_F(CtlTest, UsageErrorsExitWithTwo) {
    // No keyboard runs here, so status 2 also shows the order of the checks: arguments are judged
    // before a keyboard is looked for, which would end with status 1. The cases cover a missing
    // command, an unknown one, values out of range, missing arguments and an option that does not
    // belong to the command.
    const QList<QStringList> cases{
        {},
        {"frobnicate"},
        {"profile", "3"},
        {"light", "set", "--brightness", "30"},
        {"light", "set"},
        {"info", "--profile", "1"},
        {"backup"},
        {"key", "set", "NoSuchKey", "default"},
        {"key", "set", "A", "media:99"},
    };
    for (const QStringList& args : cases) {
        const ProcessResult result = hid.ctl(args);
        SCOPED_TRACE(args.join(' ').toStdString());
        expectOneErrorLine(result, kUsage);
        EXPECT_TRUE(result.out.empty());
    }
}

TEST_F(CtlTest, HelpListsEveryCommandWithAnExampleAndVersionAnswers) {
    // With --help after a command the whole list is printed too, not just the part on that
    // command.
    for (const QStringList& args : {QStringList{"--help"}, QStringList{"info", "--help"}}) {
        const ProcessResult help = hid.ctl(args);
        EXPECT_EQ(help.exitCode, 0);
        // Goes through the tool's own table, so a command added there is checked here without a
        // change to the test.
        for (const CommandSpec& spec : commandTable()) {
            EXPECT_NE(help.out.find("  " + std::string(spec.words)), std::string::npos)
                << spec.words;
            EXPECT_NE(help.out.find("example: " + std::string(spec.example)), std::string::npos)
                << spec.words;
        }
    }
    const ProcessResult version = hid.ctl({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("qv71tctl ", 0), 0u);
}

TEST_F(CtlTest, NoKeyboardFailsAtOnceAndWritesNothing) {
    // The backup is in the list to show that its target file is not created before the keyboard is
    // found.
    for (const QStringList& args : QList<QStringList>{{"info"},
                                                      {"--json", "profile"},
                                                      {"light", "get"},
                                                      {"keys"},
                                                      {"macros"},
                                                      {"backup", hid.workFile("b.kbp")}}) {
        const ProcessResult result = hid.ctl(args);
        SCOPED_TRACE(args.join(' ').toStdString());
        expectOneErrorLine(result, kFailure);
        EXPECT_NE(result.err.find("no QV71T keyboard"), std::string::npos) << result.err;
        EXPECT_TRUE(result.out.empty());
    }
    EXPECT_FALSE(QFile::exists(hid.workFile("b.kbp")));
}

// ---- profile files without a keyboard --------------------------------------------

TEST_F(CtlTest, ExportThenImportIsByteIdentical) {
    // The way is binary to JSON and back to binary. Equal bytes at the end mean that the JSON
    // carried keys, macros and texts without loss and that import laid them out as the fixture
    // does.
    const std::vector<std::uint8_t> original = buildProfileFile(sampleProfile());
    ASSERT_TRUE(writeBytes(work("in.kbp"), original));
    // Makes sure that the starting file is valid, so a later failure lies in the conversion.
    ASSERT_EQ(hid.ctl({"file", "check", hid.workFile("in.kbp")}).exitCode, 0);

    const ProcessResult exported =
        hid.ctl({"export", hid.workFile("in.kbp"), hid.workFile("p.json")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const QByteArray json = [&] {
        // A file that cannot be opened gives an empty array, and the searches below then fail.
        QFile file(hid.workFile("p.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    EXPECT_TRUE(json.contains("/usr/bin/galculator"));
    // The line break in the text must appear in the JSON as the two characters backslash and n.
    EXPECT_TRUE(json.contains("Kind regards,\\nQ."));
    EXPECT_TRUE(json.contains("\"hello\""));

    const ProcessResult imported =
        hid.ctl({"--json", "import", hid.workFile("p.json"), hid.workFile("out.kbp")});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(jsonOf(imported)["macroCount"].toInt(), 2);
    EXPECT_EQ(readBytes(work("out.kbp")), original);
}

TEST_F(CtlTest, FileCheckNamesTheFailedCheck) {
    std::vector<std::uint8_t> file = buildProfileFile(sampleProfile());
    ASSERT_TRUE(writeBytes(work("good.kbp"), file));
    const ProcessResult good = hid.ctl({"--json", "file", "check", hid.workFile("good.kbp")});
    EXPECT_EQ(good.exitCode, 0) << good.err;
    EXPECT_TRUE(jsonOf(good)["valid"].toBool());

    std::vector<std::uint8_t> badChecksum = file;
    // Byte 31 is changed and the checksum not repaired, so the stored and the computed value
    // disagree.
    badChecksum[31] ^= 0x5A;
    std::vector<std::uint8_t> badMacroCount = file;
    // Byte 14 is the macro count. The checksum is repaired afterwards; otherwise the file would be
    // refused for that and the count never reported.
    badMacroCount[14] = 101;
    fixHeaderChecksum(badMacroCount);
    std::vector<std::uint8_t> cut = file;
    // The header still states the full length, so the missing 100 bytes show as a file cut short.
    cut.resize(file.size() - 100);
    // One byte less than the smallest file: a 64-byte header and 2048 slots of 16 bytes make
    // 32832.
    std::vector<std::uint8_t> tooShort(32831, 0);

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"checksum.kbp", badChecksum, "checksum"},
        {"macros.kbp", badMacroCount, "macro count"},
        {"cut.kbp", cut, "cut short"},
        {"short.kbp", tooShort, "32831 bytes"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(writeBytes(work(c.name), c.bytes));
        const ProcessResult result = hid.ctl({"file", "check", hid.workFile(c.name)});
        SCOPED_TRACE(c.name);
        expectOneErrorLine(result, kFailure);
        // The reason must name the check that failed. Expecting just a failure would also pass if
        // an earlier check had refused the file.
        EXPECT_NE(result.err.find(c.reason), std::string::npos) << result.err;
    }
    const ProcessResult missing = hid.ctl({"file", "check", hid.workFile("none.kbp")});
    expectOneErrorLine(missing, kFailure);
    EXPECT_NE(missing.err.find("no such file"), std::string::npos);
}

// A read-only file cannot be restored, so it does not pass the check either.
TEST_F(CtlTest, ReadOnlyFileIsRefusedByCheckAndRestore) {
    ASSERT_TRUE(writeBytes(work("ro.kbp"), buildProfileFile(sampleProfile())));
    ASSERT_EQ(chmod(work("ro.kbp").c_str(), 0444), 0);
    const ProcessResult check = hid.ctl({"file", "check", hid.workFile("ro.kbp")});
    expectOneErrorLine(check, kFailure);
    EXPECT_NE(check.err.find("read-only"), std::string::npos) << check.err;

    startKeyboard();
    // Taken before the refused restore and compared after it: the key matrix must not have
    // changed.
    const std::vector<std::uint8_t> before = hid.dump("keymatrix");
    expectOneErrorLine(hid.ctl({"restore", hid.workFile("ro.kbp")}), kFailure);
    EXPECT_EQ(hid.dump("keymatrix"), before);
    // Reading it is fine.
    EXPECT_EQ(hid.ctl({"export", hid.workFile("ro.kbp"), hid.workFile("ro.json")}).exitCode, 0);
}

TEST_F(CtlTest, ImportAndExportRefuseBadInputWithoutWritingOutput) {
    // These three bytes are not complete JSON, so the parser refuses them.
    ASSERT_TRUE(writeBytes(work("broken.json"), {'{', '"', 'f'}));
    expectOneErrorLine(hid.ctl({"import", hid.workFile("broken.json"), hid.workFile("o1.kbp")}),
                       kFailure);
    // Valid JSON but an empty object, so the refusal comes from the check of its contents, and the
    // message has to mention the format.
    ASSERT_TRUE(writeBytes(work("wrong.json"), std::vector<std::uint8_t>{'{', '}'}));
    const ProcessResult wrong =
        hid.ctl({"import", hid.workFile("wrong.json"), hid.workFile("o2.kbp")});
    expectOneErrorLine(wrong, kFailure);
    EXPECT_NE(wrong.err.find("format"), std::string::npos) << wrong.err;
    std::vector<std::uint8_t> bad = buildProfileFile(sampleProfile());
    // Damages the first byte of the header, so that export has a profile file it must refuse.
    bad[0] = 0;
    ASSERT_TRUE(writeBytes(work("bad.kbp"), bad));
    expectOneErrorLine(hid.ctl({"export", hid.workFile("bad.kbp"), hid.workFile("o3.json")}),
                       kFailure);
    // The refused runs must not leave an output file behind, not even an empty one.
    for (const char* output : {"o1.kbp", "o2.kbp", "o3.json"})
        EXPECT_FALSE(QFile::exists(hid.workFile(output)));
}

// ---- with the simulated keyboard -------------------------------------------------

TEST_F(CtlTest, InfoReportsTheKeyboard) {
    // Values chosen to be told apart in the answer. Three macro units give the capacity of 384
    // expected below, 128 bytes each.
    startKeyboard({"--macro-units", "3", "--active-profile", "1", "--modes", "1,2,3,12"});
    const ProcessResult result = hid.ctl({"info", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const QJsonObject info = jsonOf(result);
    EXPECT_EQ(info["vendorId"].toInt(), 0x0C45);
    EXPECT_EQ(info["productId"].toInt(), 0x7903);
    EXPECT_EQ(info["keyCount"].toInt(), 126);
    EXPECT_EQ(info["matrixLayerBytes"].toInt(), 378);
    EXPECT_EQ(info["macroCapacity"].toInt(), 384);
    EXPECT_EQ(info["activeProfile"].toInt(), 1);
    EXPECT_EQ(info["modes"].toArray(), (QJsonArray{1, 2, 3, 12}));

    const ProcessResult text = hid.ctl({"info"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_NE(text.out.find("0x7903"), std::string::npos) << text.out;
}

// A named pipe where the settings file belongs is no settings file: info
// answers with the defaults (instead of waiting in open() for a writer) and
// says why once.
TEST_F(CtlTest, InfoRunsWithDefaultsWhenTheSettingsFileIsAPipe) {
    startKeyboard({});
    // The tool runs with the harness's environment, in which this folder holds its settings.
    ASSERT_TRUE(QDir().mkpath(hid.workFile("config")));
    const QString pipe = hid.workFile("config/QV71T RurarIZE Keyboard.conf");
    // Opening a pipe for reading normally blocks until somebody opens it for writing. Nobody does
    // here, so a tool that simply opened it would run into the time limit.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const ProcessResult result = hid.ctl({"info", "--json"});
    ASSERT_FALSE(result.timedOut);
    // The pipe is worth a warning, not a failure: the keyboard's data is still printed with status
    // 0.
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(jsonOf(result)["keyCount"].toInt(), 126);
    const std::string said = "is a named pipe and not a settings file";
    const std::size_t first = result.err.find(said);
    EXPECT_NE(first, std::string::npos) << result.err;
    // Searches on from just behind the first hit, so a second copy of the message would be found.
    EXPECT_EQ(result.err.find(said, first + 1), std::string::npos) << result.err; // once
}

TEST_F(CtlTest, InfoOnTheOtherModel) {
    startKeyboard({"--model", "128"});
    const QJsonObject info = jsonOf(hid.ctl({"--json", "info"}));
    EXPECT_EQ(info["vendorId"].toInt(), 0x320F);
    EXPECT_EQ(info["productId"].toInt(), 0x505B);
    EXPECT_EQ(info["keyCount"].toInt(), 128);
    // Not 128 * 3 = 384: the layer size of this model does not follow from the key count by the 3
    // bytes per key that hold for the 126-key one.
    EXPECT_EQ(info["matrixLayerBytes"].toInt(), 512);
}

TEST_F(CtlTest, SilentKeyboardFailsWithOneLine) {
    // The keyboard is present but gives no replies, so the message must differ from the one for no
    // keyboard at all.
    startKeyboard({"--silent"});
    for (const char* command : {"info", "profile", "backup"}) {
        QStringList args{command};
        // Without a file name, backup would end as a usage error with status 2 before it talks to
        // the keyboard.
        if (QString(command) == "backup")
            args << hid.workFile("s.kbp");
        const ProcessResult result = hid.ctl(args);
        SCOPED_TRACE(command);
        expectOneErrorLine(result, kFailure);
        EXPECT_NE(result.err.find("does not answer"), std::string::npos) << result.err;
    }
    EXPECT_FALSE(QFile::exists(hid.workFile("s.kbp")));
}

TEST_F(CtlTest, ProfileShowsAndSwitchesKeepingTheOtherBytes) {
    startKeyboard();
    const std::vector<std::uint8_t> before = hid.dump("deviceinfo");
    ASSERT_EQ(before.size(), 44u);
    EXPECT_EQ(hid.ctl({"profile"}).out, "0\n");
    const ProcessResult switched = hid.ctl({"profile", "2", "--json"});
    ASSERT_EQ(switched.exitCode, 0) << switched.err;
    EXPECT_EQ(jsonOf(switched)["activeProfile"].toInt(), 2);
    std::vector<std::uint8_t> expected = before;
    // Byte 10 of the 44 is the active profile. Comparing the whole dump shows that the switch
    // wrote the other 43 back as they were.
    expected[10] = 2;
    EXPECT_EQ(hid.dump("deviceinfo"), expected);
}

TEST_F(CtlTest, LightSetWritesFieldsAndLightGetReadsThem) {
    startKeyboard();
    const std::vector<std::uint8_t> before = hid.dump("lighting");
    ASSERT_EQ(before.size(), 128u);
    const ProcessResult set = hid.ctl({"light", "set", "--profile", "1", "--brightness", "10",
                                       "--speed", "5", "--direction", "left", "--colour", "123456",
                                       "--report-rate", "2", "--colour-choice", "3"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    const std::vector<std::uint8_t> lighting = hid.dump("lighting");
    ASSERT_EQ(lighting.size(), 128u);
    // Each profile has a record of 32 bytes, so profile 1 starts at byte 32. The indices below
    // count from there.
    const auto* record = lighting.data() + 32;
    EXPECT_EQ(record[1], 10);
    EXPECT_EQ(record[2], 5);
    // "left" is stored as 0xFF, and light get reports it as that number. "in", used further down,
    // is stored as 0x00.
    EXPECT_EQ(record[3], 0xFF);
    EXPECT_EQ(record[4], 0); // choosing a colour clears the multicolour flag
    EXPECT_EQ(record[5], 0x12);
    // The colour 123456 is stored as three bytes in the order it is written: 0x12, 0x34, 0x56.
    EXPECT_EQ(record[6], 0x34);
    EXPECT_EQ(record[7], 0x56);
    EXPECT_EQ(record[15], 2);
    EXPECT_EQ(record[17], 3);
    // Profile 0 was not touched.
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + 32, lighting.begin()));

    const QJsonObject got = jsonOf(hid.ctl({"light", "get", "--profile", "1", "--json"}));
    EXPECT_EQ(got["brightness"].toInt(), 10);
    EXPECT_EQ(got["speed"].toInt(), 5);
    EXPECT_EQ(got["direction"].toInt(), 0xFF);
    EXPECT_FALSE(got["multicolour"].toBool());
    EXPECT_EQ(got["colour"].toString(), "123456");
    EXPECT_EQ(got["reportRate"].toInt(), 2);
    EXPECT_EQ(got["colourChoice"].toInt(), 3);
    // A missing member would read as 0 or false, which can look like a real value, so presence is
    // checked on its own. This is also the one check here on "mode".
    for (const char* member : {"mode", "brightness", "speed", "direction", "multicolour", "colour",
                               "reportRate", "colourChoice"}) {
        EXPECT_TRUE(got.contains(member)) << member;
    }

    // Unchanged values are not written again; multicolour on writes byte 4.
    ASSERT_EQ(hid.control("clear-traffic").rfind("ok", 0), 0u);
    ASSERT_EQ(
        hid.ctl({"light", "set", "--profile", "1", "--brightness", "10", "--speed", "5"}).exitCode,
        0);
    // Brightness 10 and speed 5 are already stored, so the run may read but must not send a
    // parameter write.
    EXPECT_FALSE(containsAny(hid.receivedCommands(), {CMD_WRITE_PARAMETERS}));
    ASSERT_EQ(
        hid.ctl({"light", "set", "--profile", "1", "--multicolour", "on", "--direction", "in"})
            .exitCode,
        0);
    // Byte 36 of the dump is the multicolour flag of profile 1, which choosing a colour had
    // cleared above.
    EXPECT_EQ(hid.dump("lighting")[32 + 4], 1);
    EXPECT_EQ(hid.dump("lighting")[32 + 3], 0x00);
}

TEST_F(CtlTest, LightSetRefusesAModeTheKeyboardLacksAndSendsNothing) {
    startKeyboard({"--modes", "1,2,3,12"});
    const std::vector<std::uint8_t> before = hid.dump("lighting");
    ASSERT_EQ(hid.control("clear-traffic").rfind("ok", 0), 0u);
    // Brightness 3 would be valid alone. With the unavailable mode beside it the whole command is
    // refused, so the brightness must not have been written first.
    const ProcessResult result = hid.ctl({"light", "set", "--brightness", "3", "--mode", "7"});
    expectOneErrorLine(result, kFailure);
    EXPECT_NE(result.err.find("mode 7"), std::string::npos) << result.err;
    EXPECT_FALSE(containsAny(hid.receivedCommands(), {CMD_WRITE_PARAMETERS}));
    EXPECT_EQ(hid.dump("lighting"), before);

    // Mode 12 writes only byte 0 (no multicolour byte).
    ASSERT_EQ(hid.ctl({"light", "set", "--mode", "12"}).exitCode, 0);
    // Built from the state before the refused command, so this comparison also shows that nothing
    // of that command was left. With no profile named, the change lands in the first record.
    std::vector<std::uint8_t> expected = before;
    expected[0] = 12;
    EXPECT_EQ(hid.dump("lighting"), expected);
}

TEST_F(CtlTest, RestoreThenBackupAndListKeysAndMacros) {
    startKeyboard();
    ASSERT_TRUE(writeBytes(work("sample.kbp"), buildProfileFile(sampleProfile())));
    const ProcessResult restored = hid.ctl({"restore", hid.workFile("sample.kbp")});
    ASSERT_EQ(restored.exitCode, 0) << restored.err;

    // A on profile 0 now sends Esc (HID usage 0x29).
    const std::vector<std::uint8_t> defaults = hid.dump("defaultmatrix");
    // Finds A by its factory entry, whose value 0x04 is the HID usage of A. The test thus needs no
    // fixed matrix position.
    const int a = positionOf(defaults, 2, 2, 0x04);
    ASSERT_GE(a, 0);
    const std::vector<std::uint8_t> matrix = hid.dump("keymatrix");
    const auto layer0 = layer(matrix, 0, kLayerBytes126);
    ASSERT_FALSE(layer0.empty());
    // The third byte of A's entry is the value. For position 10 it would be byte 32 of the layer.
    EXPECT_EQ(layer0[static_cast<std::size_t>(3 * a + 2)], 0x29);

    const QJsonObject keys = jsonOf(hid.ctl({"keys", "--profile", "0", "--json"}));
    const QJsonArray list = keys["keys"].toArray();
    // Searches the whole list instead of expecting A at a certain index.
    const bool hasA = std::any_of(list.begin(), list.end(), [](const QJsonValue& v) {
        return v.toObject()["key"].toString() == "A" &&
               v.toObject()["assignment"].toString() == "key:Esc";
    });
    EXPECT_TRUE(hasA) << QJsonDocument(keys).toJson().toStdString();
    const ProcessResult keysText = hid.ctl({"keys", "--profile", "1"});
    EXPECT_NE(keysText.out.find("Q = media:7"), std::string::npos) << keysText.out;

    const QJsonArray macros = jsonOf(hid.ctl({"--json", "macros"}))["macros"].toArray();
    // The elements are read by index below, so a wrong count ends the test here.
    ASSERT_EQ(macros.size(), 2);
    EXPECT_EQ(macros[1].toObject()["name"].toString(), "hello");
    EXPECT_EQ(macros[1].toObject()["id"].toInt(), 2);
    EXPECT_EQ(macros[1].toObject()["cycles"].toInt(), 3);
    EXPECT_EQ(macros[1].toObject()["actionCount"].toInt(), 2);

    // The backup reads back what was restored (the keyboard keeps no strings).
    const ProcessResult backup = hid.ctl({"backup", hid.workFile("back.kbp")});
    ASSERT_EQ(backup.exitCode, 0) << backup.err;
    EXPECT_EQ(hid.ctl({"file", "check", hid.workFile("back.kbp")}).exitCode, 0);
    const ProcessResult exported =
        hid.ctl({"export", hid.workFile("back.kbp"), hid.workFile("back.json")});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    QFile json(hid.workFile("back.json"));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QByteArray text = json.readAll();
    // B still plays macro 2 after the way through the keyboard. The search includes the space
    // after the colon, so it also depends on how export lays out its JSON.
    EXPECT_TRUE(text.contains("\"assignment\": \"macro:2\""));
    // The program path is in the restored file but has no place on the keyboard, so a backup
    // cannot bring it back.
    EXPECT_FALSE(text.contains("galculator"));
}

TEST_F(CtlTest, MacroNamesAndErrorLinesReachTheTerminalWithoutControlCharacters) {
    startKeyboard();
    // A shared profile whose macro name would retitle the terminal and clear it.
    const std::u16string name = u"\x1b]0;owned\a\x1b[2J";
    FixtureProfile profile;
    profile.macros = {{name, 1, 1, {{10, 0x01E, 0}, {0, 0x01E, 1}}}};
    ASSERT_TRUE(writeBytes(work("named.kbp"), buildProfileFile(profile)));
    const ProcessResult restored = hid.ctl({"restore", hid.workFile("named.kbp")});
    ASSERT_EQ(restored.exitCode, 0) << restored.err;

    const ProcessResult text = hid.ctl({"macros"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // Neither raw character may reach stdout. The next check looks for their visible form, so
    // leaving the name out would not pass.
    EXPECT_EQ(text.out.find_first_of("\x1b\a"), std::string::npos) << text.out;
    // Each control character becomes a backslash, x and two hex digits, so the bell is printed as
    // \x07. The printable rest of the name stays as it is.
    EXPECT_NE(text.out.find("1  \\x1b]0;owned\\x07\\x1b[2J  (1 cycle, 2 actions)\n"),
              std::string::npos)
        << text.out;
    // JSON carries the name whole, in its own escapes.
    const QJsonArray macros = jsonOf(hid.ctl({"--json", "macros"}))["macros"].toArray();
    ASSERT_EQ(macros.size(), 1);
    // JSON has escapes of its own for these characters, so after parsing the name must equal the
    // original exactly.
    EXPECT_EQ(macros[0].toObject()["name"].toString(), QString::fromStdU16String(name));

    // A file name holding the same in an error line.
    const ProcessResult failed =
        hid.ctl({"file", "check", hid.workFile(QStringLiteral("\x1b[2Jgone\x1b[0m.kbp"))});
    // The file does not exist, so the error line has to repeat its name. The escape characters in
    // it must not come out raw.
    expectOneErrorLine(failed, kFailure);
    EXPECT_EQ(failed.err.find('\x1b'), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find("\\x1b[2Jgone"), std::string::npos) << failed.err;
}

// Bidirectional controls in a macro name would show "evil<RLO>gpj.exe" as
// "evilexe.jpg": "macros" and "diff" print them as escapes.
TEST_F(CtlTest, MacroNamesReachTheTerminalWithoutBidirectionalControls) {
    startKeyboard();
    // Four different controls: U+202E, U+2066, U+200E and U+061C. The first would reverse the
    // display of what follows it.
    const std::u16string name = u"evil\u202Egpj.exe\u2066\u200E\u061C";
    FixtureProfile profile;
    profile.macros = {{name, 1, 1, {{10, 0x01E, 0}, {0, 0x01E, 1}}}};
    ASSERT_TRUE(writeBytes(work("bidi.kbp"), buildProfileFile(profile)));
    ASSERT_EQ(hid.ctl({"restore", hid.workFile("bidi.kbp")}).exitCode, 0);
    // The second file differs from the keyboard in the macro's name alone, so diff has to print
    // the name the keyboard holds.
    profile.macros[0].name = u"plain";
    ASSERT_TRUE(writeBytes(work("plain.kbp"), buildProfileFile(profile)));

    const std::string escaped = "evil\\u202egpj.exe\\u2066\\u200e\\u061c";
    const ProcessResult listed = hid.ctl({"macros"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    const ProcessResult compared = hid.ctl({"diff", hid.workFile("plain.kbp")});
    // Status 3 is diff's answer for "they differ", apart from 1 for a failure and 2 for wrong
    // usage.
    EXPECT_EQ(compared.exitCode, 3) << compared.err;
    for (const ProcessResult* result : {&listed, &compared}) {
        EXPECT_NE(result->out.find(escaped), std::string::npos) << result->out;
        // The same four characters as UTF-8 bytes, in the order they have in the name.
        for (const char* raw : {"\xe2\x80\xae", "\xe2\x81\xa6", "\xe2\x80\x8e", "\xd8\x9c"}) {
            EXPECT_EQ(result->out.find(raw), std::string::npos) << result->out;
        }
    }
}

TEST_F(CtlTest, RestoreRefusesBadFilesAndSendsNothing) {
    startKeyboard();
    const std::vector<std::uint8_t> matrixBefore = hid.dump("keymatrix");
    std::vector<std::uint8_t> file = buildProfileFile(sampleProfile());
    std::vector<std::uint8_t> badChecksum = file;
    // Changes a header byte but not the checksum, so the two no longer agree.
    badChecksum[3] = 0x7F;
    ASSERT_TRUE(writeBytes(work("bad.kbp"), badChecksum));
    std::vector<std::uint8_t> cut = file;
    cut.resize(40000);
    ASSERT_TRUE(writeBytes(work("cut.kbp"), cut));

    // Cleared once before the three refused restores, so the check after them covers all three.
    ASSERT_EQ(hid.control("clear-traffic").rfind("ok", 0), 0u);
    const ProcessResult bad = hid.ctl({"restore", hid.workFile("bad.kbp")});
    expectOneErrorLine(bad, kFailure);
    EXPECT_NE(bad.err.find("bad.kbp"), std::string::npos)
        << bad.err; // the format text names the file
    expectOneErrorLine(hid.ctl({"restore", hid.workFile("cut.kbp")}), kFailure);
    expectOneErrorLine(hid.ctl({"restore", hid.workFile("missing.kbp")}), kFailure);
    // A restore writes macros and key layers. Neither kind of write may have been sent, so the
    // files were judged before the keyboard was touched.
    EXPECT_FALSE(
        containsAny(hid.receivedCommands(), {CMD_WRITE_KEY_MATRIX, CMD_WRITE_MACRO_MEMORY}));
    EXPECT_EQ(hid.dump("keymatrix"), matrixBefore);
}

TEST_F(CtlTest, StatusFeDuringRestoreFailsAndLeavesTheOtherLayers) {
    startKeyboard();
    const std::vector<std::uint8_t> before = hid.dump("keymatrix");
    ASSERT_TRUE(writeBytes(work("sample.kbp"), buildProfileFile(sampleProfile())));
    // Layer 1 is refused on its first frame (layer 0 takes frames 1-7).
    ASSERT_EQ(hid.control("fail 8 8 0xFE").rfind("ok", 0), 0u);
    const ProcessResult result = hid.ctl({"restore", hid.workFile("sample.kbp")});
    expectOneErrorLine(result, kFailure);
    const std::vector<std::uint8_t> after = hid.dump("keymatrix");
    // Layers are written in order and the restore stops at the first refusal. So layer 0 already
    // holds the new keys while layers 1 and 2 are untouched.
    EXPECT_NE(layer(after, 0, kLayerBytes126), layer(before, 0, kLayerBytes126));
    EXPECT_EQ(layer(after, 1, kLayerBytes126), layer(before, 1, kLayerBytes126));
    EXPECT_EQ(layer(after, 2, kLayerBytes126), layer(before, 2, kLayerBytes126));

    // Refused on the very first frame: no layer changes at all.
    ASSERT_EQ(hid.ctl({"restore", hid.workFile("sample.kbp")}).exitCode, 0);
    const std::vector<std::uint8_t> restored = hid.dump("keymatrix");
    ASSERT_EQ(hid.control("fail 8 1 0xFE").rfind("ok", 0), 0u);
    // A profile without assignments differs from the sample on the keyboard, so a layer that was
    // written in spite of the refusal would show in the dump.
    FixtureProfile other;
    ASSERT_TRUE(writeBytes(work("empty.kbp"), buildProfileFile(other)));
    expectOneErrorLine(hid.ctl({"restore", hid.workFile("empty.kbp")}), kFailure);
    EXPECT_EQ(hid.dump("keymatrix"), restored);
}

TEST_F(CtlTest, RestoreRefusesMacrosThatDoNotFit) {
    // No macro memory at all, while the sample has two macros. The lack of room must be noticed
    // before the key layers are written; otherwise B would point to a macro that is not there.
    startKeyboard({"--macro-units", "0"});
    const std::vector<std::uint8_t> before = hid.dump("keymatrix");
    ASSERT_TRUE(writeBytes(work("sample.kbp"), buildProfileFile(sampleProfile())));
    ASSERT_EQ(hid.control("clear-traffic").rfind("ok", 0), 0u);
    const ProcessResult result = hid.ctl({"restore", hid.workFile("sample.kbp")});
    expectOneErrorLine(result, kFailure);
    EXPECT_FALSE(
        containsAny(hid.receivedCommands(), {CMD_WRITE_KEY_MATRIX, CMD_WRITE_MACRO_MEMORY}));
    EXPECT_EQ(hid.dump("keymatrix"), before);
}

TEST_F(CtlTest, RestoreDropsMacroNamesThatDoNotFitWithAWarning) {
    startKeyboard({"--macro-units", "1"}); // 128 bytes: the macro fits, its long name does not
    FixtureProfile profile;
    // The name alone takes 200 bytes as UTF-16, more than the 128 available, while the two actions
    // fit.
    profile.macros = {{std::u16string(100, u'n'), 1, 1, {{10, 0x01E, 0}, {0, 0x01E, 1}}}};
    ASSERT_TRUE(writeBytes(work("named.kbp"), buildProfileFile(profile)));
    const ProcessResult result = hid.ctl({"--json", "restore", hid.workFile("named.kbp")});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(jsonOf(result)["macroNamesDropped"].toBool());
    // The warning goes to stderr even with --json, so stdout stays pure JSON and the status stays
    // 0.
    EXPECT_EQ(result.err.rfind("qv71tctl: warning: ", 0), 0u) << result.err;
    const QJsonArray macros = jsonOf(hid.ctl({"--json", "macros"}))["macros"].toArray();
    ASSERT_EQ(macros.size(), 1);
    EXPECT_EQ(macros[0].toObject()["actionCount"].toInt(), 2);
    // Says just that the long name is gone, not what the tool shows in its place.
    EXPECT_NE(macros[0].toObject()["name"].toString(), QString(100, 'n'));
}

TEST_F(CtlTest, KeySetChangesOneKeyAndAppliesAllProfiles) {
    startKeyboard();
    const std::vector<std::uint8_t> defaults = hid.dump("defaultmatrix");
    // 0x39 is the HID usage of Caps Lock and 0x04 that of A. The positions come from the factory
    // matrix, which key changes leave alone.
    const int caps = positionOf(defaults, 2, 2, 0x39);
    const int a = positionOf(defaults, 2, 2, 0x04);
    ASSERT_GE(caps, 0);
    ASSERT_GE(a, 0);

    // The key name is a single argument although it contains a space, because the arguments are
    // passed as a list.
    const ProcessResult set = hid.ctl({"key", "set", "--profile", "1", "Caps Lock", "key:Esc"});
    ASSERT_EQ(set.exitCode, 0) << set.err;
    // A second process changes another key in the same profile. It has to start from what the
    // keyboard holds, or the change to Caps Lock would be lost; the checks below look at both.
    ASSERT_EQ(hid.ctl({"key", "set", "--profile", "1", "A", "mouse:wheel-down"}).exitCode, 0);
    const auto layer1 = layer(hid.dump("keymatrix"), 1, kLayerBytes126);
    ASSERT_FALSE(layer1.empty());
    // The 3 bytes of one position in layer 1: position 10 gives bytes 30 to 32.
    const auto entry = [&](int position) {
        const auto i = static_cast<std::size_t>(3 * position);
        return std::vector<std::uint8_t>{layer1[i], layer1[i + 1], layer1[i + 2]};
    };
    EXPECT_EQ(entry(caps), (std::vector<std::uint8_t>{2, 2, 0x29}));
    EXPECT_EQ(entry(a), (std::vector<std::uint8_t>{1, 5, 0xFF}));
    // Profile 0 still has its factory layer.
    EXPECT_EQ(layer(hid.dump("keymatrix"), 0, kLayerBytes126),
              std::vector<std::uint8_t>(defaults.begin(), defaults.begin() + kLayerBytes126));

    const ProcessResult keys = hid.ctl({"keys", "--profile", "1"});
    EXPECT_NE(keys.out.find("Caps Lock = key:Esc"), std::string::npos) << keys.out;
    EXPECT_NE(keys.out.find("A = mouse:wheel-down"), std::string::npos) << keys.out;

    // Back to the default entry.
    ASSERT_EQ(hid.ctl({"key", "set", "--profile", "1", "Caps Lock", "default"}).exitCode, 0);
    EXPECT_EQ(
        layer(hid.dump("keymatrix"), 1, kLayerBytes126)[static_cast<std::size_t>(3 * caps + 2)],
        0x39);

    // A macro that is not on the keyboard is refused before anything is written.
    ASSERT_EQ(hid.control("clear-traffic").rfind("ok", 0), 0u);
    // The word is well formed, so this is no usage error. That macro 5 is missing can only be
    // learned from the keyboard, hence status 1.
    expectOneErrorLine(hid.ctl({"key", "set", "A", "macro:5"}), kFailure);
    EXPECT_FALSE(
        containsAny(hid.receivedCommands(), {CMD_WRITE_KEY_MATRIX, CMD_WRITE_MACRO_MEMORY}));
}

TEST_F(CtlTest, ProfileSwitchFailureIsReported) {
    startKeyboard();
    // Refuses the first frame of command 4 with status 0xFF.
    ASSERT_EQ(hid.control("fail 4 1 0xFF").rfind("ok", 0), 0u);
    expectOneErrorLine(hid.ctl({"profile", "1"}), kFailure);
    // The active profile must still be 0, so the reported failure matches what the keyboard holds.
    EXPECT_EQ(hid.dump("deviceinfo")[10], 0);
}

// ---- hostile and unusual files -----------------------------------------------------

// Every slot a program at offset 0 of one long path: joined again, the paths
// would be 2048 times the file.
std::vector<std::uint8_t> everySlotSharesOnePath() {
    std::vector<std::uint8_t> file = buildProfileFile(FixtureProfile{});
    std::vector<std::uint8_t> text;
    // 4000 characters of two bytes each and a two-byte terminator: 8002 bytes of text.
    for (int i = 0; i < 4000; ++i)
        text.insert(text.end(), {'p', 0});
    text.insert(text.end(), {0, 0});
    for (std::size_t slot = 0; slot < 2048; ++slot) {
        // Slots follow the 64-byte header at 16 bytes each, so slot 1 starts at byte 80 and the
        // last one, 2047, at 32816.
        const std::size_t at = 64 + slot * 16;
        file[at] = 3; // type: program
        file[at + 1] = 0;
        // Bytes 4 to 7 of a slot say where its text starts. With 0 in each slot, all of them share
        // the one path.
        std::fill(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                  file.begin() + static_cast<std::ptrdiff_t>(at + 8), 0);
    }
    file.insert(file.end(), text.begin(), text.end());
    const std::uint32_t textSize = static_cast<std::uint32_t>(text.size());
    const std::uint32_t total = 32832 + textSize;
    // Both sizes are stored with the low byte first, the text size from byte 16 and the total from
    // byte 8. Here the total is 32832 + 8002 = 40834, or 0x9F82, stored as 82 9F 00 00.
    for (int i = 0; i < 4; ++i) {
        file[static_cast<std::size_t>(16 + i)] = static_cast<std::uint8_t>(textSize >> (8 * i));
        file[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(total >> (8 * i));
    }
    // Has to come after the sizes are set: they are part of the header the checksum covers.
    fixHeaderChecksum(file);
    return file;
}

TEST_F(CtlTest, ACraftedFileWhoseSlotsShareOneStringStaysAsSmallAsItIs) {
    const std::vector<std::uint8_t> file = everySlotSharesOnePath();
    ASSERT_TRUE(writeBytes(work("shared.kbp"), file));
    const ProcessResult check = hid.ctl({"--json", "file", "check", hid.workFile("shared.kbp")});
    ASSERT_EQ(check.exitCode, 0) << check.err;
    // The shared text counts once. Counted for each slot it would be 2048 * 8002 bytes, about 16
    // million.
    EXPECT_LE(jsonOf(check)["textSize"].toInteger(), 8002);
    // Exported and imported again, it is no larger than the file it came from.
    ASSERT_EQ(hid.ctl({"export", hid.workFile("shared.kbp"), hid.workFile("shared.json")}).exitCode,
              0);
    ASSERT_EQ(hid.ctl({"import", hid.workFile("shared.json"), hid.workFile("again.kbp")}).exitCode,
              0);
    // The way through JSON names the path once per slot, so import has to join equal texts again
    // to stay within this size.
    EXPECT_LE(QFile(hid.workFile("again.kbp")).size(), static_cast<qint64>(file.size()));
}

TEST_F(CtlTest, AFileThatClaimsMoreTextThanSlotsHoldIsTooLarge) {
    std::vector<std::uint8_t> file = buildProfileFile(FixtureProfile{});
    // 200 MiB, or 209715200 bytes. The claim stands in the header alone; the file written below
    // has no text at all.
    const std::uint32_t textSize = 200u << 20;
    const std::uint32_t total = 32832 + textSize;
    for (int i = 0; i < 4; ++i) {
        file[static_cast<std::size_t>(16 + i)] = static_cast<std::uint8_t>(textSize >> (8 * i));
        file[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(total >> (8 * i));
    }
    fixHeaderChecksum(file);
    ASSERT_TRUE(writeBytes(work("huge.kbp"), file));
    for (const char* command : {"check", "export"}) {
        const ProcessResult result =
            std::string(command) == "check"
                ? hid.ctl({"file", "check", hid.workFile("huge.kbp")})
                : hid.ctl({"export", hid.workFile("huge.kbp"), hid.workFile("huge.json")});
        SCOPED_TRACE(command);
        expectOneErrorLine(result, kFailure);
        // The file is also shorter than it claims. Expecting "too large" shows that the limit on
        // text is checked before the length is compared.
        EXPECT_NE(result.err.find("too large"), std::string::npos) << result.err;
    }
}

TEST_F(CtlTest, ImportReadsAPipeAndExportRefusesToReplaceOne) {
    ASSERT_TRUE(writeBytes(work("good.kbp"), buildProfileFile(sampleProfile())));
    ASSERT_EQ(hid.ctl({"export", hid.workFile("good.kbp"), hid.workFile("good.json")}).exitCode, 0);
    // Started directly and not through hid.ctl(), because this run needs its standard input
    // connected to a file. The environment is still the harness's.
    QProcess ctl;
    ctl.setProcessEnvironment(hid.environment());
    ctl.setStandardInputFile(hid.workFile("good.json")); // what a shell's "< good.json" gives
    // Import is given a device path instead of a normal file name and has to read the JSON from
    // its own standard input.
    ctl.start(programPath("qv71tctl"), {"import", "/dev/stdin", hid.workFile("piped.kbp")});
    ASSERT_TRUE(ctl.waitForFinished(60000));
    EXPECT_EQ(ctl.exitCode(), 0) << ctl.readAllStandardError().toStdString();
    QFile piped(hid.workFile("piped.kbp"));
    ASSERT_TRUE(piped.open(QIODevice::ReadOnly));
    QFile good(hid.workFile("good.kbp"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    // Equal bytes show that nothing was lost or cut off on the way through standard input.
    EXPECT_EQ(piped.readAll(), good.readAll());

    ASSERT_EQ(mkfifo(work("pipe.json").c_str(), 0600), 0);
    const ProcessResult toPipe =
        hid.ctl({"export", hid.workFile("good.kbp"), hid.workFile("pipe.json")});
    expectOneErrorLine(toPipe, kFailure);
    EXPECT_NE(toPipe.err.find("named pipe"), std::string::npos) << toPipe.err;
    struct stat st {};
    ASSERT_EQ(stat(work("pipe.json").c_str(), &st), 0);
    // The path must still be the pipe. A finished file moved over it would have turned it into a
    // regular file.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(CtlTest, BackupKeepsReadOnlyFilesAndWritesThroughLinks) {
    startKeyboard();
    ASSERT_TRUE(writeBytes(work("locked.kbp"), {1, 2, 3}));
    ASSERT_EQ(chmod(work("locked.kbp").c_str(), 0444), 0);
    const ProcessResult locked = hid.ctl({"backup", hid.workFile("locked.kbp")});
    expectOneErrorLine(locked, kFailure);
    EXPECT_NE(locked.err.find("read-only"), std::string::npos) << locked.err;
    QFile lockedFile(hid.workFile("locked.kbp"));
    ASSERT_TRUE(lockedFile.open(QIODevice::ReadOnly));
    // The length is given explicitly, so the comparison covers exactly the three original bytes.
    EXPECT_EQ(lockedFile.readAll(), QByteArray("\x01\x02\x03", 3));

    ASSERT_TRUE(writeBytes(work("real.kbp"), {1}));
    ASSERT_TRUE(QFile::link(hid.workFile("real.kbp"), hid.workFile("link.kbp")));
    // The backup has to follow the link. Replacing the link itself would leave real.kbp at its one
    // byte.
    ASSERT_EQ(hid.ctl({"backup", hid.workFile("link.kbp")}).exitCode, 0);
    EXPECT_TRUE(QFileInfo(hid.workFile("link.kbp")).isSymLink());
    // A header and 2048 slots with nothing after them, since this keyboard has no macros or texts
    // to store.
    EXPECT_EQ(QFileInfo(hid.workFile("real.kbp")).size(), 32832);
}

TEST_F(CtlTest, AnActiveProfileByteOutsideTheProfilesIsNamedAlikeEverywhere) {
    // Profiles are numbered 0 to 2, so 255 names none of them.
    startKeyboard({"--active-profile", "255"});
    const ProcessResult info = hid.ctl({"info"});
    ASSERT_EQ(info.exitCode, 0) << info.err;
    // info only shows the value, so it still succeeds and prints the number with a note.
    EXPECT_NE(info.out.find("255 (unknown profile"), std::string::npos) << info.out;
    const ProcessResult backup = hid.ctl({"backup", hid.workFile("b.kbp")});
    // A backup refuses the same value that info merely reports, and leaves no file.
    expectOneErrorLine(backup, kFailure);
    EXPECT_NE(backup.err.find("unknown profile (255)"), std::string::npos) << backup.err;
    EXPECT_FALSE(QFile::exists(hid.workFile("b.kbp")));
}

} // namespace
} // namespace qv71t::cli::test
