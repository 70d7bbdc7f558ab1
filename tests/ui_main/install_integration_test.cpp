// What an installed configurator adds to the desktop: "Start with the desktop"
// in the tray menu and the main window's menu, and the explanation a user gets
// whose keyboard is plugged in but closed to them.
#include "common/text_keys.h"
#include "settings/autostart.h"
#include "tests/device/refusing_backend.h"
#include "tests/ui_main/main_window_rig.h"
#include "ui/main/autostart_part.h"
#include "ui/main/side_functions.h"
#include "ui/main/side_functions_part.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace qv71t::ui::test {
namespace {

using device::InterfaceAccess;
using device::testing::RefusingBackend;

// XDG_CONFIG_HOME set to a temporary folder for the test's life.
class TemporaryConfigHome {
public:
    // The members are initialised before the body runs, so the old value is read before it is
    // overwritten. `qgetenv` gives an empty array both for an unset and for an empty variable,
    // hence the separate `had_`.
    TemporaryConfigHome()
        : old_(qgetenv("XDG_CONFIG_HOME")), had_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
        qputenv("XDG_CONFIG_HOME", dir_.path().toLocal8Bit());
    }
    // The environment belongs to the whole process, so later tests would otherwise see this
    // folder. The variable is put back first; `dir_` removes the folder only after this body has
    // ended.
    ~TemporaryConfigHome() {
        if (had_)
            qputenv("XDG_CONFIG_HOME", old_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    QByteArray old_;
    bool had_;
};

// Looks for the object name rather than the visible text, and only among the menu's own actions,
// not in submenus. Returns null if the entry is absent.
QAction* entryIn(QMenu& menu) {
    for (QAction* action : menu.actions())
        if (action->objectName() == QLatin1String("MENU_AUTOSTART"))
            return action;
    return nullptr;
}

TEST(AutostartEntry, BothMenusShowItAndTogglingWritesOrRemovesTheUsersAutostartFile) {
    TemporaryConfigHome home;
    // Stops the test before anything is toggled if the folder in use is not the temporary one, so
    // the autostart file of whoever runs the tests stays untouched.
    ASSERT_EQ(settings::userConfigHome(), home.path()); // XDG_CONFIG_HOME is honoured
    MainWindowRig rig;
    ASSERT_TRUE(rig.configurator->skinLoaded());
    SideFunctionsPart side(rig.shell->paths());
    AutostartPart autostart(rig.window().texts(), settings::userConfigHome(),
                            QStringLiteral("/usr/bin/qv71t-keyboard"));
    rig.window().addPart(side);
    autostart.addToTray(rig.configurator->tray());
    rig.window().addPart(autostart);

    QMenu& tray = rig.configurator->tray().menu();
    QAction* inTray = entryIn(tray);
    ASSERT_NE(inTray, nullptr);
    EXPECT_EQ(inTray->text(), QStringLiteral("Start with the desktop"));
    EXPECT_EQ(inTray->text(), rig.window().texts().text(text_key::MENU_AUTOSTART));
    EXPECT_TRUE(inTray->isCheckable());
    // Above Exit and its separator; Open stays first and the default.
    const QList<QAction*> items = tray.actions();
    const qsizetype at = items.indexOf(inTray);
    // The entry needs two items after it, the separator and Exit. With the entry at index 1, for
    // example, the list must hold at least 4 items, or the `at` calls below would be out of range.
    ASSERT_GE(items.size(), at + 3);
    EXPECT_TRUE(items.at(at + 1)->isSeparator());
    EXPECT_EQ(items.at(at + 2), rig.configurator->tray().action(TRAY_COMMAND_EXIT));
    EXPECT_EQ(tray.defaultAction(), rig.configurator->tray().action(TRAY_COMMAND_OPEN));
    ASSERT_NE(side.functions(), nullptr);
    // Comparing pointers shows that both menus hold the same action, so its check mark cannot
    // differ between them.
    EXPECT_EQ(entryIn(side.functions()->menu()), inTray); // one entry, one check mark

    const QString file = settings::autostartEntryPath(home.path());
    EXPECT_FALSE(inTray->isChecked());
    // `trigger` does what a click does: it flips the check mark of a checkable action and then
    // emits `triggered`, so no menu has to be on the screen.
    inTray->trigger();
    EXPECT_TRUE(inTray->isChecked());
    QFile entry(file);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly)) << file.toStdString();
    // The line breaks on both sides make this a match of the whole line; an extra argument or
    // another command in front would fail it.
    EXPECT_TRUE(entry.readAll().contains("\nExec=/usr/bin/qv71t-keyboard /Start\n"));
    entry.close();

    inTray->trigger();
    EXPECT_FALSE(inTray->isChecked());
    EXPECT_FALSE(QFile::exists(file));

    // The mark follows the file when a menu opens, whoever changed it.
    ASSERT_TRUE(
        settings::setAutostart(true, home.path(), QStringLiteral("/usr/bin/qv71t-keyboard")));
    // Qt emits this signal just before a menu is shown; emitting it by hand stands for opening the
    // menu. The file was written past the action, so only this signal can bring the mark up to
    // date. The tray menu is then checked the opposite way, with the file removed.
    emit side.functions()->menu().aboutToShow();
    EXPECT_TRUE(inTray->isChecked());
    ASSERT_TRUE(QFile::remove(file));
    emit tray.aboutToShow();
    EXPECT_FALSE(inTray->isChecked());
}

TEST(AutostartEntry, AFolderThatCannotBeWrittenLeavesTheEntryUnchecked) {
    QTemporaryDir dir;
    // A file where the configuration folder should be: nothing can be made below it.
    const QString notAFolder = dir.filePath(QStringLiteral("config"));
    QFile blocker(notAFolder);
    // Opening for writing is enough to create the empty file that stands in the way.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    MainWindowRig rig;
    AutostartPart autostart(rig.window().texts(), notAFolder,
                            QStringLiteral("/usr/bin/qv71t-keyboard"));
    autostart.addToTray(rig.configurator->tray());
    // Triggering sets the mark by itself, so finding it cleared afterwards means the part took it
    // back when the file could not be written.
    autostart.action().trigger();
    EXPECT_FALSE(autostart.action().isChecked());
}

TEST(KeyboardAccess, OpenExplainsTheMissingAccessInsteadOfNoKeyboardUntilAccessIsGiven) {
    RefusingBackend* refusing = nullptr;
    RigOptions options;
    options.wrapBackend = [&refusing](std::unique_ptr<device::HidBackend> inner) {
        auto backend = std::make_unique<RefusingBackend>(std::move(inner));
        backend->refuse("", InterfaceAccess::Denied);
        // The raw pointer is taken before ownership moves on with the return value. It is valid
        // only as long as the rig keeps the backend, and is needed later to grant the access.
        refusing = backend.get();
        return std::unique_ptr<device::HidBackend>(std::move(backend));
    };
    MainWindowRig rig(options);
    // Also shows that the rig wraps its backend while it is being constructed.
    ASSERT_NE(refusing, nullptr);
    const device::ConnectionState& state = rig.configurator->session().state();
    rig.configurator->start(true);
    // `qWaitFor` keeps handling events while it waits, for at most 20 seconds, and the flag is
    // read anew on each turn.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.keyboardAccessDenied.load(); }, 20000));

    rig.window().openFromTray();
    EXPECT_FALSE(rig.window().isVisible());
    EXPECT_FALSE(rig.prompt.informed("MAIN_NO_DEVICE_PROMPT"));
    ASSERT_TRUE(rig.prompt.informed("MAIN_NO_ACCESS_PROMPT"));
    // A reference into the list of messages, so it has to be read before another message can be
    // added.
    const UserMessage& told = rig.prompt.messages.back();
    EXPECT_EQ(QString::fromStdString(told.text),
              rig.window().texts().text(text_key::MAIN_NO_ACCESS_PROMPT));
    EXPECT_NE(told.text.find("qv71tctl doctor"), std::string::npos) << told.text;

    // The rule applied: the next scan connects and Open shows the window.
    QSignalSpy done(&rig.window(), &CVantorDlg::keyboardWorkDone);
    // The spy is created before the access is given, so the signal of the scan that follows cannot
    // be missed.
    refusing->grantAll();
    ASSERT_TRUE(done.wait(20000));
    EXPECT_FALSE(state.keyboardAccessDenied.load());
    rig.window().openFromTray();
    EXPECT_TRUE(rig.window().isVisible());
}

// Unlike the test before, `explainAccess` is set here, which turns the plain message into a
// yes-or-no question. Answering no must leave `explained` at 0, answering yes must call the
// explanation exactly once.
TEST(KeyboardAccess, TheNoteOffersTheDoctorsExplanationAndShowsItOnlyWhenAskedTo) {
    struct Case {
        bool answer;
        int shown;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        // Declared before the options and the rig because the callback holds a reference to it and
        // must not outlive it.
        int explained = 0;
        RigOptions options;
        options.wrapBackend = [](std::unique_ptr<device::HidBackend> inner) {
            auto backend = std::make_unique<RefusingBackend>(std::move(inner));
            backend->refuse("", InterfaceAccess::Denied);
            return std::unique_ptr<device::HidBackend>(std::move(backend));
        };
        options.explainAccess = [&explained] { ++explained; };
        MainWindowRig rig(options);
        rig.prompt.answer = c.answer;
        const device::ConnectionState& state = rig.configurator->session().state();
        rig.configurator->start(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return state.keyboardAccessDenied.load(); }, 20000));

        rig.window().openFromTray();
        EXPECT_FALSE(rig.window().isVisible());
        EXPECT_FALSE(rig.prompt.informed("MAIN_NO_ACCESS_PROMPT")) << "asked, not only told";
        // Exactly one question, which also makes `back()` below valid.
        ASSERT_EQ(rig.prompt.questions.size(), 1U);
        const UserMessage& asked = rig.prompt.questions.back();
        EXPECT_EQ(asked.textKey, "MAIN_NO_ACCESS_PROMPT");
        const QString text = QString::fromStdString(asked.text);
        // The question is the usual note with the offer to explain at its end; what joins the two
        // is left open.
        EXPECT_TRUE(text.startsWith(rig.window().texts().text(text_key::MAIN_NO_ACCESS_PROMPT)));
        EXPECT_TRUE(text.endsWith(rig.window().texts().text(text_key::MAIN_NO_ACCESS_EXPLAIN)));
        EXPECT_EQ(explained, c.shown) << "answer " << c.answer;
    }
}

} // namespace
} // namespace qv71t::ui::test
