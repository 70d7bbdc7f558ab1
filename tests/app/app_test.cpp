/*
 * Checks how the keyboard program finds its files, seeds user data, decides between running and
 * handing over to a running copy, shuts down, and manages its autostart entry and companion
 * program. Tests that touch the disk build their tree in a temporary folder and pass its paths in
 * explicitly, so the user's own folders stay out of play. The instance decisions run against
 * recorded fake operations, while the lock and the channel use real files and sockets. Where a
 * call could block the test, a second thread takes one side and is joined before the results are
 * compared.
 */
#include "app/app_shell.h"
#include "app/command_line.h"
#include "app/companion_program.h"
#include "app/exit_sequence.h"
#include "app/instance_channel.h"
#include "app/single_instance.h"
#include "settings/app_paths.h"
#include "settings/autostart.h"
#include "settings/settings_store.h"
#include "tests/support/wait_until.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <atomic>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace qv71t::app {
namespace {

using namespace qv71t::settings;

// Paths and the autostart entry live below the shell.
using namespace qv71t::settings;

// A failed open is reported with EXPECT, since ASSERT can only be used in a function that returns
// void. The test goes on with an empty array, so a comparison after it usually fails as well.
QByteArray readAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// Creates the missing parent folders first, so tests can name a deep path without preparing it. A
// failed ASSERT ends only this helper and not the calling test, which carries on with the failure
// recorded.
void writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Of the seven arguments three count: /start, /KILL and /sTaRt. A switch must be the whole
// argument with its slash, so x/Kill, Kill and -Kill are skipped. Repeats are kept and the order
// is preserved, because the instance check acts on the switches one after the other.
TEST(CommandLineTest, WholeSwitchesInAnyCaseInOrder) {
    const QStringList args{QStringLiteral("/start"), QStringLiteral("/Killer"),
                           QStringLiteral("x/Kill"), QStringLiteral("/KILL"),
                           QStringLiteral("Kill"),   QStringLiteral("/sTaRt"),
                           QStringLiteral("-Kill")};
    EXPECT_EQ(parseSwitches(args),
              (std::vector<Switch>{Switch::Start, Switch::Kill, Switch::Start}));
    EXPECT_TRUE(parseSwitches({}).empty());
}

// The paths are derived from the program path alone, with no share folder in play, so the data
// folder equals the program folder. Folder values such as programDir and helpDir end in a slash,
// while packageDir does not; code that appends a file name depends on that difference.
TEST(AppPathsTest, EntriesBesideTheProgram) {
    const AppPaths paths = computeAppPaths(QStringLiteral("/opt/qv71t/bin/qv71t-keyboard"));
    EXPECT_EQ(paths.exePath, QStringLiteral("/opt/qv71t/bin/qv71t-keyboard"));
    EXPECT_EQ(paths.exeFileName, QStringLiteral("qv71t-keyboard"));
    EXPECT_EQ(paths.programDir, QStringLiteral("/opt/qv71t/bin/"));
    EXPECT_EQ(paths.dataDir, QStringLiteral("/opt/qv71t/bin/"));
    EXPECT_EQ(paths.helpDir, QStringLiteral("/opt/qv71t/bin/Help/"));
    EXPECT_EQ(paths.mainIni, QStringLiteral("/opt/qv71t/bin/Skins/Main.ini"));
    EXPECT_EQ(paths.profileIni, QStringLiteral("/opt/qv71t/bin/Skins/Profile.ini"));
    EXPECT_EQ(paths.updateIni, QStringLiteral("/opt/qv71t/bin/Skins/UpdateDlg.ini"));
    EXPECT_EQ(paths.compositeIni, QStringLiteral("/opt/qv71t/bin/Skins/Composite.ini"));
    for (const QString* dir : {&paths.mainSkinDir, &paths.profileSkinDir, &paths.updateSkinDir,
                               &paths.compositeSkinDir}) {
        EXPECT_EQ(*dir, QStringLiteral("/opt/qv71t/bin/Skins/"));
    }
    EXPECT_EQ(paths.packageDir, QStringLiteral("/opt/qv71t/bin/Package"));
    // The file name is the prefix, the number and the ending put together: prefix plus 3 gives
    // UserDengColor_3.userd.
    EXPECT_EQ(lightingFileName(paths.defaultLightingPrefix, 3),
              QStringLiteral("/opt/qv71t/bin/Skins/UserDengColor_3.userd"));
    EXPECT_EQ(paths.daemonPath, QStringLiteral("/opt/qv71t/bin/ZeDevero.exe"));
}

// With share/qv71t-keyboard next to bin, the data folder moves there and the ini and help paths
// follow it, while programDir stays at bin. The program file itself need not exist for this.
TEST(AppPathsTest, InstalledProgramsFindTheirDataInTheShareFolder) {
    QTemporaryDir root;
    const QString prefix = root.path();
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/bin")));
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/share/qv71t-keyboard/Skins")));
    const AppPaths installed = computeAppPaths(prefix + QStringLiteral("/bin/qv71t-keyboard"));
    EXPECT_EQ(installed.programDir, prefix + QStringLiteral("/bin/"));
    EXPECT_EQ(installed.dataDir, prefix + QStringLiteral("/share/qv71t-keyboard/"));
    EXPECT_EQ(installed.mainIni, prefix + QStringLiteral("/share/qv71t-keyboard/Skins/Main.ini"));
    EXPECT_EQ(installed.helpDir, prefix + QStringLiteral("/share/qv71t-keyboard/Help/"));
    // The companion program stays beside the program.
    EXPECT_EQ(installed.daemonPath, prefix + QStringLiteral("/bin/ZeDevero.exe"));

    // Data beside the program (a build tree) wins over an installed copy.
    for (const QString& marker :
         {QStringLiteral("/bin/Skins/"), QStringLiteral("/bin/Lang0409.ini")}) {
        // Each marker gets a fresh tree that also has the share folder, so one marker alone must
        // be enough to keep the data folder at bin.
        QTemporaryDir tree;
        ASSERT_TRUE(QDir().mkpath(tree.path() + QStringLiteral("/share/qv71t-keyboard")));
        // A trailing slash marks an entry to create as a folder; the other marker is a file and
        // needs its content written.
        if (marker.endsWith(u'/')) {
            ASSERT_TRUE(QDir().mkpath(tree.path() + marker));
        } else {
            ASSERT_TRUE(QDir().mkpath(tree.path() + QStringLiteral("/bin")));
            writeAll(tree.path() + marker, "[x]");
        }
        EXPECT_EQ(computeAppPaths(tree.path() + QStringLiteral("/bin/qv71t-keyboard")).dataDir,
                  tree.path() + QStringLiteral("/bin/"))
            << marker.toStdString();
    }
}

// Gives each test its own program folder and data home. Neither exists on disk until a test writes
// into it, so a test decides for itself whether there is a template or a usable data home.
class UserDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        paths = computeAppPaths(root.filePath(QStringLiteral("prog/qv71t-keyboard")));
        dataHome = root.filePath(QStringLiteral("share"));
    }
    // Gives useful names only after initUserDataPaths() has filled userLightingPrefix, so call it
    // after that step.
    QString userFile(int i) const { return lightingFileName(paths.userLightingPrefix, i); }

    QTemporaryDir root;
    AppPaths paths;
    QString dataHome;
};

// Number 3 of the default files is the template for all three user files. The decoy at number 1
// shows that the copies do not go by matching numbers, and the control bytes in the seed show that
// they are made byte for byte.
TEST_F(UserDataTest, FirstStartSeedsThreeFilesFromTheTemplate) {
    const QByteArray seed("[LIGHT]\nMode=3\n\x01\x02\x03", 17);
    writeAll(lightingFileName(paths.defaultLightingPrefix, 3), seed);
    writeAll(lightingFileName(paths.defaultLightingPrefix, 1), "other");
    ASSERT_EQ(initUserDataPaths(paths, dataHome), UserDataResult::Created);
    EXPECT_EQ(paths.userDataDir, dataHome + QStringLiteral("/QV71T RurarIZE Keyboard"));
    EXPECT_EQ(paths.userSettingsIni, paths.userDataDir + QStringLiteral("/wskb.ini"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(readAll(userFile(i)), seed) << i;
    }
    // Only the three files, and no staging folder left behind.
    EXPECT_EQ(QDir(paths.userDataDir).entryList(QDir::Files).size(), 3);
    EXPECT_EQ(QDir(dataHome).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("QV71T RurarIZE Keyboard")});
}

// Once the user folder is there, a start neither overwrites nor adds files: the edited file 0
// keeps its text, file 1 keeps the old seed although the template has changed, and the deleted
// file 2 stays away.
TEST_F(UserDataTest, LaterStartsLeaveExistingFilesEvenWhenSomeWereDeleted) {
    writeAll(lightingFileName(paths.defaultLightingPrefix, 3), "seed");
    ASSERT_EQ(initUserDataPaths(paths, dataHome), UserDataResult::Created);
    writeAll(userFile(0), "user edited");
    ASSERT_TRUE(QFile::remove(userFile(2)));
    writeAll(lightingFileName(paths.defaultLightingPrefix, 3), "new seed");

    // A second AppPaths computed from the same program path stands for the next start, which knows
    // nothing of the first one's results.
    AppPaths again = computeAppPaths(paths.exePath);
    EXPECT_EQ(initUserDataPaths(again, dataHome), UserDataResult::Existing);
    EXPECT_EQ(again.userLightingPrefix, paths.userLightingPrefix);
    EXPECT_EQ(readAll(userFile(0)), QByteArray("user edited"));
    EXPECT_EQ(readAll(userFile(1)), QByteArray("seed"));
    EXPECT_FALSE(QFileInfo::exists(userFile(2)));
}

// A missing template does not fail the first start. The three files are still created, with a size
// of zero, so later code finds them under their names.
TEST_F(UserDataTest, MissingTemplateGivesEmptyCopies) {
    ASSERT_EQ(initUserDataPaths(paths, dataHome), UserDataResult::Created);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(QFileInfo::exists(userFile(i))) << i;
        EXPECT_EQ(QFileInfo(userFile(i)).size(), 0) << i;
    }
}

// A regular file in place of the data home makes it impossible to create a folder below it. The
// caller still gets the full settings path, so it must go by the result and not by whether the
// paths are filled.
TEST_F(UserDataTest, UnusableDataHomeFailsButFillsThePaths) {
    writeAll(dataHome, "a file where the folder should be");
    EXPECT_EQ(initUserDataPaths(paths, dataHome), UserDataResult::Failed);
    EXPECT_EQ(paths.userSettingsIni,
              dataHome + QStringLiteral("/QV71T RurarIZE Keyboard/wskb.ini"));
}

TEST(AppShellTest, TextsComeFromBesideTheProgramInTheStoredLanguage) {
    QTemporaryDir root;
    writeAll(root.filePath(QStringLiteral("prog/Lang0409.ini")), "[TEXT]\nMAIN_CAPTION=English\n");
    writeAll(root.filePath(QStringLiteral("prog/Lang0804.ini")), "[TEXT]\nMAIN_CAPTION=Chinese\n");
    auto appKey = settings::SettingsStore::openFile(root.filePath(QStringLiteral("appkey.conf")));
    // 2052 is 0x0804, the number in the name Lang0804.ini; the English file carries 0409, which is
    // 1033.
    ASSERT_TRUE(appKey->setNumber({}, u"dwLanguageId", 2052));
    AppShell shell(root.filePath(QStringLiteral("prog/qv71t-keyboard")),
                   root.filePath(QStringLiteral("rt")), std::move(appKey));
    // The stored language decides the plain lookup, while a lookup with 0 as its second argument
    // gives the English text even though Chinese is stored.
    EXPECT_EQ(shell.texts().text(u"MAIN_CAPTION"), QStringLiteral("Chinese"));
    EXPECT_EQ(shell.texts().text(u"MAIN_CAPTION", 0), QStringLiteral("English"));
    // Without a profile store the shell works with a closed one.
    EXPECT_FALSE(shell.profileStore().isOpen());
    EXPECT_TRUE(shell.appKey().isOpen());
}

// The lines live in a function-local static because a Qt message handler is a plain function
// pointer and cannot capture a list of the test's own.
std::vector<QString>& appLogLines() {
    static std::vector<QString> lines;
    return lines;
}

// Keeps only the messages of the qv71t.app category, so output from Qt or other parts of the
// program does not upset the line counts.
void takeAppLog(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (QLatin1String(context.category) == QLatin1String("qv71t.app"))
        appLogLines().push_back(message);
}

// A kill during a write leaves its temporary (the whole file) in the data
// folder. The copy that holds the instance lock removes the stale ones at
// start and logs each; without the lock, or with nothing stale, it does
// nothing and says nothing.
TEST(AppShellTest, TheLockHolderRemovesStaleTemporariesFromItsDataFolder) {
    QTemporaryDir root;
    const QString dataHome = root.filePath(QStringLiteral("share"));
    const QString folder = dataHome + QStringLiteral("/QV71T RurarIZE Keyboard");
    const QString stale = folder + QStringLiteral("/.$Profile0.Ab12Cd");
    const QString underWay = folder + QStringLiteral("/.wskb.ini.Zz99Yy");
    const QString other = folder + QStringLiteral("/.notes.backup1");
    // Writing this file also creates the user folder, which is why the calls below report Existing
    // and not Created.
    writeAll(folder + QStringLiteral("/$Profile0"), "kept");
    for (const QString& path : {stale, underWay, other})
        writeAll(path, "a full copy");
    // Two files are set back by an hour and underWay keeps its fresh time. That separates the two
    // conditions for removal: stale is old and has a matching name, underWay only has the name,
    // and other is only old.
    for (const QString& path : {stale, other}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                                     QFileDevice::FileModificationTime));
    }
    const QString exe = root.filePath(QStringLiteral("prog/qv71t-keyboard"));
    const QString runtime = root.filePath(QStringLiteral("rt"));
    appLogLines().clear();
    const QtMessageHandler previous = qInstallMessageHandler(&takeAppLog);
    {
        // The shell that never called start() holds no lock. Its scope ends before the holder is
        // made, so the two never exist side by side.
        AppShell withoutLock(exe, runtime, nullptr);
        EXPECT_EQ(withoutLock.initUserData(dataHome), UserDataResult::Existing);
        EXPECT_TRUE(QFileInfo::exists(stale));
    }
    // The log is copied after each phase, since the list keeps growing: it should hold 0 lines
    // here, 1 after the holder's first pass and still 1 after its second.
    std::vector<QString> quiet = appLogLines();
    AppShell holder(exe, runtime, nullptr);
    ASSERT_EQ(holder.start({}), InstanceDecision::Run);
    EXPECT_EQ(holder.initUserData(dataHome), UserDataResult::Existing);
    const std::vector<QString> said = appLogLines();
    EXPECT_EQ(holder.initUserData(dataHome), UserDataResult::Existing);
    const std::vector<QString> again = appLogLines();
    // The earlier handler goes back before the checks, so messages from then on take their usual
    // way again.
    qInstallMessageHandler(previous);

    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(underWay)); // too young: a write may be under way
    EXPECT_TRUE(QFileInfo::exists(other));    // not a name of ours
    EXPECT_EQ(readAll(folder + QStringLiteral("/$Profile0")), QByteArray("kept"));
    EXPECT_TRUE(quiet.empty());
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(said[0].contains(stale)) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QLatin1String("interrupted"))) << said[0].toStdString();
    EXPECT_EQ(again.size(), 1u); // nothing more to remove, nothing more said
}

// Each hook asks for the exit again while the sequence is running, and the test asks twice from
// outside. If either started a new pass, ran would hold more than kExitStepCount entries.
TEST(ExitSequenceTest, RunsHooksInOrderOnce) {
    ExitSequence sequence;
    std::vector<ExitStep> ran;
    for (std::size_t i = 0; i < kExitStepCount; ++i) {
        // Relies on the steps being numbered from 0 without gaps, which lets the loop reach each
        // one by its index.
        const auto step = static_cast<ExitStep>(i);
        sequence.setHook(step, [&ran, step, &sequence] {
            ran.push_back(step);
            sequence.requestExit(); // an exit command arriving meanwhile does nothing
        });
    }
    EXPECT_FALSE(sequence.hasStarted());
    sequence.requestExit();
    sequence.requestExit();
    ASSERT_EQ(ran.size(), kExitStepCount);
    for (std::size_t i = 0; i < kExitStepCount; ++i) {
        EXPECT_EQ(ran[i], static_cast<ExitStep>(i));
    }
    // Device threads are stopped before the configuration they touch is freed.
    EXPECT_LT(static_cast<int>(ExitStep::StopDeviceThreads),
              static_cast<int>(ExitStep::FreeConfiguration));
    EXPECT_EQ(exitStepName(ExitStep::EndMainDialog), "end main dialog");
}

// The instance check against recorded system operations.
struct FakeSystem {
    bool runningCopy = false;
    // Each lock attempt gives this same answer, so a case cannot model a lock that becomes free
    // between two attempts.
    LockResult lockResult = LockResult::Acquired;
    std::vector<std::string> calls;

    InstanceOps ops() {
        InstanceOps ops;
        ops.deliverToRunning = [this](InstanceRequest request) {
            calls.push_back(request == InstanceRequest::Open ? "deliver open" : "deliver kill");
            return runningCopy;
        };
        ops.acquireLock = [this] {
            calls.push_back("lock");
            return lockResult;
        };
        ops.becomeRunning = [this] { calls.push_back("listen"); };
        ops.startCompanion = [this] { calls.push_back("companion"); };
        return ops;
    }
};

// A plain start takes the lock first and only asks the running copy to open when the lock is held.
// A kill is delivered before any lock attempt, and if a copy accepts it the check ends there. If
// nobody accepts it, the start goes on as usual, so /KILL with nothing running gives: deliver
// kill, lock, listen, companion.
TEST(InstanceCheckTest, Decisions) {
    struct Case {
        const char* name;
        QStringList args;
        bool runningCopy;
        LockResult lock;
        InstanceDecision decision;
        // Shows that switches take effect in order. /Start then /Kill leaves 1, since the start
        // was handled before the kill ended the check; /Kill then /Start leaves 0 when a running
        // copy accepts the kill.
        int autoOpenDone;
        // Listening depends on owning the lock. When the lock is held but nobody answers, it is
        // tried a second time, and the program then runs without listen; the same goes for an
        // unavailable lock. The companion is started in each case that ends in Run.
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"first start",
         {},
         false,
         LockResult::Acquired,
         InstanceDecision::Run,
         0,
         {"lock", "listen", "companion"}},
        {"second start",
         {},
         true,
         LockResult::HeldByOther,
         InstanceDecision::HandedOver,
         0,
         {"lock", "deliver open"}},
        {"kill with a running copy",
         {QStringLiteral("/kill")},
         true,
         LockResult::HeldByOther,
         InstanceDecision::HandedOver,
         0,
         {"deliver kill"}},
        {"kill with nothing running",
         {QStringLiteral("/KILL")},
         false,
         LockResult::Acquired,
         InstanceDecision::Run,
         0,
         {"deliver kill", "lock", "listen", "companion"}},
        {"start then kill, running copy",
         {QStringLiteral("/Start"), QStringLiteral("/Kill")},
         true,
         LockResult::HeldByOther,
         InstanceDecision::HandedOver,
         1,
         {"deliver kill"}},
        {"start then kill, nothing running",
         {QStringLiteral("/Start"), QStringLiteral("/Kill")},
         false,
         LockResult::Acquired,
         InstanceDecision::Run,
         1,
         {"deliver kill", "lock", "listen", "companion"}},
        {"kill then start, running copy",
         {QStringLiteral("/Kill"), QStringLiteral("/Start")},
         true,
         LockResult::HeldByOther,
         InstanceDecision::HandedOver,
         0,
         {"deliver kill"}},
        {"lock held, nobody answers",
         {},
         false,
         LockResult::HeldByOther,
         InstanceDecision::Run,
         0,
         {"lock", "deliver open", "lock", "companion"}},
        {"no lock possible",
         {QStringLiteral("/start")},
         false,
         LockResult::Unavailable,
         InstanceDecision::Run,
         1,
         {"lock", "companion"}},
    };
    for (const Case& c : cases) {
        // A new fake per case keeps the recorded calls of one case out of the next.
        FakeSystem system;
        system.runningCopy = c.runningCopy;
        system.lockResult = c.lock;
        AppState state;
        state.autoOpenDone = 1; // the check starts from 0 itself
        EXPECT_EQ(runInstanceCheck(c.args, state, system.ops()), c.decision) << c.name;
        EXPECT_EQ(state.autoOpenDone.load(), c.autoOpenDone) << c.name;
        EXPECT_EQ(system.calls, c.calls) << c.name;
    }
}

TEST(InstanceChannelTest, RequestLines) {
    EXPECT_EQ(parseRequestLine(requestLine(InstanceRequest::Open)), InstanceRequest::Open);
    EXPECT_EQ(parseRequestLine(requestLine(InstanceRequest::Kill)), InstanceRequest::Kill);
    // The match is exact: the missing line end in the second text, the capitals, the doubled line
    // and the space before the line end are each enough for a refusal.
    for (const char* bad : {"", "open", "OPEN\n", "kill\nkill\n", "open \n", "exit\n"}) {
        EXPECT_FALSE(parseRequestLine(QByteArray(bad)).has_value()) << bad;
    }
    EXPECT_EQ(instanceLockPath(QStringLiteral("/run/user/1000")),
              QStringLiteral("/run/user/1000/PL62J09B-QV71T.lock"));
}

// The running copy's side of the channel, with clients on another thread
// (a client blocks until the running copy answers).
TEST(InstanceServerTest, HandlesWellFormedRequestsAndIgnoresOthers) {
    // QCoreApplication keeps a reference to argc and uses argv for its whole life, so both are
    // locals that outlive app.
    int argc = 1;
    char name[] = "app_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QTemporaryDir runtime;
    const QString socketPath = instanceSocketPath(runtime.path());
    // listen() has to get past a file that already sits at the socket path, or a crash would keep
    // later copies from listening.
    writeAll(socketPath, "left by a crashed copy");
    InstanceServer server;
    ASSERT_TRUE(server.listen(socketPath));

    std::vector<InstanceRequest> received;
    // With no context object the slot runs directly in the emitting thread. The server belongs to
    // this thread, so the list needs no lock.
    QObject::connect(&server, &InstanceServer::requestReceived,
                     [&received](InstanceRequest request) { received.push_back(request); });

    // These are written by the client thread and clientsDone is polled here while it runs, hence
    // the atomics.
    std::atomic<bool> openDelivered{false};
    std::atomic<bool> killDelivered{false};
    std::atomic<bool> clientsDone{false};
    std::thread clients([&] {
        {
            // A client with an unknown request comes first. It must neither add to received nor
            // keep the server from answering the two proper requests after it.
            QLocalSocket bogus;
            bogus.connectToServer(socketPath);
            if (bogus.waitForConnected(2000)) {
                bogus.write("exit now please\n");
                bogus.flush();
                bogus.waitForBytesWritten(2000);
                bogus.waitForDisconnected(3000);
            }
        }
        openDelivered = sendToRunningInstance(socketPath, InstanceRequest::Open);
        killDelivered = sendToRunningInstance(socketPath, InstanceRequest::Kill);
        clientsDone = true;
    });
    // The clients wait for answers that only this thread's event loop can give, so events are
    // pumped until they are done. Joining first would leave both sides waiting, and the 20 second
    // limit ends the pumping if an answer never comes.
    QDeadlineTimer deadline(20000);
    while (!clientsDone && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    clients.join();
    EXPECT_TRUE(openDelivered);
    EXPECT_TRUE(killDelivered);
    EXPECT_EQ(received,
              (std::vector<InstanceRequest>{InstanceRequest::Open, InstanceRequest::Kill}));

    // After close() a request must report failure, which is what tells a new copy that nobody is
    // there.
    server.close();
    EXPECT_FALSE(sendToRunningInstance(socketPath, InstanceRequest::Open, 200));
}

class InstanceLockTest : public ::testing::Test {
protected:
    QTemporaryDir runtime;
};

// Both objects are in one process, so the refusal does not depend on the holder being another
// program. The second one may not listen without the lock either, which keeps the socket with the
// lock holder. After release() the lock file is gone and the same second object can acquire it.
TEST_F(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstReleases) {
    SingleInstance first(runtime.path());
    SingleInstance second(runtime.path());
    ASSERT_EQ(first.acquireLock(), LockResult::Acquired);
    EXPECT_TRUE(first.holdsLock());
    EXPECT_EQ(second.acquireLock(), LockResult::HeldByOther);
    EXPECT_FALSE(second.listen());
    first.release();
    EXPECT_FALSE(QFileInfo::exists(instanceLockPath(runtime.path())));
    EXPECT_EQ(second.acquireLock(), LockResult::Acquired);
}

// The number is one below the largest signed 32-bit value and far above the process ids Linux
// hands out, so no live process can have it.
TEST_F(InstanceLockTest, LockOfADeadProcessDoesNotBlock) {
    // The lock file of a copy that crashed: its process id no longer exists.
    writeAll(instanceLockPath(runtime.path()), "2147483646\nqv71t-keyboard\n\n");
    SingleInstance next(runtime.path());
    EXPECT_EQ(next.acquireLock(), LockResult::Acquired);
}

TEST_F(InstanceLockTest, NoRuntimeFolderMeansNoLockAndNoHandOver) {
    // The braces matter: with round brackets this line would declare a function instead of an
    // object.
    SingleInstance none{QString()};
    EXPECT_EQ(none.acquireLock(), LockResult::Unavailable);
    EXPECT_FALSE(none.deliverToRunning(InstanceRequest::Open));
}

// Both ways of finding nobody are covered: no file at the socket path, and a plain file there that
// no process listens on. Each must give false, so that the caller goes on to start.
TEST_F(InstanceLockTest, NobodyListeningMeansNoRunningCopy) {
    SingleInstance client(runtime.path());
    EXPECT_FALSE(client.deliverToRunning(InstanceRequest::Kill));
    // A socket file left by a crashed copy is not a running copy either.
    writeAll(instanceSocketPath(runtime.path()), "");
    EXPECT_FALSE(client.deliverToRunning(InstanceRequest::Open));
}

} // namespace
} // namespace qv71t::app

namespace qv71t::app {
namespace {

// The /Start switch in the Exec line is what a login start passes to the program. The whole file
// is read once and checked line by line, with a line end on both sides of Exec and Type so that a
// longer line cannot match by accident.
TEST(AutostartTest, SwitchingOnWritesAnEntryThatStartsIntoTheTrayAndOffRemovesIt) {
    QTemporaryDir config;
    const QString exe = QStringLiteral("/usr/bin/qv71t-keyboard");
    EXPECT_FALSE(autostartEnabled(config.path()));
    ASSERT_TRUE(setAutostart(true, config.path(), exe));
    EXPECT_TRUE(autostartEnabled(config.path()));
    QFile entry(autostartEntryPath(config.path()));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray text = entry.readAll();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nExec=/usr/bin/qv71t-keyboard /Start\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_EQ(autostartEntryPath(config.path()),
              config.path() + QStringLiteral("/autostart/org.qv71t.Keyboard.desktop"));
    entry.close();

    ASSERT_TRUE(setAutostart(false, config.path(), exe));
    EXPECT_FALSE(QFileInfo::exists(autostartEntryPath(config.path())));
    EXPECT_FALSE(autostartEnabled(config.path()));
    // Switching off what is off is no failure.
    EXPECT_TRUE(setAutostart(false, config.path(), exe));
}

// Two layers of escaping apply. Quoting puts a backslash before the quote and the dollar sign, and
// the string rules of desktop entries double that backslash, so each ends up with two. The percent
// sign is doubled because a single one begins a field code. Thus 100%"$x becomes 100%%\\"\\$x in
// the file.
TEST(AutostartTest, ProgramPathsWithSpacesAndReservedCharactersAreQuoted) {
    const QByteArray text =
        autostartEntry(QStringLiteral("/opt/My Keyboard/100%\"$x/qv71t-keyboard"));
    EXPECT_TRUE(
        text.contains("\nExec=\"/opt/My Keyboard/100%%\\\\\"\\\\$x/qv71t-keyboard\" /Start\n"))
        << text.toStdString();
}

// Either key alone turns the entry off although the file still exists, so the presence of the file
// is not enough to count as on.
TEST(AutostartTest, AnEntryTheDesktopSwitchedOffCountsAsOff) {
    QTemporaryDir config;
    ASSERT_TRUE(setAutostart(true, config.path(), QStringLiteral("/usr/bin/qv71t-keyboard")));
    for (const char* off : {"Hidden=true", "X-GNOME-Autostart-enabled=false"}) {
        QFile entry(autostartEntryPath(config.path()));
        ASSERT_TRUE(entry.open(QIODevice::Append));
        entry.write(QByteArray(off) + "\n");
        entry.close();
        EXPECT_FALSE(autostartEnabled(config.path())) << off;
        // Switching on again has to clear the appended key; otherwise the check below would fail,
        // and the second round would start from an entry that is already off.
        ASSERT_TRUE(setAutostart(true, config.path(), QStringLiteral("/usr/bin/qv71t-keyboard")));
        EXPECT_TRUE(autostartEnabled(config.path()));
    }
}

// Line feed, carriage return and tab have an escape in a desktop entry and are written as a
// backslash and a letter. For other control characters, among them 0x7f and 0x85, the call fails
// and leaves no file.
TEST(AutostartTest, ControlCharactersInTheProgramPathNeverMakeAnotherLine) {
    struct Case {
        QString path;
        const char* exec; // the whole Exec line; nullptr: no entry is written
    };
    const Case cases[] = {
        // An unpacked archive's folder whose name carries a second Exec line.
        {QStringLiteral("/tmp/a\nExec=/tmp/evil/run/qv71t-keyboard"),
         "Exec=\"/tmp/a\\nExec=/tmp/evil/run/qv71t-keyboard\" /Start"},
        {QStringLiteral("/tmp/a\rb/qv71t-keyboard"), "Exec=\"/tmp/a\\rb/qv71t-keyboard\" /Start"},
        {QStringLiteral("/tmp/a\tb/qv71t-keyboard"), "Exec=\"/tmp/a\\tb/qv71t-keyboard\" /Start"},
        // Control characters the entry has no escape for.
        {QStringLiteral("/tmp/a\x1b]0;x\x07/qv71t-keyboard"), nullptr},
        {QStringLiteral("/tmp/a\x7f/qv71t-keyboard"), nullptr},
        {QStringLiteral("/tmp/a") + QChar(0x85) + QStringLiteral("/qv71t-keyboard"), nullptr},
    };
    for (const Case& c : cases) {
        QTemporaryDir config;
        const bool written = setAutostart(true, config.path(), c.path);
        const QString entryPath = autostartEntryPath(config.path());
        if (c.exec == nullptr) {
            EXPECT_FALSE(written) << c.path.toStdString();
            EXPECT_FALSE(QFileInfo::exists(entryPath)) << c.path.toStdString();
            continue;
        }
        ASSERT_TRUE(written) << c.path.toStdString();
        const QByteArray text = readAll(entryPath);
        EXPECT_FALSE(text.contains('\r') || text.contains('\t')) << text.toStdString();
        // Counting the lines that begin with Exec= is the real check: the first path contains that
        // text itself, and an unescaped line feed would turn it into a second such line.
        QList<QByteArray> execLines;
        for (const QByteArray& line : text.split('\n'))
            if (line.startsWith("Exec="))
                execLines.push_back(line);
        ASSERT_EQ(execLines.size(), 1) << text.toStdString();
        EXPECT_EQ(execLines[0], QByteArray(c.exec));
        EXPECT_TRUE(autostartEnabled(config.path()));
    }
}

// Opening a pipe for reading normally blocks until a writer appears, so a check that simply opened
// the entry could hang. It therefore runs on its own thread and the test waits for it with a
// limit.
TEST(AutostartTest, APipeInPlaceOfTheEntryIsNoEntryAndDoesNotStall) {
    QTemporaryDir config;
    const QString path = autostartEntryPath(config.path());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    const QByteArray native = QFile::encodeName(path);
    ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
    // -1 means no answer yet; the thread sets 0 for off and 1 for on.
    std::atomic<int> enabled{-1};
    std::thread reader([&] { enabled = autostartEnabled(config.path()) ? 1 : 0; });
    const bool answered = test_support::waitUntil([&] { return enabled >= 0; });
    if (!answered) {
        // A writer that closes at once lets a reader stuck on the pipe go.
        const int fd = ::open(native.constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    }
    reader.join();
    EXPECT_TRUE(answered) << "reading the entry waited on the pipe";
    EXPECT_EQ(enabled, 0);
}

// One program file is made per refusal reason, each differing from the good one in a single
// respect. A link is judged by the file it leads to.
TEST(CompanionProgramTest, OnlyARegularExecutableThatOnlyItsUserOrRootMayChangeIsStarted) {
    QTemporaryDir dir;
    // The resolved path is compared with good further down, so the folder is made canonical first
    // in case the temporary folder is itself reached through a link.
    const QString folder = QFileInfo(dir.path()).canonicalFilePath();
    const auto user = static_cast<std::uint32_t>(::getuid());
    constexpr QFile::Permissions kExec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // The script leaves a file named after the path it was started by, which later shows whether
    // the link or its target was run. Permissions are set explicitly after writing, so the umask
    // does not change the group and world bits under test.
    auto program = [&](const char* name, QFile::Permissions permissions) {
        const QString path = folder + u'/' + QLatin1String(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\ntouch \"$0.ran\"\n");
        file.close();
        EXPECT_TRUE(file.setPermissions(permissions));
        return path;
    };
    const QString good = program("good", kExec);
    const QString link = folder + QStringLiteral("/link");
    ASSERT_TRUE(QFile::link(good, link));
    const QString folderPath = folder + QStringLiteral("/folder");
    ASSERT_TRUE(QDir().mkpath(folderPath));
    const QString fifo = folder + QStringLiteral("/fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0700), 0);
    // Another user's file: as root a file given away, else this user's file seen by another user.
    const QString foreign = program("foreign", kExec);
    // An ordinary user cannot give files away, so the viewer changes instead: a file owned by 1000
    // is checked as user 1001. As root the file goes to 65534 and is checked as 0. In both cases
    // the owner is neither the viewer nor root.
    std::uint32_t foreignViewer = user + 1;
    if (user == 0) {
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
        foreignViewer = 0;
    }
    struct Case {
        const char* name;
        QString path;
        std::uint32_t user;
        CompanionCheck check;
    };
    const Case cases[] = {
        {"regular executable", good, user, CompanionCheck::Startable},
        {"link to it", link, user, CompanionCheck::Startable},
        {"missing", folder + QStringLiteral("/none"), user, CompanionCheck::Missing},
        {"no path", QString(), user, CompanionCheck::Missing},
        {"folder", folderPath, user, CompanionCheck::NotRegularFile},
        {"pipe", fifo, user, CompanionCheck::NotRegularFile},
        {"not executable", program("plain", QFile::ReadOwner | QFile::WriteOwner), user,
         CompanionCheck::NotExecutable},
        {"group-writable", program("group", kExec | QFile::WriteGroup), user,
         CompanionCheck::WritableByOthers},
        {"world-writable", program("world", kExec | QFile::WriteOther | QFile::ExeOther), user,
         CompanionCheck::WritableByOthers},
        {"another user's", foreign, foreignViewer, CompanionCheck::ForeignOwner},
    };
    for (const Case& c : cases) {
        const CompanionProgram checked = checkCompanionProgram(c.path, c.user);
        EXPECT_EQ(checked.check, c.check) << c.name;
        if (c.check == CompanionCheck::Startable) {
            // For the link too, the path handed back is that of the target, so the caller starts
            // the file that was checked.
            EXPECT_EQ(checked.resolved, good) << c.name;
        }
    }

    // Started is exactly the checked file; a refused one is not started at all.
    EXPECT_FALSE(startCompanionProgram(folder + QStringLiteral("/world")));
    // Started through the link, the script must create good.ran and not link.ran. The program runs
    // by itself after the call returns, so the test waits for the file to appear.
    ASSERT_TRUE(startCompanionProgram(link));
    EXPECT_TRUE(test_support::waitUntil([&] { return QFileInfo::exists(good + ".ran"); }));
    EXPECT_FALSE(QFileInfo::exists(link + ".ran"));
}

} // namespace
} // namespace qv71t::app
