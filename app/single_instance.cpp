#include "app/single_instance.h"

#include "app/app_log.h"
#include "app/command_line.h"
#include "app/companion_program.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>

namespace qv71t::app {
namespace {

// A copy that holds the lock may still be starting up: its channel is tried
// for this long before this copy goes on without it.
constexpr int kHandOverWaitMs = 2000;
constexpr int kHandOverRetryMs = 100;

} // namespace

InstanceDecision runInstanceCheck(const QStringList& arguments, AppState& state,
                                  const InstanceOps& ops) {
    state.autoOpenDone.store(0);
    for (const Switch s : parseSwitches(arguments)) {
        if (s == Switch::Kill) {
            if (ops.deliverToRunning && ops.deliverToRunning(InstanceRequest::Kill)) {
                qCInfo(lcApp) << "instance: handed kill to the running copy";
                return InstanceDecision::HandedOver;
            }
        } else {
            state.autoOpenDone.store(1);
        }
    }
    LockResult lock = ops.acquireLock ? ops.acquireLock() : LockResult::Unavailable;
    if (lock == LockResult::HeldByOther) {
        if (ops.deliverToRunning && ops.deliverToRunning(InstanceRequest::Open)) {
            qCInfo(lcApp) << "instance: handed open to the running copy";
            return InstanceDecision::HandedOver;
        }
        // The holder may have ended (or only probed the lock) meanwhile.
        lock = ops.acquireLock();
        if (lock != LockResult::Acquired) {
            qCWarning(lcApp)
                << "instance: the lock is held but no running copy answers; starting anyway";
        }
    }
    if (lock == LockResult::Acquired && ops.becomeRunning) {
        ops.becomeRunning();
    }
    qCInfo(lcApp) << "instance: running, autoOpenDone" << state.autoOpenDone.load();
    if (ops.startCompanion) {
        ops.startCompanion();
    }
    return InstanceDecision::Run;
}

SingleInstance::SingleInstance(QString runtimeDir) : runtimeDir_(std::move(runtimeDir)) {}

SingleInstance::~SingleInstance() {
    release();
}

InstanceOps SingleInstance::ops(const QString& companionPath) {
    InstanceOps ops;
    ops.deliverToRunning = [this](InstanceRequest request) { return deliverToRunning(request); };
    ops.acquireLock = [this] { return acquireLock(); };
    ops.becomeRunning = [this] { listen(); };
    ops.startCompanion = [companionPath] { startCompanionProgram(companionPath); };
    return ops;
}

LockResult SingleInstance::acquireLock() {
    if (runtimeDir_.isEmpty() || !QDir().mkpath(runtimeDir_)) {
        qCWarning(lcApp) << "instance: no runtime folder for the instance lock";
        return LockResult::Unavailable;
    }
    lock_ = std::make_unique<QLockFile>(instanceLockPath(runtimeDir_));
    // The lock lasts the whole run: never stale by age. A lock whose process
    // has died is stale and is taken over by tryLock.
    lock_->setStaleLockTime(0);
    if (lock_->tryLock(0)) {
        return LockResult::Acquired;
    }
    const QLockFile::LockError error = lock_->error();
    lock_.reset();
    if (error == QLockFile::LockFailedError) {
        return LockResult::HeldByOther;
    }
    qCWarning(lcApp) << "instance: cannot take the instance lock, error" << error;
    return LockResult::Unavailable;
}

bool SingleInstance::listen() {
    if (!holdsLock()) {
        return false;
    }
    return server_.listen(instanceSocketPath(runtimeDir_));
}

bool SingleInstance::deliverToRunning(InstanceRequest request) const {
    if (runtimeDir_.isEmpty()) {
        return false;
    }
    const QString socket = instanceSocketPath(runtimeDir_);
    const QString lockPath = instanceLockPath(runtimeDir_);
    QDeadlineTimer deadline(kHandOverWaitMs);
    while (true) {
        if (sendToRunningInstance(socket, request, kHandOverRetryMs)) {
            return true;
        }
        // Keep trying only while some live copy holds the lock: it may be
        // between taking the lock and listening.
        QLockFile probe(lockPath);
        probe.setStaleLockTime(0);
        if (probe.tryLock(0)) {
            probe.unlock();
            return false;
        }
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(kHandOverRetryMs);
    }
}

void SingleInstance::release() {
    server_.close();
    if (lock_) {
        lock_->unlock();
        lock_.reset();
    }
}

bool SingleInstance::holdsLock() const {
    return lock_ && lock_->isLocked();
}

} // namespace qv71t::app
