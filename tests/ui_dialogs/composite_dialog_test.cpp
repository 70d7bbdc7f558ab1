// The key-assignment dialog on the offscreen platform against the in-process
// simulated keyboard: what each page stores in the working configuration and,
// after the main window's Apply, in the keyboard; key capture from native
// scan codes; the keyboard grab; the macro page and its recorder.
#include "model/key_matrix.h"
#include "model/macro.h"
#include "tests/ui_dialogs/dialog_rig.h"
#include "ui/dialogs/dialog_placement.h"
#include "ui/dialogs/macro_action_list.h"
#include "ui/toolkit/color_static.h"
#include "ui/toolkit/report_ctrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace qv71t::ui {
namespace {

using testing::buttonOf;
using testing::DialogRig;

// Key codes as the rig's key() and tap() take them; what the dialog stores is a key id instead.
// For plain keys the two numbers agree, as kEvB 48 is stored as 0x030 and kEvC 46 as 0x02E, but
// for others they do not: kEvRightCtrl 97 becomes 0x11D and kEvLeftMeta 125 becomes 0x15B. An
// expected value must therefore be written as a key id, not copied from this list.
constexpr unsigned kEvA = 30, kEvB = 48, kEvC = 46, kEvEsc = 1, kEvEnter = 28, kEvF1 = 59,
                   kEvPrint = 99, kEvVolumeUp = 115, kEvLeftMeta = 125, kEvRightCtrl = 97;
// Row of key id 0x01E in an assignment table. The tests that open the dialog on buttonOf(0x01E)
// read and write this row, so the button and the row must keep naming the same key.
const std::size_t kSlotA = model::keyIdToRow(0x01E);

// Stands for a user's click, so a hidden or disabled button is a failure. ASSERT_TRUE returns from
// this helper alone: the calling test is marked failed but runs on without the click, and later
// failures in the same test may merely follow from that.
void click(CPngButton& button) {
    ASSERT_TRUE(button.isVisible() && button.isEnabled()) << button.objectName().toStdString();
    button.click();
}

// QComboBox emits activated() for a user's choice but not for setCurrentIndex(), so the signal is
// sent by hand. It goes out even if the index was already current, as it does when a user picks
// the same entry again.
void choose(QComboBox& list, int index) {
    list.setCurrentIndex(index);
    emit list.activated(index);
}

// Builds the bytes one profile's layer should have from the working configuration as it stands at
// the call. Call it after the dialog has stored its change, or the result describes the old
// assignment.
std::vector<std::uint8_t> expectedLayer(DialogRig& rig, int profile) {
    return rig.sim.layerFor(rig.sim.sync.workingConfigCopy(), profile);
}

// Follows one assignment through its stages: a choice on a page marks the dialog modified, the
// dialog's Apply writes it to the working configuration, and applyPendingChanges() carries that to
// the simulated keyboard. The layer is then read back and decoded, so a value that is lost at one
// stage fails at that stage's check.
TEST(CompositeDialog, EveryPageStoresItsAssignmentAndApplyTakesItToTheKeyboard) {
    // operate runs once the dialog is open on key 0x01E and must leave it with an unsaved choice.
    // type and value are what the working configuration must hold after Apply.
    struct Case {
        const char* name;
        std::function<void(DialogRig&)> operate;
        std::uint16_t type;
        std::uint32_t value;
    };
    const Case cases[] = {
        {"keyboard key",
         [](DialogRig& r) {
             // The click starts the wait for a key; without it the tap would work the dialog and
             // nothing would be captured.
             r.clickKeyField();
             r.tap(kEvB);
         },
         model::ASSIGN_KEY, 0x030},
        {"extended key",
         [](DialogRig& r) {
             r.clickKeyField();
             // The stored id 0x11D cannot be had by copying the native code 97, so this case
             // covers the translation of keys outside the plain range.
             r.tap(kEvRightCtrl);
         },
         model::ASSIGN_KEY, 0x11D},
        {"Print Screen from its release alone",
         [](DialogRig& r) {
             r.clickKeyField();
             // A release normally does not count as the awaited key: a lone release of kEvC leaves
             // the dialog waiting in a later test. Print Screen is the exception, and its release
             // alone must give 0x137.
             r.key(kEvPrint, false);
         },
         model::ASSIGN_KEY, 0x137},
        {"the key itself gives the default",
         [](DialogRig& r) {
             r.clickKeyField();
             // Choosing the key's own id turns the type into ASSIGN_DEFAULT, while the value still
             // carries 0x01E. Code that reads a default entry must go by the type and not expect a
             // zero value.
             r.tap(kEvA);
         },
         model::ASSIGN_DEFAULT, 0x01E},
        {"mouse wheel down",
         [](DialogRig& r) {
             // Mouse actions share type ASSIGN_KEY with keyboard keys and are told apart by value
             // alone: list index 4 is stored as 0x162, and a stored 0x173 is shown as index 2. The
             // list index itself is not what gets stored here.
             r.child<QCheckBox>("FUNC_KEY_RADIO_MOU").click();
             choose(r.child<QComboBox>("FUNC_KEY_COMBO_MOU"), 4);
         },
         model::ASSIGN_KEY, 0x162},
        {"multimedia",
         [](DialogRig& r) {
             click(r.child<CPngButton>("CONTROL_MEDIA"));
             // On this page, unlike the mouse list, the list index is the stored value, so index 5
             // gives value 5. Reordering the entries would change the meaning of assignments
             // already saved.
             choose(r.child<QComboBox>("FUNC_MEDIA_SELECT"), 5);
         },
         model::ASSIGN_MEDIA, 5},
        {"keyboard function",
         [](DialogRig& r) {
             click(r.child<CPngButton>("CONTROL_FUNCTION"));
             // The function list stores its index as well, here 8.
             choose(r.child<QComboBox>("FUNC_FUNCTION_SELECT"), 8);
         },
         model::ASSIGN_FUNCTION, 8},
        {"macro recorded on the page",
         [](DialogRig& r) {
             click(r.child<CPngButton>("CONTROL_MACRO"));
             click(r.child<CPngButton>("FUNC_MACRO_ADD"));
             // Started by a direct call and not by the button so that the start time can be given.
             // It has to be on the same clock as the time stamps 10 and 20 of the taps below.
             r.dialog.macroPage().startRecording(0);
             r.tap(kEvB, 10);
             r.tap(kEvC, 20);
             // The same button starts and stops a recording. Stopping keeps the recorded rows on
             // the page; they reach the working configuration with the Apply that follows. The
             // expected value 1 is the id of the one macro added here.
             click(r.child<CPngButton>("FUNC_MACRO_RECORD")); // stop
         },
         model::ASSIGN_MACRO, 1},
    };
    // A new rig for each case keeps the cases apart: the count of host changes starts at 0, key
    // 0x01E is at its default again and no macro is left from an earlier case.
    for (const Case& c : cases) {
        DialogRig rig;
        const int profile = rig.host.profile;
        ASSERT_TRUE(rig.open(buttonOf(0x01E))) << c.name;
        c.operate(rig);
        EXPECT_TRUE(rig.dialog.isModified()) << c.name;
        // Apply stores and leaves the dialog open, which is why the modified mark can be checked
        // again below. The host has to be told of the change exactly once.
        click(rig.child<CPngButton>("CONTROL_APPLY"));
        EXPECT_FALSE(rig.dialog.isModified()) << c.name;
        EXPECT_EQ(rig.host.changes, 1) << c.name;
        // Read from the working configuration, before anything is sent, so that a mistake of the
        // dialog shows up apart from a mistake in the transfer.
        const model::KeyAssignment stored = rig.slot(static_cast<std::size_t>(profile), kSlotA);
        EXPECT_EQ(stored.type, c.type) << c.name;
        EXPECT_EQ(stored.value, c.value) << c.name;

        // The main window's Apply sends the working configuration to the keyboard.
        rig.sim.view.applyEnabled = true;
        ASSERT_TRUE(rig.sim.sync.applyPendingChanges()) << c.name;
        // The layer is checked in two ways: byte for byte against an encoding of the working
        // configuration, and decoded back into assignments. The first covers all keys of the
        // layer, the second shows that the bytes mean the intended assignment to a reader.
        const auto layer = rig.sim.keyboard.keyMatrixLayer(profile);
        EXPECT_EQ(layer, expectedLayer(rig, profile)) << c.name;
        const model::AssignmentTable back =
            model::decodeMatrixLayer(layer, rig.sim.defaultMatrix(), rig.sim.geometry().keyCount);
        // A macro has two parts to check: the key's entry in the layer, of which the type is
        // compared, and its actions. The actions are compared in the working configuration, while
        // for the keyboard it is enough that its macro memory is no longer empty.
        if (c.type == model::ASSIGN_MACRO) {
            EXPECT_EQ(back[kSlotA].type, model::ASSIGN_MACRO) << c.name;
            const model::WorkingConfig w = rig.sim.sync.workingConfigCopy();
            ASSERT_EQ(w.macros.size(), 1u);
            const auto actions = w.macros[0].usedActions();
            // Two taps make four actions, a press and a release for kEvB and then for kEvC. Index
            // 0 is the press of 0x030 and index 3 the release of 0x02E, whose pause is 0 because
            // no action follows it.
            ASSERT_EQ(actions.size(), 4u);
            EXPECT_EQ(actions[0], (model::MacroAction{50, 0x030, model::MACRO_PRESS}));
            EXPECT_EQ(actions[3], (model::MacroAction{0, 0x02E, model::MACRO_RELEASE}));
            EXPECT_FALSE(rig.sim.keyboard.macroMemory().empty());
        } else if (c.type != model::ASSIGN_DEFAULT) {
            EXPECT_EQ(back[kSlotA].type, c.type) << c.name;
            EXPECT_EQ(back[kSlotA].value, c.value) << c.name;
        } else {
            // For a default key just the type is compared after decoding; the value 0x01E seen in
            // the working configuration is not expected back from the keyboard.
            EXPECT_EQ(back[kSlotA].type, model::ASSIGN_DEFAULT) << c.name;
        }
        rig.dialog.reject();
    }
}

// The dialog holds its decoded pictures while it is open and drops them on closing. The test sees
// this from outside, through the look of one button: the same while open, different when closed,
// and the same again after a second opening.
TEST(CompositeDialog, PagePicturesAreKeptOnlyWhileTheDialogIsOpen) {
    DialogRig rig;
    QString error;
    EXPECT_TRUE(rig.dialog.checkPictures(&error)) << error.toStdString();
    // Draws the OK button at the time of the call, which works for a hidden widget too. Converting
    // to one fixed pixel format lets the images be compared by content, whatever format the grab
    // came in.
    auto face = [&rig] {
        return rig.child<CPngButton>("CONTROL_OK")
            .grab()
            .toImage()
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    // The reference image has to be taken while the dialog is open, when the page pictures are
    // loaded.
    const QImage shown = face();
    click(rig.child<CPngButton>("CONTROL_CANCEL"));
    ASSERT_FALSE(rig.dialog.isVisible());
    // Closed: no page picture is left to cut the button's face from.
    EXPECT_NE(face(), shown);
    // Opened again: the same faces, decoded afresh.
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    EXPECT_EQ(face(), shown);
}

// Both checkPictures() and loadPictures() must fail when a single file is absent, and the check
// must name that file so that a user knows what is missing from the installation.
TEST(CompositeDialog, AMissingPagePictureIsFoundByTheCheckAndNamed) {
    DialogRig rig;
    QTemporaryDir skins;
    // QV71T_OUTPUT_DIR is a string literal that is joined to "/Skins/" when compiled. The slash at
    // the end matters, because file names are appended to this text directly below.
    const QString real = QStringLiteral(QV71T_OUTPUT_DIR "/Skins/");
    // Every page picture but one.
    for (const QString& name : QDir(real).entryList({QStringLiteral("*.jpg")})) {
        if (name != QLatin1String("media_over.jpg")) {
            // A failed copy ends the test at once. Otherwise a second picture would be absent, and
            // the error might name that one instead of media_over.jpg.
            ASSERT_TRUE(QFile::copy(real + name, skins.filePath(name)));
        }
    }
    CompositeServices services = rig.services();
    services.skinDir = skins.path();
    // A second dialog built on a changed copy of the services; the rig's own dialog keeps the
    // complete picture folder.
    CompositeDialog incomplete(services, rig.host);
    QString error;
    EXPECT_FALSE(incomplete.checkPictures(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("media_over.jpg"))) << error.toStdString();
    EXPECT_FALSE(incomplete.loadPictures(&error));
}

// Clear changes the entry shown in the dialog, and OK then writes it to the slot. The slot starts
// as 0x030, so a Clear without effect could not pass as a key that was at its default all along.
TEST(CompositeDialog, ClearReturnsTheKeyToItsDefault) {
    DialogRig rig;
    const auto table = static_cast<std::size_t>(rig.host.profile);
    rig.setSlot(table, kSlotA, {model::ASSIGN_KEY, 0, 0x030});
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    EXPECT_EQ(rig.child<QLineEdit>("FUNC_KEY_INPUT").text(), QStringLiteral("B"));
    click(rig.child<CPngButton>("CONTROL_CLEAR"));
    EXPECT_EQ(rig.dialog.entryType(), model::ASSIGN_DEFAULT);
    EXPECT_TRUE(rig.child<QLineEdit>("FUNC_KEY_INPUT").text().isEmpty());
    click(rig.child<CPngButton>("CONTROL_OK"));
    EXPECT_FALSE(rig.dialog.isVisible());
    EXPECT_EQ(rig.slot(table, kSlotA).type, model::ASSIGN_DEFAULT);
}

// Starting from each kind of stored assignment, Clear must lead back to the single-key page with
// an empty field, and OK must then store the default. A Clear that reset the entry but left the
// old page in view would fail here.
TEST(CompositeDialog, ClearWorksFromEveryPageAndTheOnScreenKeyboardButtonIsOnEveryPage) {
    struct Case {
        const char* name;
        // The fields are type, label and value, in this order. For a macro the label holds the
        // number of cycles, so {ASSIGN_MACRO, 1, 0} is a macro played once whose id is still to be
        // filled in.
        model::KeyAssignment stored;
        int page;
    };
    for (const Case& c : {Case{"macro", {model::ASSIGN_MACRO, 1, 0}, model::ASSIGN_MACRO},
                          Case{"media", {model::ASSIGN_MEDIA, 0, 5}, model::ASSIGN_MEDIA},
                          Case{"function", {model::ASSIGN_FUNCTION, 0, 1}, model::ASSIGN_FUNCTION},
                          Case{"key", {model::ASSIGN_KEY, 0, 0x030}, model::ASSIGN_KEY}}) {
        SCOPED_TRACE(c.name);
        DialogRig rig;
        // Set before opening, because the dialog hides the on-screen keyboard button when the
        // desktop offers no such program.
        rig.desktop.osk = QStringLiteral("/usr/bin/onboard");
        const auto table = static_cast<std::size_t>(rig.host.profile);
        model::MacroSet set;
        set.push_back(model::newMacroRecord(u"first", set));
        // withWorkingConfig() lets the lambda change the live configuration, whereas
        // workingConfigCopy() hands out a copy whose changes would be lost. The macro has to be
        // there before the slot refers to it.
        rig.sim.sync.withWorkingConfig([&](model::WorkingConfig& w) { w.macros = set; });
        // The table of cases cannot know the macro's id, so the 0 it holds for the macro case is
        // replaced in a copy by the id the new record was given.
        model::KeyAssignment stored = c.stored;
        if (stored.type == model::ASSIGN_MACRO)
            stored.value = set[0].id;
        rig.setSlot(table, kSlotA, stored);
        ASSERT_TRUE(rig.open(buttonOf(0x01E)));
        // If the dialog opened on another page, the rest of the case would say nothing about Clear
        // on the intended one, so the case stops here.
        ASSERT_EQ(rig.dialog.entryType(), c.page);
        EXPECT_TRUE(rig.child<CPngButton>("CONTROL_OSK").isVisible());
        CPngButton& clear = rig.child<CPngButton>("CONTROL_CLEAR");
        ASSERT_TRUE(clear.isVisible());
        ASSERT_TRUE(clear.isEnabled());
        click(clear);
        EXPECT_EQ(rig.dialog.entryType(), model::ASSIGN_DEFAULT);
        EXPECT_TRUE(rig.child<QLineEdit>("FUNC_KEY_INPUT").isVisible()); // the single-key page
        EXPECT_TRUE(rig.child<QLineEdit>("FUNC_KEY_INPUT").text().isEmpty());
        click(rig.child<CPngButton>("CONTROL_OK"));
        EXPECT_FALSE(rig.dialog.isVisible());
        EXPECT_EQ(rig.slot(table, kSlotA).type, model::ASSIGN_DEFAULT);
    }
}

// Values read from a file may lie outside the lists. Function 10 is still an entry of its list and
// is selected, 11 is not and falls back to index 0; media 40 falls back in the same way. The page
// is still chosen by the stored type, so a value out of range does not send the user to a
// different page.
TEST(CompositeDialog, OpensOnThePageOfTheStoredAssignmentAndBoundsValuesFromFiles) {
    // page is the expected entry type, list the object name of the combo box that must be in view
    // and selected the index it must show.
    struct Case {
        const char* name;
        model::KeyAssignment stored;
        int page;
        const char* list;
        int selected;
    };
    for (const Case& c :
         {Case{"media 5", {model::ASSIGN_MEDIA, 0, 5}, model::ASSIGN_MEDIA, "FUNC_MEDIA_SELECT", 5},
          Case{"media 40 from a file",
               {model::ASSIGN_MEDIA, 0, 40},
               model::ASSIGN_MEDIA,
               "FUNC_MEDIA_SELECT",
               0},
          Case{"media 0xFFFFFFFF",
               {model::ASSIGN_MEDIA, 0, 0xFFFFFFFF},
               model::ASSIGN_MEDIA,
               "FUNC_MEDIA_SELECT",
               0},
          Case{"function 10",
               {model::ASSIGN_FUNCTION, 0, 10},
               model::ASSIGN_FUNCTION,
               "FUNC_FUNCTION_SELECT",
               10},
          Case{"function 11 from a file",
               {model::ASSIGN_FUNCTION, 0, 11},
               model::ASSIGN_FUNCTION,
               "FUNC_FUNCTION_SELECT",
               0},
          Case{"mouse middle",
               {model::ASSIGN_KEY, 0, 0x173},
               model::ASSIGN_KEY,
               "FUNC_KEY_COMBO_MOU",
               2}}) {
        DialogRig rig;
        rig.setSlot(static_cast<std::size_t>(rig.host.profile), kSlotA, c.stored);
        ASSERT_TRUE(rig.open(buttonOf(0x01E))) << c.name;
        EXPECT_EQ(rig.dialog.entryType(), c.page) << c.name;
        QComboBox& list = rig.child<QComboBox>(c.list);
        EXPECT_TRUE(list.isVisible()) << c.name;
        // A plain conversion of 0xFFFFFFFF to a signed 32-bit int gives -1, which a QComboBox
        // takes as no selection. Index 0 is expected instead, so the value has to be checked
        // before it is used as an index.
        EXPECT_EQ(list.currentIndex(), c.selected) << c.name;
        // Opening is not a change, even where the shown index 0 differs from a stored value such
        // as 40. Apply and OK depend on this mark to tell a real choice from a mere display.
        EXPECT_FALSE(rig.dialog.isModified()) << c.name;
        rig.dialog.reject();
    }
    // A media entry shows the name of its key.
    DialogRig rig;
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    // The number at the end of a text key counts from one and the list index from zero: index 5
    // belongs to MEDIA_V_LOW_6, as index 7 belongs to MEDIA_MUTE_8 in the language test.
    EXPECT_EQ(rig.child<QComboBox>("FUNC_MEDIA_SELECT").itemText(5),
              rig.texts.text(u"MEDIA_V_LOW_6"));
}

// Another stored type is shown on the key page and kept by an OK without a
// choice (string and all): only a choice replaces it.
TEST(CompositeDialog, OtherStoredTypesAreKeptUntilAChoiceReplacesThem) {
    DialogRig rig;
    const auto table = static_cast<std::size_t>(rig.host.profile);
    // The last argument is the text that belongs to the slot. It is kept beside the assignment and
    // not inside it, which is why the end of the test needs two separate comparisons.
    rig.setSlot(table, kSlotA, {model::ASSIGN_PROGRAM, 0, 12}, u"/usr/bin/true");
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    // entryType() gives the stored type although the single-key page is on display, so it does not
    // tell which page is visible when the type has no page of its own.
    EXPECT_EQ(rig.dialog.entryType(), model::ASSIGN_PROGRAM);
    EXPECT_TRUE(rig.child<QCheckBox>("FUNC_KEY_RADIO_KB").isChecked());
    EXPECT_TRUE(rig.child<QLineEdit>("FUNC_KEY_INPUT").isVisible());
    click(rig.child<CPngButton>("CONTROL_OK"));
    EXPECT_EQ(rig.slot(table, kSlotA), (model::KeyAssignment{model::ASSIGN_PROGRAM, 0, 12}));
    EXPECT_EQ(rig.sim.sync.workingConfigCopy().slotString(table, kSlotA), u"/usr/bin/true");
}

// Looking at the pages changes nothing: OK after clicking through them
// leaves the key as it was; only a choice on a page is stored, even when
// another page is shown at OK.
TEST(CompositeDialog, APageSwitchAloneChangesNothingOnlyAChoiceDoes) {
    // Takes the rig as an argument because each block below builds its own; the profile is read
    // from the host at the time of the call.
    const auto table = [](DialogRig& rig) { return static_cast<std::size_t>(rig.host.profile); };
    {
        DialogRig rig;
        const model::KeyAssignment before = rig.slot(table(rig), kSlotA);
        ASSERT_TRUE(rig.open(buttonOf(0x01E)));
        for (const char* page : {"CONTROL_MACRO", "CONTROL_MEDIA", "CONTROL_FUNCTION"}) {
            click(rig.child<CPngButton>(page));
            // Apply stays disabled as long as there is nothing to store. It is checked after each
            // switch, so a page that marks the dialog modified when shown is named in the failure.
            EXPECT_FALSE(rig.child<CPngButton>("CONTROL_APPLY").isEnabled()) << page;
        }
        click(rig.child<CPngButton>("CONTROL_OK"));
        EXPECT_FALSE(rig.dialog.isOpen());
        // The whole assignment is compared, label included, and the host must not have been told
        // of a change. Storing an equal value again would leave the slot alone but still raise the
        // count.
        EXPECT_EQ(rig.slot(table(rig), kSlotA), before);
        EXPECT_EQ(rig.host.changes, 0);
    }
    {
        DialogRig rig;
        ASSERT_TRUE(rig.open(buttonOf(0x01E)));
        click(rig.child<CPngButton>("CONTROL_MEDIA"));
        choose(rig.child<QComboBox>("FUNC_MEDIA_SELECT"), 5);
        // The choice belongs to the dialog and not to the page in view: media entry 5 must survive
        // the switch to the function page, which would otherwise offer its own current entry at
        // OK.
        click(rig.child<CPngButton>("CONTROL_FUNCTION")); // looked at, nothing chosen
        click(rig.child<CPngButton>("CONTROL_OK"));
        EXPECT_EQ(rig.slot(table(rig), kSlotA).type, model::ASSIGN_MEDIA);
        EXPECT_EQ(rig.slot(table(rig), kSlotA).value, 5u);
    }
}

// Goes through the kinds of event that must not end up as the captured key: an auto-repeat, a
// volume key and a letter typed in mouse mode. After each one the captured id must be the same as
// before, where 0x000 stands for nothing captured yet.
TEST(CompositeDialog, CaptureTakesFreshPressesOnlyAndLeavesMediaKeysAlone) {
    DialogRig rig;
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    rig.clickKeyField();
    // The arguments are the native code, pressed and auto-repeat; the result tells whether the
    // event was consumed. A repeat belongs to a key that went down before the wait began, so it
    // must not become the new assignment.
    EXPECT_TRUE(rig.key(kEvC, true, true)); // an auto-repeat: swallowed, not taken
    EXPECT_EQ(rig.dialog.capturedKeyId(), 0x000);
    rig.key(kEvVolumeUp, true);
    EXPECT_EQ(rig.dialog.capturedKeyId(), 0x000);
    // The id is there right after the press. The release sent below is what ends the wait, so a
    // new click on the field is needed for the next key.
    EXPECT_TRUE(rig.key(kEvB, true));
    EXPECT_EQ(rig.dialog.capturedKeyId(), 0x030);
    rig.key(kEvB, false);
    // In the wait for a key, Escape and Enter are keys like any other.
    rig.clickKeyField();
    // Outside the wait Escape cancels the dialog. Here it must be captured as 0x001, so both the
    // open dialog and the id are checked.
    rig.tap(kEvEsc);
    EXPECT_TRUE(rig.dialog.isVisible());
    EXPECT_EQ(rig.dialog.capturedKeyId(), 0x001);
    EXPECT_EQ(rig.child<QLineEdit>("FUNC_KEY_INPUT").text(), QStringLiteral("Esc"));
    // Mouse mode: letters are swallowed and not taken, the Windows key still is.
    rig.child<QCheckBox>("FUNC_KEY_RADIO_MOU").click();
    rig.clickKeyField(); // the field is off in mouse mode: no wait either
    EXPECT_FALSE(rig.dialog.waitingForKey());
    rig.tap(kEvC);
    // Still the id of Escape from the step before: neither the click on the disabled field nor the
    // letter changed it.
    EXPECT_EQ(rig.dialog.capturedKeyId(), 0x001);
}

// A held keyboard grab keeps keys from the rest of the desktop, so merely showing the page must
// not take one.
TEST(CompositeDialog, ShowingTheKeyPageAloneNeverHoldsTheKeyboard) {
    DialogRig rig;
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    const ColorStatic& note = rig.child<ColorStatic>("KEY_CAPTURE_NOTE");
    // Open on the single-key page, focused and active: a screen locker may still take the keyboard.
    EXPECT_EQ(rig.grab.grabs, 0);
    EXPECT_FALSE(rig.grab.held());
    EXPECT_FALSE(rig.dialog.waitingForKey());
    EXPECT_FALSE(note.isVisible());
    // Keys typed outside the wait for a key work the dialog and are not taken.
    rig.tap(kEvB);
    EXPECT_EQ(rig.dialog.capturedKeyId(), 0x000);
    EXPECT_FALSE(rig.grab.held());
    // Switching pages back and forth takes nothing either.
    click(rig.child<CPngButton>("CONTROL_MEDIA"));
    click(rig.child<CPngButton>("CONTROL_KEY"));
    EXPECT_EQ(rig.grab.grabs, 0);
}

// Pins down how long the grab lasts: from the click on the field, through events that are no fresh
// press, to the release of the captured key. The waiting state, the grab and the note in the
// dialog must change together.
TEST(CompositeDialog, AClickOnTheKeyFieldHoldsTheKeyboardUntilTheKeyAndSaysSo) {
    DialogRig rig;
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    const ColorStatic& note = rig.child<ColorStatic>("KEY_CAPTURE_NOTE");
    rig.clickKeyField();
    EXPECT_TRUE(rig.dialog.waitingForKey());
    EXPECT_TRUE(rig.grab.held());
    EXPECT_TRUE(note.isVisible());
    EXPECT_EQ(note.text(), rig.texts.text(u"KEY_CAPTURE_ACTIVE"));
    // A release or an auto-repeat is no key: still waiting.
    rig.key(kEvC, false);
    rig.key(kEvC, true, true);
    EXPECT_TRUE(rig.grab.held());
    // The captured key lets the keyboard go once it is up again.
    rig.key(kEvLeftMeta, true);
    EXPECT_EQ(rig.dialog.capturedKeyId(), 0x15B);
    EXPECT_TRUE(rig.dialog.waitingForKey());
    rig.key(kEvLeftMeta, false);
    EXPECT_FALSE(rig.grab.held());
    // Let go exactly once; a second release would show up in this count though held() could not
    // tell.
    EXPECT_EQ(rig.grab.releases, 1);
    EXPECT_FALSE(rig.dialog.waitingForKey());
    EXPECT_FALSE(note.isVisible());
    // In mouse mode the field is off and a click waits for nothing.
    rig.child<QCheckBox>("FUNC_KEY_RADIO_MOU").click();
    rig.clickKeyField();
    EXPECT_FALSE(rig.grab.held());
    // Still the one grab from the first click: the click in mouse mode must not have taken
    // another.
    EXPECT_EQ(rig.grab.grabs, 1);
}

// Each way of leaving the wait must give the keyboard back, or the desktop would stay without it.
// Besides the ordinary buttons this covers closing from the program's side with closeIfOpen(),
// changing page or mode with the dialog still open, and a plain hide().
TEST(CompositeDialog, TheKeyboardIsLetGoOnEveryWayOut) {
    struct Case {
        const char* name;
        std::function<void(DialogRig&)> leave;
    };
    for (const Case& c : {
             Case{"cancel", [](DialogRig& r) { click(r.child<CPngButton>("CONTROL_CANCEL")); }},
             Case{"ok", [](DialogRig& r) { click(r.child<CPngButton>("CONTROL_OK")); }},
             Case{"keyboard lost", [](DialogRig& r) { r.dialog.closeIfOpen(); }},
             Case{"another page",
                  [](DialogRig& r) { click(r.child<CPngButton>("CONTROL_FUNCTION")); }},
             Case{"mouse mode",
                  [](DialogRig& r) { r.child<QCheckBox>("FUNC_KEY_RADIO_MOU").click(); }},
             Case{"hidden", [](DialogRig& r) { r.dialog.hide(); }},
         }) {
        DialogRig rig;
        ASSERT_TRUE(rig.open(buttonOf(0x01E))) << c.name;
        rig.clickKeyField();
        EXPECT_TRUE(rig.grab.held()) << c.name;
        // No key has been pressed at this point, so the release cannot come from a finished
        // capture; the way out itself has to cause it.
        c.leave(rig);
        EXPECT_FALSE(rig.grab.held()) << c.name;
        EXPECT_EQ(rig.grab.releases, 1) << c.name;
        EXPECT_FALSE(rig.child<ColorStatic>("KEY_CAPTURE_NOTE").isVisible()) << c.name;
        // Some of the cases leave the dialog open, such as the page change and mouse mode, so it
        // is closed before its rig goes away.
        rig.dialog.reject();
    }
    // Back on the single-key page nothing is held until the field is clicked; recording holds.
    DialogRig rig;
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    click(rig.child<CPngButton>("CONTROL_MACRO"));
    EXPECT_FALSE(rig.grab.held());
    // A new rig has no macros, and recording needs one to record into. Neither the macro page nor
    // the added macro takes the keyboard; Record does, and a second click on it gives the keyboard
    // back.
    click(rig.child<CPngButton>("FUNC_MACRO_ADD"));
    click(rig.child<CPngButton>("FUNC_MACRO_RECORD"));
    EXPECT_TRUE(rig.grab.held());
    click(rig.child<CPngButton>("FUNC_MACRO_RECORD"));
    EXPECT_FALSE(rig.grab.held());
    click(rig.child<CPngButton>("CONTROL_KEY"));
    EXPECT_FALSE(rig.grab.held());
    rig.clickKeyField();
    EXPECT_TRUE(rig.grab.held());
    rig.dialog.reject();
    EXPECT_FALSE(rig.grab.held());
}

TEST(CompositeDialog, WithoutAKeyTheKeyboardIsLetGoAfterTheIdleLimit) {
    // The last argument is the idle limit, cut to 50 ms so that the test need not wait for the
    // real one. The other arguments are the simulator options, the program folder and the
    // language.
    DialogRig rig({}, QStringLiteral(QV71T_OUTPUT_DIR), settings::kLanguageEnglish,
                  std::chrono::milliseconds(50));
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    rig.clickKeyField();
    ASSERT_TRUE(rig.grab.held());
    // The limit runs on a timer, which fires only while events are processed. qWaitFor() processes
    // them and returns as soon as the condition holds, or fails after its own time limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.grab.held(); }));
    EXPECT_FALSE(rig.dialog.waitingForKey());
    EXPECT_FALSE(rig.child<ColorStatic>("KEY_CAPTURE_NOTE").isVisible());
    EXPECT_EQ(rig.dialog.capturedKeyId(), 0x000);
    // Reaching the limit ends the wait and not the dialog; the user can click the field again.
    EXPECT_TRUE(rig.dialog.isVisible());
}

// During a recording the idle limit gives the keyboard back without ending the recording. Two
// clocks are involved: the limit runs in real time, 50 ms here, while the recorded pauses come
// from the time stamps passed to key(), so a pause of 30 s costs no waiting.
TEST(CompositeDialog, ARecordingOutlastsTheIdleLimitAndRecordsTheLongPause) {
    // The limit stands for the 20 s of the program; the pause is 30 s.
    DialogRig rig({}, QStringLiteral(QV71T_OUTPUT_DIR), settings::kLanguageEnglish,
                  std::chrono::milliseconds(50));
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    click(rig.child<CPngButton>("CONTROL_MACRO"));
    click(rig.child<CPngButton>("FUNC_MACRO_ADD"));
    rig.child<QCheckBox>("FUNC_MACRO_RECORD_DELAY").click(); // measured pauses
    MacroPage& page = rig.dialog.macroPage();
    // The start time 1000 is on the same clock as the stamps below, so the first press comes
    // exactly at the start of the recording.
    page.startRecording(1000);
    ASSERT_TRUE(page.isRecording());
    EXPECT_TRUE(rig.grab.held());
    rig.key(kEvA, true, false, 1000);
    rig.key(kEvA, false, false, 1010);

    // No key for the limit: the keyboard goes back to the desktop, the recording goes on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.grab.held(); }));
    EXPECT_TRUE(page.isRecording());
    // The macro list stays locked while recording goes on, even with the keyboard released.
    // Another macro chosen now would receive the rows still to come.
    EXPECT_FALSE(rig.child<QComboBox>("FUNC_MACRO_LIST").isEnabled());
    // The next key is recorded after its pause, and the keyboard is held again.
    rig.key(kEvB, true, false, 31010);
    EXPECT_TRUE(rig.grab.held());
    rig.key(kEvB, false, false, 31020);
    click(rig.child<CPngButton>("FUNC_MACRO_RECORD"));
    EXPECT_FALSE(page.isRecording());
    EXPECT_FALSE(rig.grab.held());
    using A = model::MacroAction;
    // A pause is kept with the action before it: 1010 - 1000 = 10 after the first press, 31010 -
    // 1010 = 30000 after its release and 31020 - 31010 = 10 after the second press. The last
    // action has nothing after it and gets 0.
    EXPECT_EQ(page.rows(), (std::vector<A>{{10, 0x1E, model::MACRO_PRESS},
                                           {30000, 0x1E, model::MACRO_RELEASE},
                                           {10, 0x30, model::MACRO_PRESS},
                                           {0, 0x30, model::MACRO_RELEASE}}));
}

// The note must describe the real state of the keyboard. Without a grab the wait for a key still
// begins, but the text warns that the desktop may get the keys too; a grab lost during the wait
// must change the text at once.
TEST(CompositeDialog, WithoutAGrabOrAfterLosingItTheDialogSaysSo) {
    DialogRig rig;
    rig.grab.possible = false;
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    const ColorStatic& note = rig.child<ColorStatic>("KEY_CAPTURE_NOTE");
    EXPECT_FALSE(note.isVisible());
    rig.clickKeyField();
    EXPECT_TRUE(note.isVisible());
    EXPECT_EQ(note.text(), rig.texts.text(u"KEY_CAPTURE_NO_GRAB"));
    click(rig.child<CPngButton>("CONTROL_MEDIA"));
    // Leaving the page ends the wait, so the note has nothing left to report and must go as well.
    EXPECT_FALSE(note.isVisible());

    // The window system takes a held grab away (a popup closed): the note tells the truth.
    rig.grab.possible = true;
    click(rig.child<CPngButton>("CONTROL_KEY"));
    rig.clickKeyField();
    ASSERT_TRUE(rig.grab.held());
    EXPECT_EQ(note.text(), rig.texts.text(u"KEY_CAPTURE_ACTIVE"));
    // Cleared before the loss, so that an attempt to take the keyboard back would fail too and the
    // note has to settle on the text for no grab.
    rig.grab.possible = false;
    rig.grab.lose();
    EXPECT_FALSE(rig.dialog.keyboardGrabbed());
    EXPECT_TRUE(note.isVisible());
    EXPECT_EQ(note.text(), rig.texts.text(u"KEY_CAPTURE_NO_GRAB"));
}

TEST(CompositeDialog, EnterDoesNotCloseItEscapeCancelsItAndF1OpensHelp) {
    DialogRig rig;
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    // On the single-key page the key field has the focus, and Enter there would start the wait for
    // a key. Another page and the focus on the dialog itself let Enter show what it does to the
    // dialog.
    click(rig.child<CPngButton>("CONTROL_MEDIA"));
    rig.dialog.setFocus(Qt::OtherFocusReason);
    // The last two arguments are the time stamp and the Qt key. Outside the wait the dialog is
    // worked by the Qt key, so it has to be given along with the native code.
    rig.key(kEvEnter, true, false, 0, Qt::Key_Return);
    EXPECT_TRUE(rig.dialog.isVisible());
    EXPECT_EQ(rig.dialog.result(), 0);
    rig.key(kEvEsc, true, false, 0, Qt::Key_Escape);
    EXPECT_FALSE(rig.dialog.isVisible());
    // Rejected is 0 in Qt, the same number result() gave while the dialog was still open, so the
    // visibility check above is what shows that Escape closed it.
    EXPECT_EQ(rig.dialog.result(), QDialog::Rejected);
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    rig.key(kEvF1, true, false, 0, Qt::Key_F1);
    // The size is asserted first because the next line reads element 0. The address must be a
    // local file, since toLocalFile() gives an empty text for other schemes.
    ASSERT_EQ(rig.desktop.urls.size(), 1u);
    EXPECT_TRUE(rig.desktop.urls[0].toLocalFile().endsWith(QStringLiteral("/Help/index.html")));
}

// Help that no program opens says so, with the page's path to open by hand.
TEST(CompositeDialog, HelpThatNothingOpensSaysSoWithItsPath) {
    DialogRig rig;
    rig.desktop.opens = false;
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    click(rig.child<CPngButton>("CONTROL_MEDIA"));
    // Earlier messages are dropped so that the count of one below belongs to the F1 key alone.
    rig.sim.prompt.messages.clear();
    rig.key(kEvF1, true, false, 0, Qt::Key_F1);
    ASSERT_EQ(rig.desktop.urls.size(), 1u);
    ASSERT_EQ(rig.sim.prompt.messages.size(), 1u);
    EXPECT_EQ(rig.sim.prompt.messages[0].textKey, "MAIN_LINK_FAILED_PROMPT");
    // The message must contain the very path that was handed to the desktop, so both are compared
    // in the same form, as a local file name and not as a URL.
    EXPECT_NE(rig.sim.prompt.messages[0].text.find(rig.desktop.urls[0].toLocalFile().toStdString()),
              std::string::npos);
    EXPECT_TRUE(rig.dialog.isVisible());
}

// The switch happens with the dialog open and a choice made. Refilling a combo box easily loses
// its current entry, so the index 7 is checked along with the new texts.
TEST(CompositeDialog, ALanguageSwitchChangesEveryTextOfTheOpenDialog) {
    DialogRig rig;
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    rig.tap(kEvB);
    click(rig.child<CPngButton>("CONTROL_MEDIA"));
    choose(rig.child<QComboBox>("FUNC_MEDIA_SELECT"), 7);
    rig.languageId = settings::kLanguageChineseSimplified;
    // The new language id has no effect on the open dialog until this call renews its texts.
    rig.dialog.applyLanguage();
    QComboBox& media = rig.child<QComboBox>("FUNC_MEDIA_SELECT");
    EXPECT_EQ(media.currentIndex(), 7);
    EXPECT_EQ(media.itemText(7), rig.texts.text(u"MEDIA_MUTE_8", 1));
    // The second argument of text() picks the language, 0 for English and 1 for Chinese. This line
    // makes sure that the two texts differ; if they were equal, the check above would pass without
    // a switch.
    EXPECT_NE(media.itemText(7), rig.texts.text(u"MEDIA_MUTE_8", 0));
    EXPECT_EQ(rig.child<ColorStatic>("COMPOSITE_TITLE").text(),
              rig.texts.text(u"COMPOSITE_TITLE", 1));
    EXPECT_EQ(rig.child<CPngButton>("CONTROL_OK").text(), rig.texts.text(u"MACRO_OK", 1));
    EXPECT_EQ(rig.child<ColorStatic>("MEDIA_SETTING_TISHI").text(),
              rig.texts.text(u"MEDIA_EDIT_TISHI", 1));
}

// Refusals come first: an unknown button, profiles 3 and -1, and row 512, one past the last row
// 511. Each must return false and leave the dialog closed, so that no row outside the tables is
// ever edited.
TEST(CompositeDialog, UnknownButtonsAndProfilesOpenNothing) {
    DialogRig rig;
    EXPECT_FALSE(rig.dialog.showForKey(5));
    rig.host.profile = 3; // the fixed mode's table is not edited here
    EXPECT_FALSE(rig.dialog.showForKey(buttonOf(0x01E)));
    rig.host.profile = -1;
    EXPECT_FALSE(rig.dialog.showForKey(buttonOf(0x01E)));
    EXPECT_FALSE(rig.dialog.showForSlot(buttonOf(0x01E), kSlotA, 3));
    EXPECT_FALSE(rig.dialog.showForSlot(buttonOf(0x01E), 512, 0));
    EXPECT_FALSE(rig.dialog.isOpen());
    // A slot and profile given by the main window.
    ASSERT_TRUE(rig.dialog.showForSlot(buttonOf(0x030), model::keyIdToRow(0x030), 2));
    EXPECT_TRUE(rig.dialog.isOpen());
    // A second call while the dialog is open is refused and must not redirect it. The capture
    // below still has to land in the row of 0x030 in profile 2.
    EXPECT_FALSE(rig.dialog.showForSlot(buttonOf(0x01E), kSlotA, 0)); // one at a time
    rig.clickKeyField();
    rig.tap(kEvC);
    click(rig.child<CPngButton>("CONTROL_OK"));
    EXPECT_EQ(rig.slot(2, model::keyIdToRow(0x030)),
              (model::KeyAssignment{model::ASSIGN_KEY, 0, 0x02E}));
    EXPECT_FALSE(rig.dialog.isOpen());
}

TEST(CompositeDialog, PlacedBesideTheKeyInsideTheAvailableArea) {
    DialogRig rig;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Puts the key in the bottom right corner of the screen, where a dialog placed to its right or
    // below it would leave the available area.
    rig.host.keyRect = QRect(available.right() - 60, available.bottom() - 60, 40, 40);
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    // Offscreen, the screen may be too small for any side: the table of the
    // placement rules is tested on its own; here the dialog goes where it says.
    EXPECT_EQ(rig.dialog.pos(),
              compositeDialogPosition(rig.host.keyRect, rig.dialog.size(), available, false));
    // A dialog larger than the available area cannot lie inside it, so that case is let through;
    // otherwise the whole rectangle must fit.
    EXPECT_TRUE(available.contains(QRect(rig.dialog.pos(), rig.dialog.size())) ||
                rig.dialog.width() > available.width() || rig.dialog.height() > available.height());
    // openLooks records pairs of button and open state. Opening must add one entry with true; the
    // size is tested first in the same condition, so element 0 is read only if it exists.
    EXPECT_TRUE(rig.host.openLooks.size() == 1 && rig.host.openLooks[0].second);
    rig.dialog.reject();
    // Closing must send the same button with false, or the main window would go on showing the key
    // as open.
    EXPECT_EQ(rig.host.openLooks.back(), (std::pair<int, bool>{buttonOf(0x01E), false}));
}

// The special button opens the dialog without a key: only the macro page is offered, the dialog is
// centred and Clear is off. The chosen macro is still stored in a slot, which the end of the test
// reads directly.
TEST(CompositeDialog, TheMacroEditorButtonOffersOnlyTheMacroPage) {
    DialogRig rig;
    model::MacroSet set;
    // Each record is made from the set as it stands, so the first must be added before the second
    // is made. Passing the same empty set twice would leave the new record unaware of the first.
    set.push_back(model::newMacroRecord(u"first", set));
    set.push_back(model::newMacroRecord(u"second", set));
    rig.sim.sync.withWorkingConfig([&](model::WorkingConfig& w) { w.macros = set; });
    ASSERT_TRUE(rig.open(kMacroEditorButton));
    EXPECT_TRUE(rig.dialog.macroEditorMode());
    EXPECT_EQ(rig.dialog.entryType(), model::ASSIGN_MACRO);
    // The other pages' buttons are not there at all, not shown blank and dead.
    for (const char* name : {"CONTROL_KEY", "CONTROL_MEDIA", "CONTROL_FUNCTION"})
        EXPECT_FALSE(rig.child<CPngButton>(name).isVisible()) << name;
    EXPECT_TRUE(rig.child<CPngButton>("CONTROL_MACRO").isVisible());
    EXPECT_FALSE(rig.child<CPngButton>("CONTROL_CLEAR").isEnabled());
    const QRect available = rig.dialog.screen()->availableGeometry();
    // Centred with whole-number halves: 800 available and a dialog 601 wide give (800 - 601) / 2 =
    // 99, so the test must divide in the same way as the dialog.
    EXPECT_EQ(rig.dialog.pos(),
              QPoint(available.x() + (available.width() - rig.dialog.width()) / 2,
                     available.y() + (available.height() - rig.dialog.height()) / 2));
    choose(rig.child<QComboBox>("FUNC_MACRO_LIST"), 1);
    click(rig.child<CPngButton>("CONTROL_APPLY"));
    // No key was picked, so Apply writes to a fixed row, 264, of the host's current profile. The
    // value is the id of the chosen macro and not its list index 1.
    const model::KeyAssignment g9 = rig.slot(static_cast<std::size_t>(rig.host.profile), 264);
    EXPECT_EQ(g9.type, model::ASSIGN_MACRO);
    EXPECT_EQ(g9.value, set[1].id);
    EXPECT_EQ(g9.label, 1); // cycles
}

// One dialog object serves both uses, so what the editor mode switched off has to be switched on
// again at the next opening. The slot holds 0x030 to give Clear something to remove.
TEST(CompositeDialog, AfterTheMacroEditorTheNextKeyHasItsClearButtonBack) {
    DialogRig rig;
    const auto table = static_cast<std::size_t>(rig.host.profile);
    rig.setSlot(table, kSlotA, {model::ASSIGN_KEY, 0, 0x030});
    ASSERT_TRUE(rig.open(kMacroEditorButton));
    EXPECT_FALSE(rig.child<CPngButton>("CONTROL_CLEAR").isEnabled());
    rig.dialog.reject();
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    EXPECT_FALSE(rig.dialog.macroEditorMode());
    ASSERT_TRUE(rig.child<CPngButton>("CONTROL_CLEAR").isEnabled());
    click(rig.child<CPngButton>("CONTROL_CLEAR"));
    EXPECT_EQ(rig.dialog.entryType(), model::ASSIGN_DEFAULT);
    EXPECT_TRUE(rig.child<QLineEdit>("FUNC_KEY_INPUT").text().isEmpty());
}

// If the macros cannot be committed, neither the slot nor the macro set may change, and the user
// must keep the edits for another try. The host must not hear of a change either.
TEST(CompositeDialog, AFailedMacroCommitKeepsTheKeyAndTheEdits) {
    DialogRig rig;
    const auto table = static_cast<std::size_t>(rig.host.profile);
    const model::WorkingConfig before = rig.sim.sync.workingConfigCopy();
    // The dialog's own commit that fails as when memory runs out.
    CompositeServices services = rig.services();
    // An optional without a value means that the commit failed. An optional holding an empty
    // vector would be a different answer: success with no slot changed.
    services.commitMacros = [](model::AssignmentTables&, model::MacroSet&, const model::MacroSet&) {
        return std::optional<std::vector<model::ChangedSlot>>{};
    };
    // The rig's dialog was built with the ordinary services, so a second one is needed here and
    // its buttons are looked up with findChild() instead of the rig's child().
    CompositeDialog dialog(services, rig.host);
    ASSERT_TRUE(dialog.showForKey(buttonOf(0x01E)));
    click(*dialog.findChild<CPngButton*>(QStringLiteral("CONTROL_MACRO")));
    click(*dialog.findChild<CPngButton*>(QStringLiteral("FUNC_MACRO_ADD")));
    click(*dialog.findChild<CPngButton*>(QStringLiteral("CONTROL_OK")));
    EXPECT_TRUE(dialog.isVisible()); // stays open with the edits
    EXPECT_TRUE(dialog.isModified());
    EXPECT_EQ(rig.sim.prompt.keys(), std::vector<std::string>{"MACRO_ERR_COMMIT"});
    // Compared with the copy taken before the dialog was opened, so that a half-finished commit
    // shows up in the slot as well as in the macros.
    const model::WorkingConfig after = rig.sim.sync.workingConfigCopy();
    EXPECT_EQ(after.slot(table, kSlotA), before.slot(table, kSlotA));
    EXPECT_EQ(after.macros, before.macros);
    EXPECT_EQ(rig.host.changes, 0);
    dialog.reject();
}

// Without a program to start, the button is hidden; with one, a click starts exactly that path.
// Comparing the whole list also shows that the click started nothing else.
TEST(CompositeDialog, TheOnScreenKeyboardButtonStartsOneByAbsolutePathOrIsHidden) {
    {
        DialogRig rig;
        ASSERT_TRUE(rig.open(buttonOf(0x01E)));
        EXPECT_FALSE(rig.child<CPngButton>("CONTROL_OSK").isVisible());
    }
    DialogRig rig;
    rig.desktop.osk = QStringLiteral("/usr/bin/onboard");
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    click(rig.child<CPngButton>("CONTROL_OSK"));
    EXPECT_EQ(rig.desktop.started, QStringList{QStringLiteral("/usr/bin/onboard")});
}

// --- the macro page --------------------------------------------------------------

model::MacroSet macrosNamed(std::initializer_list<const char16_t*> names) {
    model::MacroSet set;
    for (const char16_t* name : names)
        set.push_back(model::newMacroRecord(name, set));
    for (model::MacroRecord& r : set)
        r.isNew = 0;
    return set;
}

// Rig for the macro page: the macros are put into the working configuration after the base has
// built the dialog but before a test opens it. Opening is what loads them into the page, so a test
// that changes the configuration later would not see its change there.
struct MacroPageRig : DialogRig {
    explicit MacroPageRig(model::MacroSet set = {}, sim::SimOptions options = {},
                          const QString& programDir = QStringLiteral(QV71T_OUTPUT_DIR))
        : DialogRig(options, programDir) {
        // The lambda moves from the constructor's own parameter, which it holds by reference, so
        // it has to run before the constructor ends.
        sim.sync.withWorkingConfig([&](model::WorkingConfig& w) { w.macros = std::move(set); });
    }
    MacroPage& page() { return dialog.macroPage(); }
    // Reads the names from the combo box and not from the page's macros, so the tests compare what
    // the user sees, in the order shown.
    QStringList names() {
        QStringList out;
        QComboBox& list = child<QComboBox>("FUNC_MACRO_LIST");
        for (int i = 0; i < list.count(); ++i)
            out << list.itemText(i);
        return out;
    }
};

// A new macro gets the lowest free number. With Macro1 and Macro10 present that is Macro2, not
// Macro11, and the new entry becomes current at index 2. With a hundred macros in the set, Add
// must change nothing and report the limit.
TEST(MacroPage, AddNamesMacrosAutomaticallyAndStopsAtOneHundred) {
    MacroPageRig rig(macrosNamed({u"Macro1", u"Macro10"}));
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    click(rig.child<CPngButton>("CONTROL_MACRO"));
    click(rig.child<CPngButton>("FUNC_MACRO_ADD"));
    EXPECT_EQ(rig.names().back(), QStringLiteral("Macro2"));
    EXPECT_EQ(rig.page().currentMacro(), 2);

    model::MacroSet hundred;
    for (int i = 0; i < 100; ++i)
        hundred.push_back(model::newMacroRecord(u"m", hundred));
    MacroPageRig full(hundred);
    ASSERT_TRUE(full.open(buttonOf(0x01E)));
    click(full.child<CPngButton>("CONTROL_MACRO"));
    click(full.child<CPngButton>("FUNC_MACRO_ADD"));
    // The count is checked along with the message, because a message shown after the macro was
    // added anyway would be no limit.
    EXPECT_EQ(full.page().macros().size(), 100u);
    ASSERT_EQ(full.sim.prompt.messages.size(), 1u);
    EXPECT_EQ(full.sim.prompt.messages[0].textKey, "MACRO_ERR_MAX");
    // The limit must appear as a number in the finished text, which shows that it was filled in.
    EXPECT_NE(full.sim.prompt.messages[0].text.find("100"), std::string::npos);
}

// Texts from a language file are data. With %s, %n and %d in them, a text passed on as a format
// would read or write through arguments that do not exist, so the test plants such texts in three
// places and goes through each.
TEST(MacroPage, LanguageTextsAreNeverUsedAsFormats) {
    // A language file whose texts carry conversions a format would act on.
    QTemporaryDir programDir;
    QFile source(QStringLiteral(QV71T_OUTPUT_DIR "/Lang0409.ini"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray text = source.readAll();
    text.replace("MACRO_NEW_PREFIX=Macro", "MACRO_NEW_PREFIX=%s%n%d");
    text.replace("MACRO_ERR_MAX=", "MACRO_ERR_MAX=%s%n%x ");
    text.replace("MACRO_ACTION_ERR_DELAY_MAX=", "MACRO_ACTION_ERR_DELAY_MAX=%s%s%n ");
    QFile copy(programDir.filePath(QStringLiteral("Lang0409.ini")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(text);
    // Closed before the rig is built, so that the whole text is on disk when the rig reads its
    // language file.
    copy.close();

    model::MacroSet hundred;
    for (int i = 0; i < 100; ++i)
        hundred.push_back(model::newMacroRecord(u"m", hundred));
    MacroPageRig rig(hundred, {}, programDir.path());
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    click(rig.child<CPngButton>("CONTROL_MACRO"));
    click(rig.child<CPngButton>("FUNC_MACRO_ADD"));
    ASSERT_EQ(rig.sim.prompt.messages.size(), 1u);
    // With start position 0, rfind() looks for a match at the very beginning of the text and
    // nowhere else.
    EXPECT_EQ(rig.sim.prompt.messages[0].text.rfind("%n", 0), std::string::npos);

    // The prefix is text, not a format: the new name is the prefix and the number.
    click(rig.child<CPngButton>("FUNC_MACRO_DELETE"));
    click(rig.child<CPngButton>("FUNC_MACRO_ADD"));
    // No macro has a name with this prefix yet, so the number is 1, and the prefix must appear
    // character for character.
    EXPECT_EQ(rig.names().back(), QStringLiteral("%s%n%d1"));
    // The pause message too.
    click(rig.child<CPngButton>("FUNC_MACRO_RECORD"));
    rig.tap(kEvA);
    click(rig.child<CPngButton>("FUNC_MACRO_RECORD"));
    // The arguments are row, column, commit, list choice and typed text; -1 means that the cell
    // has no list choice. The tap before gave the macro its row 0, and 50000 lies above the limit
    // of 40000 that the message must name.
    rig.page().endCellEditWith(0, 2, true, -1, QStringLiteral("50000"));
    EXPECT_EQ(rig.sim.prompt.messages.back().textKey, "MACRO_ACTION_ERR_DELAY_MAX");
    EXPECT_NE(rig.sim.prompt.messages.back().text.find("40000"), std::string::npos);
}

// The Record button has three texts: one for a macro not yet recorded, one during a recording and
// one afterwards. The delay option is saved under a name taken from the language file, so that
// name has to be cleaned of characters that a settings file could not hold in a key.
TEST(MacroPage, TheRecordButtonAndTheRecordDelayNameComeFromTheirTextKeys) {
    // Texts that tell the keys apart, and a delay name that is no plain value name.
    QTemporaryDir programDir;
    QFile source(QStringLiteral(QV71T_OUTPUT_DIR "/Lang0409.ini"));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray text = source.readAll();
    for (const char* key : {"A_RECORD", "MACRO_ACTION_RECORD", "MACRO_ACTION_RECORD_DELAY"}) {
        const QByteArray line = QByteArray("\n") + key + '=';
        // The line break before the key and the equals sign after it make sure that the whole key
        // matches; without the equals sign MACRO_ACTION_RECORD would also match
        // MACRO_ACTION_RECORD_DELAY.
        const qsizetype at = text.indexOf(QByteArray("\n") + key + '=');
        ASSERT_GE(at, 0) << key;
        // The search starts one further on because the text at this position is itself a line
        // break. What is replaced runs from there up to the next one, which stays in place for the
        // following line.
        const qsizetype end = text.indexOf('\n', at + 1);
        const QByteArray value = QByteArray(key) == "A_RECORD"              ? "Start recording"
                                 : QByteArray(key) == "MACRO_ACTION_RECORD" ? "Record again"
                                                                            : "Pauses=real/ms";
        text.replace(at, end - at, line + value);
    }
    QFile copy(programDir.filePath(QStringLiteral("Lang0409.ini")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(text);
    copy.close();

    MacroPageRig rig(macrosNamed({u"one"}), {}, programDir.path());
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    click(rig.child<CPngButton>("CONTROL_MACRO"));
    CPngButton& record = rig.child<CPngButton>("FUNC_MACRO_RECORD");
    EXPECT_EQ(record.text(), QStringLiteral("Start recording"));
    click(record);
    EXPECT_EQ(record.text(), rig.texts.text(u"MACRO_ACTION_STOP_RECORD"));
    click(record);
    // No key was recorded in between, so the text depends on a recording having taken place and
    // not on the macro having actions.
    EXPECT_EQ(record.text(), QStringLiteral("Record again"));

    // The option is kept under the cleaned name, and read back from there.
    rig.child<QCheckBox>("FUNC_MACRO_RECORD_DELAY").click();
    // The equals sign and the slash in "Pauses=real/ms" each become an underscore. Left in, the
    // equals sign would end the key early when the file is read back.
    EXPECT_EQ(rig.profileStore->text(u"PROFILES", u"Pauses_real_ms"), QStringLiteral("1"));
    EXPECT_FALSE(rig.profileStore->text(u"PROFILES", u"Pauses=real/ms").has_value());
    // Closing and opening again makes the page read the option from the store, so the name used
    // for reading must be cleaned like the one used for writing.
    rig.dialog.reject();
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    click(rig.child<CPngButton>("CONTROL_MACRO"));
    EXPECT_TRUE(rig.page().recordDelayOption());
}

// Deleting a used macro would leave keys pointing at nothing, so the page asks first. Answering no
// must keep both macros, and answering yes must remove the one and make the remaining macro
// current at index 0.
TEST(MacroPage, DeletingAskWhenAKeyOfAnyProfileUsesTheMacro) {
    MacroPageRig rig(macrosNamed({u"old", u"used"}));
    // Used only in the last table's last slot, which a scan of one table would miss.
    const std::uint16_t usedId = rig.sim.sync.workingConfigCopy().macros[1].id;
    // Table 3 belongs to the fixed mode, which this dialog does not edit, yet its keys can still
    // use a macro and so have to be searched as well.
    rig.setSlot(3, 511, {model::ASSIGN_MACRO, 1, usedId});
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    click(rig.child<CPngButton>("CONTROL_MACRO"));
    choose(rig.child<QComboBox>("FUNC_MACRO_LIST"), 1);
    rig.sim.prompt.answer = false;
    click(rig.child<CPngButton>("FUNC_MACRO_DELETE"));
    ASSERT_EQ(rig.sim.prompt.questions.size(), 1u);
    EXPECT_EQ(rig.sim.prompt.questions[0].textKey, "MACRO_DELETE_CONFIRM_OF_KEYS");
    EXPECT_EQ(rig.names().size(), 2);
    rig.sim.prompt.answer = true;
    click(rig.child<CPngButton>("FUNC_MACRO_DELETE"));
    EXPECT_EQ(rig.names(), QStringList{QStringLiteral("old")});
    EXPECT_EQ(rig.page().currentMacro(), 0);
    // A macro added in this opening is deleted without a question.
    click(rig.child<CPngButton>("FUNC_MACRO_ADD"));
    click(rig.child<CPngButton>("FUNC_MACRO_DELETE"));
    // Two questions in all, one for each click on the used macro; deleting the one just added
    // brought no third.
    EXPECT_EQ(rig.sim.prompt.questions.size(), 2u);
    EXPECT_EQ(rig.names(), QStringList{QStringLiteral("old")});
}

// A prompt whose question does something first, as a keyboard lost meanwhile would.
class InterruptingPrompt final : public UserPrompt {
public:
    void inform(const UserMessage&) override {}
    bool askYesNo(const UserMessage&) override {
        // An empty std::function throws when called, so a prompt without an action set skips the
        // call.
        if (during)
            during();
        return true;
    }
    std::function<void()> during;
};

// The dialog is closed while deleteMacro() waits for its answer. The page's macros are unloaded by
// then, so the index it held before the question is no longer valid; it must look again before it
// erases, in spite of the yes.
TEST(MacroPage, ADialogClosedDuringTheQuestionDeletesNothing) {
    MacroPageRig rig(macrosNamed({u"used"}));
    const std::uint16_t id = rig.sim.sync.workingConfigCopy().macros[0].id;
    // A key has to use the macro, or no question would be asked and nothing could happen during
    // it.
    rig.setSlot(0, 30, {model::ASSIGN_MACRO, 1, id});
    InterruptingPrompt prompt;
    // The prompt is declared before the dialog that refers to it, so it is destroyed after it.
    CompositeDialog dialog(rig.services(nullptr, &prompt), rig.host);
    // Set after the dialog is built, because the action refers to the dialog.
    prompt.during = [&] { dialog.closeIfOpen(); };
    ASSERT_TRUE(dialog.showForKey(buttonOf(0x01E)));
    click(*dialog.findChild<CPngButton*>(QStringLiteral("CONTROL_MACRO")));
    click(*dialog.findChild<CPngButton*>(QStringLiteral("FUNC_MACRO_DELETE")));
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_TRUE(dialog.macroPage().macros().empty()); // unloaded, nothing erased past the end
    EXPECT_EQ(rig.sim.sync.workingConfigCopy().macros.size(), 1u);
}

// The list can have entries while none is current, with index -1, as before the macro page is
// first shown. Renaming and deleting must then do nothing instead of touching the first entry.
// Showing the page makes the first macro current, and the same calls work.
TEST(MacroPage, TypingANameWithNoCurrentMacroRenamesNothing) {
    MacroPageRig rig(macrosNamed({u"one", u"two"}));
    ASSERT_TRUE(rig.open(buttonOf(0x01E))); // single-key page: no macro is current yet
    EXPECT_EQ(rig.page().currentMacro(), -1);
    rig.page().renameMacro(QStringLiteral("typed"));
    rig.page().deleteMacro();
    EXPECT_EQ(rig.names(), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_EQ(rig.page().macros().size(), 2u);
    // With a current macro, typing renames it; an empty name gives the next automatic one.
    click(rig.child<CPngButton>("CONTROL_MACRO"));
    rig.page().renameMacro(QStringLiteral("renamed"));
    EXPECT_EQ(rig.names().front(), QStringLiteral("renamed"));
    // The automatic name is Macro1 because neither "renamed" nor "two" takes up a number.
    rig.page().renameMacro(QString());
    EXPECT_EQ(rig.names().front(), QStringLiteral("Macro1"));
    EXPECT_EQ(rig.page().macros().front().nameText(), u"Macro1");
}

// With no macros at all, typing a name creates one, unlike a list with entries and none current,
// where it does nothing. The name of 300 characters is cut to the model's limit, so it fits the
// fixed room of a record.
TEST(MacroPage, TypingInAnEmptyListCreatesAMacro) {
    MacroPageRig rig;
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    click(rig.child<CPngButton>("CONTROL_MACRO"));
    rig.page().renameMacro(QString(300, QLatin1Char('x')));
    ASSERT_EQ(rig.page().macros().size(), 1u);
    EXPECT_EQ(rig.page().macros()[0].nameText().size(), model::kMacroNameMaxChars);
    EXPECT_EQ(rig.page().currentMacro(), 0);
}

// Input outside the range is corrected while typing: 0 becomes 1, 300 becomes 255, and text that
// is no number counts as 1. 42 stays as it is, and being the last value typed it is the one Apply
// stores.
TEST(MacroPage, CyclesStayBetweenOneAndTwoHundredFiftyFive) {
    MacroPageRig rig(macrosNamed({u"one"}));
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    click(rig.child<CPngButton>("CONTROL_MACRO"));
    QLineEdit& cycles = rig.child<QLineEdit>("FUNC_MACRO_CYCLES");
    for (const auto& [typed, shown] : {std::pair{"0", "1"}, std::pair{"300", "255"},
                                       std::pair{"x", "1"}, std::pair{"42", "42"}}) {
        cycles.setText(QString::fromLatin1(typed));
        // setText() does not emit textEdited(), which QLineEdit keeps for a user's typing, so the
        // signal is sent by hand. The handler corrects the field at once, and the next line can
        // read the result.
        emit cycles.textEdited(cycles.text());
        EXPECT_EQ(cycles.text(), QString::fromLatin1(shown)) << typed;
    }
    click(rig.child<CPngButton>("CONTROL_APPLY"));
    EXPECT_EQ(rig.sim.sync.workingConfigCopy().macros[0].cycles, 42);
}

// Pauses are worked out from the stamps of the events and not from the time at which they are
// handled. Each one is kept with the action before it, so a new action fills in the pause of the
// row above and starts with 0 itself.
TEST(MacroPage, TheRecorderTimesActionsFromEventTimeStamps) {
    MacroPageRig rig(macrosNamed({u"one"}));
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    click(rig.child<CPngButton>("CONTROL_MACRO"));
    rig.child<QCheckBox>("FUNC_MACRO_RECORD_DELAY").click(); // measured pauses
    EXPECT_TRUE(rig.page().recordDelayOption());
    rig.page().startRecording(1000);
    EXPECT_TRUE(rig.page().isRecording());
    EXPECT_FALSE(rig.child<QComboBox>("FUNC_MACRO_LIST").isEnabled());
    rig.key(kEvA, true, false, 1000);
    rig.key(kEvA, true, true, 1060); // held: repeats are not recorded
    rig.key(kEvA, false, false, 1120);
    rig.key(kEvB, true, false, 1300);
    rig.key(kEvVolumeUp, true, false, 1350); // the system keeps it
    rig.key(kEvB, false, false, 1420);
    using A = model::MacroAction;
    // 1120 - 1000 = 120 after the press, 1300 - 1120 = 180 after the release and 1420 - 1300 = 120
    // after the second press. The repeat at 1060 and the volume key at 1350 leave no trace: had
    // either counted, one of these pauses would be split.
    EXPECT_EQ(rig.page().rows(), (std::vector<A>{{120, 0x1E, model::MACRO_PRESS},
                                                 {180, 0x1E, model::MACRO_RELEASE},
                                                 {120, 0x30, model::MACRO_PRESS},
                                                 {0, 0x30, model::MACRO_RELEASE}}));
    // Recording with row 1 selected inserts after it, keeping the pause that followed it.
    rig.page().stopRecording();
    // The selection decides where a recording goes in, so it is set anew to have row 1 and no
    // other selected.
    rig.child<CReportCtrl>("FUNC_MACRO_LIST2").clearSelection();
    rig.child<CReportCtrl>("FUNC_MACRO_LIST2")
        .setItemStates(1, RowState::Selected | RowState::Focused);
    rig.page().startRecording(2000);
    rig.key(kEvC, true, false, 2040);
    rig.key(kEvC, false, false, 2100);
    rig.page().stopRecording();
    // Row 1 now has 2040 - 2000 = 40, the time from the start to the first new press, in place of
    // its 180. The old 180 moves to the last inserted action, so the key that followed still comes
    // after the same pause. The press of 0x2E lasts 2100 - 2040 = 60.
    EXPECT_EQ(rig.page().rows(), (std::vector<A>{{120, 0x1E, model::MACRO_PRESS},
                                                 {40, 0x1E, model::MACRO_RELEASE},
                                                 {60, 0x2E, model::MACRO_PRESS},
                                                 {180, 0x2E, model::MACRO_RELEASE},
                                                 {120, 0x30, model::MACRO_PRESS},
                                                 {0, 0x30, model::MACRO_RELEASE}}));
    const CReportCtrl& list = rig.child<CReportCtrl>("FUNC_MACRO_LIST2");
    EXPECT_EQ(list.rowCount(), 6);
    // Column 2 shows the pause and column 1 the direction, with an up arrow for a release. Row 2
    // is the first inserted action, so this also shows that the list was refreshed along with the
    // data.
    EXPECT_EQ(list.itemText(2, 2), QStringLiteral("60"));
    EXPECT_EQ(list.itemText(3, 1), QStringLiteral("  \u2191"));
    // The option is kept under its language name.
    EXPECT_EQ(rig.profileStore->text(u"PROFILES", rig.texts.text(u"MACRO_ACTION_RECORD_DELAY")),
              QStringLiteral("1"));
}

// A recording must not go on out of sight or beyond the moment its macro is stored. The first
// recording takes no key, so the two actions stored at the end are the press and release of the
// second one.
TEST(MacroPage, ShowingAnotherPageOrApplyingStopsTheRecording) {
    MacroPageRig rig(macrosNamed({u"one"}));
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    click(rig.child<CPngButton>("CONTROL_MACRO"));
    click(rig.child<CPngButton>("FUNC_MACRO_RECORD"));
    EXPECT_TRUE(rig.page().isRecording());
    click(rig.child<CPngButton>("CONTROL_MEDIA"));
    EXPECT_FALSE(rig.page().isRecording());
    click(rig.child<CPngButton>("CONTROL_MACRO"));
    click(rig.child<CPngButton>("FUNC_MACRO_RECORD"));
    rig.tap(kEvA, 10);
    click(rig.child<CPngButton>("CONTROL_APPLY"));
    EXPECT_FALSE(rig.page().isRecording());
    EXPECT_EQ(rig.sim.sync.workingConfigCopy().macros[0].actionCount, 2);
}

// Goes through the edits a cell can be handed, valid or not, first by calling the page directly
// and then through the list's own editors. A refused edit must leave the action as it was, and a
// bounded one must show the user why the value differs from what was typed.
TEST(MacroPage, CellEditsOutOfRangeAreRefusedOrBounded) {
    model::MacroSet set = macrosNamed({u"one"});
    set[0].appendAction({100, 0x1E, model::MACRO_PRESS});
    set[0].appendAction({0, 0x1E, model::MACRO_RELEASE});
    MacroPageRig rig(set);
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    click(rig.child<CPngButton>("CONTROL_MACRO"));
    MacroPage& page = rig.page();
    struct Pause {
        const char* typed;
        std::int32_t stored;
        bool message;
    };
    // Pauses go in steps of 10, so 45 becomes 40 without a message. 40000 is allowed and 40001 is
    // brought down to it with a message. 4294967296 is 2 to the power of 32 and would wrap to 0 in
    // a 32-bit number; the pause must stay at 40000 and a message must appear.
    for (const Pause p :
         {Pause{"45", 40, false}, Pause{"40001", 40000, true}, Pause{"-5", 40000, true},
          Pause{"40000", 40000, false}, Pause{"4294967296", 40000, true}}) {
        // Messages add up over the loop, so each case compares with the count just before it.
        const std::size_t before = rig.sim.prompt.messages.size();
        page.endCellEditWith(0, 2, true, -1, QString::fromLatin1(p.typed));
        EXPECT_EQ(page.rows()[0].delayMs, p.stored) << p.typed;
        EXPECT_EQ(rig.sim.prompt.messages.size(), before + (p.message ? 1 : 0)) << p.typed;
    }
    // Choices that no editor offers leave the action as it was.
    page.endCellEditWith(0, 0, true, 111, QString());
    page.endCellEditWith(0, 0, true, -3, QString());
    // The direction has two choices, 0 and 1; 2 lies just past them.
    page.endCellEditWith(0, 1, true, 2, QString());
    EXPECT_EQ(page.rows()[0].keyId, 0x1E);
    EXPECT_EQ(page.rows()[0].direction, model::MACRO_PRESS);
    page.endCellEditWith(5, 2, true, -1, QStringLiteral("10")); // no such row
    // The macro has two rows, and an edit of row 5 must be dropped without growing the macro.
    EXPECT_EQ(page.rows().size(), 2u);
    // A real choice changes it.
    page.endCellEditWith(0, 0, true, 1, QString());
    EXPECT_EQ(page.rows()[0].keyId, model::keyIdFromListIndex(1));
    page.endCellEditWith(0, 1, true, 1, QString());
    EXPECT_EQ(page.rows()[0].direction, model::MACRO_RELEASE);
    // Only three columns can be edited.
    EXPECT_FALSE(page.beginCellEdit(0, 3));
    EXPECT_EQ(rig.sim.prompt.messages.back().textKey, "MACRO_ACTION_ERR_MODIFY");
    // Through the list's own editor.
    CReportCtrl& list = rig.child<CReportCtrl>("FUNC_MACRO_LIST2");
    ASSERT_TRUE(list.startEdit(1, 2));
    ASSERT_NE(list.cellEditor(), nullptr);
    list.cellEditor()->setText(QStringLiteral("1234"));
    list.endEdit(true);
    // The text 1234 takes the same way as a direct call to the page and is brought down to 1230;
    // the cell shows the stored value and not the one typed.
    EXPECT_EQ(page.rows()[1].delayMs, 1230);
    EXPECT_EQ(list.itemText(1, 2), QStringLiteral("1230"));
    // And the key cell's drop-down list.
    ASSERT_TRUE(list.startEdit(1, 0));
    // The key cell is edited with a combo box and not with the line edit that cellEditor()
    // returned for the pause, so it is looked up by its object name in the list's viewport.
    auto* combo = list.viewport()->findChild<QComboBox*>(QStringLiteral("actionCellEditor"));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 111);
    // The editor must start on the key the action has now. Otherwise opening the cell and
    // confirming it without a choice would change the key.
    EXPECT_EQ(combo->currentIndex(), model::listIndexOfKey(0x1E));
    combo->setCurrentIndex(2);
    list.endEdit(true);
    EXPECT_EQ(page.rows()[1].keyId, model::keyIdFromListIndex(2));
}

// The pause cell takes a number only: its editor refuses letters, and a text
// that is no number (pasted) is said to be one and leaves the pause as it was.
TEST(MacroPage, ThePauseCellRefusesWhatIsNoNumberAndSaysSo) {
    model::MacroSet set = macrosNamed({u"one"});
    set[0].appendAction({250, 0x1E, model::MACRO_PRESS});
    MacroPageRig rig(set);
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    click(rig.child<CPngButton>("CONTROL_MACRO"));
    CReportCtrl& list = rig.child<CReportCtrl>("FUNC_MACRO_LIST2");
    ASSERT_TRUE(list.startEdit(0, kPauseColumn));
    QLineEdit* editor = list.cellEditor();
    ASSERT_NE(editor, nullptr);
    editor->clear();
    // Typed key by key, so each letter passes through the editor's validator, which has to turn it
    // away.
    QTest::keyClicks(editor, "abc");
    EXPECT_EQ(editor->text(), QString()) << "the editor took letters";
    editor->setText(QStringLiteral("abc")); // as a paste past the validator would
    rig.sim.prompt.messages.clear();
    // The validator is not the last check: a text that got into the editor some other way is
    // tested again here. The pause keeps its 250, and the message says that a number is wanted and
    // names the upper limit 40000.
    list.endEdit(true);
    EXPECT_EQ(rig.page().rows()[0].delayMs, 250);
    EXPECT_EQ(list.itemText(0, kPauseColumn), QStringLiteral("250"));
    ASSERT_EQ(rig.sim.prompt.messages.size(), 1u);
    EXPECT_EQ(rig.sim.prompt.messages[0].textKey, "MACRO_ACTION_ERR_DELAY_NUMBER");
    EXPECT_NE(rig.sim.prompt.messages[0].text.find("40000"), std::string::npos);
}

// Steps can be typed in by hand, not only recorded: Insert step puts a
// step after the selected one, whose cells are then edited.
TEST(MacroPage, StepsAreInsertedByHandAfterTheSelectedOne) {
    model::MacroSet set = macrosNamed({u"one"});
    for (const model::KeyId id : std::initializer_list<model::KeyId>{0x30, 0x2E})
        set[0].appendAction({10, id, model::MACRO_PRESS});
    MacroPageRig rig(set);
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    click(rig.child<CPngButton>("CONTROL_MACRO"));
    CPngButton& insert = rig.child<CPngButton>("FUNC_MACRO_INSERT");
    EXPECT_FALSE(insert.text().isEmpty());
    EXPECT_FALSE(insert.tooltipText().isEmpty());
    CReportCtrl& list = rig.child<CReportCtrl>("FUNC_MACRO_LIST2");
    list.clearSelection();
    // Row 0 is selected, so the new step must become row 1 and push the step with 0x2E down to row
    // 2.
    list.setItemStates(0, RowState::Selected | RowState::Focused);
    click(insert);
    ASSERT_EQ(rig.page().rows().size(), 3u);
    EXPECT_EQ(list.rowCount(), 3);
    // An inserted step starts as a press of 0x1E with a pause of 10, a complete action that could
    // be played as it is before its cells are edited.
    EXPECT_EQ(rig.page().rows()[1], (model::MacroAction{10, 0x1E, model::MACRO_PRESS}));
    EXPECT_EQ(rig.page().rows()[2].keyId, 0x2E);
    // Its cells are edited as any step's.
    rig.page().endCellEditWith(1, kDirectionColumn, true, 1, QString());
    rig.page().endCellEditWith(1, kPauseColumn, true, -1, QStringLiteral("500"));
    EXPECT_EQ(rig.page().rows()[1], (model::MacroAction{500, 0x1E, model::MACRO_RELEASE}));
    // With nothing selected the step goes last; OK keeps it.
    list.clearSelection();
    click(insert);
    ASSERT_EQ(rig.page().rows().size(), 4u);
    EXPECT_EQ(rig.page().rows()[3].keyId, 0x1E);
    EXPECT_TRUE(rig.dialog.isModified());
}

// The selection must move with the action, as each button works on the selected row. From 1E 30 2E
// with the last row selected, Top gives 2E 1E 30, Down 1E 2E 30 and Bottom 1E 30 2E. Delete then
// removes 2E, which shows that it was still the selected one.
TEST(MacroPage, MovingAndDeletingActions) {
    model::MacroSet set = macrosNamed({u"one"});
    for (const model::KeyId id : std::initializer_list<model::KeyId>{0x1E, 0x30, 0x2E})
        set[0].appendAction({10, id, model::MACRO_PRESS});
    MacroPageRig rig(set);
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    click(rig.child<CPngButton>("CONTROL_MACRO"));
    CReportCtrl& list = rig.child<CReportCtrl>("FUNC_MACRO_LIST2");
    list.clearSelection();
    list.setItemStates(2, RowState::Selected | RowState::Focused);
    click(rig.child<CPngButton>("FUNC_MACRO_UP_TOP"));
    auto ids = [&] {
        std::vector<model::KeyId> out;
        for (const model::MacroAction& a : rig.page().rows())
            out.push_back(a.keyId);
        return out;
    };
    EXPECT_EQ(ids(), (std::vector<model::KeyId>{0x2E, 0x1E, 0x30}));
    click(rig.child<CPngButton>("FUNC_MACRO_DOWN"));
    EXPECT_EQ(ids(), (std::vector<model::KeyId>{0x1E, 0x2E, 0x30}));
    click(rig.child<CPngButton>("FUNC_MACRO_DOWN_BOTTOM"));
    EXPECT_EQ(ids(), (std::vector<model::KeyId>{0x1E, 0x30, 0x2E}));
    click(rig.child<CPngButton>("FUNC_MACRO_DELETE2"));
    EXPECT_EQ(ids(), (std::vector<model::KeyId>{0x1E, 0x30}));
    EXPECT_EQ(list.rowCount(), 2);
    rig.sim.prompt.answer = false;
    click(rig.child<CPngButton>("FUNC_MACRO_CLEAR"));
    EXPECT_EQ(ids().size(), 2u);
    rig.sim.prompt.answer = true;
    click(rig.child<CPngButton>("FUNC_MACRO_CLEAR"));
    EXPECT_TRUE(ids().empty());
    // Both questions come from Clear; deleting a single action asked nothing.
    EXPECT_EQ(rig.sim.prompt.questions.size(), 2u);
}

} // namespace
} // namespace qv71t::ui

// --- pictures of every page, in both languages ---------------------------------------

namespace qv71t::ui {
namespace {

// Captions must fit their controls in both languages.
void expectCaptionsFit(CompositeDialog& dialog, const char* shot) {
    for (const ColorStatic* label : dialog.findChildren<ColorStatic*>()) {
        if (!label->isVisible() || label->wordWrap() || label->text().isEmpty())
            continue;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
            << shot << ": " << label->objectName().toStdString();
    }
    for (const CPngButton* button : dialog.findChildren<CPngButton*>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        // The caption is measured in the face and size of the button's own text style, which need
        // not be those of the widget's font().
        QFont font(button->textStyle().face);
        font.setPointSize(button->textStyle().pointSize);
        // 8 pixels are kept free, so a button 80 wide may have a caption of up to 72.
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(button->text()), button->width() - 8)
            << shot << ": " << button->objectName().toStdString();
    }
}

// Takes nine pictures of the dialog in each of two languages, 18 files named like
// composite_media_zh.png, and checks on the way that the captions fit. A picture by itself is not
// compared with anything; the files are there to be looked at.
TEST(CompositeDialogPictures, EveryPageInBothLanguages) {
    const QString folder = QStringLiteral(QV71T_OUTPUT_DIR "/../screenshots/ui_dialogs");
    // mkpath() creates missing parent folders too and succeeds if the folder is already there, so
    // the test can be run again and writes over its earlier pictures.
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const auto& [language, tag] : {std::pair{settings::kLanguageEnglish, "en"},
                                        std::pair{settings::kLanguageChineseSimplified, "zh"}}) {
        model::MacroSet set = macrosNamed({u"Burst fire", u"Copy line"});
        // actionCount is read before the append, so it is 0 and 1 for the first two actions, which
        // become presses, and 2 and 3 for the others, which become releases. The result holds 0x1D
        // down while 0x2E goes down, then lets both go.
        for (model::KeyId id : std::initializer_list<model::KeyId>{0x1D, 0x2E, 0x1D, 0x2E})
            set[0].appendAction(
                {30, id, set[0].actionCount < 2 ? model::MACRO_PRESS : model::MACRO_RELEASE});
        // button is what the dialog is opened with, and prepare brings it into the state to be
        // pictured. grabPossible tells apart the two pictures of the waiting field, which are
        // otherwise prepared alike.
        struct Shot {
            const char* name;
            int button;
            std::function<void(DialogRig&)> prepare;
            bool grabPossible;
        };
        const Shot shots[] = {
            {"key", buttonOf(0x01E), [](DialogRig& r) { r.tap(kEvRightCtrl); }, true},
            {"key_waiting", buttonOf(0x01E), [](DialogRig& r) { r.clickKeyField(); }, true},
            {"key_no_grab", buttonOf(0x01E), [](DialogRig& r) { r.clickKeyField(); }, false},
            {"mouse", buttonOf(0x01E),
             [](DialogRig& r) {
                 r.child<QCheckBox>("FUNC_KEY_RADIO_MOU").click();
                 choose(r.child<QComboBox>("FUNC_KEY_COMBO_MOU"), 3);
             },
             true},
            {"macro", buttonOf(0x01E),
             [](DialogRig& r) { click(r.child<CPngButton>("CONTROL_MACRO")); }, true},
            {"macro_recording", buttonOf(0x01E),
             [](DialogRig& r) {
                 click(r.child<CPngButton>("CONTROL_MACRO"));
                 click(r.child<CPngButton>("FUNC_MACRO_RECORD"));
             },
             true},
            {"media", buttonOf(0x01E),
             [](DialogRig& r) { click(r.child<CPngButton>("CONTROL_MEDIA")); }, true},
            {"function", buttonOf(0x01E),
             [](DialogRig& r) { click(r.child<CPngButton>("CONTROL_FUNCTION")); }, true},
            {"macro_editor", kMacroEditorButton, [](DialogRig&) {}, true},
        };
        for (const Shot& s : shots) {
            DialogRig rig({}, QStringLiteral(QV71T_OUTPUT_DIR), language);
            // The set is copied and not moved, because each of the following pictures in this
            // language needs it again.
            rig.sim.sync.withWorkingConfig([&](model::WorkingConfig& w) { w.macros = set; });
            // Makes the on-screen keyboard button visible, so that it is in the picture and its
            // caption is measured too.
            rig.desktop.osk = QStringLiteral("/usr/bin/onboard");
            rig.grab.possible = s.grabPossible;
            ASSERT_TRUE(rig.open(s.button)) << s.name;
            s.prepare(rig);
            const std::string name = std::string(s.name) + "_" + tag;
            expectCaptionsFit(rig.dialog, name.c_str());
            const QImage shot = rig.dialog.grab().toImage();
            // grab() returns device pixels and size() gives logical ones, so the two agree at a
            // scale factor of 1.
            EXPECT_EQ(shot.size(), rig.dialog.size());
            EXPECT_TRUE(shot.save(
                folder + QStringLiteral("/composite_%1.png").arg(QString::fromStdString(name))));
            rig.dialog.reject();
        }
    }
}

} // namespace
} // namespace qv71t::ui

namespace qv71t::ui {
namespace {

// Further native codes, used by the tests below. As with the plain keys at the top, kEvTab 15 is
// stored under the same number, 0x00F.
constexpr unsigned kEvTab = 15, kEvSpace = 57;

// The wait for a key is a state of its own: entered by Enter or Space on the
// key field (or a click), it takes the next key whatever it is, Escape and
// Tab included, and ends; outside it the keys work the dialog.
TEST(CompositeDialogCapture, EnterOnTheKeyFieldWaitsForAnyKeyThenTheKeysWorkTheDialogAgain) {
    // Each key is given twice, as native code and as Qt key. The capture goes by the native code,
    // and the dialog's ordinary handling of Enter, Tab and Escape by the Qt key; an event lacking
    // the second would pass the checks of the wait without testing the conflict.
    struct Case {
        const char* name;
        unsigned startEvdev;
        int startKey;
        unsigned capturedEvdev;
        int capturedQtKey;
        model::KeyId captured;
        QString shown;
    };
    const Case cases[] = {
        {"Enter, then Escape", kEvEnter, Qt::Key_Return, kEvEsc, Qt::Key_Escape, 0x001, "Esc"},
        {"Space, then Tab", kEvSpace, Qt::Key_Space, kEvTab, Qt::Key_Tab, 0x00F, "Tab"},
        {"Enter, then Enter", kEvEnter, Qt::Key_Return, kEvEnter, Qt::Key_Return, 0x01C, "Enter"},
    };
    for (const Case& c : cases) {
        DialogRig rig;
        ASSERT_TRUE(rig.open(buttonOf(0x01E))) << c.name;
        auto& field = rig.child<QLineEdit>("FUNC_KEY_INPUT");
        // The field has the focus as soon as the dialog opens, so Enter or Space reaches it
        // without a click. The case stops if that does not hold, since the keys would go
        // elsewhere.
        ASSERT_EQ(QApplication::focusWidget(), &field) << c.name;
        EXPECT_FALSE(rig.dialog.waitingForKey());
        rig.key(c.startEvdev, true, false, 0, c.startKey);
        EXPECT_TRUE(rig.dialog.waitingForKey()) << c.name;
        EXPECT_EQ(field.text(), rig.texts.text(u"KEY_CAPTURE_PROMPT")) << c.name;
        // The key that began the wait is still down at this point, and letting it go must neither
        // end the wait nor be captured.
        rig.key(c.startEvdev, false, false, 1, c.startKey); // its release is no key
        EXPECT_TRUE(rig.dialog.waitingForKey()) << c.name;
        // The press has to be reported as consumed. Otherwise Qt would go on to treat Tab as a
        // change of focus and Escape as a cancel, in addition to the capture.
        EXPECT_TRUE(rig.key(c.capturedEvdev, true, false, 2, c.capturedQtKey)) << c.name;
        rig.key(c.capturedEvdev, false, false, 3, c.capturedQtKey);
        EXPECT_EQ(rig.dialog.capturedKeyId(), c.captured) << c.name;
        EXPECT_FALSE(rig.dialog.waitingForKey()) << c.name;
        EXPECT_EQ(field.text(), c.shown) << c.name;
        EXPECT_TRUE(rig.dialog.isVisible()) << c.name;
        // Matters most for the Tab case: a captured Tab that also moved the focus would leave the
        // user on another control.
        EXPECT_EQ(QApplication::focusWidget(), &field) << c.name << ": the captured key moved";
        // The state is over: Tab moves the focus on, Escape cancels the dialog.
        rig.key(kEvTab, true, false, 4, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), &field) << c.name;
        // The same Tab key that the second case captured must now leave the captured id alone,
        // because the wait has ended.
        EXPECT_EQ(rig.dialog.capturedKeyId(), c.captured) << c.name;
        rig.key(kEvEsc, true, false, 5, Qt::Key_Escape);
        EXPECT_FALSE(rig.dialog.isVisible()) << c.name;
        EXPECT_EQ(rig.dialog.result(), QDialog::Rejected) << c.name;
        // Cancelled: the key keeps what it had.
        EXPECT_EQ(rig.slot(static_cast<std::size_t>(rig.host.profile), kSlotA).type,
                  model::ASSIGN_DEFAULT)
            << c.name;
    }
}

// The counterpart to the capture of Escape: without a click or Enter on the field it must not
// become the assignment, even though the field has the focus.
TEST(CompositeDialogCapture, EscapeOutsideTheWaitClosesTheDialogWithoutReassigningTheKey) {
    DialogRig rig;
    ASSERT_TRUE(rig.open(buttonOf(0x01E)));
    rig.key(kEvEsc, true, false, 0, Qt::Key_Escape);
    EXPECT_FALSE(rig.dialog.isVisible());
    // 0x000 shows that Escape did not pass through the capture on its way to closing the dialog.
    EXPECT_EQ(rig.dialog.capturedKeyId(), 0x000);
    EXPECT_EQ(rig.slot(static_cast<std::size_t>(rig.host.profile), kSlotA).type,
              model::ASSIGN_DEFAULT);
}

// A table with the focus sees a key before the dialog does and could keep Escape for itself, for
// example to end a cell edit. With no edit open it has to let the key through to the dialog.
TEST(CompositeDialogCapture, EscapeClosesTheMacroEditorWhileItsStepTableHasTheFocus) {
    DialogRig rig;
    ASSERT_TRUE(rig.open(kMacroEditorButton));
    click(rig.child<CPngButton>("FUNC_MACRO_ADD"));
    QWidget& steps = rig.child<QWidget>("FUNC_MACRO_LIST2");
    steps.setFocus(Qt::TabFocusReason);
    // If the focus had stayed on another control, Escape would close the dialog without touching
    // the table, and the test would show nothing.
    ASSERT_EQ(QApplication::focusWidget(), &steps);
    rig.key(kEvEsc, true, false, 0, Qt::Key_Escape);
    EXPECT_FALSE(rig.dialog.isVisible());
    EXPECT_EQ(rig.dialog.result(), QDialog::Rejected);
}

} // namespace
} // namespace qv71t::ui
