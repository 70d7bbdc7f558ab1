/*
 * Runs child programs through QProcess, either one to its end or several side by side, and keeps a
 * long-lived simulator child that is driven by lines on its standard input and output. control()
 * sends a line, and readLine() cuts the answer out of pending_, a buffer that dump() and
 * receivedCommands() draw on too. qv71tctl runs in an environment that names the folder the
 * simulator was started on, which is how the two meet. The simulator calls need a successful
 * startKeyboard() first and give empty results without one.
 */
#include "tests/cli/process_harness.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <algorithm>

namespace qv71t::cli::test {

QString programPath(const QString& name) {
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

ProcessResult runProgram(const QString& program, const QStringList& args,
                         const QProcessEnvironment& environment, int timeoutMs) {
    ProcessResult result;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    if (!process.waitForStarted(timeoutMs)) {
        result.crashed = true;
        result.err = process.errorString().toStdString();
        return result;
    }
    // End of input for the child: a program that reads standard input ends instead of waiting for
    // the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        result.timedOut = true;
        process.kill();
        // The second wait lets the killed child be collected, so its output and exit status can be
        // read below. A child that was killed normally ends up with both timedOut and crashed set.
        process.waitForFinished(5000);
    }
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    result.crashed = result.crashed || process.exitStatus() != QProcess::NormalExit;
    result.exitCode = process.exitCode();
    return result;
}

std::vector<ProcessResult> runTogether(const std::vector<ProgramRun>& runs,
                                       const QProcessEnvironment& environment, int timeoutMs) {
    std::vector<std::unique_ptr<QProcess>> processes;
    // Sized before anything starts, so results[i] belongs to runs[i] even when a program in
    // between fails to start.
    std::vector<ProcessResult> results(runs.size());
    for (const ProgramRun& run : runs) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->start(run.program, run.args);
        processes.push_back(std::move(process));
    }
    // One deadline covers both loops, so the time limit is shared by all programs rather than
    // granted to each in turn. Once it has passed, remainingTime() is 0 and the floor of 1 ms
    // still gives each remaining program a brief wait.
    const QDeadlineTimer deadline(timeoutMs);
    for (std::size_t i = 0; i < processes.size(); ++i) {
        QProcess& process = *processes[i];
        ProcessResult& result = results[i];
        if (!process.waitForStarted(
                static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
            result.crashed = true;
            result.err = process.errorString().toStdString();
            continue;
        }
        process.closeWriteChannel();
    }
    for (std::size_t i = 0; i < processes.size(); ++i) {
        QProcess& process = *processes[i];
        ProcessResult& result = results[i];
        // Its err already holds the reason it did not start; reading the empty channels would
        // overwrite that.
        if (result.crashed)
            continue;
        if (!process.waitForFinished(
                static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
            result.timedOut = true;
            process.kill();
            process.waitForFinished(5000);
        }
        result.out = process.readAllStandardOutput().toStdString();
        result.err = process.readAllStandardError().toStdString();
        result.crashed = process.exitStatus() != QProcess::NormalExit;
        result.exitCode = process.exitCode();
    }
    return results;
}

VirtualHidFolder::VirtualHidFolder() = default;

VirtualHidFolder::~VirtualHidFolder() {
    // Asks the simulator to end and waits for it, before the members' destructors remove the
    // temporary folders.
    stopKeyboard();
}

bool VirtualHidFolder::startKeyboard(const QStringList& extraArgs, std::string* why) {
    stopKeyboard();
    sim_ = std::make_unique<QProcess>();
    sim_->setProcessChannelMode(QProcess::SeparateChannels);
    sim_->start(programPath("qv71t-sim"), QStringList{"--dir", path()} + extraArgs);
    if (!sim_->waitForStarted(10000)) {
        if (why)
            *why = "qv71t-sim did not start: " + sim_->errorString().toStdString();
        sim_.reset();
        return false;
    }
    // Output left from an earlier simulator would otherwise be taken for this one's first line.
    pending_.clear();
    const std::string first = readLine(30000);
    // rfind with position 0 looks at the start only, so this is a "starts with" test. An empty
    // line, from a timeout or an early exit, fails it.
    if (first.rfind("ready", 0) == 0)
        return true;
    if (why)
        *why = "qv71t-sim did not come up: " + first + sim_->readAllStandardError().toStdString();
    stopKeyboard();
    return false;
}

std::string VirtualHidFolder::readLine(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        // One read may bring half a line or several. With "ok 2\nin 01" buffered, this call
        // returns "ok 2" and "in 01" stays until its newline arrives.
        const qsizetype end = pending_.indexOf('\n');
        if (end >= 0) {
            std::string line = pending_.left(end).toStdString();
            pending_.remove(0, end + 1);
            return line;
        }
        // Checked after the buffer, so complete lines already received are still handed out when
        // the process has ended. The empty result also stands for a blank line.
        if (!sim_ || deadline.hasExpired() || sim_->state() == QProcess::NotRunning)
            return {};
        sim_->waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        pending_ += sim_->readAllStandardOutput();
    }
}

std::string VirtualHidFolder::control(const std::string& line) {
    if (!sim_)
        return {};
    sim_->write(QByteArray::fromStdString(line + "\n"));
    sim_->waitForBytesWritten(5000);
    std::string answer;
    // Skips lines that are no answer, such as leftovers of an earlier reply, and gives up at the
    // first empty one.
    do {
        answer = readLine(30000);
    } while (!answer.empty() && answer.rfind("ok", 0) != 0 && answer.rfind("error", 0) != 0);
    return answer;
}

std::vector<std::uint8_t> VirtualHidFolder::dump(const std::string& area) {
    const std::string answer = control("dump " + area);
    if (answer.rfind("ok ", 0) != 0)
        return {};
    // Drops "ok " and decodes the rest: "ok 0aff" gives the two bytes 0x0a and 0xff.
    const QByteArray bytes = QByteArray::fromHex(QByteArray::fromStdString(answer.substr(3)));
    return {bytes.begin(), bytes.end()};
}

std::vector<int> VirtualHidFolder::receivedCommands() {
    std::vector<int> commands;
    const std::string answer = control("traffic");
    if (answer.rfind("ok ", 0) != 0)
        return commands;
    const int count = std::stoi(answer.substr(3));
    // The answer "ok N" is followed by N lines. Each is read, even when it is skipped below,
    // because a line left behind would turn up in the reply to the next command.
    for (int i = 0; i < count; ++i) {
        // "in <hex>" lines are the reports the keyboard received.
        const std::string line = readLine(30000);
        if (line.rfind("in ", 0) != 0)
            continue;
        const std::string hex = line.substr(3, 4);
        // Hex digits 2 and 3 are byte 1 of the report: "in 0a1b" gives 0x1b, which is 27.
        if (hex.size() == 4)
            commands.push_back(std::stoi(hex.substr(2, 2), nullptr, 16));
    }
    return commands;
}

void VirtualHidFolder::stopKeyboard() {
    if (!sim_)
        return;
    if (sim_->state() != QProcess::NotRunning) {
        sim_->terminate();
        if (!sim_->waitForFinished(10000)) {
            sim_->kill();
            sim_->waitForFinished(5000);
        }
    }
    // Without the process object control() returns at once, and stopping again does nothing.
    sim_.reset();
}

QProcessEnvironment VirtualHidFolder::environment() const {
    // Starts from the caller's environment, so the search paths a program needs to run are kept.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QV71T_VHID_DIR", path());
    // Per-user data (the working copy file) goes to the test's own folder.
    environment.insert("HOME", work_.path());
    environment.insert("XDG_DATA_HOME", work_.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", work_.filePath("config"));
    return environment;
}

ProcessResult VirtualHidFolder::ctl(const QStringList& args) const {
    return runProgram(programPath("qv71tctl"), args, environment());
}

} // namespace qv71t::cli::test

namespace qv71t::cli::test {

std::vector<ProcessResult>
VirtualHidFolder::ctlTogether(const std::vector<QStringList>& argLists) const {
    // Filled in the order of argLists, so the result at index i belongs to the argument list at
    // index i.
    std::vector<ProgramRun> runs;
    for (const QStringList& args : argLists)
        runs.push_back({programPath("qv71tctl"), args});
    return runTogether(runs, environment());
}

} // namespace qv71t::cli::test
