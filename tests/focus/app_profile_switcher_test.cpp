// The switching logic against a hand-set clock and a scripted focus: settle
// time, rate limit, no switch when the profile is active, waiting for edits.
#include "focus/app_profile_switcher.h"
#include "tests/focus/fake_switch_clock.h"

#include <QLoggingCategory>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace qv71t::focus {
namespace {

using std::chrono::milliseconds;
using testing::FakeSwitchClock;
using State = AppProfileSwitcher::State;

// Each value picks the call that Rig::play() makes for a step. `text` counts for Focus alone and
// `value` for the other four, which is why Step gives both a default.
enum class What {
    Focus,    // `text` is the window's class ("" for a window that cannot be known)
    Keyboard, // the keyboard's profile is now `value`
    Edits,    // unapplied edits: `value` 1 or 0
    Finish,   // the switch under way ends with the keyboard at `value`
    Rules,    // enabled = `value`
};

// `at` is absolute test time, not a delay after the previous step. Steps have to be listed in
// rising order, because the fake clock does not run backwards and a step with an earlier time
// would simply run at the current time.
struct Step {
    int at; // ms
    What what;
    const char* text = "";
    int value = 0;
};

// A request for a switch, stamped with the clock's time when the switcher made it. Equality covers
// both fields, so the right profile at the wrong millisecond fails a test.
struct Request {
    int at;
    int profile;
    bool operator==(const Request&) const = default;
};

// One row of the table test: what happens, and the exact list of switch requests that must come of
// it. An empty `requests` means that the switcher must stay quiet.
struct Scenario {
    const char* name;
    std::vector<Step> steps;
    std::vector<Request> requests;
    int fallback = 0;
    bool finishAtOnce = true; // the keyboard takes each switch at once
};

// xcalc maps to 2 and xterm to 1, while the rig's keyboard starts at 0. The three differ, so a
// request shows which rule, or the fallback, led to it.
settings::AppProfileRules rules(int fallback, bool enabled = true) {
    return {enabled, fallback, {{QStringLiteral("xcalc"), 2}, {QStringLiteral("xterm"), 1}}};
}

// The class is the instance in capitals ("xcalc" gives "XCALC"), so the two names differ. The
// empty string stands for a window without a known class and gives no value.
std::optional<settings::WindowClass> window(const char* name) {
    if (*name == '\0') {
        return std::nullopt;
    }
    const QString text = QString::fromLatin1(name);
    return settings::WindowClass{text, text.toUpper()};
}

// The switcher is declared last because it is built with the clock and its callback uses
// `requests` and `finishAtOnce`. Members are destroyed in reverse order, so it also goes before
// the things it refers to.
class Rig {
public:
    explicit Rig(const Scenario& scenario)
        : finishAtOnce(scenario.finishAtOnce), switcher(clock, [this](int profile) {
              // The request is noted before the switch is finished, because switchFinished() can
              // itself lead to the next request and the list must keep their order.
              requests.push_back({static_cast<int>(clock.now().count()), profile});
              if (finishAtOnce) {
                  switcher.switchFinished(profile);
              }
          }) {
        switcher.setRules(rules(scenario.fallback));
        switcher.setEditsCheck([this] { return edits; });
        // Starts from a known profile. With -1 the switcher would hold its switches until a
        // profile is read, as one of the scenarios shows.
        switcher.keyboardProfileChanged(0);
    }

    // The clock moves before the step is carried out, so a wake-up due at or before the step's
    // time runs first. With focus at 0 and a step at 400, the request at 300 is already made when
    // that step comes.
    void play(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            clock.advanceTo(milliseconds(step.at));
            switch (step.what) {
            case What::Focus:
                switcher.focusChanged(window(step.text));
                break;
            case What::Keyboard:
                switcher.keyboardProfileChanged(step.value);
                break;
            case What::Edits:
                edits = step.value != 0;
                // The switcher sees `edits` through its check callback alone, so changing the flag
                // tells it nothing. It has to be asked to look again.
                switcher.recheck();
                break;
            case What::Finish:
                switcher.switchFinished(step.value);
                break;
            case What::Rules:
                // Uses fallback 0 whatever the scenario's own fallback is.
                switcher.setRules(rules(0, step.value != 0));
                break;
            }
        }
        // A later play() may start after this time: with a step at 61000 the clock is already past
        // 60000 and this call leaves it there.
        clock.advanceTo(milliseconds(60000)); // everything due has happened
    }

    FakeSwitchClock clock;
    bool edits = false;
    bool finishAtOnce;
    std::vector<Request> requests;
    AppProfileSwitcher switcher;
};

TEST(AppProfileSwitcherTest, Scenarios) {
    // Expected times are the focus time plus 300 ms, or one second after the last request if that
    // is later. In the "at most one switch per second" row, xterm settles at 700 but waits for 300
    // + 1000 = 1300; xcalc settles at 1800 and waits for 2300. Where a window is left during the
    // wait, the return to xcalc at 900 leaves profile 2 wanted, which the keyboard has, so the
    // waiting switch is dropped.
    const std::vector<Scenario> scenarios{
        {"a focus change settles for 300 ms", {{1000, What::Focus, "xcalc"}}, {{1300, 2}}},
        {"alt-tab through windows switches once, to the last",
         {{0, What::Focus, "xcalc"}, {100, What::Focus, "other"}, {250, What::Focus, "xterm"}},
         {{550, 1}}},
        {"a window that comes and goes within the settle time changes nothing",
         {{0, What::Focus, "xcalc"}, {200, What::Focus, "other"}},
         {}},
        {"no switch when the keyboard has the profile already",
         {{0, What::Keyboard, "", 2}, {10, What::Focus, "xcalc"}},
         {}},
        {"the fallback for windows no rule names",
         {{0, What::Keyboard, "", 2}, {10, What::Focus, "other"}},
         {{310, 0}}},
        {"fallback -1 leaves the profile as it is",
         {{0, What::Keyboard, "", 2}, {10, What::Focus, "other"}},
         {},
         settings::kLeaveProfile},
        {"a window that cannot be known leaves the profile as it is",
         {{0, What::Keyboard, "", 2}, {10, What::Focus, ""}},
         {}},
        {"at most one switch per second",
         {{0, What::Focus, "xcalc"}, {400, What::Focus, "xterm"}, {1500, What::Focus, "xcalc"}},
         {{300, 2}, {1300, 1}, {2300, 2}}},
        {"a window left while the switch waits for its second is not switched to",
         {{0, What::Focus, "xcalc"}, {400, What::Focus, "xterm"}, {900, What::Focus, "xcalc"}},
         {{300, 2}}},
        {"a switch a second after the last one goes at once",
         {{0, What::Focus, "xcalc"}, {1500, What::Focus, "xterm"}},
         {{300, 2}, {1800, 1}}},
        {"unapplied edits hold the switch until they are applied or dropped",
         {{0, What::Edits, "", 1}, {10, What::Focus, "xcalc"}, {5000, What::Edits, "", 0}},
         {{5000, 2}}},
        {"edits held for a window the user left: the latest window counts",
         {{0, What::Edits, "", 1},
          {10, What::Focus, "xcalc"},
          {2000, What::Focus, "xterm"},
          {3000, What::Edits, "", 0}},
         {{3000, 1}}},
        {"an unknown keyboard profile holds the switch until it is read",
         {{0, What::Keyboard, "", -1}, {10, What::Focus, "xcalc"}, {4000, What::Keyboard, "", 1}},
         {{4000, 2}}},
        {"a profile the user chose by hand is not fought",
         {{0, What::Focus, "xcalc"}, {2000, What::Keyboard, "", 0}},
         {{300, 2}}},
        {"turned off: no switch; turned on: the focused window counts",
         {{0, What::Rules, "", 0}, {10, What::Focus, "xcalc"}, {3000, What::Rules, "", 1}},
         {{3300, 2}}},
    };
    for (const Scenario& scenario : scenarios) {
        Rig rig(scenario);
        rig.play(scenario.steps);
        EXPECT_EQ(rig.requests, scenario.requests) << scenario.name;
        // A correct list of requests is not enough: after the last wake-up nothing may be left
        // pending either.
        EXPECT_EQ(rig.switcher.state(), State::Idle) << scenario.name;
    }
}

TEST(AppProfileSwitcherTest, ASwitchUnderWayHoldsTheNextOneUntilItIsOver) {
    const Scenario scenario{"", {}, {}, 0, false};
    Rig rig(scenario);
    // xterm has settled by 700 and the one-second gap ends at 1300, yet play() runs on to 60000.
    // What still holds the second switch is that the first was not reported as finished.
    rig.play({{0, What::Focus, "xcalc"}, {400, What::Focus, "xterm"}});
    EXPECT_EQ(rig.requests, (std::vector<Request>{{300, 2}}));
    EXPECT_EQ(rig.switcher.state(), State::Switching);
    EXPECT_EQ(rig.switcher.pendingProfile(), 1);
    EXPECT_FALSE(rig.clock.due()); // nothing is timed while the keyboard works

    // Settle time and gap are long over, so the held switch goes out in the same millisecond as
    // the finish.
    rig.play({{61000, What::Finish, "", 2}});
    EXPECT_EQ(rig.requests, (std::vector<Request>{{300, 2}, {61000, 1}}));
}

// Moves the clock by hand instead of through play(), which would run past the states in between.
TEST(AppProfileSwitcherTest, WaitingStatesAreTold) {
    const Scenario scenario{"", {}, {}};
    Rig rig(scenario);
    rig.edits = true;
    rig.switcher.focusChanged(window("xcalc"));
    EXPECT_EQ(rig.switcher.state(), State::Settling);
    rig.clock.advanceTo(milliseconds(300));
    EXPECT_EQ(rig.switcher.state(), State::WaitingForEdits);
    EXPECT_EQ(rig.switcher.pendingProfile(), 2);
    EXPECT_TRUE(rig.requests.empty());
    rig.edits = false;
    rig.switcher.recheck();
    EXPECT_EQ(rig.requests, (std::vector<Request>{{300, 2}}));

    rig.switcher.focusChanged(window("xterm"));
    // xterm got the focus at 300 and settles at 600, but the last request was at 300, so the
    // switch waits until 1300.
    rig.clock.advanceTo(milliseconds(600));
    EXPECT_EQ(rig.switcher.state(), State::WaitingForGap);
    rig.clock.advanceTo(milliseconds(1300));
    EXPECT_EQ(rig.requests, (std::vector<Request>{{300, 2}, {1300, 1}}));
}

TEST(AppProfileSwitcherTest, TheConfiguratorsOwnWindowsAreSkipped) {
    const Scenario scenario{"", {}, {}};
    Rig rig(scenario);
    rig.switcher.setOwnWindowClasses({QStringLiteral("qv71t-keyboard")});
    rig.switcher.focusChanged(window("xcalc"));
    rig.clock.advanceTo(milliseconds(1000));
    rig.switcher.focusChanged(settings::WindowClass{QStringLiteral("qv71t-keyboard"),
                                                    QStringLiteral("QV71T RurarIZE Keyboard")});
    rig.clock.advanceTo(milliseconds(5000));
    EXPECT_EQ(rig.requests, (std::vector<Request>{{300, 2}}));
    // A new rule set looks at the last window that counted (xcalc), not at ours.
    settings::AppProfileRules changed = rules(0);
    changed.rules.front().profile = 1;
    rig.switcher.setRules(changed);
    rig.clock.advanceTo(milliseconds(6000));
    EXPECT_EQ(rig.requests, (std::vector<Request>{{300, 2}, {5300, 1}}));
}

std::vector<QString>& budgetLog() {
    static std::vector<QString> lines;
    return lines;
}

void takeBudgetLog(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtInfoMsg &&
        QLatin1String(context.category) == QLatin1String("qv71t.appprofiles.switch") &&
        message.contains(QLatin1String("too often")))
        budgetLog().push_back(message);
}

// Two windows with other profiles taking turns at 2.2 Hz: at most ten
// switches a minute, then none while the flapping lasts; once the focus stays
// on one window for the calm period, its profile follows and the budget is
// whole again. The log says so once.
TEST(AppProfileSwitcherTest, FlappingFocusSpendsABudgetThenWaitsForCalm) {
    budgetLog().clear();
    const QtMessageHandler previous = qInstallMessageHandler(&takeBudgetLog);
    const Scenario scenario{"", {}, {}};
    Rig rig(scenario);
    // Returns when the last focus change was.
    const auto flap = [&rig](int from, int until) {
        bool calc = true;
        int last = from;
        for (int at = from; at < until; at += 455, calc = !calc) {
            rig.clock.advanceTo(milliseconds(at));
            rig.switcher.focusChanged(window(calc ? "xcalc" : "xterm"));
            last = at;
        }
        return last;
    };
    flap(0, 20000);
    EXPECT_EQ(rig.requests.size(), AppProfileSwitcher::kSwitchBudget);
    const int lastChange = flap(20000, 10 * 60000); // ten minutes more
    rig.clock.advanceTo(milliseconds(lastChange + 1000));
    EXPECT_EQ(rig.requests.size(), AppProfileSwitcher::kSwitchBudget);
    EXPECT_EQ(rig.switcher.state(), State::WaitingForCalm);

    // Still: the last window's profile after the calm period.
    const int wanted = rig.switcher.pendingProfile();
    ASSERT_GE(wanted, 1);
    rig.clock.advanceTo(milliseconds(lastChange + 29000));
    EXPECT_EQ(rig.requests.size(), AppProfileSwitcher::kSwitchBudget);
    rig.clock.advanceTo(milliseconds(lastChange + 31000));
    ASSERT_EQ(rig.requests.size(), AppProfileSwitcher::kSwitchBudget + 1);
    EXPECT_EQ(rig.requests.back(), (Request{lastChange + 30000, wanted}));
    EXPECT_EQ(rig.switcher.state(), State::Idle);

    // A fresh budget, of which the switch after the calm took one: nine more
    // before the next pause, which the log does not tell again.
    flap(lastChange + 40000, lastChange + 60000);
    EXPECT_EQ(rig.requests.size(), 2 * AppProfileSwitcher::kSwitchBudget);
    qInstallMessageHandler(previous);
    EXPECT_EQ(budgetLog().size(), 1u);
    // Never two switches within the minimum gap.
    for (std::size_t i = 1; i < rig.requests.size(); ++i)
        EXPECT_GE(rig.requests[i].at - rig.requests[i - 1].at, 1000) << i;
}

// Switches as a user makes them (a new window now and then) never touch the
// budget: ten in a minute, the eleventh waits for nothing but its own settle.
TEST(AppProfileSwitcherTest, OrdinaryUseStaysInsideTheBudget) {
    const Scenario scenario{"", {}, {}};
    Rig rig(scenario);
    bool calc = true;
    for (int at = 0; at < 10 * 60000; at += 6000, calc = !calc) {
        rig.clock.advanceTo(milliseconds(at));
        rig.switcher.focusChanged(window(calc ? "xcalc" : "xterm"));
    }
    rig.clock.advanceTo(milliseconds(10 * 60000 + 1000));
    EXPECT_EQ(rig.requests.size(), 100u);
}

std::vector<QString>& switchLog() {
    static std::vector<QString> lines;
    return lines;
}

void takeSwitchLog(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (QLatin1String(context.category) == QLatin1String("qv71t.appprofiles.switch"))
        switchLog().push_back(message);
}

// A window class is whatever bytes another program set: its debug line shows
// them escaped, never an ESC or BEL for the terminal that shows the log.
TEST(AppProfileSwitcherTest, WindowClassesReachTheLogEscaped) {
    QLoggingCategory::setFilterRules(QStringLiteral("qv71t.appprofiles.switch.debug=true"));
    switchLog().clear();
    const QtMessageHandler previous = qInstallMessageHandler(&takeSwitchLog);
    const Scenario scenario{"", {}, {}};
    Rig rig(scenario);
    rig.switcher.focusChanged(
        settings::WindowClass{QStringLiteral("\x1b]0;owned\x07"), QStringLiteral("evil\u202Egpj")});
    rig.clock.advanceTo(milliseconds(1000));
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    const auto settled =
        std::find_if(switchLog().begin(), switchLog().end(), [](const QString& line) {
            return line.startsWith(QLatin1String("focus settled on "));
        });
    ASSERT_NE(settled, switchLog().end());
    EXPECT_EQ(*settled,
              QStringLiteral("focus settled on \\x1b]0;owned\\x07/evil\\u202egpj: profile 0"));
    for (const QString& line : switchLog()) {
        EXPECT_FALSE(line.contains(QChar(0x1b)) || line.contains(QChar(0x07)) ||
                     line.contains(QChar(0x202E)))
            << line.toStdString();
    }
}

TEST(AppProfileSwitcherTest, OurWindowTakingTheFocusDropsASwitchStillSettling) {
    const Scenario scenario{"", {}, {}};
    Rig rig(scenario);
    rig.switcher.setOwnWindowClasses(
        {QStringLiteral("qv71t-keyboard"), QStringLiteral("org.qv71t.Keyboard")});
    rig.switcher.focusChanged(window("xterm"));
    rig.clock.advanceTo(milliseconds(2000));
    ASSERT_EQ(rig.requests, (std::vector<Request>{{300, 1}}));
    // On the way to the configurator (its Wayland app id) through xcalc.
    rig.switcher.focusChanged(window("xcalc"));
    rig.clock.advanceTo(milliseconds(2250));
    rig.switcher.focusChanged(settings::WindowClass{QStringLiteral("org.qv71t.Keyboard"),
                                                    QStringLiteral("org.qv71t.Keyboard")});
    EXPECT_EQ(rig.switcher.state(), State::Idle);
    rig.clock.advanceTo(milliseconds(6000));
    EXPECT_EQ(rig.requests, (std::vector<Request>{{300, 1}}));
    // New rules look at the window that settled (xterm), not at the one passed through.
    settings::AppProfileRules changed = rules(0);
    changed.rules.back().profile = 0;
    rig.switcher.setRules(changed);
    rig.clock.advanceTo(milliseconds(7000));
    EXPECT_EQ(rig.requests, (std::vector<Request>{{300, 1}, {6300, 0}}));
}

} // namespace
} // namespace qv71t::focus
