// Runs qv71tctl and qv71t-sim as separate processes for black-box tests.
//
// Both programs are built into the folder that holds the test binary. Each test
// gets its own temporary folder as QV71T_VHID_DIR, so tests never see another
// test's keyboard (or a real one).
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv71t::cli::test {

QString programPath(const QString& name); // beside the running test binary

struct ProcessResult {
    int exitCode = -1;
    bool crashed = false; // ended by a signal or did not start
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs a program to its end (killed after `timeoutMs`) and collects its output.
ProcessResult runProgram(const QString& program, const QStringList& args,
                         const QProcessEnvironment& environment, int timeoutMs = 60000);

// Starts every program at once and collects each one's result once all ended
// (each killed after `timeoutMs`).
struct ProgramRun {
    QString program;
    QStringList args;
};
std::vector<ProcessResult> runTogether(const std::vector<ProgramRun>& runs,
                                       const QProcessEnvironment& environment,
                                       int timeoutMs = 60000);

// A temporary virtual HID folder plus, when started, a simulated keyboard serving it.
class VirtualHidFolder {
public:
    VirtualHidFolder();
    ~VirtualHidFolder();
    VirtualHidFolder(const VirtualHidFolder&) = delete;
    VirtualHidFolder& operator=(const VirtualHidFolder&) = delete;

    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }
    QString workFile(const QString& name) const { return work_.filePath(name); }

    // Starts qv71t-sim on this folder with extra options; waits until it says
    // "ready". False (with the simulator's stderr in `why`) on failure.
    bool startKeyboard(const QStringList& extraArgs, std::string* why = nullptr);
    void stopKeyboard();
    // One control command on the simulator's standard input; its answer line
    // ("ok ..." or "error ..."), empty when none came.
    std::string control(const std::string& line);
    // "dump AREA" as bytes; empty when the answer was not "ok <hex>".
    std::vector<std::uint8_t> dump(const std::string& area);
    // The command bytes (byte 1 of each output report) the keyboard received
    // since the last clear-traffic.
    std::vector<int> receivedCommands();

    // Environment for qv71tctl: QV71T_VHID_DIR and a private home for per-user data.
    QProcessEnvironment environment() const;
    // qv71tctl with that environment.
    ProcessResult ctl(const QStringList& args) const;
    // Several qv71tctl at the same time, one per argument list.
    std::vector<ProcessResult> ctlTogether(const std::vector<QStringList>& argLists) const;

private:
    QTemporaryDir dir_;
    QTemporaryDir work_; // files of the test and the fake home folder
    std::string readLine(int timeoutMs);

    std::unique_ptr<QProcess> sim_;
    QByteArray pending_; // simulator output not yet taken as lines
};

} // namespace qv71t::cli::test
