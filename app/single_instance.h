// Single running copy per user: the instance check at start, with the
// "/Kill" and "/Start" switches, the instance lock and the hand-over of
// "open" and "kill" to the running copy.
#pragma once

#include "app/app_state.h"
#include "app/instance_channel.h"

#include <QLockFile>
#include <QStringList>
#include <functional>
#include <memory>

namespace qv71t::app {

enum class LockResult {
    Acquired,    // this copy is the running one
    HeldByOther, // a live process holds it
    Unavailable, // no lock could be taken (no runtime folder, I/O error)
};

// What the instance check needs from the system; SingleInstance gives the
// real ones, tests give their own.
struct InstanceOps {
    // Hands the request to a running copy; false when none was reached.
    std::function<bool(InstanceRequest)> deliverToRunning;
    std::function<LockResult()> acquireLock;
    // Called when this copy goes on as the running one.
    std::function<void()> becomeRunning;
    std::function<void()> startCompanion;
};

enum class InstanceDecision {
    Run,        // go on starting
    HandedOver, // the running copy was told to open or exit: end with code 0
};

// The check, in order: each "/Kill" hands "kill" to a running copy if there is
// one (and this copy ends); each "/Start" sets autoOpenDone. Then the lock:
// if another copy holds it and answers, it is told to open and this copy
// ends; otherwise this copy runs and starts the companion program.
InstanceDecision runInstanceCheck(const QStringList& arguments, AppState& state,
                                  const InstanceOps& ops);

// The real lock and channel, both in the user's private runtime folder.
class SingleInstance {
public:
    explicit SingleInstance(QString runtimeDir);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // The operations of runInstanceCheck; `companionPath` is started when
    // this copy runs.
    InstanceOps ops(const QString& companionPath);

    LockResult acquireLock();
    // Starts listening for requests of later copies (only with the lock).
    bool listen();
    bool deliverToRunning(InstanceRequest request) const;
    // Stops listening and gives the lock up (exit sequence).
    void release();

    [[nodiscard]] bool holdsLock() const;
    [[nodiscard]] InstanceServer& server() { return server_; }

private:
    QString runtimeDir_;
    std::unique_ptr<QLockFile> lock_;
    InstanceServer server_;
};

} // namespace qv71t::app
