// The key-assignment dialog in a real X server, driven like a user with
// xdotool: a key sent to the server is captured through the keyboard grab, and
// typed text is recorded as a timed macro. Another client tries to take the
// keyboard as a screen locker does: it may whenever the dialog does not wait
// for a key or record. Run by tests/run/key_dialog_x11_test.sh.
#include "tests/ui_dialogs/dialog_rig.h"
#include "ui/toolkit/color_static.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <gtest/gtest.h>

namespace qv71t::ui {
namespace {

using testing::buttonOf;
using testing::DialogRig;

bool xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// What another X client gets when it tries to take the keyboard: "grabbed"
// or "refused" ("untried" when its window never showed).
std::string otherClientGrab() {
    QProcess probe;
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/keyboard_grab_probe"),
                {});
    if (!probe.waitForFinished(30000))
        return "no answer";
    return probe.readAllStandardOutput().trimmed().toStdString();
}

// Until another client gets `outcome`: the dialog's grab changes as its events run.
bool otherClientGets(const char* outcome) {
    return QTest::qWaitFor([&] { return otherClientGrab() == outcome; }, 15000);
}

// The whole screen once `window` has painted what it holds now.
void saveScreen(QWidget& window, const char* name) {
    window.repaint();
    QCoreApplication::processEvents();
    const QString folder = QStringLiteral(QV71T_OUTPUT_DIR "/../screenshots/ui_dialogs");
    QDir().mkpath(folder);
    QGuiApplication::primaryScreen()->grabWindow(0).save(
        folder + QStringLiteral("/x11_%1.png").arg(QLatin1String(name)));
}

class X11Dialog : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (the xcb platform)";
    }
};

// The rig with the window system's own keyboard grab.
struct X11Rig {
    DialogRig rig;
    WindowSystemKeyboardGrab grab;
    std::unique_ptr<CompositeDialog> dialog;
    X11Rig() { dialog = std::make_unique<CompositeDialog>(rig.services(&grab), rig.host); }
    bool open(int button) {
        if (!dialog->showForKey(button))
            return false;
        dialog->raise();
        dialog->activateWindow();
        return QTest::qWaitForWindowActive(dialog.get(), 10000);
    }
};

TEST_F(X11Dialog, TheKeyPageAloneLeavesTheKeyboardToOtherClients) {
    X11Rig x;
    ASSERT_TRUE(x.open(buttonOf(0x01E)));
    EXPECT_FALSE(x.grab.held());
    EXPECT_EQ(otherClientGrab(), "grabbed");
    EXPECT_TRUE(x.dialog->isActiveWindow());
}

TEST_F(X11Dialog, AKeySentToTheServerIsCapturedThroughTheGrab) {
    X11Rig x;
    ASSERT_TRUE(x.open(buttonOf(0x01E)));
    auto* field = x.dialog->findChild<QLineEdit*>(QStringLiteral("FUNC_KEY_INPUT"));
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return x.grab.held(); }, 5000));
    const auto* note = x.dialog->findChild<ColorStatic*>(QStringLiteral("KEY_CAPTURE_NOTE"));
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), x.rig.texts.text(u"KEY_CAPTURE_ACTIVE"));
    saveScreen(*x.dialog, "waiting_for_a_key");
    EXPECT_EQ(otherClientGrab(), "refused");
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("Control_R")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return x.dialog->capturedKeyId() == 0x11D; }, 10000))
        << std::hex << x.dialog->capturedKeyId();
    // The key is there: the keyboard is free again.
    EXPECT_FALSE(x.grab.held());
    EXPECT_FALSE(note->isVisible());
    EXPECT_TRUE(otherClientGets("grabbed"));
    // The Super key, which a desktop would take for itself, reaches the waiting dialog too.
    QTest::mouseClick(field, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return x.grab.held(); }, 5000));
    ASSERT_TRUE(xdotool({QStringLiteral("key"), QStringLiteral("super")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return x.dialog->capturedKeyId() == 0x15B; }, 10000))
        << std::hex << x.dialog->capturedKeyId();
    saveScreen(*x.dialog, "captured_super");
    x.dialog->findChild<CPngButton*>(QStringLiteral("CONTROL_OK"))->click();
    EXPECT_FALSE(x.grab.held());
    const model::KeyAssignment stored =
        x.rig.slot(static_cast<std::size_t>(x.rig.host.profile), model::keyIdToRow(0x01E));
    EXPECT_EQ(stored.type, model::ASSIGN_KEY);
    EXPECT_EQ(stored.value, 0x15Bu);
}

TEST_F(X11Dialog, AfterAPopupClosesTheRecordingHoldsTheKeyboardAgain) {
    X11Rig x;
    ASSERT_TRUE(x.open(buttonOf(0x01E)));
    x.dialog->findChild<CPngButton*>(QStringLiteral("CONTROL_MACRO"))->click();
    x.dialog->findChild<CPngButton*>(QStringLiteral("FUNC_MACRO_ADD"))->click();
    x.dialog->findChild<CPngButton*>(QStringLiteral("FUNC_MACRO_ADD"))->click();
    x.dialog->findChild<CPngButton*>(QStringLiteral("FUNC_MACRO_RECORD"))->click();
    ASSERT_TRUE(x.dialog->macroPage().isRecording());
    EXPECT_TRUE(QTest::qWaitFor([&] { return x.grab.held(); }, 5000));
    EXPECT_EQ(otherClientGrab(), "refused");
    // The macro list's popup takes the keyboard over and lets it go as it closes.
    auto* list = x.dialog->findChild<QComboBox*>(QStringLiteral("FUNC_MACRO_LIST"));
    list->showPopup();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    list->hidePopup();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));
    // The grab is what it says: held, and another client is refused.
    EXPECT_TRUE(x.grab.held());
    EXPECT_TRUE(otherClientGets("refused"));
    x.dialog->findChild<CPngButton*>(QStringLiteral("FUNC_MACRO_RECORD"))->click();
    EXPECT_FALSE(x.grab.held());
    EXPECT_TRUE(otherClientGets("grabbed"));
}

TEST_F(X11Dialog, TypedTextIsRecordedAsATimedMacro) {
    X11Rig x;
    ASSERT_TRUE(x.open(buttonOf(0x01E)));
    x.dialog->findChild<CPngButton*>(QStringLiteral("CONTROL_MACRO"))->click();
    x.dialog->findChild<CPngButton*>(QStringLiteral("FUNC_MACRO_ADD"))->click();
    MacroPage& page = x.dialog->macroPage();
    if (!page.recordDelayOption())
        x.dialog->findChild<QCheckBox*>(QStringLiteral("FUNC_MACRO_RECORD_DELAY"))->click();
    ASSERT_TRUE(page.recordDelayOption());
    x.dialog->findChild<CPngButton*>(QStringLiteral("FUNC_MACRO_RECORD"))->click();
    ASSERT_TRUE(page.isRecording());
    EXPECT_TRUE(QTest::qWaitFor([&] { return x.grab.held(); }, 5000));
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("150"),
                         QStringLiteral("ab")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return page.rowCount() >= 4; }, 10000)) << page.rowCount();
    saveScreen(*x.dialog, "recorded_ab");
    x.dialog->findChild<CPngButton*>(QStringLiteral("FUNC_MACRO_RECORD"))->click();
    EXPECT_FALSE(x.grab.held());
    const auto& rows = page.rows();
    ASSERT_EQ(rows.size(), 4u);
    const model::KeyId ids[] = {0x1E, 0x1E, 0x30, 0x30};
    const std::uint16_t directions[] = {model::MACRO_PRESS, model::MACRO_RELEASE,
                                        model::MACRO_PRESS, model::MACRO_RELEASE};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rows[i].keyId, ids[i]) << i;
        EXPECT_EQ(rows[i].direction, directions[i]) << i;
    }
    // Pauses measured from the server's time stamps: the one between the two
    // letters spans xdotool's delay; the last action waits nothing.
    EXPECT_GT(rows[1].delayMs, 0);
    EXPECT_LT(rows[1].delayMs, model::MAX_ACTION_DELAY_MS);
    EXPECT_EQ(rows[3].delayMs, 0);
    x.dialog->findChild<CPngButton*>(QStringLiteral("CONTROL_OK"))->click();
    const model::WorkingConfig w = x.rig.sim.sync.workingConfigCopy();
    ASSERT_EQ(w.macros.size(), 1u);
    EXPECT_EQ(w.macros[0].actionCount, 4);
}

} // namespace
} // namespace qv71t::ui
