// Whole-program tests of start-up: real copies of qv71t-keyboard on the
// offscreen platform, each test with its own runtime, data and config folders
// and its own program folder (with a fake companion program that notes each
// start in a file).
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Bounds each wait for a start, an output line, an end or a companion note. It is shorter than the
// 30000 and 60000 ms exit delays some tests hand to launch, so in those tests a timed exit comes
// too late to let a wait succeed.
constexpr int kStartTimeoutMs = 20000;

// GoogleTest builds a new fixture for each test, so nothing carries over between tests; copies
// launched within one test share its folders and therefore meet each other.
class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char* dir : {"prog/Skins", "rt", "data", "config"}) {
            ASSERT_TRUE(QDir(root.path()).mkpath(QString::fromLatin1(dir)));
        }
        // XDG asks for a runtime folder that its owner alone can access (0700), while mkpath
        // leaves the mode to the umask.
        QFile::setPermissions(path("rt"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        program = path("prog/qv71t-keyboard");
        std::error_code error;
        // A hard link avoids copying the binary and, unlike a symbolic link, does not lead back to
        // the build folder when resolved. Linking fails across file systems; the error_code
        // overload then reports this instead of throwing, and the copy below takes over.
        std::filesystem::create_hard_link(QV71T_KEYBOARD_PATH, program.toStdString(), error);
        if (error) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(QV71T_KEYBOARD_PATH), program));
        }
        // The skins the build drew, linked file by file (tests change some).
        const QDir skins(QFileInfo(QStringLiteral(QV71T_KEYBOARD_PATH)).absolutePath() +
                         QStringLiteral("/Skins"));
        // Each create_hard_link call clears the error on success, so one file that had to be
        // copied does not force copies of the next ones.
        for (const QString& name : skins.entryList(QDir::Files)) {
            std::filesystem::create_hard_link(
                skins.filePath(name).toStdString(),
                path("prog/Skins").toStdString() + "/" + name.toStdString(), error);
            if (error) {
                ASSERT_TRUE(QFile::copy(skins.filePath(name),
                                        path("prog/Skins") + QLatin1Char('/') + name));
            }
        }
        // A shell script in spite of its name. It appends, so starts asked for by several copies
        // add up in one file, whose path it takes from the environment that launch sets.
        writeFile(path("prog/ZeDevero.exe"),
                  "#!/bin/sh\necho started >> \"$QV71T_TEST_COMPANION_LOG\"\n");
        // The file is created without the execute bit, and without that bit the script could not
        // be started.
        QFile::setPermissions(path("prog/ZeDevero.exe"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString path(const char* relative) const {
        return root.filePath(QString::fromLatin1(relative));
    }

    // Opening with WriteOnly truncates in place, so writing to a hard-linked skin would change the
    // build's file too: remove the link first. A failed ASSERT leaves only this helper, not the
    // calling test.
    static void writeFile(const QString& file, const QByteArray& bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    std::unique_ptr<QProcess> launchWithLocale(const QString& locale) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL overrides LANG and the other LC_ variables, so the locale of the machine running
        // the tests has no influence.
        env.insert(QStringLiteral("LC_ALL"), locale);
        return launch({}, 1000, env);
    }

    // Takes the environment by value and overwrites the entries below, whatever the caller put
    // there. The returned pointer is never null, even when the start failed; destroying a QProcess
    // that still runs kills it, so a test that stops early leaves no copy behind.
    std::unique_ptr<QProcess>
    launch(const QStringList& args, int exitAfterMs,
           QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) const {
        auto process = std::make_unique<QProcess>();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Turns on the info messages of this category, which the tests search for as proof of what
        // a copy did.
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qv71t.app.info=true"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("rt"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        env.insert(QStringLiteral("QV71T_EXIT_AFTER_MS"), QString::number(exitAfterMs));
        env.insert(QStringLiteral("QV71T_TEST_COMPANION_LOG"), path("companion.log"));
        process->setProcessEnvironment(env);
        // Log messages usually go to stderr; merging the channels lets readAll return them
        // together with stdout.
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(program, args);
        EXPECT_TRUE(process->waitForStarted(kStartTimeoutMs));
        return process;
    }

    // Reads the output of `process` into `log` until it holds `text`.
    static bool waitForOutput(QProcess& process, QByteArray& log, const char* text) {
        QDeadlineTimer deadline(kStartTimeoutMs);
        // The whole log gathered so far is searched, so a text that arrived earlier returns true
        // at once. Waiting for a second occurrence of the same text would not work.
        while (!log.contains(text)) {
            if (deadline.hasExpired()) {
                return false;
            }
            // waitForReadyRead returns false both on a quiet 100 ms and after the process ended.
            // Only the end leaves the loop, after one last read, since the text may be in the
            // final output.
            if (!process.waitForReadyRead(100) && process.state() == QProcess::NotRunning) {
                log += process.readAll();
                return log.contains(text);
            }
            log += process.readAll();
        }
        return true;
    }

    // Waits for the end of `process`; returns its output.
    static QByteArray finish(QProcess& process, QByteArray log = {}) {
        // Pass the log already gathered by waitForOutput: what was read there is gone from the
        // process, and the result would otherwise lack the beginning.
        EXPECT_TRUE(process.waitForFinished(kStartTimeoutMs));
        log += process.readAll();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << log.toStdString();
        EXPECT_EQ(process.exitCode(), 0) << log.toStdString();
        return log;
    }

    // Starts of the fake companion, once every copy in `logs` has ended. Each
    // copy logs the starts it asks for; a detached start notes itself in the
    // file a moment later. Waits until the file holds as many starts as the
    // logs asked for (the limit is a safety net only) and returns that number,
    // so that an unwanted start shows without waiting for it.
    int companionStarts(const std::vector<QByteArray>& logs) const {
        int asked = 0;
        for (const QByteArray& log : logs) {
            asked += static_cast<int>(log.count("companion: started true"));
        }
        QDeadlineTimer safety(kStartTimeoutMs);
        int noted = notedCompanionStarts();
        // A count above the number asked for leaves the loop at once and fails the comparison
        // below. With one logged start and an empty file, it polls every 10 ms until the script's
        // line appears.
        while (noted < asked && !safety.hasExpired()) {
            QThread::msleep(10);
            noted = notedCompanionStarts();
        }
        EXPECT_EQ(noted, asked) << "every start asked for is noted, and no other";
        return asked;
    }

    int notedCompanionStarts() const {
        QFile file(path("companion.log"));
        // The file does not exist until the first start, so failing to open it counts as zero.
        // Matching the newline too keeps a half-written line out of the count.
        return file.open(QIODevice::ReadOnly) ? static_cast<int>(file.readAll().count("started\n"))
                                              : 0;
    }

    // Deletes the whole tree when the fixture goes; the processes are locals of the test body and
    // are gone by then.
    QTemporaryDir root;
    QString program;
};

// The second copy must pass its request on and end by itself without starting the companion, which
// leaves exactly one start over all three logs.
TEST_F(ProgramTest, SecondStartHandsOpenToTheFirstAndEnds) {
    auto first = launch({}, 30000);
    QByteArray firstLog;
    ASSERT_TRUE(waitForOutput(*first, firstLog, "instance: listening")) << firstLog.toStdString();

    auto second = launch({}, 30000);
    const QByteArray secondLog = finish(*second);
    EXPECT_TRUE(secondLog.contains("handed open")) << secondLog.toStdString();
    EXPECT_FALSE(secondLog.contains("companion: started")) << secondLog.toStdString();
    ASSERT_TRUE(waitForOutput(*first, firstLog, "instance: received open"))
        << firstLog.toStdString();

    auto killer = launch({QStringLiteral("/Kill")}, 30000);
    const QByteArray killerLog = finish(*killer);
    // The first copy has to end before the starts are counted, because its log is complete only
    // then.
    firstLog = finish(*first, firstLog);
    EXPECT_EQ(companionStarts({firstLog, secondLog, killerLog}), 1);
}

TEST_F(ProgramTest, KillInAnyCaseEndsTheRunningCopyThroughItsExitSequence) {
    // Every round reuses the same folders, so it also depends on the round before having released
    // the instance.
    for (const char* kill : {"/Kill", "/kill", "/KILL", "/kIlL"}) {
        SCOPED_TRACE(kill);
        auto running = launch({}, 30000);
        QByteArray log;
        ASSERT_TRUE(waitForOutput(*running, log, "instance: listening")) << log.toStdString();

        auto killer = launch({QString::fromLatin1(kill)}, 30000);
        const QByteArray killerLog = finish(*killer);
        EXPECT_TRUE(killerLog.contains("handed kill")) << killerLog.toStdString();
        EXPECT_FALSE(killerLog.contains("instance: running")) << killerLog.toStdString();

        log = finish(*running, log);
        // indexOf gives -1 for a missing line. With received at 0 or more, the rising chain below
        // also proves that each later step is present: a missing hide step, for example, fails
        // received < hide.
        const qsizetype received = log.indexOf("instance: received kill");
        const qsizetype hide = log.indexOf("exit step: hide main window");
        const qsizetype release = log.indexOf("exit step: release instance");
        const qsizetype threads = log.indexOf("exit step: stop device threads");
        const qsizetype freeConfig = log.indexOf("exit step: free configuration");
        const qsizetype end = log.indexOf("exit step: end main dialog");
        EXPECT_GE(received, 0) << log.toStdString();
        EXPECT_TRUE(received < hide && hide < release && release < threads &&
                    threads < freeConfig && freeConfig < end)
            << log.toStdString();
        EXPECT_EQ(log.count("exit step: hide main window"), 1);
        EXPECT_FALSE(QFileInfo::exists(path("rt/PL62J09B-QV71T.lock")));
    }
}

// With no copy to end, /Kill must not stop this one from starting. The value autoOpenDone 1 comes
// with /Start; the plain launch in the next test logs 0.
TEST_F(ProgramTest, StartThenKillWithNothingRunningStartsAsAStartStart) {
    auto process = launch({QStringLiteral("/Start"), QStringLiteral("/Kill")}, 1500);
    const QByteArray log = finish(*process);
    EXPECT_TRUE(log.contains("instance: listening")) << log.toStdString();
    EXPECT_TRUE(log.contains("instance: running, autoOpenDone 1")) << log.toStdString();
    EXPECT_TRUE(log.contains("exit step: end main dialog")) << log.toStdString();
    EXPECT_EQ(companionStarts({log}), 1);
}

TEST_F(ProgramTest, LockOfACrashedCopyDoesNotBlockTheNextStart) {
    auto crashed = launch({}, 30000);
    QByteArray crashedLog;
    ASSERT_TRUE(waitForOutput(*crashed, crashedLog, "instance: listening"))
        << crashedLog.toStdString();
    // On Unix this sends SIGKILL, which cannot be handled, so no exit step runs and the lock file
    // stays behind. finish is not used here because it demands a normal exit.
    crashed->kill();
    ASSERT_TRUE(crashed->waitForFinished(kStartTimeoutMs));
    ASSERT_TRUE(QFileInfo::exists(path("rt/PL62J09B-QV71T.lock")));

    auto next = launch({}, 1500);
    const QByteArray log = finish(*next);
    EXPECT_TRUE(log.contains("instance: listening")) << log.toStdString();
    EXPECT_TRUE(log.contains("instance: running, autoOpenDone 0")) << log.toStdString();
    EXPECT_FALSE(log.contains("handed open")) << log.toStdString();
}

TEST_F(ProgramTest, FirstStartChoosesTheLanguageFromTheLocaleAndKeepsIt) {
    auto process = launchWithLocale(QStringLiteral("zh_CN.UTF-8"));
    finish(*process);
    // Opened by its path because XDG_CONFIG_HOME is set for the launched copies only, not for the
    // test process.
    const QSettings appKey(path("config") + QStringLiteral("/QV71T RurarIZE Keyboard.conf"),
                           QSettings::IniFormat);
    EXPECT_EQ(appKey.value(QStringLiteral("dwLanguageId")).toString(), QStringLiteral("2052"));
    // A later start on another locale keeps the choice.
    finish(*launchWithLocale(QStringLiteral("de_DE.UTF-8")));
    const QSettings again(path("config") + QStringLiteral("/QV71T RurarIZE Keyboard.conf"),
                          QSettings::IniFormat);
    EXPECT_EQ(again.value(QStringLiteral("dwLanguageId")).toString(), QStringLiteral("2052"));
}

TEST_F(ProgramTest, FirstStartSeedsTheUserFolderAndLaterStartsKeepIt) {
    const QByteArray seed("lighting template 3\n");
    QFile::remove(path("prog/Skins/UserDengColor_3.userd")); // a link to the build's file
    writeFile(path("prog/Skins/UserDengColor_3.userd"), seed);
    finish(*launch({}, 1000));
    const QString folder = path("data") + QStringLiteral("/QV71T RurarIZE Keyboard/");
    // One template, number 3, must appear unchanged as the three user files 0, 1 and 2.
    for (int i = 0; i < 3; ++i) {
        QFile file(folder + QStringLiteral("UserDengColor_%1.userd").arg(i));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << i;
        EXPECT_EQ(file.readAll(), seed) << i;
    }
    // The deleted file must stay away after the next start: seeding belongs to the first start and
    // does not fill gaps later.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("UserDengColor_1.userd")));
    finish(*launch({}, 1000));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("UserDengColor_1.userd")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("UserDengColor_0.userd")));
}

TEST_F(ProgramTest, MissingSkinPictureEndsWithAClearMessageBeforeAnyWindow) {
    for (const char* picture : {"main_over.jpg", "jdt7.bmp", "Main.ini"}) {
        SCOPED_TRACE(picture);
        const QString file = path("prog/Skins/") + QString::fromLatin1(picture);
        const QString aside = file + QStringLiteral(".aside");
        // Renaming moves only the name in this test's folder; the build's file keeps its own. The
        // name is put back below so that each round lacks just one file.
        ASSERT_TRUE(QFile::rename(file, aside));
        auto process = launch({}, 60000);
        // The exit delay of 60000 ms is beyond this wait, so a copy that came up in spite of the
        // missing file would fail here.
        ASSERT_TRUE(process->waitForFinished(kStartTimeoutMs));
        const QByteArray output = process->readAll();
        EXPECT_NE(process->exitCode(), 0);
        EXPECT_TRUE(output.contains("skin pictures could not be loaded")) << output.toStdString();
        // The message must name the missing picture; Main.ini is exempt, and for it the general
        // text checked above is enough.
        EXPECT_TRUE(output.contains(picture) || QByteArray(picture) == "Main.ini")
            << output.toStdString();
        ASSERT_TRUE(QFile::rename(aside, file));
    }
}

} // namespace
