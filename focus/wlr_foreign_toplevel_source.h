// The focused window under a wlroots compositor (sway, labwc, Wayfire, river,
// Hyprland, ...): its zwlr_foreign_toplevel_manager_v1 lists every toplevel
// with its app_id and states, on a Wayland connection of our own; the one in
// the "activated" state has the focus. XWayland windows are toplevels too
// (the compositor gives their WM_CLASS class as app_id).
#pragma once

#include "focus/focus_source.h"
#include "focus/window_report.h"

#include <QSocketNotifier>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct wl_display;
struct wl_registry;
struct zwlr_foreign_toplevel_manager_v1;
struct zwlr_foreign_toplevel_handle_v1;

namespace qv71t::focus {

// Whether a toplevel's "state" event (an array of 32-bit values in the
// machine's byte order) holds `activated`; a trailing partial value is ignored.
bool statesHoldActivated(std::span<const unsigned char> states);

class WlrForeignToplevelSource final : public FocusSource {
public:
    // Connects to the session's Wayland display; nothing when there is none
    // or the compositor does not offer the protocol.
    static std::unique_ptr<WlrForeignToplevelSource> connect(SwitchClock& clock);
    // Whether the session's compositor offers the protocol (a short look).
    static bool offered();
    ~WlrForeignToplevelSource() override;

    [[nodiscard]] FocusSupport support() const override;
    [[nodiscard]] FocusSourceKind kind() const override;
    bool start(std::function<void(const FocusReport&)> changed) override;

    struct Toplevel {
        WlrForeignToplevelSource* source = nullptr;
        zwlr_foreign_toplevel_handle_v1* handle = nullptr;
        QString appId, title; // as of the last "done"
        QString pendingAppId, pendingTitle;
        bool activated = false, pendingActivated = false;
    };

    // Called by the protocol's listeners.
    void addToplevel(zwlr_foreign_toplevel_handle_v1* handle);
    void removeToplevel(Toplevel* toplevel);
    void managerFinished();
    void markChanged() { changedSinceReport_ = true; }
    void bindManager(wl_registry* registry, std::uint32_t name, std::uint32_t version);

private:
    WlrForeignToplevelSource(wl_display* display, SwitchClock& clock);
    void readEvents();
    void reportIfChanged();
    void lost(const char* why);

    wl_display* display_;
    wl_registry* registry_ = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    std::vector<std::unique_ptr<Toplevel>> toplevels_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void(const FocusReport&)> changed_;
    FocusReportGate gate_;
    bool changedSinceReport_ = true;
    std::optional<FocusReport> lastReport_;
    bool broken_ = false;
};

} // namespace qv71t::focus
