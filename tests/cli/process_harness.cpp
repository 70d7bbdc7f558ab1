#include "tests/cli/process_harness.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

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
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        result.timedOut = true;
        process.kill();
        process.waitForFinished(5000);
    }
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    result.crashed = result.crashed || process.exitStatus() != QProcess::NormalExit;
    result.exitCode = process.exitCode();
    return result;
}

VirtualHidFolder::VirtualHidFolder() = default;

VirtualHidFolder::~VirtualHidFolder() { stopKeyboard(); }

bool VirtualHidFolder::startKeyboard(const QStringList& extraArgs, std::string* why) {
    stopKeyboard();
    sim_ = std::make_unique<QProcess>();
    sim_->setProcessChannelMode(QProcess::SeparateChannels);
    sim_->start(programPath("qv71t-sim"), QStringList{"--dir", path()} + extraArgs);
    if (!sim_->waitForStarted(10000)) {
        if (why) *why = "qv71t-sim did not start: " + sim_->errorString().toStdString();
        sim_.reset();
        return false;
    }
    // The keyboard is there once both of its interfaces are.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        if (QDir(path()).entryList({"*.sock"}, QDir::System | QDir::Files).size() >= 2) return true;
        if (sim_->state() == QProcess::NotRunning) break;
        QThread::msleep(20);
    }
    if (why) *why = "qv71t-sim did not come up: " + sim_->readAllStandardError().toStdString();
    stopKeyboard();
    return false;
}

void VirtualHidFolder::stopKeyboard() {
    if (!sim_) return;
    if (sim_->state() != QProcess::NotRunning) {
        sim_->terminate();
        if (!sim_->waitForFinished(10000)) {
            sim_->kill();
            sim_->waitForFinished(5000);
        }
    }
    sim_.reset();
}

QProcessEnvironment VirtualHidFolder::environment() const {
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
