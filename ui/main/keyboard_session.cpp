/*
 * Turns the window's requests into jobs for the device worker: the first function of a job works
 * with the keyboard through the profile sync, the second takes its result and emits a signal or
 * calls the caller's callback. The first functions capture pointers and values instead of the
 * session. The read job is the exception, since it collects its request from waitingRead_ when it
 * starts.
 */
#include "ui/main/keyboard_session.h"

#include <QPointer>
#include <utility>

namespace qv71t::ui {

// lightingQueue_ takes a reference to worker_, so worker_ has to stay declared before it in the
// class.
KeyboardSession::KeyboardSession(KeyboardSessionServices services, QObject* parent)
    : QObject(parent), services_(services),
      lightingQueue_(services.lighting, services.deferredLighting, services.keyboardLighting,
                     worker_) {
    connect(&lightingQueue_, &LightingQueue::busyChanged, this, &KeyboardSession::busyChanged);
    // Nothing merges the queue's and the worker's signals, so a receiver has to count the trues
    // and falses instead of keeping the last value.
    connect(&worker_, &DeviceWorker::started, this, [this] { emit busyChanged(true); });
    connect(&worker_, &DeviceWorker::idle, this, [this] { emit busyChanged(false); });
}

KeyboardSession::~KeyboardSession() {
    // Jobs end here while lightingQueue_, which is destroyed before worker_, is still whole.
    stop();
}

void KeyboardSession::switchProfile(int profile) {
    struct Switch {
        bool switched = false;
        int active = -1;
    };
    model::ProfileSync* sync = &services_.sync;
    worker_.run(
        [sync, profile] {
            Switch done;
            // A profile that is already active counts as switched without a write; otherwise only
            // the result 1 does.
            done.switched = sync->activeProfile() == profile || sync->switchProfile(profile) == 1;
            done.active = sync->activeProfile();
            return done;
        },
        [this, profile](Switch done) {
            emit profileSwitched(profile, done.switched, done.active);
        });
}

void KeyboardSession::switchToActiveProfile(std::function<void(bool)> done) {
    struct Switch {
        bool switched = false;
        bool movedElsewhere = false;
    };
    model::ProfileSync* sync = &services_.sync;
    worker_.run(
        [sync] {
            Switch outcome;
            // Another program may have switched the keyboard since its profile
            // was read here: writing the one remembered would undo that unasked.
            const int remembered = sync->activeProfile();
            // Forgetting makes the next call ask afresh. If 0 was remembered and 2 comes back, the
            // job ends without a write; if -1 comes back, it goes on and reports switched false.
            sync->forgetActiveProfile();
            const int active = sync->activeProfile();
            if (active >= 0 && active != remembered) {
                outcome.movedElsewhere = true;
                return outcome;
            }
            // Unlike switchProfile(), this calls the sync's switch although the profile is already
            // active.
            outcome.switched =
                active >= 0 && active < model::kProfileCount && sync->switchProfile(active) == 1;
            return outcome;
        },
        [this, done = std::move(done)](Switch outcome) {
            // The signal goes out before the callback, so its direct receivers know of the change
            // when done(false) runs.
            if (outcome.movedElsewhere) {
                emit activeProfileChangedElsewhere();
            }
            if (done) {
                done(outcome.switched);
            }
        });
}

void KeyboardSession::setActiveProfileOnly(int profile, std::function<void(int)> done) {
    model::ProfileSync* sync = &services_.sync;
    worker_.run(
        [sync, profile] {
            sync->setActiveProfile(profile);
            return sync->activeProfile();
        },
        [done = std::move(done)](int active) {
            if (done)
                done(active);
        });
}

void KeyboardSession::apply(bool hideAfter) {
    model::ProfileSync* sync = &services_.sync;
    worker_.run([sync] { return sync->applyPendingChanges(); },
                [this, hideAfter](bool ok) { emit applied(ok, hideAfter); });
}

void KeyboardSession::probe(std::function<void(bool)> done) {
    // Copied so that the job does not reach into services_; an empty function counts as no answer.
    const std::function<bool()> ask = services_.probeKeyboard;
    worker_.run([ask] { return ask && ask(); },
                [done = std::move(done)](bool answered) {
                    if (done)
                        done(answered);
                });
}

bool KeyboardSession::readWaiting() const {
    const std::scoped_lock lock(readMutex_);
    return waitingRead_.waiting;
}

void KeyboardSession::readKeyboard(bool replace, bool loadedBefore) {
    struct Read {
        int active = -1;
        bool loaded = false;
    };
    {
        const std::scoped_lock lock(readMutex_);
        const bool joins = waitingRead_.waiting;
        // A waiting request for replacement is kept: true joined by false stays true. loadedBefore
        // is taken from the latest caller.
        waitingRead_.replace = (joins && waitingRead_.replace) || replace;
        waitingRead_.loadedBefore = loadedBefore;
        waitingRead_.waiting = true;
        if (joins) {
            return;
        }
    }
    model::ProfileSync* sync = &services_.sync;
    // The job runs before the worker is joined, which happens before this
    // session's members go: `this` outlives it.
    worker_.run(
        [this, sync] {
            WaitingRead asked;
            {
                const std::scoped_lock lock(readMutex_);
                // Taking the request also clears the waiting flag, so a read asked for from now on
                // queues its own job instead of joining one already under way.
                asked = std::exchange(waitingRead_, WaitingRead{});
            }
            Read read{-1, asked.loadedBefore};
            sync->forgetActiveProfile();
            if (asked.replace) {
                sync->syncFromKeyboard();
                read.loaded = sync->configurationLoaded();
            }
            read.active = sync->activeProfile();
            return read;
        },
        [this](Read read) { emit keyboardRead(read.active, read.loaded); });
}

} // namespace qv71t::ui
