#include "focus/app_profile_switcher.h"

#include "common/terminal_text.h"
#include "focus/switch_clock.h"

#include <QLoggingCategory>

namespace qv71t::focus {
namespace {

Q_LOGGING_CATEGORY(lcSwitch, "qv71t.appprofiles.switch", QtInfoMsg)

} // namespace

AppProfileSwitcher::AppProfileSwitcher(SwitchClock& clock, std::function<void(int)> requestSwitch)
    : clock_(clock), requestSwitch_(std::move(requestSwitch)) {}

AppProfileSwitcher::~AppProfileSwitcher() {
    clock_.cancelWake();
}

void AppProfileSwitcher::setRules(settings::AppProfileRules rules) {
    rules_ = std::move(rules);
    clock_.cancelWake();
    pending_ = false;
    // switching_ survives the change of rules, since a switch already requested will still report
    // its end.
    state_ = switching_ ? State::Switching : State::Idle;
    if (focus_) {
        focusChanged(*focus_);
    }
}

bool AppProfileSwitcher::isOwnWindow(const settings::WindowClass& window) const {
    for (const QString& own : ownClasses_) {
        if (!own.isEmpty() && (window.instance.compare(own, Qt::CaseInsensitive) == 0 ||
                               window.className.compare(own, Qt::CaseInsensitive) == 0)) {
            return true;
        }
    }
    return false;
}

void AppProfileSwitcher::focusChanged(const std::optional<settings::WindowClass>& window) {
    if (window && isOwnWindow(*window)) {
        // Passing through another window on the way to ours switches nothing.
        qCDebug(lcSwitch, "the configurator's own window has the focus");
        if (state_ == State::Settling) {
            qCInfo(lcSwitch, "a focus change still settling is dropped");
            clock_.cancelWake();
            focus_ = settledFocus_;
            state_ = switching_ ? State::Switching : State::Idle;
            act();
        }
        return;
    }
    focus_ = window;
    // The class comes from another program: its bytes reach the log escaped.
    qCDebug(lcSwitch, "focus on %s",
            window ? terminalSafe(window->className.toStdString()).c_str() : "an unknown window");
    if (!rules_.enabled) {
        return;
    }
    const std::chrono::milliseconds now = clock_.now();
    if (pausedForCalm_ && now - lastFocusChange_ >= kCalmPeriod) {
        // The focus stayed still long enough (on a window whose profile the
        // keyboard had): the pause is over.
        pausedForCalm_ = false;
        recentSwitches_.clear();
    }
    lastFocusChange_ = now;
    pending_ = false;
    state_ = State::Settling;
    clock_.wakeAfter(kSettleTime, [this] { settle(); });
}

void AppProfileSwitcher::settle() {
    settledFocus_ = focus_;
    const std::optional<settings::WindowClass>& window = *focus_;
    target_ = window ? settings::wantedProfile(rules_, *window) : settings::kLeaveProfile;
    pending_ = true;
    if (window) {
        // Window classes come from other programs: their bytes reach the log escaped.
        qCDebug(lcSwitch, "focus settled on %s/%s: profile %d",
                terminalSafe(window->instance.toStdString()).c_str(),
                terminalSafe(window->className.toStdString()).c_str(), target_);
    }
    act();
}

void AppProfileSwitcher::keyboardProfileChanged(int profile) {
    keyboard_ = profile;
    act();
}

void AppProfileSwitcher::switchFinished(int activeProfile) {
    switching_ = false;
    keyboard_ = activeProfile;
    // Any other state means that the focus or rules moved on during the switch; that newer state
    // is kept.
    if (state_ == State::Switching) {
        state_ = State::Idle;
        // The keyboard went away during the switch: the window still wants
        // its profile once the keyboard is back. A keyboard that answered
        // but kept its profile is not asked again for the same window.
        if (activeProfile < 0 && !pending_) {
            pending_ = true;
            target_ = requested_;
        }
    }
    act();
}

void AppProfileSwitcher::act() {
    if (!pending_) {
        return;
    }
    if (!rules_.enabled || target_ < 0) {
        pending_ = false;
        state_ = State::Idle;
        return;
    }
    if (switching_) {
        state_ = State::Switching; // switchFinished comes back here
        return;
    }
    if (keyboard_ < 0) {
        state_ = State::WaitingForKeyboard;
        return;
    }
    if (keyboard_ == target_) {
        pending_ = false;
        state_ = State::Idle;
        return;
    }
    if (editsPending_ && editsPending_()) {
        state_ = State::WaitingForEdits;
        return;
    }
    const std::chrono::milliseconds now = clock_.now();
    if (lastSwitch_ && now - *lastSwitch_ < kMinSwitchGap) {
        state_ = State::WaitingForGap;
        clock_.wakeAfter(kMinSwitchGap - (now - *lastSwitch_), [this] { act(); });
        return;
    }
    while (!recentSwitches_.empty() && now - recentSwitches_.front() >= kBudgetWindow) {
        recentSwitches_.pop_front();
    }
    if (!pausedForCalm_ && recentSwitches_.size() >= kSwitchBudget) {
        pausedForCalm_ = true;
        if (!pauseLogged_) {
            pauseLogged_ = true;
            qCInfo(lcSwitch,
                   "the focus changes windows too often: %zu profile switches within %lld s; "
                   "switching waits until the focus stays on one window for %lld s (said once)",
                   kSwitchBudget,
                   static_cast<long long>(
                       std::chrono::duration_cast<std::chrono::seconds>(kBudgetWindow).count()),
                   static_cast<long long>(
                       std::chrono::duration_cast<std::chrono::seconds>(kCalmPeriod).count()));
        }
    }
    if (pausedForCalm_) {
        const std::chrono::milliseconds still = now - lastFocusChange_;
        if (still < kCalmPeriod) {
            state_ = State::WaitingForCalm;
            clock_.wakeAfter(kCalmPeriod - still, [this] { act(); });
            return;
        }
        pausedForCalm_ = false;
        recentSwitches_.clear();
    }
    pending_ = false;
    switching_ = true;
    requested_ = target_;
    lastSwitch_ = now;
    recentSwitches_.push_back(now);
    state_ = State::Switching;
    qCInfo(lcSwitch, "switching the keyboard to profile %d", target_);
    requestSwitch_(target_);
}

} // namespace qv71t::focus
