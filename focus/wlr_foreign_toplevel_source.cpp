/*
 * Follows the focused window through wlroots' foreign-toplevel protocol on a Wayland connection of
 * its own. connect() binds the manager and gathers the open windows in two round trips; start()
 * then watches the socket, and readEvents() dispatches what arrives to the listener functions
 * below. These collect a window's changes as pending values until "done" and mark the source as
 * changed, after which reportIfChanged() picks the activated window and passes its class to the
 * gate. Once the connection or the manager is lost, broken_ stops the reading and reporting.
 */
#include "focus/wlr_foreign_toplevel_source.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <QLoggingCategory>
#include <algorithm>
#include <cstring>
#include <wayland-client.h>

namespace qv71t::focus {
namespace {

Q_LOGGING_CATEGORY(lcWlr, "qv71t.appprofiles.focus", QtInfoMsg)

constexpr std::uint32_t kManagerVersion = 3;

using Toplevel = WlrForeignToplevelSource::Toplevel;

Toplevel* toplevelOf(void* data) {
    return static_cast<Toplevel*>(data);
}

// Wayland strings are UTF-8 by the protocol; a damaged one reads with
// replacement characters and is then checked like any report.
QString fromWire(const char* text) {
    return text != nullptr ? QString::fromUtf8(text, static_cast<qsizetype>(std::strlen(text)))
                           : QString();
}

void onTitle(void* data, zwlr_foreign_toplevel_handle_v1* /*handle*/, const char* title) {
    toplevelOf(data)->pendingTitle = fromWire(title);
}

void onAppId(void* data, zwlr_foreign_toplevel_handle_v1* /*handle*/, const char* appId) {
    toplevelOf(data)->pendingAppId = fromWire(appId);
}

void onOutputEnter(void* /*data*/, zwlr_foreign_toplevel_handle_v1* /*handle*/,
                   wl_output* /*output*/) {}

void onOutputLeave(void* /*data*/, zwlr_foreign_toplevel_handle_v1* /*handle*/,
                   wl_output* /*output*/) {}

// Each event carries the window's whole set of states, so a set without "activated" means that the
// window lost the focus. An empty array may have no data at all.
void onState(void* data, zwlr_foreign_toplevel_handle_v1* /*handle*/, wl_array* states) {
    toplevelOf(data)->pendingActivated =
        states->data != nullptr &&
        statesHoldActivated({static_cast<const unsigned char*>(states->data), states->size});
}

// One change arrives as several events. Taking the values over together here keeps a new state
// from being paired with an old app_id.
void onDone(void* data, zwlr_foreign_toplevel_handle_v1* /*handle*/) {
    Toplevel* toplevel = toplevelOf(data);
    toplevel->appId = toplevel->pendingAppId;
    toplevel->title = toplevel->pendingTitle;
    toplevel->activated = toplevel->pendingActivated;
    toplevel->source->markChanged();
}

void onClosed(void* data, zwlr_foreign_toplevel_handle_v1* /*handle*/) {
    Toplevel* toplevel = toplevelOf(data);
    // This destroys the Toplevel, so nothing may use the pointer afterwards.
    toplevel->source->removeToplevel(toplevel);
}

void onParent(void* /*data*/, zwlr_foreign_toplevel_handle_v1* /*handle*/,
              zwlr_foreign_toplevel_handle_v1* /*parent*/) {}

// Filled by position, so the order must be that of the protocol's events. The empty functions are
// needed as well: libwayland aborts on an event whose listener is null.
const zwlr_foreign_toplevel_handle_v1_listener kToplevelListener{
    onTitle, onAppId, onOutputEnter, onOutputLeave, onState, onDone, onClosed, onParent};

void onToplevel(void* data, zwlr_foreign_toplevel_manager_v1* /*manager*/,
                zwlr_foreign_toplevel_handle_v1* handle) {
    static_cast<WlrForeignToplevelSource*>(data)->addToplevel(handle);
}

void onFinished(void* data, zwlr_foreign_toplevel_manager_v1* /*manager*/) {
    static_cast<WlrForeignToplevelSource*>(data)->managerFinished();
}

const zwlr_foreign_toplevel_manager_v1_listener kManagerListener{onToplevel, onFinished};

void onGlobal(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
              std::uint32_t version) {
    if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0) {
        static_cast<WlrForeignToplevelSource*>(data)->bindManager(registry, name, version);
    }
}

void onGlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}

const wl_registry_listener kRegistryListener{onGlobal, onGlobalRemove};

} // namespace

// Bytes left over at the end are ignored: an array of ten bytes is read as two values, because a
// third would need 8 + 4 bytes.
bool statesHoldActivated(std::span<const unsigned char> states) {
    // Read value by value, never cast as a whole: the array may be of any length.
    for (std::size_t at = 0; at + sizeof(std::uint32_t) <= states.size();
         at += sizeof(std::uint32_t)) {
        std::uint32_t state = 0;
        std::memcpy(&state, states.data() + at, sizeof state);
        if (state == ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<WlrForeignToplevelSource> WlrForeignToplevelSource::connect(SwitchClock& clock) {
    // Without this check libwayland would try its default socket name, even in a session that does
    // not name a Wayland display.
    if (qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        return nullptr;
    }
    wl_display* display = wl_display_connect(nullptr);
    if (display == nullptr) {
        return nullptr;
    }
    // The source owns the display from here on, so each return below that gives nothing still
    // closes the connection through the destructor.
    std::unique_ptr<WlrForeignToplevelSource> source(new WlrForeignToplevelSource(display, clock));
    source->registry_ = wl_display_get_registry(display);
    wl_registry_add_listener(source->registry_, &kRegistryListener, source.get());
    // The globals, then the toplevels the manager announces with their states.
    if (wl_display_roundtrip(display) < 0 || source->manager_ == nullptr ||
        wl_display_roundtrip(display) < 0) {
        return nullptr;
    }
    return source;
}

// Makes a whole connection and drops it again. The clock only satisfies the constructor: start()
// is not called, so nothing reaches the gate.
bool WlrForeignToplevelSource::offered() {
    SteadySwitchClock unused;
    return connect(unused) != nullptr;
}

WlrForeignToplevelSource::WlrForeignToplevelSource(wl_display* display, SwitchClock& clock)
    : display_(display), gate_(clock, [this](const FocusReport& report) {
          if (changed_) {
              changed_(report);
          }
      }) {}

// The notifier goes first, so that nothing watches a closed socket. The protocol objects belong to
// the display and must go before it, and the flush sends their last requests while the connection
// is still open.
WlrForeignToplevelSource::~WlrForeignToplevelSource() {
    notifier_.reset();
    for (const std::unique_ptr<Toplevel>& toplevel : toplevels_) {
        zwlr_foreign_toplevel_handle_v1_destroy(toplevel->handle);
    }
    if (manager_ != nullptr) {
        zwlr_foreign_toplevel_manager_v1_stop(manager_);
        zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    }
    if (registry_ != nullptr) {
        wl_registry_destroy(registry_);
    }
    wl_display_flush(display_);
    wl_display_disconnect(display_);
}

FocusSupport WlrForeignToplevelSource::support() const {
    return broken_ ? FocusSupport::None : FocusSupport::Full;
}

FocusSourceKind WlrForeignToplevelSource::kind() const {
    return FocusSourceKind::WlrForeignToplevel;
}

// Binding a higher version than offered is a protocol error, and a newer one could send events the
// listeners do not have: an offer of 2 binds 2, an offer of 4 binds 3. A second manager is
// ignored, as it would announce the same windows again.
void WlrForeignToplevelSource::bindManager(wl_registry* registry, std::uint32_t name,
                                           std::uint32_t version) {
    if (manager_ != nullptr) {
        return;
    }
    manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_foreign_toplevel_manager_v1_interface,
                         std::min(version, kManagerVersion)));
    zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &kManagerListener, this);
}

void WlrForeignToplevelSource::addToplevel(zwlr_foreign_toplevel_handle_v1* handle) {
    auto toplevel = std::make_unique<Toplevel>();
    toplevel->source = this;
    toplevel->handle = handle;
    // The listener keeps this raw pointer. It stays good when the vector grows, because the vector
    // moves only the unique_ptrs and not the Toplevels.
    zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kToplevelListener, toplevel.get());
    toplevels_.push_back(std::move(toplevel));
}

void WlrForeignToplevelSource::removeToplevel(Toplevel* toplevel) {
    const auto found = std::find_if(
        toplevels_.begin(), toplevels_.end(),
        [toplevel](const std::unique_ptr<Toplevel>& t) { return t.get() == toplevel; });
    if (found != toplevels_.end()) {
        zwlr_foreign_toplevel_handle_v1_destroy((*found)->handle);
        toplevels_.erase(found);
    }
    // If the closed window was the active one and no other is activated yet, the next report is
    // empty: no window has the focus.
    changedSinceReport_ = true;
}

void WlrForeignToplevelSource::managerFinished() {
    zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    // Set to null so that the destructor does not stop and destroy the manager a second time.
    manager_ = nullptr;
    lost("the compositor stopped telling its windows");
}

bool WlrForeignToplevelSource::start(std::function<void(const FocusReport&)> changed) {
    if (broken_) {
        return false;
    }
    changed_ = std::move(changed);
    notifier_ =
        std::make_unique<QSocketNotifier>(wl_display_get_fd(display_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    // Forces a first report from the windows gathered in connect(), even an empty one, so the
    // caller knows the state without waiting for a change.
    changedSinceReport_ = true;
    reportIfChanged();
    readEvents(); // events read during the connection's round trips may wait
    return true;
}

void WlrForeignToplevelSource::readEvents() {
    if (broken_) {
        return;
    }
    // prepare_read() refuses while events are still queued, so these are dispatched first. Once it
    // succeeds, a read must follow, which is why nothing returns between here and read_events().
    while (wl_display_prepare_read(display_) != 0) {
        if (wl_display_dispatch_pending(display_) < 0) {
            lost("the connection to the Wayland compositor broke");
            return;
        }
    }
    wl_display_flush(display_);
    // The notifier may also fire for the events read above; read only what is there.
    if (wl_display_read_events(display_) < 0 || wl_display_dispatch_pending(display_) < 0) {
        lost("the connection to the Wayland compositor broke");
        return;
    }
    // The handlers may have queued requests of their own, such as destroying a closed window's
    // handle; they are sent now instead of with the next event.
    wl_display_flush(display_);
    reportIfChanged();
}

void WlrForeignToplevelSource::reportIfChanged() {
    if (!changedSinceReport_ || broken_) {
        return;
    }
    changedSinceReport_ = false;
    FocusReport report;
    const auto active =
        std::find_if(toplevels_.begin(), toplevels_.end(),
                     [](const std::unique_ptr<Toplevel>& t) { return t->activated; });
    if (active != toplevels_.end()) {
        // Wayland gives only an app_id, so "org.example.App" becomes the class and the instance
        // stays empty. An unusable app_id gives an empty report, as if no window had the focus.
        report = windowClassOfReport({(*active)->appId, QString(), QString(), (*active)->title});
        if (!report) {
            qCDebug(lcWlr, "the focused window's app_id is not usable");
        }
    }
    // Title changes come as "done" too: only a change of window class counts.
    if (lastReport_ && *lastReport_ == report) {
        return;
    }
    // Remembers what was handed to the gate, not what came out of it: the gate may still hold this
    // report or replace it by a later one.
    lastReport_ = report;
    gate_.report(report);
}

void WlrForeignToplevelSource::lost(const char* why) {
    if (broken_) {
        return;
    }
    broken_ = true;
    qCWarning(lcWlr, "%s: the focus is not followed", why);
    if (notifier_) {
        // A broken socket stays readable and would fire without end. The notifier is disabled and
        // not deleted, because this may run inside its own signal.
        notifier_->setEnabled(false);
    }
    if (changed_) {
        // Goes past the gate, so the caller learns at once that no window is known any more.
        changed_(std::nullopt);
    }
}

} // namespace qv71t::focus
