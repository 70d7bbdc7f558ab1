// The main window says how the keyboard is connected and recovers by itself:
// a silent keyboard is named and read again once it answers, an unplug is
// announced and the window comes back with the keyboard, a refused interface
// is named with its reason.
#include "common/text_keys.h"
#include "device/command_protocol.h"
#include "settings/text_table.h"
#include "tests/ui_main/main_window_rig.h"
#include "ui/main/connection_status.h"
#include "ui/main/tray_icon.h"
#include "ui/toolkit/color_static.h"

#include <QTest>
#include <set>

namespace qv71t::ui::test {
namespace {

ConnectionStatusLine* statusLine(MainWindowRig& rig) {
    return rig.window().findChild<ConnectionStatusLine*>(QStringLiteral("connectionStatus"));
}

QString words(MainWindowRig& rig, std::string_view key) {
    return rig.window().texts().text(key);
}

bool statusBecomes(MainWindowRig& rig, ConnectionStatus wanted) {
    return QTest::qWaitFor([&] { return rig.window().connectionStatus() == wanted; }, 20000);
}

QString noticeText(MainWindowRig& rig) {
    const auto* notice = rig.window().findChild<ColorStatic*>(QStringLiteral("CONTROL_NOTICE"));
    return notice != nullptr && notice->isVisibleTo(&rig.window()) ? notice->text() : QString();
}

// Unanswered exchanges cost their timeouts: short ones keep the test quick.
void shortenWaits(MainWindowRig& rig) {
    rig.configurator->session().protocol().setTiming({40, 40, 1});
}

// The first connection opens the window; the user then sends it to the tray.
void putAway(MainWindowRig& rig) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.window().isVisible(); }, 20000));
    rig.window().cancelAndHide();
    ASSERT_FALSE(rig.window().isVisible());
}

TEST(ConnectionStatus, FactsGiveOneStatusEach) {
    const struct {
        ConnectionFacts facts;
        ConnectionStatus expected;
    } cases[] = {
        {{true, true, false, ""}, ConnectionStatus::Answering},
        {{true, false, false, ""}, ConnectionStatus::NotAnswering},
        {{true, true, true, "ignored while connected"}, ConnectionStatus::Answering},
        {{false, true, false, ""}, ConnectionStatus::Gone},
        {{false, false, false, ""}, ConnectionStatus::Gone},
        {{false, true, true, ""}, ConnectionStatus::NoAccess},
        {{false, true, false, "folder writable by others"}, ConnectionStatus::Refused},
    };
    for (const auto& c : cases)
        EXPECT_EQ(connectionStatusOf(c.facts), c.expected) << c.facts.refusal;
}

// Every status has its own words in both languages.
TEST(ConnectionStatus, EveryStatusHasItsWordsInBothLanguages) {
    MainWindowRig rig;
    const settings::TextTable& texts = rig.shell->texts();
    for (int language = 0; language < 2; ++language) {
        std::set<QString> seen;
        for (ConnectionStatus status :
             {ConnectionStatus::Answering, ConnectionStatus::NotAnswering, ConnectionStatus::Gone,
              ConnectionStatus::NoAccess, ConnectionStatus::Refused}) {
            const std::string_view key = connectionStatusTextKey(status);
            const QString keyName =
                QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
            const QString text = texts.text(keyName, language);
            EXPECT_FALSE(text.isEmpty()) << language;
            EXPECT_NE(text, keyName);
            seen.insert(text);
        }
        EXPECT_EQ(seen.size(), 5u) << "language " << language;
    }
}

// A keyboard that stops answering: the status line names it, the profile
// click that failed leaves the profile the keyboard had and says so, and once
// the keyboard answers again the window reads it without a click.
TEST(ConnectionStatus, SilentKeyboardIsNamedAndReadAgainWhenItAnswers) {
    MainWindowRig rig;
    rig.startAndWaitForSync();
    shortenWaits(rig);
    rig.window().openFromTray();
    ConnectionStatusLine* line = statusLine(rig);
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(statusBecomes(rig, ConnectionStatus::Answering));
    EXPECT_TRUE(line->isVisibleTo(&rig.window()));
    EXPECT_EQ(line->toolTip(), words(rig, text_key::MAIN_STATUS_ANSWERING));

    rig.keyboard.setSilent(true);
    QSignalSpy done(&rig.window(), &CVantorDlg::keyboardWorkDone);
    QTest::mouseClick(rig.button("FUNC_PROFILE2"), Qt::LeftButton);
    ASSERT_TRUE(done.wait(20000));
    ASSERT_TRUE(statusBecomes(rig, ConnectionStatus::NotAnswering));
    EXPECT_EQ(line->toolTip(), words(rig, text_key::MAIN_STATUS_SILENT));
    // The keyboard never switched: its profile stays shown, not the locked state.
    EXPECT_EQ(rig.window().shownProfileIndex(), 0);
    EXPECT_TRUE(rig.button("FUNC_PROFILE1")->isSelected());
    EXPECT_FALSE(rig.button("FUNC_PROFILE2")->isSelected());
    EXPECT_EQ(noticeText(rig), words(rig, text_key::MAIN_WRITE_REFUSED_PROMPT));

    // Another program switched the keyboard meanwhile: the read after the
    // silence brings that, with no click.
    QSignalSpy read(&rig.window().keyboard(), &KeyboardSession::keyboardRead);
    rig.keyboard.setSilent(false);
    ASSERT_TRUE(statusBecomes(rig, ConnectionStatus::Answering));
    ASSERT_TRUE(read.wait(20000) || !read.isEmpty());
    EXPECT_EQ(line->toolTip(), words(rig, text_key::MAIN_STATUS_ANSWERING));
    EXPECT_EQ(noticeText(rig), words(rig, text_key::MAIN_KEYBOARD_BACK_PROMPT));
    EXPECT_TRUE(rig.window().configurationLoaded());
}

// The unplug is announced by the tray; the window comes back with the keyboard.
TEST(ConnectionStatus, UnplugIsAnnouncedAndReplugShowsTheWindowAgain) {
    MainWindowRig rig;
    rig.startAndWaitForSync();
    rig.window().openFromTray();
    ASSERT_TRUE(rig.window().isVisible());
    QSignalSpy notified(&rig.configurator->tray(), &CTrayIcon::notified);
    rig.keyboard.unplug();
    ASSERT_TRUE(notified.wait(20000));
    EXPECT_EQ(notified.at(0).at(0).toString(), words(rig, text_key::MAIN_UNPLUGGED_NOTE));
    EXPECT_FALSE(rig.window().isVisible());
    EXPECT_EQ(rig.window().connectionStatus(), ConnectionStatus::Gone);

    QSignalSpy read(&rig.window().keyboard(), &KeyboardSession::keyboardRead);
    rig.keyboard.replug();
    ASSERT_TRUE(read.wait(20000));
    EXPECT_TRUE(rig.window().isVisible());
    EXPECT_TRUE(statusBecomes(rig, ConnectionStatus::Answering));
}

// A window the user had put away stays away on an unplug without a word.
TEST(ConnectionStatus, AHiddenWindowIsNeitherAnnouncedNorShownOnReplug) {
    MainWindowRig rig;
    rig.startAndWaitForSync();
    putAway(rig);
    QSignalSpy notified(&rig.configurator->tray(), &CTrayIcon::notified);
    QSignalSpy lost(&rig.configurator->session().bridge(), &DeviceBridge::hideRequested);
    rig.keyboard.unplug();
    ASSERT_TRUE(lost.wait(20000));
    QSignalSpy read(&rig.window().keyboard(), &KeyboardSession::keyboardRead);
    rig.keyboard.replug();
    ASSERT_TRUE(read.wait(20000));
    EXPECT_TRUE(notified.isEmpty());
    EXPECT_FALSE(rig.window().isVisible());
}

// With unapplied edits the replug asks whether the keyboard's copy replaces
// them: the window stands behind the question, and stays after "No".
TEST(ConnectionStatus, ReplugQuestionStandsInFrontOfTheWindowWhichStaysAfterNo) {
    MainWindowRig rig;
    rig.startAndWaitForSync();
    rig.window().setApplyEnabled(true);
    QCoreApplication::processEvents();
    putAway(rig);
    bool visibleWhenAsked = false;
    rig.prompt.onQuestion = [&](const UserMessage& m) {
        if (m.textKey == "MAIN_SYNC_REPLACE_PROMPT")
            visibleWhenAsked = rig.window().isVisible();
    };
    rig.prompt.answer = false;
    QSignalSpy lost(&rig.configurator->session().bridge(), &DeviceBridge::hideRequested);
    rig.keyboard.unplug();
    ASSERT_TRUE(lost.wait(20000));
    QSignalSpy synced(&rig.configurator->session().bridge(), &DeviceBridge::profileSyncRequested);
    rig.keyboard.replug();
    ASSERT_TRUE(synced.wait(20000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.prompt.questions.empty(); }, 20000));
    EXPECT_TRUE(visibleWhenAsked);
    rig.waitForWorker();
    EXPECT_TRUE(rig.window().isVisible());
}

// Interfaces that are there but refused are named with the reason, not as
// "no keyboard"; interfaces this user may not open are named as such.
TEST(ConnectionStatus, RefusedInterfacesAreNamedWithTheirReason) {
    const std::string reason = "virtual HID folder /run/x is writable by other users";
    MainWindowRig rig(RigOptions{{}, false});
    rig.refusal = reason;
    rig.configurator->start(true);
    ASSERT_TRUE(statusBecomes(rig, ConnectionStatus::Refused));
    const QString expected = settings::formatText(words(rig, text_key::MAIN_STATUS_REFUSED),
                                                  {QString::fromStdString(reason)});
    EXPECT_EQ(statusLine(rig)->toolTip(), expected);
    EXPECT_TRUE(expected.contains(QString::fromStdString(reason)));
    EXPECT_EQ(statusLine(rig)->accessibleName(), expected);
}

} // namespace
} // namespace qv71t::ui::test
