// The configurator as a user starts it, against the simulated keyboard: both
// run as real processes (the configurator on the offscreen platform, with its
// own data, settings and runtime folders).
//
//   StartToFirstPaint  time from starting the program to its first painted main window
//   IdleWithKeyboard   CPU used over 10 s idle with the keyboard connected (percent of
//                      one core) and the memory it holds (PSS, MB)
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kWaitMs = 60000;
constexpr int kIdleSeconds = 10;

QString program(const char* name) {
    return QStringLiteral(QV71T_OUTPUT_DIR "/") + QString::fromLatin1(name);
}

// Reads `process`'s output into `log` until it holds `text`.
bool waitForLine(QProcess& process, QByteArray& log, const char* text) {
    QDeadlineTimer deadline(kWaitMs);
    while (!log.contains(text)) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning) {
            return false;
        }
        process.waitForReadyRead(20);
        log += process.readAll();
    }
    return true;
}

// A simulated keyboard and the folders of one configurator run.
class Session {
public:
    Session() {
        for (const char* dir : {"vhid", "rt", "data", "config"}) {
            QDir(root.path()).mkpath(QString::fromLatin1(dir));
        }
        QFile::setPermissions(root.filePath(QStringLiteral("rt")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        sim.setProcessChannelMode(QProcess::MergedChannels);
        sim.start(program("qv71t-sim"),
                  {QStringLiteral("--dir"), root.filePath(QStringLiteral("vhid"))});
        QByteArray simLog;
        ready = waitForLine(sim, simLog, "ready");
    }
    ~Session() {
        stopApp();
        sim.kill();
        sim.waitForFinished();
    }

    void startApp() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qv71t.app.info=true"));
        env.insert(QStringLiteral("QV71T_VHID_DIR"), root.filePath(QStringLiteral("vhid")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("rt")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        app = std::make_unique<QProcess>();
        app->setProcessEnvironment(env);
        app->setProcessChannelMode(QProcess::MergedChannels);
        log.clear();
        app->start(program("qv71t-keyboard"), {});
    }
    void stopApp() {
        if (app && app->state() != QProcess::NotRunning) {
            app->terminate(); // SIGTERM: the orderly exit
            if (!app->waitForFinished(kWaitMs)) {
                app->kill();
                app->waitForFinished();
            }
        }
        app.reset();
    }

    QTemporaryDir root;
    QProcess sim;
    bool ready = false;
    std::unique_ptr<QProcess> app;
    QByteArray log;
};

// User plus system CPU time of `pid`, in seconds.
double cpuSeconds(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray line = stat.readAll();
    // Fields after the command name, which may hold spaces: state is field 3.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble(); // utime, stime
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Proportional set size of `pid`, in MB.
double pssMegabytes(qint64 pid) {
    QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!rollup.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : rollup.readAll().split('\n')) {
        if (line.startsWith("Pss:")) {
            return line.mid(4).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return -1;
}

void StartToFirstPaint(benchmark::State& state) {
    Session session;
    if (!session.ready) {
        state.SkipWithError("the simulated keyboard did not start");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        session.startApp();
        if (!waitForLine(*session.app, session.log, "main window painted")) {
            state.SkipWithError("the main window was never painted");
            return;
        }
        state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        session.stopApp();
    }
}
BENCHMARK(StartToFirstPaint)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void IdleWithKeyboard(benchmark::State& state) {
    Session session;
    if (!session.ready) {
        state.SkipWithError("the simulated keyboard did not start");
        return;
    }
    session.startApp();
    if (!waitForLine(*session.app, session.log, "main window shows profile")) {
        state.SkipWithError("the keyboard was never read");
        return;
    }
    const qint64 pid = session.app->processId();
    for (auto _ : state) {
        const double before = cpuSeconds(pid);
        QThread::sleep(kIdleSeconds); // the program is left alone: this is what is measured
        const double after = cpuSeconds(pid);
        state.SetIterationTime(kIdleSeconds);
        state.counters["cpu_percent_of_core"] = (after - before) / kIdleSeconds * 100.0;
        state.counters["pss_MB"] = pssMegabytes(pid);
    }
}
BENCHMARK(IdleWithKeyboard)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
