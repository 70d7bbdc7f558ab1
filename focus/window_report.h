// What a compositor's script, extension or protocol tells of the focused
// window, checked before it counts: such reports come from outside the
// program, so a name with control characters or longer than any real class
// makes the whole report void, as a damaged WM_CLASS would. The caption is
// not a name: it is never matched, and real titles hold format characters.
#pragma once

#include "focus/focus_source.h"
#include "focus/switch_clock.h"

#include <QString>
#include <chrono>
#include <functional>

namespace qv71t::focus {

struct WindowReport {
    QString resourceClass; // WM_CLASS class, or the Wayland app_id
    QString resourceName;  // WM_CLASS instance (may be empty on Wayland)
    QString applicationId; // desktop file name or GTK application id (may be empty)
    QString caption;       // the title: never matched, never voids the report
};

inline constexpr qsizetype kMaxReportedNameLength = 255;

// The window's class: instance from resourceName, class from resourceClass,
// an empty one filled by the application id. Nothing when no name is given,
// or when any name holds control characters or is over-long.
std::optional<settings::WindowClass> windowClassOfReport(const WindowReport& report);

// Hands reports on at most once per kMinReportGap: a burst keeps only its
// last report, handed on when the gap is over, so that a flood of reports
// costs the program nothing but the wait.
class FocusReportGate {
public:
    static constexpr std::chrono::milliseconds kMinReportGap{100};

    FocusReportGate(SwitchClock& clock, std::function<void(const FocusReport&)> deliver);
    ~FocusReportGate();
    FocusReportGate(const FocusReportGate&) = delete;
    FocusReportGate& operator=(const FocusReportGate&) = delete;

    void report(const FocusReport& report);

private:
    void deliverHeld();

    SwitchClock& clock_;
    std::function<void(const FocusReport&)> deliver_;
    std::optional<FocusReport> held_;
    std::optional<std::chrono::milliseconds> lastDelivery_;
};

} // namespace qv71t::focus
