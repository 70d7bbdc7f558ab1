// Two programs on one keyboard: qv71tctl (run in-process, over its own
// connection to the same simulated keyboard) changes the active profile or a
// lighting field while the configurator is open. The configurator notices at
// its next read and never writes its older idea back over that change unasked.
#include "cli/exit_codes.h"
#include "cli/open_keyboard.h"
#include "cli/run.h"
#include "device/command_protocol.h"
#include "device/device_events.h"
#include "model/lighting/lighting_config.h"
#include "tests/ui_main/main_window_rig.h"
#include "ui/main/lighting_part.h"
#include "ui/main/picture_control.h"
#include "ui/toolkit/bitmap_slider.h"
#include "ui/toolkit/skin_color_btn.h"

#include <QTest>
#include <sstream>
#include <thread>

namespace qv71t::ui::test {
namespace {

constexpr std::size_t kSlotA = 0x1E;
constexpr std::uint32_t kKeyB = 0x30;

// qv71tctl with `args`, as another program: its own connection and data folder.
int runOtherProgram(MainWindowRig& rig, const std::vector<std::string>& args) {
    const QString folder = rig.dir.filePath(QStringLiteral("ctl"));
    cli::CliServices services;
    services.texts = [](std::string_view) { return std::string(); };
    services.openKeyboard = [&rig, &services](std::string& why) {
        return cli::OpenKeyboard::open(std::make_unique<sim::InProcessBackend>(rig.keyboard),
                                       services.texts, why);
    };
    services.dataFolder = [folder] { return std::filesystem::path(folder.toStdString()); };
    services.lightingPaths = [folder] {
        return model::LightingPaths{folder + QStringLiteral("/User"),
                                    folder + QStringLiteral("/Default"),
                                    folder + QStringLiteral("/wskb.ini")};
    };
    std::ostringstream out;
    std::ostringstream err;
    const int status = cli::runCli(args, out, err, services);
    EXPECT_EQ(status, cli::EXIT_OK) << err.str();
    return status;
}

// Waits until the window has handled the keyboard's notification `code`.
bool notificationHandled(MainWindowRig& rig, std::uint16_t code) {
    bool handled = false;
    const QMetaObject::Connection heard =
        QObject::connect(&rig.configurator->session().bridge(), &DeviceBridge::keyboardRequested,
                         [&handled] { handled = true; });
    rig.keyboard.sendNotification(code);
    const bool came = QTest::qWaitFor([&handled] { return handled; }, 20000);
    QObject::disconnect(heard);
    return came;
}

void editKeyA(MainWindowRig& rig, int profile) {
    rig.window().sync().withWorkingConfig([&](model::WorkingConfig& config) {
        config.slot(static_cast<std::size_t>(profile), kSlotA) = {model::ASSIGN_KEY, 0, kKeyB, 0,
                                                                  0};
        return 0;
    });
    rig.window().setApplyEnabled(true);
    QCoreApplication::processEvents(); // the Apply button follows the flag through the event queue
}

PictureControl* lightingSwitch(MainWindowRig& rig) {
    return rig.window().findChild<PictureControl*>(QStringLiteral("CONTROL_DengStaPic"));
}

// The window shows profile 0 with an edit of it pending; the other program
// switches the keyboard to profile 1. However the window comes to read the
// keyboard again, it then shows profile 1, keeps the edit (the user said No to
// dropping it), and nothing it writes puts the keyboard back on profile 0: the
// edit lands in profile 0, where it was made.
TEST(TwoWriters, AProfileSwitchedElsewhereIsShownAndNeverSwitchedBack) {
    enum class Notice { None, Notification, LightingView };
    const struct {
        const char* name;
        Notice notice;
    } cases[] = {{"Apply before any re-read", Notice::None},
                 {"re-read on the keyboard's notification", Notice::Notification},
                 {"turning the lighting view on", Notice::LightingView}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LightingPart lighting;
        MainWindowRig rig;
        rig.window().addPart(lighting);
        rig.startAndWaitForSync();
        rig.waitForWorker();
        ASSERT_EQ(rig.window().shownProfileIndex(), 0);
        editKeyA(rig, 0);
        const std::vector<std::uint8_t> layer1 = rig.keyboard.keyMatrixLayer(1);

        ASSERT_EQ(runOtherProgram(rig, {"profile", "1"}), cli::EXIT_OK);
        ASSERT_EQ(rig.keyboard.activeProfile(), 1);
        rig.keyboard.clearTraffic();
        rig.prompt.answer = false; // keep the pending edit

        QSignalSpy done(&rig.window(), &CVantorDlg::keyboardWorkDone);
        if (c.notice == Notice::Notification) {
            ASSERT_TRUE(notificationHandled(rig, 0x0403));
            ASSERT_TRUE(done.wait(20000));
        } else if (c.notice == Notice::LightingView) {
            QTest::mouseClick(lightingSwitch(rig), Qt::LeftButton);
            ASSERT_TRUE(done.wait(20000)) << "the window did not read the keyboard again";
            rig.waitForWorker();
            QCoreApplication::processEvents();
            EXPECT_EQ(lightingSwitch(rig)->pictureName(), QStringLiteral("dengup.bmp"))
                << "the lighting view would edit a profile the keyboard is not on";
        }
        EXPECT_TRUE(rig.keyboard.framesOfCommand(device::CMD_WRITE_DEVICE_INFO).empty());
        EXPECT_EQ(rig.keyboard.activeProfile(), 1);
        if (c.notice != Notice::None) {
            EXPECT_EQ(rig.window().shownProfileIndex(), 1);
            EXPECT_TRUE(rig.button("FUNC_PROFILE2")->isSelected());
            EXPECT_FALSE(rig.button("FUNC_PROFILE1")->isSelected());
            ASSERT_EQ(rig.prompt.questions.size(), 1u);
            EXPECT_EQ(rig.prompt.questions[0].textKey, "MAIN_SYNC_REPLACE_PROMPT");
        }
        ASSERT_TRUE(rig.window().applyEnabled()) << "the edit is still pending";

        QCoreApplication::processEvents();
        ASSERT_TRUE(rig.button("CONTROL2_APPLY")->isEnabled());
        QSignalSpy applied(&rig.window(), &CVantorDlg::applyFinished);
        QTest::mouseClick(rig.button("CONTROL2_APPLY"), Qt::LeftButton);
        ASSERT_TRUE(applied.wait(20000));
        EXPECT_TRUE(applied.takeFirst().at(0).toBool());
        EXPECT_EQ(rig.keyboard.activeProfile(), 1) << "Apply switched the keyboard back";
        EXPECT_TRUE(rig.keyboard.framesOfCommand(device::CMD_WRITE_DEVICE_INFO).empty());
        EXPECT_EQ(rig.keyboard.keyMatrixLayer(1), layer1);
        const model::WorkingConfig held = rig.window().sync().appliedConfigCopy();
        EXPECT_EQ(held.slot(0, kSlotA).type, model::ASSIGN_KEY);
        EXPECT_EQ(held.slot(0, kSlotA).value, kKeyB);
    }
}

// The other program sets the brightness; the window, which still shows the
// old one, then changes the colour. Lighting writes carry only the fields
// changed, so the keyboard keeps the other program's brightness, and the
// window shows it after the keyboard's request to read the lighting again.
TEST(TwoWriters, ALightingFieldSetElsewhereIsKeptAndThenShown) {
    LightingPart lighting;
    MainWindowRig rig;
    rig.window().addPart(lighting);
    rig.startAndWaitForSync();
    rig.waitForWorker();
    QTest::mouseClick(lightingSwitch(rig), Qt::LeftButton);
    rig.waitForWorker();
    QCoreApplication::processEvents();
    ASSERT_EQ(lightingSwitch(rig)->pictureName(), QStringLiteral("dengdown.bmp"));
    auto* brightness =
        rig.window().findChild<CBitmapSlider*>(QStringLiteral("CONTROL_LightSlider"));
    ASSERT_NE(brightness, nullptr);
    const int shownBefore = brightness->value();
    const int outside = shownBefore == 3 ? 4 : 3;

    ASSERT_EQ(runOtherProgram(rig, {"light", "set", "--brightness", std::to_string(outside)}),
              cli::EXIT_OK);
    ASSERT_EQ(rig.keyboard.lightingRecord(0)[model::FIELD_BRIGHTNESS], outside);
    EXPECT_EQ(brightness->value(), shownBefore) << "not read again yet";
    rig.keyboard.clearTraffic();

    auto* colour = rig.window().findChild<CSkinColorBtn*>(QStringLiteral("CONTROL_HXysButton"));
    ASSERT_NE(colour, nullptr);
    emit colour->colourChosen(QColor(10, 20, 30));
    rig.waitForWorker();

    const auto record = rig.keyboard.lightingRecord(0);
    EXPECT_EQ(record[model::FIELD_BRIGHTNESS], outside);
    EXPECT_EQ(record[model::FIELD_MULTICOLOUR], 0);
    EXPECT_EQ(record[model::FIELD_RED], 10);
    EXPECT_EQ(record[model::FIELD_GREEN], 20);
    EXPECT_EQ(record[model::FIELD_BLUE], 30);
    // What went out: the multicolour flag and the colour, nothing else of the record.
    std::vector<std::pair<int, int>> written; // offset in profile 0's record, length
    for (const sim::Report& frame : rig.keyboard.framesOfCommand(device::CMD_WRITE_PARAMETERS))
        written.emplace_back(frame[5] | frame[6] << 8, frame[4]);
    const std::vector<std::pair<int, int>> expected = {{model::FIELD_MULTICOLOUR, 1},
                                                       {model::FIELD_RED, 3}};
    EXPECT_EQ(written, expected);

    ASSERT_TRUE(notificationHandled(rig, 0x0401));
    rig.waitForWorker();
    EXPECT_TRUE(QTest::qWaitFor([&] { return brightness->value() == outside; }, 20000))
        << brightness->value();
    EXPECT_EQ(rig.window().lighting().state().colour, (model::Rgb{10, 20, 30}));
}

// The window's Apply and qv71tctl's restore at the same time, on a keyboard
// that offers the programs' lock: each is one turn, so the keyboard ends as
// the restore left it, never as a mixture. Whichever comes first: a restore
// after the Apply writes over it; an Apply after the restore finds the change
// and, told No, writes nothing.
TEST(TwoWriters, ApplyBesideARestoreNeverLeavesAMixedConfiguration) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(::testing::Message() << "round " << round);
        MainWindowRig rig;
        rig.keyboard.offerHostLock(true);
        const std::vector<std::uint8_t> factoryLayers =
            rig.keyboard.memory(sim::MemoryArea::KeyMatrix);
        const std::vector<std::uint8_t> factoryMacros = rig.keyboard.macroMemory();
        // The file the other program restores, made by it before the window starts.
        const std::string file = rig.dir.filePath(QStringLiteral("a.kbp")).toStdString();
        ASSERT_EQ(runOtherProgram(rig, {"key", "set", "--profile", "1", "Q", "media:7"}),
                  cli::EXIT_OK);
        ASSERT_EQ(runOtherProgram(rig, {"key", "set", "--profile", "2", "W", "disabled"}),
                  cli::EXIT_OK);
        ASSERT_EQ(runOtherProgram(rig, {"backup", file}), cli::EXIT_OK);
        ASSERT_EQ(runOtherProgram(rig, {"restore", "--verify", file}), cli::EXIT_OK);
        const std::vector<std::uint8_t> restoredLayers =
            rig.keyboard.memory(sim::MemoryArea::KeyMatrix);
        const std::vector<std::uint8_t> restoredMacros = rig.keyboard.macroMemory();
        ASSERT_TRUE(rig.keyboard.writeMemory(sim::MemoryArea::KeyMatrix, 0, factoryLayers));
        ASSERT_TRUE(rig.keyboard.writeMemory(sim::MemoryArea::MacroMemory, 0, factoryMacros));

        rig.startAndWaitForSync();
        rig.waitForWorker();
        editKeyA(rig, 0);
        rig.prompt.answer = false; // keep the other program's change
        QCoreApplication::processEvents();
        ASSERT_TRUE(rig.button("CONTROL2_APPLY")->isEnabled());

        QSignalSpy applied(&rig.window(), &CVantorDlg::applyFinished);
        int restoreStatus = -1;
        std::thread other([&] {
            restoreStatus = runOtherProgram(rig, {"restore", "--verify", file});
        });
        QTest::mouseClick(rig.button("CONTROL2_APPLY"), Qt::LeftButton);
        ASSERT_TRUE(applied.wait(20000));
        other.join();
        rig.waitForWorker();

        EXPECT_EQ(restoreStatus, cli::EXIT_OK);
        EXPECT_TRUE(rig.keyboard.memory(sim::MemoryArea::KeyMatrix) == restoredLayers)
            << "the key layers are a mixture";
        EXPECT_TRUE(rig.keyboard.macroMemory() == restoredMacros) << "the macros are a mixture";
        if (!applied.takeFirst().at(0).toBool()) {
            ASSERT_EQ(rig.prompt.questions.size(), 1u);
            EXPECT_EQ(rig.prompt.questions[0].textKey, "APPLY_KEYBOARD_CHANGED");
            EXPECT_TRUE(rig.window().applyEnabled()) << "the edit stays pending";
        }
    }
}

} // namespace
} // namespace qv71t::ui::test
