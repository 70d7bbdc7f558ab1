// The key-assignment dialog's rules without a window: key ids of native scan
// codes, capture and recording decisions, typed fields, placement, the
// assignment Apply builds and the store into the working configuration.
#include "model/key_table.h"
#include "model/macro.h"
#include "model/scan_codes.h"
#include "ui/dialogs/composite_choice.h"
#include "ui/dialogs/desktop_actions.h"
#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/key_strokes.h"
#include "ui/dialogs/macro_fields.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <utility>

namespace qv71t::ui {
namespace {

using model::canonicalKeyId;
using model::isMediaKeyId;
using model::KeyId;
using model::keyIdFromEvdevCode;
using model::keyIdFromNativeScanCode;
using model::MACRO_PRESS;
using model::MACRO_RELEASE;
using model::MacroAction;

// Tables of inputs and expected results drive the free functions, and short sequences of key
// strokes drive the stateful KeyCapture and MacroRecorder. For the recorder, record() plays the
// dialog's part: it feeds strokes in and puts the returned actions into a row list through
// insertRecordedAction, and typed() writes down the list expected. The assignment tests build page
// choices against a small macro set and store the result into a working profile image. The desktop
// tests write little shell programs into temporary folders and change PATH, the current folder and
// XDG_CURRENT_DESKTOP, which belong to the whole process and so are put back.
TEST(ScanCodes, EvdevCodesGiveSetOneKeyIds) {
    struct Case {
        unsigned evdev;
        KeyId id;
    };
    // The 0x100 bit marks a key of the extended set: evdev 28, the main Enter, gives 0x01C and
    // evdev 96, the keypad's Enter, gives 0x11C. Codes without a key id, such as 84 or the
    // out-of-range 700, give 0.
    for (const Case c :
         {Case{1, 0x001},   Case{30, 0x01E},  Case{28, 0x01C},  Case{57, 0x039},  Case{83, 0x053},
          Case{69, 0x145},  Case{119, 0x045}, Case{86, 0x056},  Case{87, 0x057},  Case{88, 0x058},
          Case{96, 0x11C},  Case{97, 0x11D},  Case{98, 0x135},  Case{99, 0x137},  Case{100, 0x138},
          Case{102, 0x147}, Case{103, 0x148}, Case{105, 0x14B}, Case{106, 0x14D}, Case{108, 0x150},
          Case{110, 0x152}, Case{111, 0x153}, Case{125, 0x15B}, Case{126, 0x15C}, Case{127, 0x15D},
          Case{113, 0x120}, Case{114, 0x12E}, Case{115, 0x130}, Case{164, 0x122}, Case{89, 0x073},
          Case{124, 0x07D}, Case{183, 0x064}, Case{0, 0},       Case{84, 0},      Case{240, 0},
          Case{700, 0}}) {
        EXPECT_EQ(keyIdFromEvdevCode(c.evdev), c.id) << c.evdev;
        // Native scan codes are evdev codes plus 8, so A is 30 in evdev and 38 here. This path
        // also turns second names of a key into its own id, hence canonicalKeyId on the expected
        // side.
        EXPECT_EQ(keyIdFromNativeScanCode(c.evdev + 8), canonicalKeyId(c.id)) << c.evdev;
    }
    EXPECT_EQ(keyIdFromNativeScanCode(0), 0);
    // Below 8 there is no evdev code to go back to; an unsigned 7 - 8 would wrap to a huge number,
    // so the answer has to be 0.
    EXPECT_EQ(keyIdFromNativeScanCode(7), 0);
}

TEST(ScanCodes, EveryKeyIdOfTheTableHasANamedRow) {
    // Ties two tables together: a key id that the evdev table can yield but the key table lacks
    // would leave a key without a name.
    for (unsigned code = 0; code < 256; ++code) {
        const KeyId id = keyIdFromEvdevCode(code);
        if (id == 0)
            continue;
        const model::KeyInfo* info = model::keyInfoOf(id);
        ASSERT_NE(info, nullptr) << code;
        EXPECT_FALSE(info->displayName.empty()) << code;
    }
}

TEST(ScanCodes, SecondNamesOfAKeyBecomeItsOwnId) {
    EXPECT_EQ(canonicalKeyId(0x146), 0x045); // Break -> Pause
    EXPECT_EQ(canonicalKeyId(0x054), 0x137); // Sys Req -> Print Screen
    EXPECT_EQ(canonicalKeyId(0x136), 0x036); // extended right Shift
    EXPECT_EQ(canonicalKeyId(0x01E), 0x01E);
    EXPECT_TRUE(isMediaKeyId(0x130));
    // The extended bit alone does not make a media key: 0x130 is one, 0x15B is not.
    EXPECT_FALSE(isMediaKeyId(0x15B));
}

TEST(KeyStrokes, ComeFromTheNativeScanCodeOfTheEvent) {
    // The Qt key code says Key_A, but only the scan code names the key.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 105 + 8, 0, 0, QString(), true);
    // Set by hand, because an event built in code has no time stamp of its own.
    press.setTimestamp(1234);
    const KeyStroke s = keyStrokeOf(press);
    EXPECT_EQ(s.id, 0x14B);
    EXPECT_TRUE(s.press);
    EXPECT_TRUE(s.autoRepeat);
    EXPECT_EQ(s.timestampMs, 1234u);
    // Native code 38 is evdev 30, the A key. The Qt key is 0 here, and the id still comes out
    // right.
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, 38, 0, 0);
    EXPECT_FALSE(keyStrokeOf(release).press);
    EXPECT_EQ(keyStrokeOf(release).id, 0x01E);
}

TEST(KeyCapture, TakesFreshPressesAndLeavesMediaKeysToTheSystem) {
    struct Step {
        KeyStroke stroke;
        bool keyboardMode;
        bool swallow;
        KeyId captured;
    };
    // The fields of a stroke are key id, press, auto-repeat and time stamp in milliseconds.
    const KeyStroke aDown{0x01E, true, false, 0}, aRepeat{0x01E, true, true, 0},
        aUp{0x01E, false, false, 0};
    const KeyStroke volumeUp{0x130, true, false, 0}, none{0, true, false, 0};
    const KeyStroke superDown{0x15B, true, false, 0}, menuDown{0x15D, true, false, 0};
    // One object sees all the steps, so their order is part of the test.
    KeyCapture capture;
    // Swallowing and capturing are separate answers. A repeat or a release of A is swallowed but
    // captures nothing, while a media key or a stroke without an id is neither swallowed nor
    // captured. In mouse mode 0x15B and 0x15D are still captured, although A is not.
    for (const Step& s :
         {Step{aDown, true, true, 0x01E}, Step{aRepeat, true, true, 0}, Step{aUp, true, true, 0},
          Step{volumeUp, true, false, 0}, Step{none, true, false, 0},
          Step{aDown, false, true, 0}, // mouse mode: swallowed, not captured
          Step{superDown, false, true, 0x15B}, Step{menuDown, false, true, 0x15D}}) {
        const CaptureOutcome out = capture.handle(s.stroke, s.keyboardMode);
        EXPECT_EQ(out.swallow, s.swallow) << s.stroke.id;
        EXPECT_EQ(out.captured, s.captured) << s.stroke.id;
    }
}

TEST(KeyCapture, PrintScreenIsCapturedFromAReleaseOnlyWhenNoPressCame) {
    const KeyStroke down{0x137, true, false, 0}, up{0x137, false, false, 0};
    KeyCapture capture;
    EXPECT_EQ(capture.handle(up, true).captured, 0x137); // the release alone stands for the press
    EXPECT_EQ(capture.handle(down, true).captured, 0x137);
    EXPECT_EQ(capture.handle(up, true).captured, 0); // its own release: nothing more
    // The release before this one used up the remembered press, so this one again counts as a
    // release on its own.
    EXPECT_EQ(capture.handle(up, true).captured, 0x137);
}

// Returns the list after all strokes. `selected` follows the row inserted last, so the actions
// land one after another; -1 means no selection and appends at the end.
std::vector<MacroAction> record(MacroRecorder& recorder, std::vector<MacroAction> rows,
                                int selected, const std::vector<KeyStroke>& strokes,
                                bool measured) {
    for (const KeyStroke& k : strokes) {
        // The current length goes in with every stroke, because the recorder decides from it
        // whether a press and its release still fit.
        const RecordOutcome out = recorder.handle(k, measured, rows.size());
        for (const RecordedAction& a : out.actions)
            selected = insertRecordedAction(rows, selected, a);
    }
    return rows;
}

// Each tuple is pause, key id, direction. The pause is the time waited after the action, before
// the next row.
std::vector<MacroAction>
typed(std::initializer_list<std::tuple<std::int32_t, KeyId, std::uint16_t>> list) {
    std::vector<MacroAction> out;
    for (const auto& [pause, id, dir] : list)
        out.push_back({pause, id, dir});
    return out;
}

TEST(MacroRecorder, FixedPausesAreFiftyAndTheLastActionWaitsNothing) {
    MacroRecorder r;
    r.start(0);
    const auto rows = record(r, {}, -1,
                             {{0x1E, true, false, 0},
                              {0x1E, false, false, 5},
                              {0x30, true, false, 9},
                              {0x30, false, false, 30}},
                             false);
    // The time stamps 5, 9 and 30 have no effect here. Each new action sets the pause of the row
    // before it to 50, which is why the last row, with nothing after it, keeps 0.
    EXPECT_EQ(rows, typed({{50, 0x1E, MACRO_PRESS},
                           {50, 0x1E, MACRO_RELEASE},
                           {50, 0x30, MACRO_PRESS},
                           {0, 0x30, MACRO_RELEASE}}));
}

TEST(MacroRecorder, MeasuredPausesComeFromTheEventTimeStamps) {
    MacroRecorder r;
    r.start(1000);
    const auto rows = record(r, {}, -1,
                             {{0x1E, true, false, 1000},
                              {0x1E, false, false, 1120},
                              {0x30, true, false, 1300},
                              {0x30, false, false, 1420}},
                             true);
    // Each pause is the gap to the next stroke: 1120 - 1000 = 120, 1300 - 1120 = 180, 1420 - 1300
    // = 120.
    EXPECT_EQ(rows, typed({{120, 0x1E, MACRO_PRESS},
                           {180, 0x1E, MACRO_RELEASE},
                           {120, 0x30, MACRO_PRESS},
                           {0, 0x30, MACRO_RELEASE}}));
}

TEST(MacroRecorder, AHeldKeyIsOnePressAndMediaKeysAreLeftAlone) {
    MacroRecorder r;
    r.start(0);
    std::vector<MacroAction> rows;
    // Only the first press and the last release may count. The release in the middle is flagged as
    // a repeat, as are two of the presses.
    const KeyStroke strokes[] = {{0x1E, true, false, 0},  {0x1E, true, true, 30},
                                 {0x1E, false, true, 31}, {0x1E, true, true, 60},
                                 {0x1E, true, false, 61}, // a repeat not flagged as one
                                 {0x1E, false, false, 90}};
    for (const KeyStroke& k : strokes) {
        const RecordOutcome out = r.handle(k, true, rows.size());
        // Strokes that record nothing are swallowed too, so a held key does not reach the rest of
        // the dialog.
        EXPECT_TRUE(out.swallow);
        for (const RecordedAction& a : out.actions)
            insertRecordedAction(rows, -1, a);
    }
    // The pause is 90 - 0: ignored strokes do not move the time from which the next pause is
    // measured. Had they done so, it would be 29, counted from the stroke at 61.
    EXPECT_EQ(rows, typed({{90, 0x1E, MACRO_PRESS}, {0, 0x1E, MACRO_RELEASE}}));
    const RecordOutcome media = r.handle({0x130, true, false, 100}, true, rows.size());
    EXPECT_FALSE(media.swallow);
    EXPECT_TRUE(media.actions.empty());
}

TEST(MacroRecorder, PrintScreenReleaseAloneGetsItsPress) {
    MacroRecorder r;
    r.start(0);
    // The release comes 300 ms after the start with no press before it. The press is added 2 ms
    // after the existing row, and the measured 300 ms goes between the press and the release.
    const auto rows =
        record(r, typed({{0, 0x1E, MACRO_PRESS}}), 0, {{0x137, false, false, 300}}, true);
    EXPECT_EQ(
        rows,
        typed({{2, 0x1E, MACRO_PRESS}, {300, 0x137, MACRO_PRESS}, {0, 0x137, MACRO_RELEASE}}));
    // A release with its press recorded is an ordinary release.
    MacroRecorder r2;
    r2.start(0);
    EXPECT_EQ(
        record(r2, {}, -1, {{0x137, true, false, 10}, {0x137, false, false, 20}}, false).size(),
        2u);
    // The release of a key held before recording began is not recorded alone.
    MacroRecorder r3;
    r3.start(0);
    // Enter, unlike Print Screen, gets no press made up for it, so its lone release leaves the
    // list empty.
    EXPECT_TRUE(record(r3, {}, -1, {{0x1C, false, false, 10}}, false).empty());
}

TEST(MacroRecorder, LongPausesAreClampedToWhatTheKeyboardStores) {
    MacroRecorder r;
    r.start(0);
    // 41 s would wrap to 40 ms in the keyboard's 12 bits of 10 ms.
    const auto rows =
        record(r, {}, -1, {{0x1E, true, false, 0}, {0x1E, false, false, 41000}}, true);
    ASSERT_EQ(rows.size(), 2u);
    // The limit is applied to the first row, since that is the one that holds the pause before the
    // release.
    EXPECT_EQ(rows[0].delayMs, model::MAX_ACTION_DELAY_MS);
    // 0x0FFF is 4095 units, or 40950 ms. 41000 ms would be 4100 units, and 4100 - 4096 leaves 4.
    EXPECT_LE(rows[0].delayMs / 10, 0x0FFF);
    // Time stamps running backwards give no negative pause.
    MacroRecorder back;
    back.start(500);
    // The stroke is stamped 100 and recording began at 500, so the plain difference would be -400.
    // The existing row gets 0.
    const auto rows2 =
        record(back, typed({{0, 0x30, MACRO_RELEASE}}), 0, {{0x1E, true, false, 100}}, true);
    EXPECT_EQ(rows2[0].delayMs, 0);
}

TEST(MacroRecorder, AtTheCapPressAndReleaseGoInTogetherOrNotAtAll) {
    // Three rows below the cap, which the counts here put at 4000.
    const std::vector<MacroAction> full(model::MAX_MACRO_ACTIONS - 3,
                                        MacroAction{10, 0x1E, MACRO_PRESS});
    MacroRecorder r;
    r.start(0);
    // 3997 rows: A fits with its release (3999); B's pair would need 4001.
    const auto rows = record(r, full, -1,
                             {{0x1E, true, false, 0},
                              {0x30, true, false, 1},
                              {0x30, false, false, 2},
                              {0x1E, false, false, 3},
                              {0x2E, true, false, 4}},
                             false);
    ASSERT_EQ(rows.size(), model::MAX_MACRO_ACTIONS - 1);
    EXPECT_EQ(rows[rows.size() - 2].keyId, 0x1E);
    EXPECT_EQ(rows[rows.size() - 2].direction, MACRO_PRESS);
    EXPECT_EQ(rows.back().keyId, 0x1E);
    EXPECT_EQ(rows.back().direction, MACRO_RELEASE);
    // Every press in the list has its release.
    int open = 0;
    // Starts after the prefilled rows, which are all presses without a release and would spoil the
    // count.
    for (std::size_t i = full.size(); i < rows.size(); ++i)
        open += rows[i].direction == MACRO_PRESS ? 1 : -1;
    EXPECT_EQ(open, 0);
}

TEST(MacroRows, NewRowsGoAfterTheSelectedOneAndTakeOverItsPause) {
    std::vector<MacroAction> rows =
        typed({{100, 0x1E, MACRO_PRESS}, {200, 0x1E, MACRO_RELEASE}, {0, 0x30, MACRO_PRESS}});
    // The result is the index of the new row. Row 0 gives its old pause of 100 to the new row and
    // takes 30 itself, so the time before the next old action still follows the inserted one.
    EXPECT_EQ(insertRecordedAction(rows, 0, {30, 0x2E, MACRO_PRESS}), 1);
    EXPECT_EQ(rows, typed({{30, 0x1E, MACRO_PRESS},
                           {100, 0x2E, MACRO_PRESS},
                           {200, 0x1E, MACRO_RELEASE},
                           {0, 0x30, MACRO_PRESS}}));
    // Without a selection the row is appended as index 4. The former last row takes the 40 and the
    // new one takes over its 0.
    EXPECT_EQ(insertRecordedAction(rows, -1, {40, 0x2E, MACRO_RELEASE}), 4);
    EXPECT_EQ(rows[3].delayMs, 40);
    EXPECT_EQ(rows[4].delayMs, 0);
    std::vector<MacroAction> empty;
    EXPECT_EQ(insertRecordedAction(empty, -1, {70, 0x1E, MACRO_PRESS}), 0);
    // There is no earlier row to hold the pause of 70, so it is dropped.
    EXPECT_EQ(empty[0].delayMs, 0);
    std::vector<MacroAction> full(model::MAX_MACRO_ACTIONS);
    // A list at the cap is left as it was, and -1 reports that nothing went in.
    EXPECT_EQ(insertRecordedAction(full, -1, {0, 0x1E, MACRO_PRESS}), -1);
    EXPECT_EQ(full.size(), model::MAX_MACRO_ACTIONS);
}

TEST(MacroFields, AutomaticNamesSkipNamesThatBeginWithTheCandidate) {
    int counter = 0;
    // Macro1 is out twice over: it exists, and MACRO10 begins with it when case is ignored. Macro2
    // is the first free one.
    EXPECT_EQ(nextAutomaticName(QStringLiteral("Macro"),
                                {QStringLiteral("Macro1"), QStringLiteral("MACRO10")}, counter),
              QStringLiteral("Macro2"));
    EXPECT_EQ(counter, 2);
    // The counter goes on from 2 even though no names are in use, so a number already given out is
    // not offered again.
    EXPECT_EQ(nextAutomaticName(QStringLiteral("Macro"), {}, counter), QStringLiteral("Macro3"));
    counter = 0;
    EXPECT_EQ(nextAutomaticName(QStringLiteral("%s%n"), {}, counter),
              QStringLiteral("%s%n1")); // no format
}

TEST(MacroFields, CyclesAndPausesFromTypedText) {
    struct Cycles {
        const char* text;
        int cycles;
    };
    // The result is kept within 1 to 255. Text that is no number gives 1, while a number too large
    // for an integer counts as large and gives 255.
    for (const Cycles c : {Cycles{"0", 1}, Cycles{"1", 1}, Cycles{"255", 255}, Cycles{"256", 255},
                           Cycles{"300", 255}, Cycles{"-5", 1}, Cycles{"", 1}, Cycles{"abc", 1},
                           Cycles{"99999999999999999999", 255}})
        EXPECT_EQ(cyclesFromText(QString::fromLatin1(c.text)), c.cycles) << c.text;
    struct Pause {
        const char* text;
        std::int32_t pause;
        bool tooLong;
        bool unreadable = false; // refused: the pause stays as it was
    };
    // Pauses are cut down to whole steps of 10 ms, so 45 gives 40. Above 40000 they are clamped
    // and flagged as too long, and a negative number is treated the same way. Text with any stray
    // character, such as 12a, is refused as a whole.
    for (const Pause p :
         {Pause{"45", 40, false}, Pause{"40000", 40000, false}, Pause{"40001", 40000, true},
          Pause{"-5", 40000, true}, Pause{"4294967295", 40000, true}, Pause{"abc", 0, false, true},
          Pause{"", 0, false, true}, Pause{"12a", 0, false, true}, Pause{"0", 0, false},
          Pause{"99999999999999999999", 40000, true}}) {
        const PauseCell cell = pauseFromText(QString::fromLatin1(p.text));
        EXPECT_EQ(cell.pauseMs, p.pause) << p.text;
        EXPECT_EQ(cell.tooLong, p.tooLong) << p.text;
        EXPECT_EQ(cell.unreadable, p.unreadable) << p.text;
    }
}

TEST(DialogPlacement, BesideTheKeyWhereTheDialogFits) {
    const QSize dialog(760, 600);
    const QRect screen(0, 0, 1920, 1080);
    // The area starts at y = 40, which decides the two panel cases. For the key at y 620, above
    // would be 620 - 600 = 20, under the panel, and below would end past 1080, so y becomes 1080 -
    // 600 = 480. For the key at 645, above gives 45, which fits.
    const QRect panelScreen(0, 40, 1920, 1040); // a panel along the top
    struct Case {
        const char* name;
        QRect key;
        QRect available;
        bool centred;
        QPoint at;
    };
    // Below right starts at x + width = 140, one past QRect::right(), which is 139. To the left x
    // is 1800 - 760 = 1040, and above y is 900 - 600 = 300. The exact fit ends at 1160 + 760 =
    // 1920 and 480 + 600 = 1080 and still counts as fitting. With room nowhere, the point is
    // pushed back inside: 1000 - 760 = 240 and 700 - 600 = 100. Centring uses the available area:
    // y = 40 + (1040 - 600) / 2 = 260.
    for (const Case& c : {
             Case{"below right", QRect(100, 100, 40, 40), screen, false, QPoint(140, 140)},
             Case{"above right", QRect(100, 900, 40, 40), screen, false, QPoint(140, 300)},
             Case{"below left", QRect(1800, 100, 40, 40), screen, false, QPoint(1040, 140)},
             Case{"above left (bottom-right corner)", QRect(1800, 900, 40, 40), screen, false,
                  QPoint(1040, 300)},
             Case{"exactly fits below right", QRect(1120, 440, 40, 40), screen, false,
                  QPoint(1160, 480)},
             Case{"panel leaves no room above: kept inside", QRect(100, 620, 40, 40), panelScreen,
                  false, QPoint(140, 480)},
             Case{"above right, below the panel", QRect(100, 645, 40, 40), panelScreen, false,
                  QPoint(140, 45)},
             Case{"nowhere: kept inside", QRect(900, 500, 40, 40), QRect(0, 0, 1000, 700), false,
                  QPoint(240, 100)},
             Case{"macro editor centred", QRect(100, 100, 40, 40), panelScreen, true,
                  QPoint(580, 260)},
         })
        EXPECT_EQ(compositeDialogPosition(c.key, dialog, c.available, c.centred), c.at) << c.name;
}

model::MacroSet twoMacros() {
    model::MacroSet set;
    set.push_back(model::newMacroRecord(u"one", set));
    set.push_back(model::newMacroRecord(u"two", set));
    // The ids differ from the positions 0 and 1, so a test notices if a position is stored where
    // an id belongs.
    set[0].id = 7;
    set[1].id = 9;
    return set;
}

TEST(CompositeChoice, AssignmentsOfEveryPage) {
    const model::MacroSet macros = twoMacros();
    // The slot of the A key itself, so that a captured 0x01E means the key is assigned to itself.
    const std::size_t aSlot = model::keyIdToRow(0x01E);
    struct Case {
        const char* name;
        PageChoice choice;
        std::size_t slot;
        model::KeyAssignment expected;
    };
    auto choice = [](int type) {
        PageChoice c;
        c.entryType = type;
        return c;
    };
    PageChoice key = choice(kPageKey);
    key.capturedKeyId = 0x030;
    PageChoice self = key;
    self.capturedKeyId = 0x01E;
    PageChoice none = choice(kPageKey);
    PageChoice mouse = choice(kPageKey);
    mouse.keyboardKey = false;
    mouse.mouseIndex = 4;
    PageChoice macro = choice(kPageMacro);
    // The page gives a position in the list; the assignment stores the id of that macro, here 9.
    macro.macroPosition = 1;
    macro.cycles = 3;
    PageChoice media = choice(kPageMedia);
    media.mediaIndex = 5;
    PageChoice badMedia = choice(kPageMedia);
    badMedia.mediaIndex = 18;
    PageChoice function = choice(kPageFunction);
    function.functionIndex = 10;
    // 10 is the last function taken and 11 the first one refused.
    PageChoice badFunction = choice(kPageFunction);
    badFunction.functionIndex = 11;
    // No page sets a program here, so the type is kept, but the captured key must not end up as
    // its value.
    PageChoice program = choice(model::ASSIGN_PROGRAM);
    program.capturedKeyId = 0x030;
    // The expected fields are type, a middle field and value. For slots 256 to 264 the middle
    // field is a label, 0x0300 plus the key's number, so slot 264 gives 0x0309. A macro needs that
    // field for its cycles, so there the label gives way to 3. Out-of-range choices fall back to
    // the default assignment with zeros.
    for (const Case& c : {
             Case{"key", key, aSlot, {model::ASSIGN_KEY, 0, 0x030}},
             Case{"key assigned to itself", self, aSlot, {model::ASSIGN_DEFAULT, 0, 0x01E}},
             Case{"no key", none, aSlot, {model::ASSIGN_DEFAULT, 0, 0}},
             Case{"cleared", choice(kPageDefault), aSlot, {model::ASSIGN_DEFAULT, 0, 0}},
             Case{"wheel down", mouse, aSlot, {model::ASSIGN_KEY, 0, 0x162}},
             Case{"macro", macro, aSlot, {model::ASSIGN_MACRO, 3, 9}},
             Case{"media", media, aSlot, {model::ASSIGN_MEDIA, 0, 5}},
             Case{"media out of range", badMedia, aSlot, {model::ASSIGN_DEFAULT, 0, 0}},
             Case{"function", function, aSlot, {model::ASSIGN_FUNCTION, 0, 10}},
             Case{"function out of range", badFunction, aSlot, {model::ASSIGN_DEFAULT, 0, 0}},
             Case{"program kept, value dropped", program, aSlot, {model::ASSIGN_PROGRAM, 0, 0}},
             Case{"G1 keeps its label", media, 256, {model::ASSIGN_MEDIA, 0x0301, 5}},
             Case{"G9 keeps its label", function, 264, {model::ASSIGN_FUNCTION, 0x0309, 10}},
             Case{"macro on G9: label is the cycles", macro, 264, {model::ASSIGN_MACRO, 3, 9}},
             Case{"slot 265 has no label here", media, 265, {model::ASSIGN_MEDIA, 0, 5}},
         })
        EXPECT_EQ(buildAssignment(c.choice, c.slot, macros), c.expected) << c.name;
    EXPECT_EQ(buildAssignment(macro, aSlot, {}).type, model::ASSIGN_DEFAULT); // no macros at all
}

TEST(CompositeChoice, AFailedMacroCommitStoresNothing) {
    model::ProfileImage working = model::emptyProfileImage();
    working.macros = twoMacros();
    // Another slot uses macro 7, which the edited set below no longer has.
    working.slot(1, 30) = {model::ASSIGN_MACRO, 1, 7};
    const model::ProfileImage before = working;
    model::MacroSet edited = working.macros;
    edited.erase(edited.begin()); // macro 7 goes
    edited.push_back(model::newMacroRecord(u"new", edited));
    const model::KeyAssignment assignment{model::ASSIGN_MACRO, 1, edited.back().id};
    // An empty optional reports a failed commit. An optional that holds an empty list would mean
    // success with no slot reset.
    const MacroCommit failing = [](model::AssignmentTables&, model::MacroSet&,
                                   const model::MacroSet&) {
        return std::optional<std::vector<model::ChangedSlot>>{};
    };
    const StoreResult failed = storeAssignment(working, 0, 40, assignment, edited, failing);
    EXPECT_FALSE(failed.stored);
    // Tables and macros are both compared, because a store that changed only one of them would
    // leave slots pointing at macros that do not match.
    EXPECT_EQ(working.tables, before.tables);
    EXPECT_EQ(working.macros, before.macros);

    // A text left in the slot from before; storing a macro there has to clear it.
    working.slotString(0, 40) = u"/usr/bin/true";
    const StoreResult done =
        storeAssignment(working, 0, 40, assignment, edited, standardMacroCommit());
    EXPECT_TRUE(done.stored);
    EXPECT_EQ(working.slot(0, 40), assignment);
    EXPECT_TRUE(working.slotString(0, 40).empty());
    EXPECT_EQ(working.slot(1, 30).type, model::ASSIGN_DEFAULT); // its macro is gone
    // The caller learns which other slots lost their macro, here the one that used macro 7.
    EXPECT_EQ(done.resetSlots, (std::vector<model::ChangedSlot>{{1, 30}}));
    EXPECT_EQ(working.macros.back().isNew, 0);
    // Indexes out of range, 4 here and slot 512 below, are refused and not clamped to a valid
    // slot.
    EXPECT_FALSE(storeAssignment(working, 4, 0, assignment, edited, standardMacroCommit()).stored);
    EXPECT_FALSE(
        storeAssignment(working, 0, 512, assignment, edited, standardMacroCommit()).stored);
}

// Puts PATH back in the destructor, so an ASSERT that leaves the test early cannot change the PATH
// of later tests.
class PathGuard {
public:
    // The old value is read in the initialiser list, before the body overwrites it.
    explicit PathGuard(const QByteArray& path) : old_(qgetenv("PATH")) { qputenv("PATH", path); }
    ~PathGuard() { qputenv("PATH", old_); }

private:
    QByteArray old_;
};

void makeProgram(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    // The execute permission matters: the search is for programs, and these scripts are run or
    // looked up as such.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(DesktopActions, OnScreenKeyboardsAreFoundOnThePathOnlyAndStartedByAbsolutePath) {
    QTemporaryDir bin, planted;
    ASSERT_TRUE(bin.isValid() && planted.isValid());
    // This one lies in what becomes the current folder. It carries a name the search looks for, so
    // any lookup there would find it.
    makeProgram(planted.filePath(QStringLiteral("onboard")));
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(planted.path());
    {
        // A file in the current folder is never found, not even through "." on the PATH.
        const PathGuard guard(
            (QStringLiteral(".:") + bin.path() + QStringLiteral("::")).toLocal8Bit());
        // The PATH names the current folder both by "." and by empty entries, which by convention
        // mean the same. The other folder is still empty, so nothing may be found.
        EXPECT_EQ(findProgramOnPath(kOnScreenKeyboards), QString());
        makeProgram(bin.filePath(QStringLiteral("florence")));
        EXPECT_EQ(findProgramOnPath(kOnScreenKeyboards), bin.filePath(QStringLiteral("florence")));
        makeProgram(bin.filePath(QStringLiteral("onboard")));
        // Both programs now exist in the same folder, and the order of the list of names decides.
        EXPECT_EQ(findProgramOnPath(kOnScreenKeyboards), bin.filePath(QStringLiteral("onboard")));
    }
    SystemDesktopActions desktop;
    EXPECT_FALSE(desktop.startProgram(QStringLiteral("onboard")));         // bare name: refused
    // The file does exist under this relative path, so the refusal comes from the form of the
    // path.
    EXPECT_FALSE(desktop.startProgram(QStringLiteral("./onboard")));       // relative: refused
    EXPECT_FALSE(desktop.startProgram(bin.filePath(QStringLiteral("x")))); // missing
    // Done before the temporary folders are removed, one of which is the current folder.
    QDir::setCurrent(oldCwd);
    EXPECT_EQ(QDir::currentPath(), oldCwd);
}

// On GNOME without an on-screen keyboard program, GNOME's own is turned on
// through its setting: gsettings from the PATH, with a fixed argument list.
TEST(DesktopActions, OnGnomeTheSettingTurnsItsOwnOnScreenKeyboardOn) {
    // GNOME has to be a whole entry between colons: ubuntu:GNOME counts, XFCE:GNOMEISH does not.
    for (const auto& [desktop, gnome] : {std::pair{"ubuntu:GNOME", true},
                                         {"GNOME", true},
                                         {"KDE", false},
                                         {"", false},
                                         {"XFCE:GNOMEISH", false}})
        EXPECT_EQ(isGnomeDesktop(QString::fromLatin1(desktop)), gnome) << desktop;
    // Only gsettings is given arguments; an ordinary on-screen keyboard starts without.
    EXPECT_TRUE(onScreenKeyboardArguments(QStringLiteral("/usr/bin/onboard")).isEmpty());

    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString said = bin.filePath(QStringLiteral("said"));
    {
        QFile file(bin.filePath(QStringLiteral("gsettings")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The PATH below holds only this folder: mv by its own path.
        const QString mv = QStandardPaths::findExecutable(QStringLiteral("mv"));
        ASSERT_FALSE(mv.isEmpty());
        // The script writes its arguments to a .part file and then renames it, so the wait below,
        // which only looks for the final name, cannot catch a half-written file.
        file.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1.part' && '%2' '%1.part' '%1'\n")
                       .arg(said, mv)
                       .toLocal8Bit());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const PathGuard guard(bin.path().toLocal8Bit());
    const QByteArray oldDesktop = qgetenv("XDG_CURRENT_DESKTOP");
    SystemDesktopActions actions;
    qputenv("XDG_CURRENT_DESKTOP", "KDE");
    // gsettings is on the PATH here as well, so it is the desktop's name alone that keeps it from
    // being offered.
    EXPECT_EQ(actions.onScreenKeyboard(), QString());
    qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    const QString program = actions.onScreenKeyboard();
    // Restored before the first ASSERT that follows, since a failure there would leave the test
    // with the variable still changed.
    qputenv("XDG_CURRENT_DESKTOP", oldDesktop);
    ASSERT_EQ(program, bin.filePath(QStringLiteral("gsettings")));
    ASSERT_TRUE(actions.startProgram(program));
    // The program runs detached and gives no sign when it is done, so the test polls for its file
    // for up to 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(said); }, 20000));
    QFile result(said);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    // The shell's echo joins the arguments with spaces and ends with a newline, which trimmed()
    // removes.
    EXPECT_EQ(result.readAll().trimmed(),
              QByteArray("set org.gnome.desktop.a11y.applications screen-keyboard-enabled true"));
}

} // namespace
} // namespace qv71t::ui
