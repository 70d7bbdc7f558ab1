// Follows the focused window with the keyboard's active profile. Knows nothing
// of X11 or of windows: it is told of focus changes, of the keyboard's active
// profile and of unapplied edits, and answers with switch requests.
//
// A focus change settles for kSettleTime before it counts (alt-tab through
// several windows switches once). At most one switch is requested per
// kMinSwitchGap, since a switch may write the keyboard's memory, and at most
// kSwitchBudget per kBudgetWindow: focus that keeps flapping between windows
// (kept up, some 86,000 writes a day to memory that may be flash) then pauses
// the switching until the focus has stayed on one window for kCalmPeriod,
// which the log says once. Nothing is
// requested when the keyboard has the profile already, while a switch is
// under way, while its active profile is not known, or while the main window
// holds unapplied edits that a switch would need a question for: the settled
// profile then waits until that is over.
#pragma once

#include "settings/app_profile_rules.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>

namespace qv71t::focus {

class SwitchClock;

class AppProfileSwitcher {
public:
    static constexpr std::chrono::milliseconds kSettleTime{300};
    static constexpr std::chrono::milliseconds kMinSwitchGap{1000};
    static constexpr std::size_t kSwitchBudget = 10;
    static constexpr std::chrono::milliseconds kBudgetWindow{60000};
    static constexpr std::chrono::milliseconds kCalmPeriod{30000};

    enum class State {
        Idle,               // nothing to do
        Settling,           // a focus change is waiting for kSettleTime
        WaitingForKeyboard, // the keyboard's active profile is not known
        WaitingForEdits,    // unapplied edits: the switch waits until they are applied or dropped
        WaitingForGap,      // the last switch was less than kMinSwitchGap ago
        WaitingForCalm,     // the budget is spent: waiting until the focus stays still
        Switching,          // a requested switch is not over yet
    };

    // `requestSwitch(profile)` asks for the switch; the caller answers with
    // switchFinished once it is over, successful or not.
    AppProfileSwitcher(SwitchClock& clock, std::function<void(int)> requestSwitch);
    ~AppProfileSwitcher();
    AppProfileSwitcher(const AppProfileSwitcher&) = delete;
    AppProfileSwitcher& operator=(const AppProfileSwitcher&) = delete;

    // New rules count from now on, for the window that has the focus now.
    void setRules(settings::AppProfileRules rules);
    [[nodiscard]] const settings::AppProfileRules& rules() const { return rules_; }
    // Focus changes to windows of these classes (the configurator's own: its
    // X11 class and its Wayland application id) are passed over, so that
    // opening the configurator changes nothing; a change still settling when
    // one of them takes the focus is dropped.
    void setOwnWindowClasses(QStringList windowClasses) { ownClasses_ = std::move(windowClasses); }

    // The focused window; nothing when it cannot be known (then the profile
    // is left as it is).
    void focusChanged(const std::optional<settings::WindowClass>& window);
    // The keyboard's active profile as last read; -1 when not known.
    void keyboardProfileChanged(int profile);
    // Asked before each switch: whether the main window holds unapplied
    // edits (or anything else a switch would need a question for). The
    // switch then waits; call recheck() when that may have changed.
    void setEditsCheck(std::function<bool()> editsPending) {
        editsPending_ = std::move(editsPending);
    }
    // Edits were applied or dropped: a waiting switch goes on.
    void recheck() { act(); }
    // The requested switch is over; `activeProfile` is the keyboard's now (-1: not known).
    void switchFinished(int activeProfile);

    [[nodiscard]] State state() const { return state_; }
    // The settled profile waiting to be made active; -1 when none.
    [[nodiscard]] int pendingProfile() const { return pending_ ? target_ : -1; }

private:
    void settle();
    void act();

    SwitchClock& clock_;
    std::function<void(int)> requestSwitch_;
    settings::AppProfileRules rules_;
    QStringList ownClasses_;
    bool isOwnWindow(const settings::WindowClass& window) const;

    std::optional<std::optional<settings::WindowClass>> focus_; // outer: reported at all
    // The focus of the last change that settled (or was set by rules).
    std::optional<std::optional<settings::WindowClass>> settledFocus_;
    int keyboard_ = -1;
    std::function<bool()> editsPending_;
    bool switching_ = false;
    bool pending_ = false;
    int target_ = -1;
    int requested_ = -1; // the profile of the switch under way or last requested
    std::optional<std::chrono::milliseconds> lastSwitch_;
    std::deque<std::chrono::milliseconds> recentSwitches_; // within kBudgetWindow
    std::chrono::milliseconds lastFocusChange_{0};
    bool pausedForCalm_ = false;
    bool pauseLogged_ = false;
    State state_ = State::Idle;
};

} // namespace qv71t::focus
