// The key-assignment dialog behind the main window's key-click seam: a click
// on a key of the key view opens it for that key's slot in the shown profile,
// and its Apply comes back as the main window's pending change.
#include "app/app_shell.h"
#include "app/configurator.h"
#include "model/lighting/key_positions.h"
#include "settings/settings_store.h"
#include "sim/in_process_backend.h"
#include "sim/sim_keyboard.h"
#include "tests/model/sim_rig.h"
#include "ui/main/composite_key_dialog.h"
#include "ui/main/main_window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace qv71t::ui {
namespace {

TEST(KeyDialogPlug, AKeyClickOpensTheDialogAndItsApplyEnablesTheWindowsApply) {
    QTemporaryDir dir;
    sim::SimKeyboard keyboard;
    model::testing::RecordingPrompt prompt;
    app::AppShell shell(
        QStringLiteral(QV71T_OUTPUT_DIR "/qv71t-keyboard"), dir.filePath(QStringLiteral("rt")),
        settings::SettingsStore::openFile(dir.filePath(QStringLiteral("appkey.ini"))),
        settings::SettingsStore::openFile(dir.filePath(QStringLiteral("profiles.ini"))));
    shell.initUserData(dir.filePath(QStringLiteral("data")));
    CompositeKeyDialog keyDialog(shell.paths());
    auto configurator = std::make_unique<app::Configurator>(
        shell, std::make_unique<sim::InProcessBackend>(keyboard), prompt, keyDialog);
    ASSERT_TRUE(configurator->skinLoaded());
    CVantorDlg& window = configurator->window();
    keyDialog.attach(window);
    QString error;
    ASSERT_TRUE(keyDialog.dialog()->checkPictures(&error)) << error.toStdString();
    QSignalSpy done(&window, &CVantorDlg::keyboardWorkDone);
    configurator->start(true);
    ASSERT_TRUE(done.wait(20000)) << "no sync";
    window.show();
    const int profile = window.shownProfileIndex();
    ASSERT_GE(profile, 0);
    ASSERT_LE(profile, 2);
    EXPECT_FALSE(window.applyEnabled());

    const int slotA = static_cast<int>(model::keyIdToRow(0x01E));
    const int controlA = model::kKeyControlIdBase + slotA;
    window.clickKey(controlA);
    CompositeDialog& dialog = *keyDialog.dialog();
    ASSERT_TRUE(keyDialog.isOpen());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.editedSlot(), static_cast<std::size_t>(slotA));
    // Enter on the key field starts the wait for a key; then B (native scan
    // code of evdev 48).
    auto* field = dialog.findChild<QWidget*>(QStringLiteral("FUNC_KEY_INPUT"));
    ASSERT_NE(field, nullptr);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, 28 + 8, 0, 0);
    QApplication::sendEvent(field, &enter);
    EXPECT_TRUE(dialog.waitingForKey());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_B, Qt::NoModifier, 48 + 8, 0, 0);
    QApplication::sendEvent(&dialog, &press);
    EXPECT_EQ(dialog.capturedKeyId(), 0x030);
    dialog.findChild<CPngButton*>(QStringLiteral("CONTROL_OK"))->click();
    EXPECT_FALSE(keyDialog.isOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.applyEnabled(); }, 10000));
    const model::KeyAssignment stored =
        window.sync().withWorkingConfig([&](const model::WorkingConfig& w) {
            return w.slot(static_cast<std::size_t>(profile), 0x1E);
        });
    EXPECT_EQ(stored, (model::KeyAssignment{model::ASSIGN_KEY, 0, 0x030}));
    // The macro editor button opens the dialog on G9 with only the macro page.
    window.button(QStringLiteral("FUNC_MACRO"))->click();
    ASSERT_TRUE(keyDialog.isOpen());
    EXPECT_TRUE(dialog.macroEditorMode());
    keyDialog.closeIfOpen();
    EXPECT_FALSE(keyDialog.isOpen());
    configurator.reset();
}

} // namespace
} // namespace qv71t::ui
