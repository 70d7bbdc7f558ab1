#include "ui/main/keyboard_session.h"

#include <QPointer>

namespace qv71t::ui {

KeyboardSession::KeyboardSession(KeyboardSessionServices services, QObject* parent)
    : QObject(parent), services_(services),
      lightingQueue_(services.lighting, services.deferredLighting, services.keyboardLighting,
                     worker_) {
    connect(&lightingQueue_, &LightingQueue::busyChanged, this, &KeyboardSession::busyChanged);
    connect(&worker_, &DeviceWorker::started, this, [this] { emit busyChanged(true); });
    connect(&worker_, &DeviceWorker::idle, this, [this] { emit busyChanged(false); });
}

KeyboardSession::~KeyboardSession() {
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
            done.switched = sync->activeProfile() == profile || sync->switchProfile(profile) == 1;
            done.active = sync->activeProfile();
            return done;
        },
        [this, profile](Switch done) {
            emit profileSwitched(profile, done.switched, done.active);
        });
}

void KeyboardSession::switchToActiveProfile(std::function<void(bool)> done) {
    model::ProfileSync* sync = &services_.sync;
    worker_.run(
        [sync] {
            const int active = sync->activeProfile();
            return active >= 0 && active < model::kProfileCount && sync->switchProfile(active) == 1;
        },
        [done = std::move(done)](bool switched) {
            if (done) {
                done(switched);
            }
        });
}

void KeyboardSession::apply(bool hideAfter) {
    model::ProfileSync* sync = &services_.sync;
    worker_.run([sync] { return sync->applyPendingChanges(); },
                [this, hideAfter](bool ok) { emit applied(ok, hideAfter); });
}

void KeyboardSession::readKeyboard(bool replace, bool loadedBefore) {
    struct Read {
        int active = -1;
        bool loaded = false;
    };
    model::ProfileSync* sync = &services_.sync;
    worker_.run(
        [sync, replace, loadedBefore] {
            Read read{-1, loadedBefore};
            sync->forgetActiveProfile();
            if (replace) {
                sync->syncFromKeyboard();
                read.loaded = sync->configurationLoaded();
            }
            read.active = sync->activeProfile();
            return read;
        },
        [this](Read read) { emit keyboardRead(read.active, read.loaded); });
}

} // namespace qv71t::ui
