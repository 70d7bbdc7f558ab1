// The focused window under KDE Plasma's KWin (Wayland or X11): KWin tells no
// other program which window is active, so a small KWin script of ours,
// loaded over the session bus (org.kde.KWin /Scripting loadScript, start),
// reports each activated window back to the program's own bus name
// (BusFocusReports). The script is unloaded when the source ends. KWin gives
// X11 programs' classes in lower case: rules match case-insensitively.
#pragma once

#include "focus/bus_focus_reports.h"
#include "focus/focus_source.h"
#include "focus/window_report.h"

#include <memory>

namespace qv71t::focus {

class KWinScriptSource final : public FocusSource {
public:
    static constexpr char kKWinService[] = "org.kde.KWin";
    static constexpr char kPluginName[] = "qv71t-keyboard-focus";

    // Nothing when KWin is not on the bus or does not take the script.
    static std::unique_ptr<KWinScriptSource> load(BusFocusReports& reports, SwitchClock& clock);
    ~KWinScriptSource() override;

    [[nodiscard]] FocusSupport support() const override { return FocusSupport::Full; }
    [[nodiscard]] FocusSourceKind kind() const override { return FocusSourceKind::KWinScript; }
    bool start(std::function<void(const FocusReport&)> changed) override;

    // The script's text, reporting to `path` of `service` (the program's bus name).
    static QString scriptText(const QString& service, const QString& path);

private:
    KWinScriptSource(BusFocusReports& reports, SwitchClock& clock, QString scriptPath);
    void unload();

    BusFocusReports& reports_;
    QString scriptPath_;
    FocusReportGate gate_;
    std::function<void(const FocusReport&)> changed_;
};

} // namespace qv71t::focus
