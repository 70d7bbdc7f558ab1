/*
 * Turns the names told from outside into a window class and limits how often reports reach the
 * program. A report is first rejected or completed by windowClassOfReport(); the gate then hands
 * it on at once or holds it until the gap is over.
 */
#include "focus/window_report.h"

#include <algorithm>

namespace qv71t::focus {
namespace {

bool hasControlCharacter(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        // The line and paragraph separators have Unicode categories of their own, so the two
        // category checks would miss them.
        return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
               c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
    });
}

bool usableName(const QString& name) {
    return name.size() <= kMaxReportedNameLength && !hasControlCharacter(name);
}

} // namespace

std::optional<settings::WindowClass> windowClassOfReport(const WindowReport& report) {
    // The caption is never matched: whatever a title holds (an emoji's
    // zero-width joiner, a direction mark, a tab) leaves the class usable.
    if (!usableName(report.resourceClass) || !usableName(report.resourceName) ||
        !usableName(report.applicationId)) {
        return std::nullopt;
    }
    settings::WindowClass window{report.resourceName, report.resourceClass};
    if (window.instance.isEmpty()) {
        window.instance = report.applicationId;
    }
    if (window.className.isEmpty()) {
        window.className = report.applicationId;
    }
    if (window.instance.isEmpty() && window.className.isEmpty()) {
        return std::nullopt;
    }
    return window;
}

FocusReportGate::FocusReportGate(SwitchClock& clock,
                                 std::function<void(const FocusReport&)> deliver)
    : clock_(clock), deliver_(std::move(deliver)) {}

FocusReportGate::~FocusReportGate() {
    // The pending wake-up holds a pointer to this gate and must not fire after it is gone.
    clock_.cancelWake();
}

void FocusReportGate::report(const FocusReport& report) {
    const std::chrono::milliseconds now = clock_.now();
    if (held_) {
        held_ = report; // the wake-up under way hands on the latest
        return;
    }
    // With a delivery at 1000 ms, a report at 1030 is held and the wake-up set for 70 ms later;
    // one at 1060 only replaces it and goes out at 1100.
    if (lastDelivery_ && now - *lastDelivery_ < kMinReportGap) {
        held_ = report;
        clock_.wakeAfter(kMinReportGap - (now - *lastDelivery_), [this] { deliverHeld(); });
        return;
    }
    lastDelivery_ = now;
    deliver_(report);
}

void FocusReportGate::deliverHeld() {
    std::optional<FocusReport> report = std::move(held_);
    // The slot is emptied and the time noted before delivery, so a report made from inside
    // deliver_ is held as a new one.
    held_.reset();
    if (report) {
        lastDelivery_ = clock_.now();
        deliver_(*report);
    }
}

} // namespace qv71t::focus
