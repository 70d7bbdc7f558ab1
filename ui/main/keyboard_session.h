// The main window's keyboard work: every job that talks to the keyboard runs
// on the one device worker (showing a profile, Apply, reading the keyboard,
// the lighting's reads and writes), and its outcome comes back as a signal on
// the user-interface thread. The window asks and shows; it never waits.
#pragma once

#include "model/lighting/lighting_batch.h"
#include "model/lighting/lighting_model.h"
#include "model/profile_sync.h"
#include "ui/jobs/device_worker.h"
#include "ui/main/lighting_queue.h"

#include <QObject>
#include <functional>
#include <mutex>

namespace qv71t::ui {

struct KeyboardSessionServices {
    model::ProfileSync& sync;
    // The lighting model writes through `deferredLighting`; `keyboardLighting`
    // reaches the keyboard (on the worker only).
    model::LightingModel& lighting;
    model::DeferredLightingLink& deferredLighting;
    model::LightingLink& keyboardLighting;
    // Switches the keyboard into its update mode; true when it took the command.
    std::function<bool()> enterUpdateMode;
    // Asks the keyboard one short question (its device information); true
    // when it answered. The window's retry while the keyboard is silent.
    std::function<bool()> probeKeyboard;
};

class KeyboardSession final : public QObject {
    Q_OBJECT
public:
    explicit KeyboardSession(KeyboardSessionServices services, QObject* parent = nullptr);
    ~KeyboardSession() override; // stop()

    [[nodiscard]] DeviceWorker& worker() { return worker_; }
    [[nodiscard]] LightingQueue& lighting() { return lightingQueue_; }
    // Ends the worker: the running job finishes, queued ones are dropped.
    void stop() { worker_.stop(); }

    // Makes `profile` (0-2) the keyboard's active one: profileSwitched.
    void switchProfile(int profile);
    // Switches to the keyboard's active profile (the lighting view edits it);
    // `done(switched)` on the user-interface thread. When another program has
    // switched the keyboard meanwhile, nothing is written: `done(false)` and
    // activeProfileChangedElsewhere.
    void switchToActiveProfile(std::function<void(bool switched)> done);
    // Makes `profile` (0-2) the keyboard's active one and writes nothing else:
    // unapplied edits stay unapplied, since another program asked, not the
    // user. `done(active)`: the keyboard's active profile afterwards (-1 when
    // unknown), on the user-interface thread.
    void setActiveProfileOnly(int profile, std::function<void(int active)> done);
    // Writes the pending key changes: applied.
    void apply(bool hideAfter);
    // Reads which profile is active and, with `replace`, the whole key
    // configuration: keyboardRead. `loadedBefore` is reported when not replaced.
    // A read asked for while another still waits for the worker joins that one
    // (which then also replaces when either asked to): a burst of "read
    // everything again" notifications reads the keyboard once, not once each.
    void readKeyboard(bool replace, bool loadedBefore);
    // One short question to a keyboard that went silent: `done(answered)` on
    // the user-interface thread.
    void probe(std::function<void(bool answered)> done);
    // A read is queued and has not begun: a new one would join it.
    [[nodiscard]] bool readWaiting() const;
    // The update dialog's port: keyboard work, so on the worker only.
    [[nodiscard]] bool enterUpdateMode() const {
        return services_.enterUpdateMode && services_.enterUpdateMode();
    }

signals:
    // `switched`: the keyboard took the switch (false when refused or failed).
    // `activeProfile`: the keyboard's active profile afterwards (read again
    // after a failure; -1 when unknown).
    void profileSwitched(int profile, bool switched, int activeProfile);
    void applied(bool ok, bool hideAfter);
    // `activeProfile` -1 when unknown; `loaded`: the configuration is loaded.
    void keyboardRead(int activeProfile, bool loaded);
    // The keyboard is on another profile than the one read last: someone else
    // switched it. The window reads the keyboard again to show that.
    void activeProfileChangedElsewhere();
    // Keyboard work began or ended: any job on the worker (the window's, its
    // dialogs' and side functions'), or lighting writes wanted; every true is
    // followed by one false.
    void busyChanged(bool busy);

private:
    // The read queued on the worker and not yet begun.
    struct WaitingRead {
        bool waiting = false;
        bool replace = false;
        bool loadedBefore = false;
    };

    KeyboardSessionServices services_;
    mutable std::mutex readMutex_; // guards waitingRead_ (user-interface thread and worker)
    WaitingRead waitingRead_;
    DeviceWorker worker_;
    LightingQueue lightingQueue_;
};

} // namespace qv71t::ui
