// The main window's keyboard work against the in-process simulated keyboard:
// sync, Apply, OK, profile switching, the keyboard's timers, device loss, and
// the failure cases (pending edits at a re-read, a failed read, a failed Apply).
#include "common/text_format.h"
#include "common/text_keys.h"
#include "device/command_protocol.h"
#include "device/device_events.h"
#include "model/lighting/key_positions.h"
#include "platform/file_read.h"
#include "settings/text_table.h"
#include "tests/ui_main/main_window_rig.h"
#include "ui/dialogs/dialog_captions.h"
#include "ui/main/lighting_part.h"
#include "ui/toolkit/color_static.h"

#include <QKeyEvent>
#include <QTest>
#include <filesystem>
#include <future>

namespace qv71t::ui::test {
namespace {

using device::CMD_BEGIN_TRANSFER;
using device::CMD_END_TRANSFER;
using device::CMD_READ_KEY_MATRIX;
using device::CMD_WRITE_KEY_MATRIX;

// Index of key A within a profile's layer. Its button is KEY_01E, so a test that edits this slot
// looks at that button to see the effect.
constexpr std::size_t kSlotA = 0x1E;

// Gives key A another key in `profile` of the working configuration, as the key dialog does.
void editKeyA(MainWindowRig& rig, int profile, std::uint32_t keyId = 0x30) {
    // withWorkingConfig hands back whatever the callback returns, which is how keyA below gets its
    // value. Here only the change matters, so the 0 is ignored.
    rig.window().sync().withWorkingConfig([&](model::WorkingConfig& config) {
        config.slot(static_cast<std::size_t>(profile), kSlotA) = {model::ASSIGN_KEY, 0, keyId, 0,
                                                                  0};
        return 0;
    });
    // The edit goes straight into the working configuration without passing through the window, so
    // the helper raises the Apply flag and refreshes the keys itself.
    rig.window().setApplyEnabled(true);
    rig.window().refreshKeyTooltips();
    QCoreApplication::processEvents(); // the Apply button follows the flag through the event queue
}

// Reads key A back from the working configuration, not from the keyboard. The result is a copy, so
// it keeps its value when a later sync replaces the configuration.
model::KeyAssignment keyA(MainWindowRig& rig, int profile) {
    return rig.window().sync().withWorkingConfig([&](model::WorkingConfig& config) {
        return config.slot(static_cast<std::size_t>(profile), kSlotA);
    });
}

// Clicks Apply or OK and waits for the outcome. The return value says only that applyFinished
// came; whether the write worked goes to `ok`, which is left untouched when the signal does not
// come within 20 seconds. Callers therefore assert the return value before they look at `ok`.
bool applyFinishes(MainWindowRig& rig, const char* buttonKey, bool* ok) {
    QSignalSpy finished(&rig.window(), &CVantorDlg::applyFinished);
    QTest::mouseClick(rig.button(buttonKey), Qt::LeftButton);
    // The result may already be recorded when the click returns. wait() only reacts to a further
    // signal, so calling it without looking at the spy first would time out in that case.
    if (finished.isEmpty() && !finished.wait(20000))
        return false;
    *ok = finished.takeFirst().at(0).toBool();
    return true;
}

// Waits until the bridge has delivered the keyboard's request (the window handles it first).
bool requestArrives(MainWindowRig& rig, device::KeyboardRequest wanted,
                    std::uint16_t notification) {
    bool arrived = false;
    const QMetaObject::Connection heard =
        QObject::connect(&rig.configurator->session().bridge(), &DeviceBridge::keyboardRequested,
                         [&arrived, wanted](device::KeyboardRequest request) {
                             // Once true it stays true, so another request that arrives after the
                             // wanted one does not undo it.
                             arrived = arrived || request == wanted;
                         });
    rig.keyboard.sendNotification(notification);
    const bool came = QTest::qWaitFor([&arrived] { return arrived; }, 20000);
    // The lambda holds a reference to the local `arrived`, so it has to be disconnected before the
    // function returns, after a timeout too. That is why the result is kept in `came` first.
    QObject::disconnect(heard);
    return came;
}

// The keyboard starts on profile 1, so the window shows that profile and Apply has to write layer
// 1 and leave layer 0 as it was. Both layers are copied before the edit for the comparison at the
// end.
TEST(MainWindowSync, ApplyWritesTheShownProfilesLayerAndTurnsApplyOff) {
    MainWindowRig rig({.keyboard = {.activeProfile = 1}});
    rig.startAndWaitForSync();
    const auto untouched0 = rig.keyboard.keyMatrixLayer(0);
    const auto before1 = rig.keyboard.keyMatrixLayer(1);
    editKeyA(rig, 1);
    ASSERT_TRUE(rig.button("CONTROL2_APPLY")->isEnabled() || rig.window().applyEnabled());
    // A selected key button stands for a key that has an assignment of its own in the shown
    // profile; with the default assignment it is not selected.
    EXPECT_TRUE(rig.button("KEY_01E")->isSelected());
    // Drops the reads of the first sync, so that the commands checked below are those of Apply
    // alone.
    rig.keyboard.clearTraffic();

    bool ok = false;
    ASSERT_TRUE(applyFinishes(rig, "CONTROL2_APPLY", &ok));
    EXPECT_TRUE(ok);
    auto commands = rig.sentCommands();
    // First only reads (did another program change the keyboard?), then the transfer.
    const auto begin = std::find(commands.begin(), commands.end(), CMD_BEGIN_TRANSFER);
    ASSERT_NE(begin, commands.end());
    for (auto it = commands.begin(); it != begin; ++it)
        EXPECT_TRUE(*it == CMD_READ_KEY_MATRIX || *it == device::CMD_READ_MACRO_MEMORY) << int(*it);
    // Cuts off the leading reads, so the write looked for next must come after the transfer began.
    // The erase invalidates `begin`, which must not be used from here on.
    commands.erase(commands.begin(), begin);
    EXPECT_NE(std::find(commands.begin(), commands.end(), CMD_WRITE_KEY_MATRIX), commands.end());
    // Verify after writing is on by default: after the transfer, only the read back.
    const auto end = std::find(commands.begin(), commands.end(), CMD_END_TRANSFER);
    ASSERT_NE(end, commands.end());
    // At least one command has to follow the end of the transfer. Without this check the loop
    // below would pass over an empty range and prove no read back.
    ASSERT_NE(end + 1, commands.end());
    for (auto it = end + 1; it != commands.end(); ++it)
        EXPECT_TRUE(*it == CMD_READ_KEY_MATRIX || *it == device::CMD_READ_MACRO_MEMORY) << int(*it);
    EXPECT_NE(rig.keyboard.keyMatrixLayer(1), before1);
    EXPECT_EQ(rig.keyboard.keyMatrixLayer(0), untouched0);
    EXPECT_FALSE(rig.window().applyEnabled());
    // The flag is already off at this point, but the button follows it through the event queue and
    // needs one round of events before it can be checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(rig.button("CONTROL2_APPLY")->isEnabled());
}

// A keyboard that acknowledges the layer but keeps other bytes: Apply fails,
// names the profile, stays on, and the working configuration keeps the edit.
TEST(MainWindowSync, ApplyThatTheKeyboardDidNotKeepIsAFailureNamingTheProfile) {
    // Runs the same fault with and without the read back. With it Apply must fail; without it
    // Apply reports success, which shows that the failure comes from the verification and not from
    // the write.
    for (const bool verify : {true, false}) {
        SCOPED_TRACE(verify ? "verify on (default)" : "verify turned off");
        MainWindowRig rig({.keyboard = {.activeProfile = 2}, .verifyAfterWrite = verify});
        rig.startAndWaitForSync();
        editKeyA(rig, 2);
        // Only the first key matrix write is garbled. The fault is added after the sync and the
        // edit, so it meets the write that Apply sends.
        rig.keyboard.addFault({.action = sim::SimFault::Action::Garble,
                               .command = CMD_WRITE_KEY_MATRIX,
                               .nth = 1,
                               .count = 1});
        bool ok = !verify;
        ASSERT_TRUE(applyFinishes(rig, "CONTROL2_APPLY", &ok));
        QCoreApplication::processEvents();
        // The message names profile 2 as its button does: the third.
        const std::string expected =
            formatText(rig.shell->texts().text(u"APPLY_VERIFY_PROFILE").toStdString(), {"3"});
        // Searches all recorded messages for the exact text, since the prompt may have recorded
        // others as well. It is called again on each poll below, so it always sees the current
        // list.
        const auto told = [&] {
            return std::any_of(rig.prompt.messages.begin(), rig.prompt.messages.end(),
                               [&](const UserMessage& m) { return m.text == expected; });
        };
        if (!verify) {
            EXPECT_TRUE(ok); // nothing read back: the fault goes unseen
            // To show that no message comes, the worker's jobs and the queued events have to be
            // finished first; a check made earlier could pass merely because the message was still
            // on its way.
            rig.waitForWorker();
            QCoreApplication::processEvents();
            EXPECT_FALSE(told());
            continue;
        }
        EXPECT_FALSE(ok);
        // The message may come later than applyFinished, so it is polled for instead of being
        // checked once.
        EXPECT_TRUE(QTest::qWaitFor(told, 20000)) << expected;
        EXPECT_TRUE(rig.window().applyEnabled());
        EXPECT_TRUE(rig.button("CONTROL2_APPLY")->isEnabled());
        EXPECT_EQ(keyA(rig, 2).type, model::ASSIGN_KEY);
        // The failed edit still counts as a difference from the keyboard, and in profile 2 alone,
        // so a second Apply has something to write.
        EXPECT_EQ(rig.window().sync().pendingDifferences().profilesWithKeyDifferences(),
                  std::vector<int>{2});
    }
}

TEST(MainWindowSync, OkHidesOnlyWhenApplyWorked) {
    MainWindowRig rig;
    rig.startAndWaitForSync();
    rig.window().show();
    editKeyA(rig, 0);
    // Refuses the key matrix writes from the first on, 1000 times over, so that sending a frame
    // again cannot get through. The fault lasts until clearFaults() below.
    rig.keyboard.addFault({sim::SimFault::Action::Status, CMD_WRITE_KEY_MATRIX, 1, 1000, 0xFE, {}});

    // Starts at the opposite of the expected result, so the check below depends on the value that
    // applyFinishes stores.
    bool ok = true;
    ASSERT_TRUE(applyFinishes(rig, "CONTROL_OK", &ok));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(rig.window().isVisible()) << "the window must stay open with the failure shown";
    auto* notice = rig.window().findChild<QLabel*>(QStringLiteral("CONTROL_NOTICE"));
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), rig.shell->texts().text(u"MAIN_APPLY_FAILED_PROMPT"));
    EXPECT_TRUE(rig.window().applyEnabled());

    // With the fault gone, the same edit is sent by a second OK without being made again. This
    // works only because the failed attempt kept the edit and left Apply on.
    rig.keyboard.clearFaults();
    ASSERT_TRUE(applyFinishes(rig, "CONTROL_OK", &ok));
    EXPECT_TRUE(ok) << (rig.prompt.messages.empty() ? std::string()
                                                    : rig.prompt.messages.back().text);
    // Success hides the window and also takes away the notice of the earlier failure.
    EXPECT_FALSE(rig.window().isVisible());
    EXPECT_FALSE(notice->isVisible());
}

TEST(MainWindowSync, FailedReadKeepsApplyOffAndSaysWhy) {
    MainWindowRig rig;
    // The fault must be in place before the device threads start, because it is the very first
    // sync that has to fail. The helper's wait still ends, as the window reports its keyboard work
    // as done after a failed read too.
    rig.keyboard.addFault(
        {sim::SimFault::Action::Status, CMD_READ_KEY_MATRIX, 1, 100000, 0xFF, {}});
    rig.startAndWaitForSync();

    EXPECT_FALSE(rig.window().configurationLoaded());
    auto* notice = rig.window().findChild<QLabel*>(QStringLiteral("CONTROL_NOTICE"));
    ASSERT_NE(notice, nullptr);
    // Shown in the window, whether or not the window is on screen yet.
    EXPECT_TRUE(notice->isVisibleTo(&rig.window()));
    // Whole, in either language, and in the language chosen later.
    for (const std::uint32_t language :
         {settings::kLanguageChineseSimplified, settings::kLanguageEnglish}) {
        rig.shell->appKey().setNumber(u"", u"dwLanguageId", language);
        // The notice is already up when the language changes, so this also checks that a text on
        // display is replaced and not just the texts set later.
        rig.window().applyLanguage();
        EXPECT_EQ(notice->text(), rig.shell->texts().text(u"MAIN_NOT_LOADED_PROMPT")) << language;
        EXPECT_TRUE(notice->isVisibleTo(&rig.window())) << language;
        EXPECT_TRUE(cutCaptions(rig.window()).isEmpty())
            << cutCaptions(rig.window()).join(u'\n').toStdString();
    }

    // Even with an edit, the empty configuration is never written.
    editKeyA(rig, 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(rig.button("CONTROL2_APPLY")->isEnabled());
    // The failed sync has left its read commands in the record; they are removed so that the list
    // has to stay empty from here.
    rig.keyboard.clearTraffic();
    // Called directly because a click on the disabled button would do nothing and so would not
    // test the guard inside apply() itself.
    rig.window().apply();
    rig.waitForWorker();
    EXPECT_TRUE(rig.sentCommands().empty());
}

// Key A has its default assignment on the keyboard. Answering yes therefore brings ASSIGN_DEFAULT
// back and turns Apply off, while answering no keeps ASSIGN_KEY and leaves Apply on.
TEST(MainWindowSync, ReReadWithPendingEditsAsksAndKeepsThemOnNo) {
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replace" : "keep");
        MainWindowRig rig;
        rig.startAndWaitForSync();
        editKeyA(rig, 0);
        rig.prompt.answer = replace;

        // Created before the notification is sent, because the re-read may finish while
        // requestArrives is still processing events, and a spy made afterwards would miss it.
        QSignalSpy done(&rig.window(), &CVantorDlg::keyboardWorkDone);
        ASSERT_TRUE(requestArrives(rig, device::KeyboardRequest::RereadEverything, 0x0403));
        ASSERT_TRUE(done.wait(20000));

        ASSERT_EQ(rig.prompt.questions.size(), 1u);
        EXPECT_EQ(rig.prompt.questions[0].textKey, "MAIN_SYNC_REPLACE_PROMPT");
        EXPECT_EQ(keyA(rig, 0).type, replace ? model::ASSIGN_DEFAULT : model::ASSIGN_KEY);
        EXPECT_EQ(rig.window().applyEnabled(), !replace);
        EXPECT_TRUE(rig.window().configurationLoaded());
    }
}

TEST(MainWindowSync, ReReadWithoutEditsAsksNothing) {
    MainWindowRig rig;
    rig.startAndWaitForSync();
    QSignalSpy done(&rig.window(), &CVantorDlg::keyboardWorkDone);
    ASSERT_TRUE(requestArrives(rig, device::KeyboardRequest::RereadEverything, 0x0403));
    ASSERT_TRUE(done.wait(20000));
    EXPECT_TRUE(rig.prompt.questions.empty());
}

// 50 "read everything again" notifications in a burst, while the worker is
// busy: the reads that wait for it merge into one, with one question when
// edits are pending, and the working copy, which the read finds unchanged, is
// not written again.
TEST(MainWindowSync, ABurstOfReReadRequestsReadsTheKeyboardOnce) {
    for (const bool edits : {false, true}) {
        SCOPED_TRACE(edits ? "with pending edits" : "without edits");
        MainWindowRig rig;
        rig.startAndWaitForSync();
        const std::filesystem::path workingCopy = rig.window().sync().workingCopyPath();
        // Stamp of the file after the first sync and before any edit. The comparison at the end
        // shows whether the re-read wrote the file again.
        const auto written = platform::regularFileStamp(workingCopy);
        ASSERT_TRUE(written);
        if (edits) {
            editKeyA(rig, 0);
            rig.prompt.answer = true;
        }
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        // This job holds the device worker until the promise is fulfilled, so that every read
        // requested in the meantime has to queue behind it. The shared future is captured by
        // value, so the job owns its own handle to it.
        rig.window().deviceWorker().run([released] { released.wait(); });

        int delivered = 0;
        const QMetaObject::Connection heard = QObject::connect(
            &rig.configurator->session().bridge(), &DeviceBridge::keyboardRequested,
            [&delivered](device::KeyboardRequest request) {
                delivered += request == device::KeyboardRequest::RereadEverything ? 1 : 0;
            });
        // Created after the first sync, so it counts only reads caused by the burst.
        QSignalSpy reads(&rig.window().keyboard(), &KeyboardSession::keyboardRead);
        for (int i = 0; i < 50; ++i)
            rig.keyboard.sendNotification(0x0403);
        const bool allCame = QTest::qWaitFor([&delivered] { return delivered == 50; }, 20000);
        // The worker is released only once all 50 requests have come in or the wait has run out.
        // Released earlier, it could finish one read while requests were still arriving, and those
        // would rightly cause a second one.
        release.set_value();
        QObject::disconnect(heard);
        // Checked only after the release and the disconnect, since a failed ASSERT leaves the test
        // at once and the lambda refers to the local counter.
        ASSERT_TRUE(allCame) << delivered;
        rig.waitForWorker();

        EXPECT_EQ(reads.size(), 1);
        EXPECT_EQ(rig.prompt.questions.size(), edits ? 1u : 0u);
        EXPECT_EQ(keyA(rig, 0).type, model::ASSIGN_DEFAULT); // replaced, as answered
        // Holds with edits too: the edit was made in memory only, and the read replaced it with
        // what the file already contained.
        EXPECT_EQ(platform::regularFileStamp(workingCopy), written);
    }
}

TEST(MainWindowSync, ProfileButtonSwitchesTheKeyboardAndShowsItsKeys) {
    MainWindowRig rig;
    rig.startAndWaitForSync();
    // Gives key A an assignment in profile 2 only. Its button then tells which profile's keys are
    // on show: not selected for profile 0, selected for profile 2.
    rig.window().sync().withWorkingConfig([](model::WorkingConfig& config) {
        config.slot(2, kSlotA) = {model::ASSIGN_DISABLED, 0, 0, 0, 0};
        return 0;
    });
    EXPECT_FALSE(rig.button("KEY_01E")->isSelected());

    QSignalSpy done(&rig.window(), &CVantorDlg::keyboardWorkDone);
    // Buttons count from 1 and profile indexes from 0, so FUNC_PROFILE3 stands for index 2.
    QTest::mouseClick(rig.button("FUNC_PROFILE3"), Qt::LeftButton);
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(rig.keyboard.activeProfile(), 2);
    EXPECT_EQ(rig.window().shownProfileIndex(), 2);
    EXPECT_TRUE(rig.button("FUNC_PROFILE3")->isSelected());
    EXPECT_FALSE(rig.button("FUNC_PROFILE1")->isSelected());
    EXPECT_TRUE(rig.button("KEY_01E")->isSelected());
}

// A switch the keyboard does not take (a refused or an unanswered write of its
// information block) leaves the window on the keyboard's real profile.
TEST(MainWindowSync, ARefusedSwitchShowsTheProfileTheKeyboardStayedOn) {
    // A refusal of one frame is enough to fail the switch. A lost reply is not, because the frame
    // is sent again, so the silent case has to cover every frame.
    const struct {
        const char* name;
        sim::SimFault::Action action;
        int frames; // 0: every frame from the first (a lost reply is sent again)
    } cases[] = {{"refused", sim::SimFault::Action::Status, 1},
                 {"no reply", sim::SimFault::Action::Silent, 0}};
    for (const auto& c : cases) {
        MainWindowRig rig({.keyboard = {.activeProfile = 1}});
        rig.startAndWaitForSync();
        ASSERT_EQ(rig.window().shownProfileIndex(), 1) << c.name;
        // Key A differs in profile 2 only, so a selected KEY_01E at the end would mean that the
        // window had moved to the keys of a profile the keyboard never took.
        rig.window().sync().withWorkingConfig([](model::WorkingConfig& config) {
            config.slot(2, kSlotA) = {model::ASSIGN_DISABLED, 0, 0, 0, 0};
            return 0;
        });
        rig.keyboard.addFault({c.action, device::CMD_WRITE_DEVICE_INFO, 1, c.frames, 0xFE, {}});

        QSignalSpy done(&rig.window(), &CVantorDlg::keyboardWorkDone);
        QTest::mouseClick(rig.button("FUNC_PROFILE3"), Qt::LeftButton);
        ASSERT_TRUE(done.wait(20000)) << c.name;
        EXPECT_EQ(rig.keyboard.activeProfile(), 1) << c.name;
        EXPECT_EQ(rig.window().shownProfileIndex(), 1) << c.name;
        EXPECT_TRUE(rig.button("FUNC_PROFILE2")->isSelected()) << c.name;
        EXPECT_FALSE(rig.button("FUNC_PROFILE3")->isSelected()) << c.name;
        EXPECT_FALSE(rig.button("KEY_01E")->isSelected()) << c.name << ": profile 3's keys shown";
    }
}

TEST(MainWindowSync, LockedStateUnchecksTheProfilesAndTakesNoKeyClicks) {
    // Declared before the rig so that it is destroyed after it: the window is given a reference to
    // this part and must not outlive it.
    LightingPart lighting; // its panel empties in the locked state
    MainWindowRig rig;
    rig.window().addPart(lighting);
    rig.startAndWaitForSync();
    ASSERT_TRUE(requestArrives(rig, device::KeyboardRequest::LockedState, 0x0402));
    EXPECT_EQ(rig.window().shownProfileIndex(), kShownProfileLocked);
    for (const char* key : {"FUNC_PROFILE1", "FUNC_PROFILE2", "FUNC_PROFILE3"})
        EXPECT_FALSE(rig.button(key)->isSelected()) << key;
    // One note says why, in the language in force, over the emptied lighting panel.
    ASSERT_TRUE(QTest::qWaitFor([&rig] { return !rig.window().lightingQueue().busy(); }, 20000));
    // Collects the texts of the notes that would be on screen. The window itself is never shown in
    // this test, so isVisible() would be false throughout; isVisibleTo() asks about the note
    // relative to the window.
    auto shownNotes = [&rig] {
        QStringList texts;
        for (const auto* note :
             rig.window().findChildren<ColorStatic*>(QStringLiteral("CONTROL_Working")))
            if (note->isVisibleTo(&rig.window()))
                texts << note->text();
        return texts;
    };
    EXPECT_EQ(shownNotes(), QStringList{rig.window().texts().text(text_key::MAIN_FIXED_MODE_NOTE)});
    // Marking mode has to be off for the next click to prove anything, because in that mode a
    // click on a key does not open the dialog anyway.
    EXPECT_FALSE(rig.window().keyMarkingMode());
    // The key dialog never gets a profile outside 0-2.
    QTest::mouseClick(rig.button("KEY_01E"), Qt::LeftButton);
    EXPECT_TRUE(rig.keyDialog.opened.empty());

    QSignalSpy done(&rig.window(), &CVantorDlg::keyboardWorkDone);
    // Choosing a profile is the way out of the locked state: the window shows index 1 again and
    // the note goes away once the worker has finished.
    QTest::mouseClick(rig.button("FUNC_PROFILE2"), Qt::LeftButton);
    ASSERT_TRUE(done.wait(20000));
    EXPECT_EQ(rig.window().shownProfileIndex(), 1);
    EXPECT_TRUE(rig.button("FUNC_PROFILE2")->isSelected());
    rig.waitForWorker();
    EXPECT_TRUE(shownNotes().isEmpty());
}

TEST(MainWindowSync, DeviceLostClosesTheKeyDialog) {
    MainWindowRig rig;
    rig.startAndWaitForSync();
    // The recording dialog has no window of its own, so the test just declares it open. Losing the
    // keyboard must then close it exactly once.
    rig.keyDialog.open = true;
    QSignalSpy lost(&rig.configurator->session().bridge(), &DeviceBridge::deviceLostReported);
    rig.keyboard.unplug();
    ASSERT_TRUE(lost.wait(20000));
    EXPECT_EQ(rig.keyDialog.closeCalls, 1);
    EXPECT_FALSE(rig.keyDialog.open);
}

TEST(MainWindowSync, UnplugHidesTheWindowWhenATrayHoldsTheProgram) {
    MainWindowRig rig;
    QSignalSpy done(&rig.window(), &CVantorDlg::keyboardWorkDone);
    rig.configurator->start(true);
    ASSERT_TRUE(done.wait(20000));
    // With the keyboard present the tray's open command shows the window. This is needed first, as
    // hiding a window that was never visible would prove nothing.
    rig.window().openFromTray();
    ASSERT_TRUE(rig.window().isVisible());
    QSignalSpy hidden(&rig.configurator->session().bridge(), &DeviceBridge::hideRequested);
    rig.keyboard.unplug();
    ASSERT_TRUE(hidden.wait(20000));
    EXPECT_FALSE(rig.window().isVisible());

    // Open while the keyboard is away says so and leaves the window hidden.
    rig.window().openFromTray();
    EXPECT_FALSE(rig.window().isVisible());
    EXPECT_TRUE(rig.prompt.informed("MAIN_NO_DEVICE_PROMPT"));
}

// A refused interface folder is said in the window, not only on stderr.
TEST(MainWindowSync, OpenWithoutAKeyboardSaysWhyInterfacesAreRefused) {
    const std::string reason = "virtual HID folder /run/x is writable by other users; not using it";
    // The second member of the options is `plugged`, so the rig starts with the keyboard away.
    MainWindowRig rig(RigOptions{{}, false});
    // The backend keeps a reference to this string, so a text assigned after the rig was built
    // still reaches it. It is set before start() so that the reason is there from the beginning.
    rig.refusal = reason;
    rig.configurator->start(true);
    rig.window().openFromTray();
    EXPECT_FALSE(rig.window().isVisible());
    ASSERT_EQ(rig.prompt.messages.size(), 1u);
    const UserMessage& said = rig.prompt.messages.front();
    EXPECT_EQ(said.textKey, "MAIN_DEVICE_REFUSED_PROMPT");
    EXPECT_EQ(said.text, "The keyboard's interfaces are not used: " + reason);
}

TEST(MainWindowSync, WithoutATrayTheWindowShowsAtStartAndClosingAsksToQuit) {
    MainWindowRig rig;
    QSignalSpy done(&rig.window(), &CVantorDlg::keyboardWorkDone);
    rig.configurator->start(false);
    // Checked before the first sync is waited for: without a tray the window is the only way to
    // reach the program, so it must not wait for the keyboard.
    EXPECT_TRUE(rig.window().isVisible());
    ASSERT_TRUE(done.wait(20000));

    QSignalSpy exit(&rig.window(), &CVantorDlg::exitRequested);
    // A no must leave the window open and send no exit request. The yes further down, on the same
    // window, then gives exactly one.
    rig.prompt.answer = false;
    rig.window().close();
    EXPECT_TRUE(rig.window().isVisible());
    EXPECT_EQ(exit.size(), 0);
    rig.prompt.answer = true;
    rig.window().close();
    EXPECT_EQ(exit.size(), 1);
    EXPECT_EQ(rig.prompt.questions.back().textKey, "MAIN_QUIT_PROMPT");
}

TEST(MainWindowSync, ATrayThatAppearsLaterGetsTheIconAndTheWindowMayHideAgain) {
    MainWindowRig rig;
    QSignalSpy done(&rig.window(), &CVantorDlg::keyboardWorkDone);
    bool trayNow = false;
    // The second argument is a question that the configurator asks again while it runs. Changing
    // `trayNow` below is all it takes for the icon to appear.
    rig.configurator->start(false, [&trayNow] { return trayNow; });
    ASSERT_TRUE(done.wait(20000));
    EXPECT_FALSE(rig.configurator->tray().iconPresent());
    trayNow = true; // a panel with a tray has started
    QTRY_VERIFY_WITH_TIMEOUT(rig.configurator->tray().iconPresent(), 20000);
    // The same close() asked whether to quit in the test above. With the icon present it only
    // hides the window.
    rig.window().close();
    EXPECT_FALSE(rig.window().isVisible());
    EXPECT_TRUE(rig.prompt.questions.empty()); // hidden to the tray, no question
}

// Enter and Esc on the window itself neither press OK nor close it (Enter on
// a focused button presses that button: keyboard_access_test.cpp).
TEST(MainWindowSync, EnterAndEscChangeNothing) {
    MainWindowRig rig;
    rig.startAndWaitForSync();
    rig.window().show();
    // The pending edit gives an accidental OK something to write, so a wrongly handled Enter would
    // show up as traffic, a hidden window or Apply turned off.
    editKeyA(rig, 0);
    rig.keyboard.clearTraffic();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QTest::keyClick(&rig.window(), key);
    }
    // Esc is also sent to a child button, since a key that a widget does not handle is passed on
    // to its parent and could close the window from there.
    QTest::keyClick(rig.button("CONTROL_OK"), Qt::Key_Escape);
    rig.waitForWorker();
    EXPECT_TRUE(rig.window().isVisible());
    EXPECT_TRUE(rig.window().applyEnabled());
    EXPECT_TRUE(rig.sentCommands().empty());
}

TEST(MainWindowSync, MarkingModeTogglesTheKeysMarkAndEnablesApply) {
    // Every key that shows the marking pictures is marked by a click, G-keys too.
    const struct {
        const char* button;
        std::size_t slot;
    } cases[] = {{"KEY_01E", kSlotA}, {"FUNC_G1", 256}, {"FUNC_G9", 264}};
    // Each case gets a fresh rig, because the Apply flag raised by one case would otherwise make
    // the check in the next one pass by itself.
    for (const auto& c : cases) {
        MainWindowRig rig;
        rig.startAndWaitForSync();
        auto mark = [&rig, &c] {
            return rig.window().sync().withWorkingConfig(
                [&c](model::WorkingConfig& config) { return config.slot(0, c.slot).mark; });
        };
        rig.window().setKeyMarkingMode(true);
        QTest::mouseClick(rig.button(c.button), Qt::LeftButton);
        EXPECT_EQ(mark(), 1u) << c.button;
        EXPECT_TRUE(rig.window().applyEnabled()) << c.button;
        EXPECT_TRUE(rig.button(c.button)->overrideOn()) << c.button;
        // The second click takes the mark from 1 back to 0, so a click toggles it and does not
        // merely set it.
        QTest::mouseClick(rig.button(c.button), Qt::LeftButton);
        EXPECT_EQ(mark(), 0u) << c.button;
        EXPECT_TRUE(rig.keyDialog.opened.empty()) << c.button;
    }
}

TEST(MainWindowSync, TheMacroButtonOpensTheMacroEditorInMarkingModeToo) {
    MainWindowRig rig;
    rig.startAndWaitForSync();
    rig.window().setKeyMarkingMode(true);
    QTest::mouseClick(rig.button("FUNC_MACRO"), Qt::LeftButton);
    ASSERT_EQ(rig.keyDialog.opened.size(), 1u);
    // The macro button opens slot 264, the same slot that FUNC_G9 marks in the test above. The
    // mark must still be 0 afterwards, which shows that marking mode goes by the button clicked
    // and not by the slot behind it.
    EXPECT_EQ(rig.keyDialog.opened[0].slot, 264);
    EXPECT_EQ(rig.window().sync().withWorkingConfig(
                  [](model::WorkingConfig& config) { return config.slot(0, 264).mark; }),
              0u);
}

TEST(MainWindowSync, FlipSwapsTheFAndDKeysAndIsKept) {
    MainWindowRig rig;
    // The window has to be shown because isVisible() is false for every child of a hidden window.
    // The keyboard is not started, so flipping works without a sync.
    rig.window().show();
    EXPECT_TRUE(rig.button("FUNC_F1")->isEnabled());
    EXPECT_FALSE(rig.button("FUNC_D1")->isEnabled());
    // D1-D4 lie under F1-F4; D5 and D6 have their own places and show greyed.
    EXPECT_FALSE(rig.button("FUNC_D1")->isVisible());
    EXPECT_FALSE(rig.button("FUNC_D5")->isEnabled());
    EXPECT_TRUE(rig.button("FUNC_D5")->isVisible());
    QTest::mouseClick(rig.button("FLIP_1"), Qt::LeftButton);
    EXPECT_FALSE(rig.button("FUNC_F1")->isEnabled());
    EXPECT_FALSE(rig.button("FUNC_F1")->isVisible());
    EXPECT_TRUE(rig.button("FUNC_D1")->isVisible());
    EXPECT_TRUE(rig.button("FUNC_D6")->isEnabled());
    // The choice is in the store right after the click. A missing entry gives an empty string,
    // which matches neither "1" nor "0", so it cannot pass for a stored value.
    EXPECT_EQ(rig.shell->profileStore().text(u"PROFILES", u"Flip").value_or(QString()),
              QStringLiteral("1"));
    QTest::mouseClick(rig.button("FLIP_2"), Qt::LeftButton);
    EXPECT_TRUE(rig.button("FUNC_F4")->isEnabled());
    EXPECT_EQ(rig.shell->profileStore().text(u"PROFILES", u"Flip").value_or(QString()),
              QStringLiteral("0"));
}

TEST(MainWindowSync, FocusReachesTheProfileButtonsApplyOkAndCancel) {
    MainWindowRig rig;
    for (const char* key : {"FUNC_PROFILE1", "FUNC_PROFILE2", "FUNC_PROFILE3", "CONTROL2_APPLY",
                            "CONTROL_OK", "CONTROL_CANCEL"}) {
        // focusPolicy() is a set of bits, and the stronger policies contain the Tab bit, so the
        // test looks for that bit and does not compare the whole value.
        EXPECT_TRUE(rig.button(key)->focusPolicy() & Qt::TabFocus) << key;
        EXPECT_FALSE(rig.button(key)->accessibleName().isEmpty()) << key;
    }
}

} // namespace
} // namespace qv71t::ui::test
