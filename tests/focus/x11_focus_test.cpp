// The X11 focus source and window picker in a real X server with a window
// manager (run by tests/run/focus_x11_test.sh): windows of two programs are
// activated and clicked with xdotool.
#include "focus/x11_focus_source.h"
#include "focus/x11_window_picker.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <gtest/gtest.h>
#include <vector>

namespace qv71t::focus {
namespace {

// Runs the event loop until `condition` holds; false when the safety limit
// runs out first (it is never what the test measures).
template <typename Condition> bool processUntil(Condition condition) {
    // The condition is looked at before the limit, so one that holds already returns true without
    // handling an event.
    const QDeadlineTimer limit(30000);
    while (!condition()) {
        if (limit.hasExpired()) {
            return false;
        }
        // The time bound makes a busy event queue give way, so that the condition and the limit
        // are looked at again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Blocks until the tool ends, without running the test's event loop; what the tool caused is
// handled later, in processUntil(). A tool that cannot be started gives an empty string, which the
// tests catch by checking the window id.
QString xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    process.waitForFinished(30000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// A program with a window; ended with the test.
class Program {
public:
    Program(const QString& program, const QString& instance) {
        process_.start(program, {});
        // With --sync the search waits until the window exists, so the constructor returns with
        // something to activate. The anchors keep "xcalc" from matching a longer name, and the
        // first line is taken because the search may print several ids.
        id_ = xdotool({QStringLiteral("search"), QStringLiteral("--sync"),
                       QStringLiteral("--classname"), u'^' + instance + u'$'})
                  .section(u'\n', 0, 0);
    }
    ~Program() {
        process_.kill();
        process_.waitForFinished(5000);
    }
    const QString& id() const { return id_; }
    void activate() const {
        // Waits until the window is active, so that a following activation does not overtake this
        // one.
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), id_});
    }

private:
    QProcess process_;
    QString id_;
};

// False for a report without a window, so callers can pass one without checking it first.
bool isClass(const FocusReport& report, const char* instance) {
    return report && report->instance == QLatin1String(instance);
}

TEST(X11FocusTest, FollowsTheActiveWindow) {
    Program calc(QStringLiteral("xcalc"), QStringLiteral("xcalc"));
    Program clipboard(QStringLiteral("xclipboard"), QStringLiteral("xclipboard"));
    ASSERT_FALSE(calc.id().isEmpty());
    ASSERT_FALSE(clipboard.id().isEmpty());

    X11FocusSource source(FocusSupport::Full);
    std::vector<FocusReport> reports;
    ASSERT_TRUE(source.start([&reports](const FocusReport& report) { reports.push_back(report); }));
    // start() must report the current window before it returns. The waits below also need this, as
    // they call back() on the list.
    ASSERT_EQ(reports.size(), 1u); // the window in focus now

    calc.activate();
    ASSERT_TRUE(processUntil([&] { return isClass(reports.back(), "xcalc"); }));
    EXPECT_EQ(reports.back()->className, QStringLiteral("XCalc"));
    clipboard.activate();
    ASSERT_TRUE(processUntil([&] { return isClass(reports.back(), "xclipboard"); }));
    // The last report is xclipboard's by now, so going back to xcalc needs a new report and cannot
    // pass on the old one.
    calc.activate();
    ASSERT_TRUE(processUntil([&] { return isClass(reports.back(), "xcalc"); }));
}

TEST(X11FocusTest, NoSessionMeansNothingIsFollowed) {
    X11FocusSource source(FocusSupport::None);
    // start() must both refuse and stay silent: a call of the callback would fail the test.
    EXPECT_FALSE(source.start([](const FocusReport&) { ADD_FAILURE() << "reported"; }));
    EXPECT_EQ(source.support(), FocusSupport::None);
    X11WindowPicker picker(FocusSupport::None);
    EXPECT_FALSE(picker.available());
    EXPECT_FALSE(picker.pick([](const FocusReport&) {}));
}

TEST(X11FocusTest, PicksTheClickedWindowAndARightClickCancels) {
    Program calc(QStringLiteral("xcalc"), QStringLiteral("xcalc"));
    ASSERT_FALSE(calc.id().isEmpty());
    X11WindowPicker picker(FocusSupport::Full);
    ASSERT_TRUE(picker.available());

    struct Case {
        const char* button;
        bool picked;
    };
    // Both cases use the same picker, so the second also shows that a finished pick makes way for
    // a new one.
    for (const Case c : {Case{"1", true}, Case{"3", false}}) {
        // The outer optional tells that the pick has ended, the inner report what was picked. A
        // cancelled pick therefore still ends the wait below.
        std::optional<FocusReport> result;
        ASSERT_TRUE(picker.pick([&result](const FocusReport& window) { result = window; }));
        EXPECT_FALSE(picker.pick([](const FocusReport&) {})); // one pick at a time
        // The position is relative to the calculator's window, so the click lands on it wherever
        // the window manager put it.
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), calc.id(),
                 QStringLiteral("20"), QStringLiteral("20")});
        xdotool({QStringLiteral("click"), QString::fromLatin1(c.button)});
        ASSERT_TRUE(processUntil([&] { return result.has_value(); })) << c.button;
        EXPECT_EQ(isClass(*result, "xcalc"), c.picked) << c.button;
    }
}

} // namespace
} // namespace qv71t::focus
