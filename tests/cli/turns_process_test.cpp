// Two qv71tctl at the same time on one keyboard that hands every reply to
// every open connection, as a hidraw node does: each program must take its
// turn and take only its own replies. A backup is exact, a write is whole or
// clearly refused, and a success is never a wrong result.
#include "tests/cli/process_harness.h"
#include "tests/cli/profile_file_fixtures.h"

#include <QByteArray>
#include <QProcess>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/file.h>
#include <unistd.h>

namespace qv71t::cli::test {
namespace {

// How the two programs interleave differs from run to run, so each race is tried several times.
constexpr int kRounds = 4;

FixtureProfile profileA() {
    FixtureProfile profile;
    profile.assignments = {
        {0, 0x1E, 2, 0, 0x01, 0, {}}, // A -> Esc
        {0, 0x30, 4, 0, 2, 0, {}},    // B -> macro 2
        {1, 0x10, 7, 0, 7, 0, {}},    // Q -> Mute
        {2, 0x11, 1, 0, 0, 0, {}},    // W disabled
    };
    // The B key's assignment names macro 2, which is the id of "hello"; the two have to be kept in
    // step.
    profile.macros = {
        {u"copy", 1, 1, {{20, 0x01D, 0}, {20, 0x02E, 0}, {20, 0x02E, 1}, {0, 0x01D, 1}}},
        {u"hello", 3, 2, {{50, 0x023, 0}, {0, 0x023, 1}}},
    };
    return profile;
}

// What the keyboard stores of its key configuration.
struct KeyMemory {
    std::vector<std::uint8_t> keyMatrix;
    std::vector<std::uint8_t> macros;
    // Compares both parts byte by byte. The tests use this to tell one whole configuration from
    // another.
    bool operator==(const KeyMemory&) const = default;
};

// Failures name the memory by its sizes and a fingerprint of its bytes.
void PrintTo(const KeyMemory& memory, std::ostream* out) {
    // A 32-bit FNV-1a hash over both parts in order, wrapping on overflow. It only makes messages
    // short and comparable; equality is decided on the full bytes.
    std::uint32_t fingerprint = 2166136261u;
    for (const auto* part : {&memory.keyMatrix, &memory.macros})
        for (const std::uint8_t byte : *part)
            fingerprint = (fingerprint ^ byte) * 16777619u;
    *out << "key matrix " << memory.keyMatrix.size() << " bytes, macros " << memory.macros.size()
         << " bytes, fingerprint " << std::hex << fingerprint << std::dec;
}

// The form that the simulator's write command takes its data in.
std::string hexOf(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qsizetype>(bytes.size()))
        .toHex()
        .toStdString();
}

std::string describe(const ProcessResult& result) {
    return "exit " + std::to_string(result.exitCode) + (result.crashed ? " (crashed)" : "") +
           (result.timedOut ? " (timed out)" : "") + ", stderr: " + result.err;
}

// A failure is one clear line and a clean exit.
void expectCleanEnd(const ProcessResult& result) {
    EXPECT_FALSE(result.crashed) << result.err;
    EXPECT_FALSE(result.timedOut) << result.err;
    // A nonzero exit is accepted here as long as the message starts with the program's name. Tests
    // that need success check the exit code themselves.
    if (result.exitCode != 0) {
        EXPECT_EQ(result.err.rfind("qv71tctl: ", 0), 0u) << result.err;
    }
}

// Holds the simulated keyboard and the helpers for both fixtures below. It is not a test fixture
// itself, so it can be combined with a parameterised one and a plain one.
class Keyboard {
protected:
    void start(const QStringList& options) {
        std::string why;
        // A failure here is fatal, and as start() is called from SetUp(), GoogleTest then skips
        // the test body.
        ASSERT_TRUE(hid.startKeyboard(options, &why)) << why;
        ASSERT_TRUE(writeBytes(work("a.kbp"), buildProfileFile(profileA())));
    }
    std::string work(const char* name) const { return hid.workFile(name).toStdString(); }
    QString workFile(const std::string& name) const {
        return hid.workFile(QString::fromStdString(name));
    }

    // Two separate requests to the simulator, so the pair is one consistent state only while no
    // qv71tctl is writing. The tests call it before the programs start or after they have ended.
    KeyMemory memory() { return {hid.dump("keymatrix"), hid.dump("macro")}; }
    // Writes through the simulator's control line rather than through qv71tctl, so the starting
    // state does not depend on the program under test. The read-back confirms it. A fatal failure
    // ends only this helper, not the test that called it.
    void setMemory(const KeyMemory& contents) {
        ASSERT_EQ(hid.control("write keymatrix 0 " + hexOf(contents.keyMatrix)).rfind("ok", 0), 0u);
        ASSERT_EQ(hid.control("write macro 0 " + hexOf(contents.macros)).rfind("ok", 0), 0u);
        ASSERT_EQ(memory(), contents);
    }
    void restoreA() {
        const ProcessResult restored = hid.ctl({"restore", workFile("a.kbp")});
        ASSERT_EQ(restored.exitCode, 0) << restored.err;
    }

    VirtualHidFolder hid;
};

// Each case with replies to every connection (as hidraw delivers them) and
// with replies only to the connection that wrote the request.
class TurnsTest : public Keyboard, public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { start(GetParam() ? QStringList{"--reply-to-all"} : QStringList{}); }
};

INSTANTIATE_TEST_SUITE_P(Delivery, TurnsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             // Becomes the end of the test's name, so a failure shows which way of
                             // delivery it happened with.
                             return param.param ? "ReplyToAll" : "ReplyToWriter";
                         });

// A keyboard that another program holds (its lock taken by the test).
class BusyTest : public Keyboard, public ::testing::Test {
protected:
    void SetUp() override { start({"--reply-to-all"}); }
};

TEST_P(TurnsTest, TwoBackupsAtOnceAreBothExact) {
    restoreA();
    const KeyMemory held = memory();
    const ProcessResult alone = hid.ctl({"backup", workFile("alone.kbp")});
    ASSERT_EQ(alone.exitCode, 0) << alone.err;
    // The reference: a backup made while nothing else was running. Every backup made in a pair
    // must match it byte for byte.
    const std::vector<std::uint8_t> expected = readBytes(work("alone.kbp"));
    ASSERT_FALSE(expected.empty());

    int wrong = 0;
    for (int round = 0; round < kRounds; ++round) {
        const std::string first = "first" + std::to_string(round) + ".kbp";
        const std::string second = "second" + std::to_string(round) + ".kbp";
        const std::vector<ProcessResult> results =
            hid.ctlTogether({{"backup", workFile(first)}, {"backup", workFile(second)}});
        for (std::size_t i = 0; i < results.size(); ++i) {
            const std::string& file = i == 0 ? first : second;
            expectCleanEnd(results[i]);
            // Both must succeed, as waiting for a turn is no reason to fail. Only then is the
            // content compared.
            ASSERT_EQ(results[i].exitCode, 0) << "round " << round << ": " << describe(results[i]);
            // Counted rather than reported one by one, so the message at the end can give the
            // share, out of 2 * 4 = 8 backups.
            if (readBytes(hid.workFile(QString::fromStdString(file)).toStdString()) != expected)
                ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << wrong << " of " << 2 * kRounds
                        << " backups reported as done differ from the keyboard";
    EXPECT_EQ(memory(), held); // a backup writes nothing
}

TEST_P(TurnsTest, BackupBesideKeySetIsTheKeyboardBeforeOrAfter) {
    restoreA();
    const KeyMemory before = memory();
    ASSERT_EQ(hid.ctl({"backup", workFile("before.kbp")}).exitCode, 0);
    ASSERT_EQ(hid.ctl({"key", "set", "--profile", "1", "E", "media:3"}).exitCode, 0);
    const KeyMemory after = memory();
    // If the key set changed nothing, before and after would be the same and the rounds below
    // would prove nothing.
    ASSERT_NE(after, before);
    ASSERT_EQ(hid.ctl({"backup", workFile("after.kbp")}).exitCode, 0);
    const std::vector<std::uint8_t> backupBefore = readBytes(work("before.kbp"));
    const std::vector<std::uint8_t> backupAfter = readBytes(work("after.kbp"));
    ASSERT_NE(backupBefore, backupAfter);

    for (int round = 0; round < kRounds; ++round) {
        // The round before left the key set in place, so the old state has to be put back.
        setMemory(before);
        const std::string file = "beside" + std::to_string(round) + ".kbp";
        const std::vector<ProcessResult> results = hid.ctlTogether(
            {{"backup", workFile(file)}, {"key", "set", "--profile", "1", "E", "media:3"}});
        for (const ProcessResult& result : results)
            expectCleanEnd(result);
        ASSERT_EQ(results[0].exitCode, 0) << "round " << round << ": " << describe(results[0]);
        ASSERT_EQ(results[1].exitCode, 0) << "round " << round << ": " << describe(results[1]);
        const std::vector<std::uint8_t> backup = readBytes(work(file.c_str()));
        // Which program goes first is open, so either state is right. A file with parts of both
        // matches neither.
        EXPECT_TRUE(backup == backupBefore || backup == backupAfter)
            << "round " << round << ": the backup is neither the keyboard before nor after";
        // The backup writes nothing, so the key set decides the final state in either order.
        EXPECT_EQ(memory(), after) << "round " << round;
    }
}

TEST_P(TurnsTest, RestoreBesideKeySetNeverLeavesAMixedConfiguration) {
    // The state as the simulator started, before any program wrote to it.
    const KeyMemory factory = memory();
    // Every order the two could run in, one after the other.
    const QStringList keySet = {"key", "set", "--verify", "--profile", "2", "R", "key:Tab"};
    ASSERT_EQ(hid.ctl(keySet).exitCode, 0);
    const KeyMemory keySetOnly = memory();
    // Runs on top of the key set and counts on a restore replacing the whole configuration, so
    // that no trace of R is left in restoreOnly.
    restoreA();
    const KeyMemory restoreOnly = memory();
    ASSERT_EQ(hid.ctl(keySet).exitCode, 0);
    const KeyMemory restoreThenKeySet = memory();
    // The allowed states must differ from each other, or a lost change could pass for a valid
    // order.
    ASSERT_NE(restoreOnly, restoreThenKeySet);
    ASSERT_NE(keySetOnly, restoreOnly);

    for (int round = 0; round < kRounds; ++round) {
        setMemory(factory);
        const std::vector<ProcessResult> results =
            hid.ctlTogether({{"restore", "--verify", workFile("a.kbp")}, keySet});
        for (const ProcessResult& result : results)
            expectCleanEnd(result);
        const bool restored = results[0].exitCode == 0;
        const bool keySetDone = results[1].exitCode == 0;
        const KeyMemory now = memory();
        // A program that said it was done must see its change in place, in
        // an order the two could have run one after the other; one that
        // failed left nothing of itself.
        std::vector<KeyMemory> allowed;
        // Both orders are possible: key set first ends as restoreOnly, because the restore
        // overwrites it, and restore first ends as restoreThenKeySet.
        if (restored && keySetDone)
            allowed = {restoreOnly, restoreThenKeySet};
        else if (restored)
            allowed = {restoreOnly};
        else if (keySetDone)
            allowed = {keySetOnly};
        else
            allowed = {factory};
        EXPECT_TRUE(std::find(allowed.begin(), allowed.end(), now) != allowed.end())
            << "round " << round << ": the keyboard holds " << ::testing::PrintToString(now)
            << ", none of the orders the two could have run in"
            << ": restore " << describe(results[0]) << "; key set " << describe(results[1]);
        // With turns both get theirs.
        EXPECT_TRUE(restored) << describe(results[0]);
        EXPECT_TRUE(keySetDone) << describe(results[1]);
    }
}

// Another program holding the keyboard, as its lock on the virtual HID folder.
class FolderLock {
public:
    // A flock belongs to the open file, not to the process. O_CLOEXEC keeps a child started later
    // from inheriting the descriptor, which could hold the lock past close().
    explicit FolderLock(const QString& folder)
        : fd_(::open(folder.toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~FolderLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    // LOCK_NB makes this fail at once when the folder is already locked, instead of blocking the
    // test.
    bool lock() { return fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }
    void unlock() { ::flock(fd_, LOCK_UN); }

private:
    int fd_;
};

constexpr char kWaitingNotice[] = "waiting for its turn";

TEST_F(BusyTest, ACommandWaitsWhileTheKeyboardIsTakenAndThenRuns) {
    restoreA();
    // Made before the lock is taken, as it would have to wait as well.
    ASSERT_EQ(hid.ctl({"backup", workFile("alone.kbp")}).exitCode, 0);
    FolderLock other(hid.path());
    ASSERT_TRUE(other.lock());

    QProcess ctl;
    ctl.setProcessEnvironment(hid.environment());
    ctl.setReadChannel(QProcess::StandardError); // what waitForReadyRead waits for
    ctl.start(programPath("qv71tctl"), {"backup", workFile("waited.kbp")});
    ASSERT_TRUE(ctl.waitForStarted(10000));
    QByteArray err;
    // The notice may arrive in pieces, so the text is collected until it is complete. The loop
    // also ends when the program exits or stays silent for 30 seconds, and the check below then
    // fails.
    while (!err.contains(kWaitingNotice) && ctl.state() != QProcess::NotRunning &&
           ctl.waitForReadyRead(30000))
        err += ctl.readAllStandardError();
    ASSERT_TRUE(err.contains(kWaitingNotice)) << err.toStdString();
    // Released only after the notice was seen, which shows that the command really met the lock
    // and did not just start late.
    other.unlock();
    ASSERT_TRUE(ctl.waitForFinished(30000));
    // Adds what was written after the notice, so that the count below covers the whole output.
    err += ctl.readAllStandardError();
    EXPECT_EQ(ctl.exitCode(), 0) << err.toStdString();
    EXPECT_EQ(err.count(kWaitingNotice), 1) << "said once";
    EXPECT_EQ(readBytes(work("waited.kbp")), readBytes(work("alone.kbp")));
}

TEST_F(BusyTest, ACommandThatNeverGetsTheKeyboardFailsClearlyAndSendsNothing) {
    const KeyMemory before = memory();
    // Forgets the reports received so far, so that the check below sees only what this command
    // sends.
    ASSERT_EQ(hid.control("clear-traffic").rfind("ok", 0), 0u);
    FolderLock other(hid.path());
    ASSERT_TRUE(other.lock());
    // The lock is held for the whole call. The command has to give up by itself within the 60
    // seconds ctl() allows, or the result counts as timed out.
    const ProcessResult result = hid.ctl({"key", "set", "--profile", "0", "A", "key:Esc"});
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_FALSE(result.crashed || result.timedOut);
    EXPECT_NE(result.err.find(kWaitingNotice), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("qv71tctl: the keyboard is busy"), std::string::npos) << result.err;
    // Stricter than comparing the memory: a request that only reads would leave the memory as it
    // was, but it would show up here.
    EXPECT_TRUE(hid.receivedCommands().empty()) << "a frame was sent without the keyboard";
    EXPECT_EQ(memory(), before);
}

} // namespace
} // namespace qv71t::cli::test
