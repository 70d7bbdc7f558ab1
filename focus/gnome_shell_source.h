// The focused window under GNOME Shell (Wayland or X11): the Shell tells no
// other program which window has the focus, so a Shell extension shipped
// with the program (installed to the system's gnome-shell/extensions
// folder, off until the user enables it) reports each focus change to the
// program's bus name (BusFocusReports). Shell 43-44 load the older style of
// extension, 45 and later an ES module: each has its own UUID. Until the
// extension reports, the windows of X11 programs are followed through
// XWayland, as without the extension.
#pragma once

#include "focus/bus_focus_reports.h"
#include "focus/focus_source.h"
#include "focus/window_report.h"

#include <QVariantMap>
#include <memory>

namespace qv71t::focus {

class GnomeShellSource final : public FocusSource {
public:
    static constexpr char kShellService[] = "org.gnome.Shell";

    // Nothing when GNOME Shell is not on the bus.
    // `xwayland`: what an X11 connection sees in this session (focusSupportOf).
    static std::unique_ptr<GnomeShellSource> connect(BusFocusReports& reports, SwitchClock& clock,
                                                     FocusSupport xwayland);
    ~GnomeShellSource() override;

    [[nodiscard]] FocusSupport support() const override;
    [[nodiscard]] FocusSourceKind kind() const override {
        return FocusSourceKind::GnomeShellExtension;
    }
    // Asks the Shell (a short call on the bus) how the extension stands.
    [[nodiscard]] FocusGap gap() const override;
    bool enable() override;
    bool start(std::function<void(const FocusReport&)> changed) override;

    [[nodiscard]] const QString& extensionUuid() const { return uuid_; }

    // The extension for the Shell whose ShellVersion is `version` ("43.9").
    static QString extensionUuidFor(const QString& version);
    // How the extension stands, from the Shell's GetExtensionInfo answer (an
    // empty map when the Shell does not know it) and whether its files are
    // in one of the data folders.
    static FocusGap gapOf(const QVariantMap& info, bool installed);
    // Whether the Shell is on `bus`; the UUID of the extension for its version.
    static bool onBus(const QDBusConnection& bus);
    static QString extensionUuidOnBus(const QDBusConnection& bus);
    // Asks the Shell on `bus` how the extension `uuid` stands.
    static FocusGap queryGap(const QDBusConnection& bus, const QString& uuid);

private:
    GnomeShellSource(BusFocusReports& reports, SwitchClock& clock, QString uuid,
                     FocusSupport xwayland);

    BusFocusReports& reports_;
    std::unique_ptr<FocusSource> xwayland_; // until the extension reports
    bool extensionReported_ = false;
    QString uuid_;
    FocusReportGate gate_;
    std::function<void(const FocusReport&)> changed_;
};

} // namespace qv71t::focus
