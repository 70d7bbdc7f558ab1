// The checks on what a compositor reports of the focused window, and the
// rate limit of its reports, against a hand-set clock.
#include "focus/window_report.h"
#include "focus/wlr_foreign_toplevel_source.h"
#include "tests/focus/fake_switch_clock.h"

#include <cstring>
#include <gtest/gtest.h>

namespace qv71t::focus {
namespace {

using std::chrono::milliseconds;

// The two structs order their parts differently: a report holds class, instance, application id
// and caption, while a WindowClass holds instance, then class. So {"firefox", "Navigator", ...} is
// expected as {"Navigator", "firefox"}.
TEST(WindowReportTest, ClassesOfReports) {
    // One character over the limit and exactly at it: the pair pins the limit as inclusive, since
    // the first must be refused and the second kept whole.
    const QString longName(kMaxReportedNameLength + 1, QLatin1Char('a'));
    const QString longestName(kMaxReportedNameLength, QLatin1Char('a'));
    struct Case {
        const char* name;
        WindowReport report;
        std::optional<settings::WindowClass> expected;
    };
    // Decodes as UTF-8 because some rows hold characters outside Latin-1, which fromLatin1 would
    // split into one character per byte.
    const auto q = [](const char* text) { return QString::fromUtf8(text); };
    // A bad class, instance or application id refuses the whole report, even when another part is
    // usable: the over-long class still comes with the instance "x", yet nothing is expected.
    // Names are neither shortened nor stripped of the offending character.
    const std::vector<Case> cases{
        {"an X11 window under KWin",
         {q("xlogo"), q("xlogo"), q(""), q("xlogo")},
         settings::WindowClass{q("xlogo"), q("xlogo")}},
        {"a Wayland app_id only",
         {q("org.gtk.Demo"), q(""), q(""), q("GTK Demo")},
         settings::WindowClass{q(""), q("org.gtk.Demo")}},
        {"the application id fills an empty part",
         {q(""), q("gtk3-demo"), q("org.gtk.Demo"), q("")},
         settings::WindowClass{q("gtk3-demo"), q("org.gtk.Demo")}},
        {"a name in another script",
         {q("计算器"), q(""), q(""), q("")},
         settings::WindowClass{q(""), q("计算器")}},
        {"the longest name",
         {longestName, q(""), q(""), q("")},
         settings::WindowClass{q(""), longestName}},
        {"no name at all", {q(""), q(""), q(""), q("a title")}, std::nullopt},
        {"an over-long class", {longName, q("x"), q(""), q("")}, std::nullopt},
        {"an over-long application id", {q("x"), q("x"), longName, q("")}, std::nullopt},
        {"a control character in the class",
         {q("xcalc\n"), q("xcalc"), q(""), q("")},
         std::nullopt},
        {"an escape sequence in the instance",
         {q("xcalc"), q("\x1b[2J"), q(""), q("")},
         std::nullopt},
        {"a direction mark in the application id",
         {q("a"), q("b"), q("ab\u202e"), q("")},
         std::nullopt},
        // The title is never matched: what it holds leaves the class usable.
        {"a control character in the caption",
         {q("a"), q("b"), q(""), q("t\x07")},
         settings::WindowClass{q("b"), q("a")}},
        {"a long caption",
         {q("a"), q("b"), q(""), QString(4096, 'c')},
         settings::WindowClass{q("b"), q("a")}},
        {"an emoji sequence (zero-width joiners) in a browser's title",
         {q("firefox"), q("Navigator"), q("firefox"),
          q("\U0001F468\u200D\U0001F469\u200D\U0001F467 family - Mozilla Firefox")},
         settings::WindowClass{q("Navigator"), q("firefox")}},
        {"a direction mark in a title",
         {q("org.gnome.TextEditor"), q(""), q(""), q("\u200Fملف.txt")},
         settings::WindowClass{q(""), q("org.gnome.TextEditor")}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowClassOfReport(c.report), c.expected) << c.name;
    }
}

// The gate comes last because it is built with the clock and its callback fills the list, so both
// must exist before it and outlive it. The callback captures this, so a rig must stay where it was
// built.
struct GateRig {
    testing::FakeSwitchClock clock;
    std::vector<std::pair<int, FocusReport>> delivered;
    // Stamps each delivery with the clock's time during the call. The fake clock stops at each due
    // time, so a held report shows the moment it was released, not the time the test advanced to.
    FocusReportGate gate{clock, [this](const FocusReport& report) {
                             delivered.emplace_back(static_cast<int>(clock.now().count()), report);
                         }};
    // The clock moves first, so a held report that falls due by `at` is delivered before the new
    // one comes in. An empty name stands for a report without a window.
    void reportAt(int at, const char* name) {
        clock.advanceTo(milliseconds(at));
        gate.report(*name == '\0' ? FocusReport()
                                  : FocusReport(settings::WindowClass{QString::fromLatin1(name),
                                                                      QString::fromLatin1(name)}));
    }
    // Reduces each delivery to its time and class name, with "-" for a report without a window, so
    // that a test can compare the whole sequence at once.
    std::vector<std::pair<int, QString>> seen() const {
        std::vector<std::pair<int, QString>> out;
        for (const auto& [at, report] : delivered) {
            out.emplace_back(at, report ? report->className : QStringLiteral("-"));
        }
        return out;
    }
};

// "a" goes on at once and starts the gap; each later report replaces the one held. The last comes
// at 99, an odd time, so "d" is delivered and not "flood". It arrives at 100: new reports do not
// restart the wait, which would otherwise end at 199.
TEST(FocusReportGateTest, ABurstOfReportsHandsOnOnlyItsLastAfterTheGap) {
    GateRig rig;
    rig.reportAt(0, "a");
    rig.reportAt(10, "b");
    rig.reportAt(20, "");
    rig.reportAt(30, "c");
    for (int at = 40; at < 100; ++at) {
        rig.reportAt(at, at % 2 == 0 ? "flood" : "d");
    }
    // Runs far past the gap to show that no second delivery follows from the burst.
    rig.clock.advanceTo(milliseconds(1000));
    const std::vector<std::pair<int, QString>> expected{{0, QStringLiteral("a")},
                                                        {100, QStringLiteral("d")}};
    EXPECT_EQ(rig.seen(), expected);
}

// The gap counts from the last delivery. Exactly 100 ms is enough, as "b" shows, and a report
// without a window uses up the gap like any other: after the one at 350, "c" must wait.
TEST(FocusReportGateTest, ReportsFartherApartThanTheGapGoOnAtOnce) {
    GateRig rig;
    rig.reportAt(0, "a");
    rig.reportAt(100, "b");
    rig.reportAt(350, "");
    rig.reportAt(400, "c"); // 50 ms after the last: waits until 450
    // One millisecond early, only the first three have gone on, which proves that "c" is held and
    // not delivered on arrival.
    rig.clock.advanceTo(milliseconds(449));
    EXPECT_EQ(rig.delivered.size(), 3U);
    rig.clock.advanceTo(milliseconds(450));
    const std::vector<std::pair<int, QString>> expected{{0, QStringLiteral("a")},
                                                        {100, QStringLiteral("b")},
                                                        {350, QStringLiteral("-")},
                                                        {450, QStringLiteral("c")}};
    EXPECT_EQ(rig.seen(), expected);
}

TEST(WlrForeignToplevelTest, TheActivatedStateInAToplevelsStates) {
    // maximized 0, minimized 1, activated 2, fullscreen 3
    const auto states = [](std::vector<std::uint32_t> values, std::size_t extraBytes = 0) {
        // Every byte starts as 0xff and the copy below overwrites only the whole values, so the
        // extra bytes stay 0xff: states({0}, 3) gives four zero bytes and three of 0xff.
        std::vector<unsigned char> bytes(values.size() * 4 + extraBytes, 0xff);
        // Copies the values in the machine's own byte order, so statesHoldActivated has to read
        // them the same way.
        std::memcpy(bytes.data(), values.data(), values.size() * 4);
        return bytes;
    };
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        bool activated;
    };
    // The last row holds only two bytes, the first of them 2: a check that looked at single bytes,
    // or read past the end, could take it for activated.
    const std::vector<Case> cases{
        {"no state", {}, false},
        {"activated alone", states({2}), true},
        {"maximized and activated", states({0, 2}), true},
        {"minimized, fullscreen", states({1, 3}), false},
        {"three stray bytes after a value are no value", states({0}, 3), false},
        {"a trailing partial value is ignored", states({2}, 2), true},
        {"only part of a value", {2, 0}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statesHoldActivated(c.bytes), c.activated) << c.name;
    }
}

} // namespace
} // namespace qv71t::focus
