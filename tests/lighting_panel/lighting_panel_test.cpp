// The lighting panel on the offscreen platform against the in-process
// simulated keyboard: what each control shows, what it writes to the keyboard
// (and what it does not), which controls each effect shows, the locked state,
// failed writes and the preview on a recording key view. As in the program,
// the model writes through the lighting queue, which sends on a device
// worker: the test's own thread may not call the keyboard.
#include "device/command_protocol.h"
#include "device/hid_device.h"
#include "model/lighting/key_positions.h"
#include "model/lighting/lighting_batch.h"
#include "model/lighting/mode_catalogue.h"
#include "model/lighting/protocol_link.h"
#include "settings/ini_file.h"
#include "settings/layout_entry.h"
#include "settings/text_table.h"
#include "sim/in_process_backend.h"
#include "sim/sim_keyboard.h"
#include "ui/jobs/device_worker.h"
#include "ui/main/field_combo_box.h"
#include "ui/main/lighting_panel.h"
#include "ui/main/lighting_queue.h"
#include "ui/main/mode_list_keys.h"
#include "ui/main/picture_control.h"
#include "ui/toolkit/bitmap_slider.h"
#include "ui/toolkit/color_static.h"
#include "ui/toolkit/png_button.h"
#include "ui/toolkit/skin_color_btn.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace qv71t::ui {
namespace {

using model::Rgb;

// The folder comes in from the build as a macro. The tests read the skins and texts below it and
// write their pictures into it.
const QString kOutputDir = QStringLiteral(QV71T_TEST_OUTPUT_DIR);

// Records what the panel and the model show on the key view.
class RecordingKeyView final : public model::KeyColourView {
public:
    void clearKeyColours() override {
        ++clears;
        colours.clear();
    }
    // Assignment through the index replaces an earlier colour, so the map holds the last colour
    // shown for a key and not a history.
    void showKeyColour(int controlId, Rgb colour) override { colours[controlId] = colour; }
    void clearKeyColour(int controlId) override { colours.erase(controlId); }

    // An empty result means the key has no light at all, which is different from a key shown in
    // black.
    std::optional<Rgb> colourOf(int controlId) const {
        const auto it = colours.find(controlId);
        return it == colours.end() ? std::nullopt : std::optional<Rgb>(it->second);
    }

    std::map<int, Rgb> colours;
    int clears = 0;
};

class LightingPanelTest : public ::testing::Test {
protected:
    // The device is opened and the connection state filled in before the panel exists, because the
    // read at the end already goes through the queue to the simulated keyboard. The key count and
    // the connected flag are set by hand here.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(device.open(backend.commandPath()));
        state.keyCount = static_cast<std::uint32_t>(keyboard.keyCount());
        state.deviceConnected = 1;
        // From here on a protocol call made on the test's own thread is refused, so a control that
        // bypassed the queue would be noticed. The checks look into the simulator directly and are
        // not affected.
        protocol.refuseCallsFromThisThread(); // the windows' thread
        host.setObjectName(QStringLiteral("mainWindow"));
        host.resize(1240, 780);
        // The last argument stands in for the profile switch that the panel asks for before it
        // turns the view on. It counts the requests and either answers at once with switchAllowed
        // or keeps the callback for the test to call.
        panel = std::make_unique<LightingPanel>(host, lighting, queue, texts, keyView, skin,
                                                [this](auto done) {
                                                    ++switchCalls;
                                                    if (deferSwitch)
                                                        pendingSwitch = done;
                                                    else
                                                        done(switchAllowed);
                                                });
        read();
    }

    // Reads the lighting as a profile change does, waits for the answer and then lets the panel
    // show it. The status starts at 1, so a callback that is not called fails the check just as an
    // error does. A failing ASSERT leaves this helper only, not the test that called it.
    void read(int activeProfile = 0) {
        int status = 1;
        queue.read(model::LightingRead::ProfileChange, [&status](int s) { status = s; });
        settle();
        ASSERT_EQ(status, 0);
        panel->refresh(activeProfile);
    }
    // Waits until the writes and reads queued so far are done.
    void settle() {
        // An idle queue has nothing left to announce, so waiting for its signal would run the full
        // 30 seconds and fail. The spy is therefore made only while work is pending.
        if (!queue.busy())
            return;
        QSignalSpy settled(&queue, &LightingQueue::settled);
        ASSERT_TRUE(settled.wait(30000)) << "the lighting queue did not settle";
    }

    // Both the object name and the class have to match. A widget of another class under the same
    // name also gives null, which is reported with the name before the caller gets the pointer.
    template <class T> T* find(const char* name) const {
        T* widget = host.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Asks whether the widget would be visible if the host were shown. Most tests keep the host
    // hidden, where a plain isVisible() would be false for every control.
    bool shown(const char* name) const { return find<QWidget>(name)->isVisibleTo(&host); }
    // The bitmap's file name is kept in a property of the widget, so the tests can compare names
    // instead of pixels.
    QString pictureOf(const char* name) const {
        return find<QWidget>(name)->property("picture").toString();
    }
    // The count runs over the whole life of the simulator, so tests take it before a step and
    // compare the difference afterwards.
    std::size_t parameterWrites() const {
        return keyboard.framesOfCommand(device::CMD_WRITE_PARAMETERS).size();
    }
    // The raw bytes of profile 0 as the keyboard holds them. The tests use byte 0 for the effect,
    // 1 for brightness, 2 for speed counted backwards (24 minus the slider position), 3 for
    // direction, 4 for multicolour (0 is one colour), 5 to 7 for red, green and blue, and 17 for
    // the choice among four colours.
    std::array<std::uint8_t, 32> record() const { return keyboard.lightingRecord(0); }

    // The click toggles, so this may be called only while the view is off. The switch must also be
    // allowed and answer at once, or the assertion fails.
    void turnViewOn() {
        find<PictureControl>("CONTROL_DengStaPic")->click();
        ASSERT_TRUE(panel->lightingViewOn());
    }
    // Chooses an effect by its code, as a user would in the list. The row is looked up because the
    // position in the list is not the code. It returns once the write has reached the keyboard, so
    // record() can be checked straight away.
    void chooseMode(int code) {
        const int position = lighting.modeIndex().positionOf(static_cast<std::uint8_t>(code));
        ASSERT_GE(position, 0) << code;
        auto* list = find<QComboBox>("CONTROL_XGcombox");
        list->setCurrentIndex(position);
        // QComboBox emits activated only for a choice made by the user. Setting the index from
        // code moves the entry but does not send it, so the signal is emitted here.
        emit list->activated(position);
        ASSERT_EQ(lighting.state().mode, code);
        settle();
    }
    // Expected positions are read from the same skin file the panel uses, so a changed skin does
    // not break the tests.
    settings::LayoutEntry entry(const char* key) const {
        return settings::readLayoutEntry(skin.mainIni, u"BUTTONINFO", QString::fromLatin1(key));
    }
    // The flag as the file holds it, once its write behind is done.
    QString dengCheck() {
        lighting.flushSettings();
        // The default text tells a flag that was not written from one written as 0.
        return settings::readProfileString(dir.filePath("wskb.ini"), u"KEYCOLOR", u"DengCheck",
                                           QStringLiteral("absent"));
    }

    // Members are built from top to bottom and destroyed in reverse. Later ones hold references to
    // earlier ones, so the panel has to go before the host, the queue before the worker and the
    // model, and the simulator last. Keep this order when adding a member.
    sim::SimKeyboard keyboard;
    sim::InProcessBackend backend{keyboard};
    device::HidDevice device{backend};
    device::ConnectionState state;
    device::CommandProtocol protocol{device, state};
    model::CommandProtocolLink link{protocol};
    // The key count is read when the link asks for it, not when it is built: SetUp fills it in
    // only after this member exists.
    model::DeferredLightingLink deferred{
        [this] { return static_cast<int>(state.keyCount.load()); }};
    QTemporaryDir dir;
    RecordingKeyView keyView;
    // All settings paths lie in a temporary folder, so each test starts without stored settings
    // and leaves none to the next.
    model::LightingModel lighting{
        deferred,
        {dir.filePath("User"), dir.filePath("Default"), dir.filePath("wskb.ini")},
        &keyView};
    DeviceWorker worker;
    LightingQueue queue{lighting, deferred, link, worker};
    settings::TextTable texts{kOutputDir, nullptr, [] { return settings::kLanguageEnglish; }};
    LightingPanelSkin skin{QDir(kOutputDir).filePath("Skins/Main.ini"),
                           QDir(kOutputDir).filePath("Skins")};
    QWidget host;
    std::unique_ptr<LightingPanel> panel;
    // Counts how often the panel asked for a profile switch, whether or not it was allowed.
    int switchCalls = 0;
    bool switchAllowed = true;
    bool deferSwitch = false; // answer later, as a switch run on a worker does
    std::function<void(bool)> pendingSwitch;
};

TEST_F(LightingPanelTest, ControlsArePreparedAndPlacedFromTheSkin) {
    for (const char* name : {"CONTROL_LightSlider", "CONTROL_SpeedSlider"}) {
        auto* slider = find<CBitmapSlider>(name);
        EXPECT_EQ(slider->minimum(), 0);
        EXPECT_EQ(slider->maximum(), 24);
        EXPECT_EQ(slider->page(), 10);
    }
    for (const char* name : {"CONTROL_FYYSButton", "CONTROL_HXysButton", "CONTROL_USERysButton",
                             "CONTROL_USERjsButton"}) {
        auto* button = find<CSkinColorBtn>(name);
        EXPECT_EQ(button->columns(), 10) << name;
        ColourPalettePopup* popup = button->showPalette();
        EXPECT_TRUE(popup->hasOther()) << name;
        // The palette is a window of its own, so it is closed before the next button opens
        // another.
        popup->close();
    }
    const auto place = entry("CONTROL_LightSlider");
    // The slider has to lie exactly where its skin entry puts it, in position and in size.
    EXPECT_EQ(find<QWidget>("CONTROL_LightSlider")->geometry(),
              QRect(place.x, place.y, place.w, place.h));
    EXPECT_EQ(find<ColorStatic>("CONTROL_LightStatic")->text(), "Brightness");
    EXPECT_EQ(find<ColorStatic>("CONTROL_RGBStatic")->text(), "RGB");
}

TEST_F(LightingPanelTest, ViewOffShowsOnlyTheCheckBoxItsCaptionAndAHint) {
    EXPECT_FALSE(panel->lightingViewOn());
    EXPECT_TRUE(shown("CONTROL_DengStaPic"));
    EXPECT_TRUE(shown("CONTROL_DengStatic"));
    EXPECT_EQ(pictureOf("CONTROL_DengStaPic"), "dengup.bmp");
    EXPECT_TRUE(shown("lightingViewOffHint"));
    // The expected text comes from the text table, so the check holds when the wording of the hint
    // changes.
    EXPECT_EQ(find<ColorStatic>("lightingViewOffHint")->text(), texts.lightText(u"ViewOffHint", 0));
    for (const char* name : {"CONTROL_XGcombox", "CONTROL_LightSlider", "CONTROL_SpeedSlider",
                             "CONTROL_HXysButton", "COLOR_R", "CONTROL_umCombo"})
        EXPECT_FALSE(shown(name)) << name;
    turnViewOn();
    EXPECT_FALSE(shown("lightingViewOffHint"));
    panel->toggleLightingView();
    EXPECT_TRUE(shown("lightingViewOffHint"));
}

// Turning the view on depends on the answer to a profile switch; turning it off asks for none. The
// counter therefore goes 1 for the refused click, 2 for the allowed one, stays 2 when the view
// goes off and reaches 3 when it comes on again.
TEST_F(LightingPanelTest, TurningTheViewOnSwitchesToTheActiveProfileFirst) {
    switchAllowed = false;
    find<PictureControl>("CONTROL_DengStaPic")->click();
    EXPECT_EQ(switchCalls, 1);
    EXPECT_FALSE(panel->lightingViewOn());
    EXPECT_EQ(pictureOf("CONTROL_DengStaPic"), "dengup.bmp");
    EXPECT_EQ(dengCheck(), "absent"); // nothing written
    EXPECT_FALSE(shown("CONTROL_XGcombox"));

    switchAllowed = true;
    turnViewOn();
    EXPECT_EQ(switchCalls, 2);
    EXPECT_EQ(dengCheck(), "1");
    EXPECT_EQ(pictureOf("CONTROL_DengStaPic"), "dengdown.bmp");
    EXPECT_TRUE(shown("CONTROL_XGcombox"));
    EXPECT_EQ(find<QComboBox>("CONTROL_XGcombox")->currentText(), "Wave");

    find<PictureControl>("CONTROL_DengStaPic")->click();
    EXPECT_FALSE(panel->lightingViewOn());
    EXPECT_EQ(dengCheck(), "0");
    EXPECT_FALSE(shown("CONTROL_XGcombox"));
    // Turning the view off must also take the preview's colours off the keys, or the last frame
    // would stay on the picture.
    EXPECT_TRUE(keyView.colours.empty());
    turnViewOn(); // off and on again asks again
    EXPECT_EQ(switchCalls, 3);
}

// A switch that runs on a worker answers after the click has returned. Until then the view stays
// off and further clicks are ignored, so one switch is asked for and its answer turns the view on.
TEST_F(LightingPanelTest, TheViewTurnsOnWhenTheSwitchAnswersLater) {
    deferSwitch = true;
    find<PictureControl>("CONTROL_DengStaPic")->click();
    EXPECT_FALSE(panel->lightingViewOn());
    find<PictureControl>("CONTROL_DengStaPic")->click(); // while it switches: no second switch
    EXPECT_EQ(switchCalls, 1);
    ASSERT_TRUE(pendingSwitch);
    pendingSwitch(true);
    EXPECT_TRUE(panel->lightingViewOn());
    EXPECT_EQ(dengCheck(), "1");
    EXPECT_TRUE(shown("CONTROL_XGcombox"));
}

// The signal is emitted with the control's id and the new position, as the slider itself does.
// Brightness position 10 shows 10.bmp. The speed pictures begin at 25, so speed position 10 shows
// 35.bmp, and its record byte is 24 - 10 = 14.
TEST_F(LightingPanelTest, SliderMoveShowsItsPictureAndWritesOnce) {
    turnViewOn();
    auto* brightness = find<CBitmapSlider>("CONTROL_LightSlider");
    const std::size_t before = parameterWrites();
    emit brightness->sliderMoved(1178, 10);
    EXPECT_EQ(pictureOf("CONTROL_LightSlider"), "10.bmp");
    EXPECT_EQ(brightness->picture(), QImage(QDir(kOutputDir).filePath("Skins/10.bmp")));
    settle();
    EXPECT_EQ(record()[1], 10);
    EXPECT_EQ(parameterWrites(), before + 1);
    emit brightness->sliderMoved(1178, 10); // unchanged: nothing more
    settle();
    EXPECT_EQ(parameterWrites(), before + 1);

    auto* speed = find<CBitmapSlider>("CONTROL_SpeedSlider");
    emit speed->sliderMoved(1179, 10);
    EXPECT_EQ(pictureOf("CONTROL_SpeedSlider"), "35.bmp");
    settle();
    EXPECT_EQ(record()[2], 14);
    EXPECT_EQ(parameterWrites(), before + 2);
}

// Checks the way from the keyboard to the controls. The speed byte 10 becomes slider position 24 -
// 10 = 14, whose picture is 14 + 25 = 39.bmp.
TEST_F(LightingPanelTest, ARefreshShowsTheKeyboardsValues) {
    auto rec = keyboard.lightingRecord(0);
    rec[1] = 7;  // brightness
    rec[2] = 10; // speed: slider position 14
    rec[4] = 0;  // one colour
    rec[5] = 10, rec[6] = 20, rec[7] = 30;
    rec[17] = 9; // colour choice out of range: shown as red
    // The bytes are put straight into the simulator's memory, so neither the model nor the panel
    // knows of them until read() fetches them.
    ASSERT_TRUE(keyboard.writeMemory(sim::MemoryArea::Lighting, 0, rec));
    read();
    EXPECT_EQ(find<CBitmapSlider>("CONTROL_LightSlider")->value(), 7);
    EXPECT_EQ(pictureOf("CONTROL_LightSlider"), "7.bmp");
    EXPECT_EQ(find<CBitmapSlider>("CONTROL_SpeedSlider")->value(), 14);
    EXPECT_EQ(pictureOf("CONTROL_SpeedSlider"), "39.bmp");
    EXPECT_EQ(find<CSkinColorBtn>("CONTROL_HXysButton")->colour(), QColor(10, 20, 30));
    // Both swatches show the same colour of the record, although they belong to different effects.
    EXPECT_EQ(find<CSkinColorBtn>("CONTROL_FYYSButton")->colour(), QColor(10, 20, 30));
    EXPECT_EQ(pictureOf("CONTROL_HXsjsStaPic"), "sjsup.bmp");
    EXPECT_EQ(pictureOf("CONTROL_HONGPIC"), "hongok.bmp");
    EXPECT_EQ(pictureOf("CONTROL_LANPIC"), "lan.bmp");
    EXPECT_EQ(find<QLineEdit>("COLOR_G")->text(), "20");
}

// One effect code with the controls it must show and must hide. A control in neither list is not
// checked.
struct GroupCase {
    int mode;
    std::vector<const char*> visible;
    std::vector<const char*> hidden;
};

// The effects are chosen one after another on the same panel, so each row also proves that the
// groups of the row before are taken away. Going from 1 to 4, for example, the direction pictures
// and the colour fields must disappear.
TEST_F(LightingPanelTest, EachModeShowsItsGroups) {
    const GroupCase cases[] = {
        {1,
         {"CONTROL_SpeedSlider", "CONTROL_BLFXLStaPic", "CONTROL_HXysButton", "COLOR_R"},
         {"CONTROL_FYYSButton", "CONTROL_HONGPIC", "CONTROL_umCombo"}},
        {4, {"CONTROL_SpeedSlider"}, {"CONTROL_BLFXLStaPic", "CONTROL_HXysButton", "COLOR_R"}},
        {6,
         {"CONTROL_FYYSButton", "CONTROL_FYSJSStaPic"},
         {"CONTROL_SpeedSlider", "CONTROL_HXysButton"}},
        {17, {"CONTROL_HONGPIC", "CONTROL_LANPIC"}, {"CONTROL_SpeedSlider", "CONTROL_HXysButton"}},
        {18, {"CONTROL_BLFXLStaPic", "CONTROL_BLFXStatic"}, {"CONTROL_SpeedSlider"}},
        {20,
         {"CONTROL_umCombo", "CONTROL_USERgjStaPic1", "CONTROL_USERjsButton"},
         {"CONTROL_SpeedSlider", "CONTROL_HXysButton", "CONTROL_BLFXLStaPic"}},
    };
    turnViewOn();
    for (const GroupCase& c : cases) {
        chooseMode(c.mode);
        EXPECT_TRUE(shown("CONTROL_XGcombox")) << c.mode;
        EXPECT_TRUE(shown("CONTROL_LightSlider")) << c.mode;
        for (const char* name : c.visible)
            EXPECT_TRUE(shown(name)) << c.mode << " " << name;
        for (const char* name : c.hidden)
            EXPECT_FALSE(shown(name)) << c.mode << " " << name;
    }
}

// A plain QComboBox changes its entry on an arrow key while closed, which here would write every
// effect passed on the way. The list must instead open and move a highlight, and the effect
// changes only on Enter.
TEST_F(LightingPanelTest, ArrowsInTheEffectListMoveAHighlightAndOnlyEnterChooses) {
    turnViewOn();
    auto* list = find<QComboBox>("CONTROL_XGcombox");
    ASSERT_GE(list->count(), 3);
    const struct {
        Qt::Key key;
        // Each case starts on row 1, which leaves room for a step either way: Down and Right go to
        // 2, Up and Left to 0. The list must have at least three rows for this.
        int highlight; // the row highlighted, from the second row
    } cases[] = {{Qt::Key_Down, 2}, {Qt::Key_Up, 0},   {Qt::Key_Right, 2},
                 {Qt::Key_Left, 0}, {Qt::Key_Home, 0}, {Qt::Key_End, list->count() - 1}};
    for (const auto& c : cases) {
        chooseMode(lighting.modeIndex().codeAt(1));
        ASSERT_EQ(list->currentIndex(), 1);
        const std::uint8_t mode = lighting.state().mode;
        const std::size_t writes = parameterWrites();
        list->setFocus();
        // The key goes to the closed field, which opens its list. The keys after that go to the
        // list's view, which has the keyboard while it is open.
        QTest::keyClick(list, c.key);
        settle();
        EXPECT_EQ(lighting.state().mode, mode) << c.key;
        EXPECT_EQ(parameterWrites(), writes) << c.key << ": an arrow wrote the keyboard";
        EXPECT_EQ(list->currentIndex(), 1) << c.key;
        ASSERT_TRUE(list->view()->isVisible()) << c.key;
        // The view's current row is the highlight, while the field's own current index is the
        // effect in force. The two differ until Enter is pressed.
        EXPECT_EQ(list->view()->currentIndex().row(), c.highlight) << c.key;

        // Enter chooses the highlighted effect and writes it.
        QTest::keyClick(list->view(), Qt::Key_Return);
        settle();
        EXPECT_FALSE(list->view()->isVisible()) << c.key;
        EXPECT_EQ(list->currentIndex(), c.highlight) << c.key;
        EXPECT_EQ(lighting.state().mode, lighting.modeIndex().codeAt(c.highlight)) << c.key;
        // Enter on the effect already in force need not send anything, so a write is demanded only
        // when another row was highlighted.
        if (c.highlight != 1) {
            EXPECT_GT(parameterWrites(), writes) << c.key;
        }
    }
    // Esc closes the list and leaves the effect as it was.
    const std::uint8_t mode = lighting.state().mode;
    const std::size_t writes = parameterWrites();
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_TRUE(list->view()->isVisible());
    QTest::keyClick(list->view(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(list->view()->isVisible());
    EXPECT_EQ(lighting.state().mode, mode);
    EXPECT_EQ(parameterWrites(), writes);
}

// Checks the rule for the highlight alone, without any widget. The result is the new row, kept
// within the list, or -1 when the key does not move the highlight or the list is empty.
TEST(ModeListKeys, EachNavigationKeyMovesTheHighlightWithinTheList) {
    const struct {
        // Row -1 means that nothing is highlighted yet: Down and Up both go to row 0 from there. A
        // row beyond the end is brought back as well, so Down from 9 in a list of 5 gives 4.
        int key, row, count, expected;
    } cases[] = {
        {Qt::Key_Down, 0, 5, 1},  {Qt::Key_Down, 4, 5, 4},     {Qt::Key_Down, -1, 5, 0},
        {Qt::Key_Up, 3, 5, 2},    {Qt::Key_Up, 0, 5, 0},       {Qt::Key_Up, -1, 5, 0},
        {Qt::Key_Right, 2, 5, 3}, {Qt::Key_Left, 2, 5, 1},     {Qt::Key_PageUp, 4, 5, 0},
        {Qt::Key_Home, 3, 5, 0},  {Qt::Key_PageDown, 1, 5, 4}, {Qt::Key_End, 0, 5, 4},
        {Qt::Key_A, 2, 5, -1},    {Qt::Key_Down, 0, 0, -1},    {Qt::Key_Down, 9, 5, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(highlightAfterKey(c.key, c.row, c.count), c.expected)
            << c.key << " from " << c.row << " of " << c.count;
}

// Effect 12 runs up and down, so it places the direction pictures from other skin entries and
// gives them other bitmaps. The end of the name tells the state: down marks the chosen direction
// and up the other one.
TEST_F(LightingPanelTest, ModeTwelveUsesItsOwnDirectionRowAndUpDownPictures) {
    turnViewOn();
    chooseMode(12);
    EXPECT_EQ(record()[0], 12);
    const auto place = entry("CONTROL_BLFXLStaPic3");
    EXPECT_EQ(find<QWidget>("CONTROL_BLFXLStaPic")->pos(), QPoint(place.x, place.y));
    const std::uint8_t direction = record()[3];
    // The direction the keyboard starts with is not assumed. The expected picture is worked out
    // from the record byte, and the clicks below then set both values.
    EXPECT_EQ(pictureOf("CONTROL_BLFXLStaPic"), direction == 0xFF ? "updown.bmp" : "upup.bmp");

    find<PictureControl>("CONTROL_BLFXLStaPic")->click();
    settle();
    // The left picture stores 0xFF and the right one 0x00. Each click must change both pictures,
    // so that exactly one looks chosen.
    EXPECT_EQ(record()[3], 0xFF);
    EXPECT_EQ(pictureOf("CONTROL_BLFXLStaPic"), "updown.bmp");
    EXPECT_EQ(pictureOf("CONTROL_BLFXRStaPic"), "downup.bmp");
    find<PictureControl>("CONTROL_BLFXRStaPic")->click();
    settle();
    EXPECT_EQ(record()[3], 0x00);
    EXPECT_EQ(pictureOf("CONTROL_BLFXLStaPic"), "upup.bmp");
    EXPECT_EQ(pictureOf("CONTROL_BLFXRStaPic"), "downdown.bmp");

    chooseMode(7);
    EXPECT_FALSE(shown("CONTROL_BLFXLStaPic"));
    // After effect 12 the pictures have to return to their ordinary place and bitmaps. Effect 7 in
    // between shows no direction, so this also covers the way through a hidden state.
    chooseMode(18);
    const auto plain = entry("CONTROL_BLFXLStaPic");
    EXPECT_EQ(find<QWidget>("CONTROL_BLFXLStaPic")->pos(), QPoint(plain.x, plain.y));
    EXPECT_EQ(pictureOf("CONTROL_BLFXLStaPic"), "kuosan.bmp"); // 0x00: gather
    EXPECT_EQ(pictureOf("CONTROL_BLFXRStaPic"), "julongdown.bmp");
}

TEST_F(LightingPanelTest, ChoosingAColourWritesItAndEndsMulticolour) {
    turnViewOn();
    chooseMode(1);
    // Multicolour has to be on beforehand, or the check that choosing a colour ends it would prove
    // nothing.
    ASSERT_NE(record()[4], 0);
    // The signal stands for a choice made in the palette, so no popup has to be opened.
    emit find<CSkinColorBtn>("CONTROL_HXysButton")->colourChosen(QColor(10, 20, 30));
    settle();
    EXPECT_EQ(record()[4], 0);
    EXPECT_EQ(record()[5], 10);
    EXPECT_EQ(record()[6], 20);
    EXPECT_EQ(record()[7], 30);
    EXPECT_EQ(find<CSkinColorBtn>("CONTROL_FYYSButton")->colour(), QColor(10, 20, 30));
    EXPECT_EQ(pictureOf("CONTROL_HXsjsStaPic"), "sjsup.bmp");
    EXPECT_EQ(find<QLineEdit>("COLOR_B")->text(), "30");

    // This picture toggles multicolour: the choice above switched it off, so the click brings byte
    // 4 back to 1. The matching picture of the other colour group has to follow, although this
    // effect does not show it.
    find<PictureControl>("CONTROL_HXsjsStaPic")->click();
    settle();
    EXPECT_EQ(record()[4], 1);
    EXPECT_EQ(pictureOf("CONTROL_HXsjsStaPic"), "sjsdown.bmp");
    EXPECT_EQ(pictureOf("CONTROL_FYSJSStaPic"), "sjsdown.bmp");
}

// The choice is stored as a number, with 2 for this picture. Exactly one picture may carry the
// chosen bitmap, so the red one has to fall back from hongok.bmp to hong.bmp.
TEST_F(LightingPanelTest, FourColourChoiceSelectsOnePicture) {
    turnViewOn();
    chooseMode(17);
    find<PictureControl>("CONTROL_LVPIC")->click();
    settle();
    EXPECT_EQ(record()[17], 2);
    EXPECT_EQ(pictureOf("CONTROL_LVPIC"), "lvok.bmp");
    EXPECT_EQ(pictureOf("CONTROL_HONGPIC"), "hong.bmp");
}

// Typing alone sends nothing: the colour goes on Enter (below).
TEST_F(LightingPanelTest, RgbFieldsClampAndSendNothingBeforeEnter) {
    turnViewOn();
    chooseMode(1);
    find<PictureControl>("CONTROL_HXsjsStaPic")->click(); // one colour: the fields take keys
    settle();
    const auto before = record();
    const std::size_t writes = parameterWrites();
    auto* red = find<QLineEdit>("COLOR_R");
    red->clear();
    // The keys arrive one by one: 30 is still in range, and the last 0 would make 300, which is
    // brought down to 255.
    QTest::keyClicks(red, "300");
    EXPECT_EQ(red->text(), "255");
    // This number does not fit in 32 bits. A field that simply converted the text to an int would
    // fail to read it instead of limiting it to 255.
    red->setText(QStringLiteral("1000000000000")); // as a paste would
    EXPECT_EQ(red->text(), "255");
    red->setText(QStringLiteral("abc"));
    EXPECT_EQ(red->text(), "");
    // Characters that are not digits are dropped and the digits around them joined, so 4x2 becomes
    // 42.
    red->setText(QStringLiteral("4x2"));
    EXPECT_EQ(red->text(), "42");
    EXPECT_EQ(parameterWrites(), writes);
    EXPECT_EQ(record(), before);
}

// The three fields and Enter choose the colour as the swatch does: the
// swatch and the keys follow and the keyboard is written. With Multicolour
// on the one colour means nothing: the swatch and the fields are off.
TEST_F(LightingPanelTest, RgbFieldsAndEnterChooseTheColourAndMulticolourTurnsThemOff) {
    turnViewOn();
    chooseMode(1);
    const char* const oneColour[] = {"CONTROL_HXysButton", "COLOR_R", "COLOR_G", "COLOR_B"};
    ASSERT_NE(record()[4], 0); // multicolour on
    for (const char* name : oneColour)
        EXPECT_FALSE(find<QWidget>(name)->isEnabled()) << name;
    find<PictureControl>("CONTROL_HXsjsStaPic")->click();
    settle();
    ASSERT_EQ(record()[4], 0);
    for (const char* name : oneColour)
        EXPECT_TRUE(find<QWidget>(name)->isEnabled()) << name;

    for (const char* name : {"COLOR_R", "COLOR_G", "COLOR_B"}) {
        auto* field = find<QLineEdit>(name);
        // Selecting the old text makes the typed digits replace it; otherwise they would be added
        // to the number already there.
        field->selectAll();
        QTest::keyClicks(field, "255");
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Enter was pressed three times without waiting in between, so the queue may join the writes.
    // Only the final colour is checked, not their number.
    settle();
    EXPECT_EQ(record()[5], 255);
    EXPECT_EQ(record()[6], 255);
    EXPECT_EQ(record()[7], 255);
    EXPECT_EQ(find<CSkinColorBtn>("CONTROL_HXysButton")->colour(), QColor(255, 255, 255));
    EXPECT_EQ(find<CSkinColorBtn>("CONTROL_FYYSButton")->colour(), QColor(255, 255, 255));
    EXPECT_EQ(lighting.state().colour, (Rgb{255, 255, 255}));

    // An emptied field shows the colour in force again and sends nothing.
    const std::size_t writes = parameterWrites();
    // The green field was 255 after the step above, so that is the value it has to come back with.
    auto* green = find<QLineEdit>("COLOR_G");
    green->clear();
    QTest::keyClick(green, Qt::Key_Return);
    EXPECT_EQ(green->text(), "255");
    EXPECT_EQ(parameterWrites(), writes);

    find<PictureControl>("CONTROL_HXsjsStaPic")->click();
    settle();
    for (const char* name : oneColour)
        EXPECT_FALSE(find<QWidget>(name)->isEnabled()) << name;
}

TEST_F(LightingPanelTest, LockedStateHidesThePanelAndTheCheckBox) {
    // The spy is set up before the state changes and the checks read its last entry, so additional
    // announcements along the way do no harm.
    QSignalSpy lockedShown(panel.get(), &LightingPanel::lockedStateShown);
    turnViewOn();
    // Profile 3 is the one whose lighting the panel locks; with profile 0 it can be edited again
    // further down.
    read(3);
    EXPECT_TRUE(panel->locked());
    EXPECT_EQ(lighting.shownProfile(), 3);
    ASSERT_FALSE(lockedShown.isEmpty());
    EXPECT_TRUE(lockedShown.last().at(0).toBool()); // the window's note says why
    for (const char* name : {"CONTROL_DengStaPic", "CONTROL_DengStatic", "CONTROL_XGcombox",
                             "CONTROL_LightSlider", "CONTROL_HXysButton", "lightingViewOffHint"})
        EXPECT_FALSE(shown(name)) << name;
    const std::size_t writes = parameterWrites();
    // The view is on at this point, so a toggle that worked would turn it off or ask for a switch.
    // The counter stays at the 1 from turnViewOn().
    panel->toggleLightingView(); // no way to change anything
    EXPECT_EQ(parameterWrites(), writes);
    EXPECT_EQ(switchCalls, 1);

    // read() fetches the lighting before it refreshes the panel, so the model is put back on
    // profile 0 first.
    lighting.setShownProfile(0);
    read(0);
    EXPECT_FALSE(panel->locked());
    EXPECT_FALSE(lockedShown.last().at(0).toBool());
    EXPECT_TRUE(shown("CONTROL_DengStaPic"));
    EXPECT_TRUE(shown("CONTROL_XGcombox")); // the view stayed on
}

// The panel shows a new value before the keyboard has accepted it. When the write is refused, the
// slider, its picture and the model all have to go back to what the keyboard still holds, and a
// note has to say so.
TEST_F(LightingPanelTest, AFailedWriteShowsTheKeyboardsValueAndSaysSo) {
    turnViewOn();
    const std::uint8_t kept = record()[1];
    // The simulator answers the parameter write with a failing status until the fault is cleared
    // below.
    keyboard.addFault({sim::SimFault::Action::Status, device::CMD_WRITE_PARAMETERS, 1, 0, 0xFF});
    emit find<CBitmapSlider>("CONTROL_LightSlider")->sliderMoved(1178, 5);
    // The new value shows at once, until the keyboard refuses it.
    EXPECT_EQ(find<CBitmapSlider>("CONTROL_LightSlider")->value(), 5);
    settle();
    EXPECT_EQ(record()[1], kept);
    EXPECT_EQ(find<CBitmapSlider>("CONTROL_LightSlider")->value(), kept);
    EXPECT_EQ(pictureOf("CONTROL_LightSlider"), QStringLiteral("%1.bmp").arg(kept));
    EXPECT_EQ(lighting.state().brightness, kept);
    EXPECT_TRUE(shown("lightingWriteFailedNote"));
    EXPECT_FALSE(find<ColorStatic>("lightingWriteFailedNote")->text().isEmpty());

    keyboard.clearFaults();
    // The same position 5 is a change again, because the failure put the model back to the old
    // value. Had the model kept 5, this move would count as unchanged and nothing would be sent.
    emit find<CBitmapSlider>("CONTROL_LightSlider")
        ->sliderMoved(1178, 5); // asked again: sent again
    settle();
    EXPECT_EQ(record()[1], 5);
    EXPECT_FALSE(shown("lightingWriteFailedNote"));
}

TEST_F(LightingPanelTest, ADragWritesTheLatestValueOnly) {
    turnViewOn();
    auto* brightness = find<CBitmapSlider>("CONTROL_LightSlider");
    // Starting at 24 and waiting gives a known position and keeps this write out of the count
    // below.
    emit brightness->sliderMoved(1178, 24);
    settle();
    const std::size_t before = parameterWrites();
    // 24 steps in one go, as a drag brings them while the first write is on its way.
    for (int position = 23; position >= 0; --position)
        emit brightness->sliderMoved(1178, position);
    EXPECT_EQ(brightness->value(), 0);
    EXPECT_EQ(pictureOf("CONTROL_LightSlider"), "0.bmp");
    settle();
    EXPECT_LE(parameterWrites() - before, 2u);
    EXPECT_EQ(record()[1], 0);
    EXPECT_EQ(lighting.state().brightness, 0);
    EXPECT_FALSE(shown("lightingWriteFailedNote"));
}

// Unlike the drag above, each write may finish before the next step comes. A queue that simply
// sent the newest value whenever it was free would then write all 24 steps; it has to hold them
// back until the button is released.
TEST_F(LightingPanelTest, ASpacedDragWritesItsFirstStepAndItsEndOnly) {
    turnViewOn();
    struct Case {
        const char* slider;
        std::size_t recordByte;
        // Turns a slider position into the byte the keyboard stores. Brightness is stored as it
        // is. Speed is reversed, so position 23 is stored as 1 and position 0 as 24.
        int (*byteOf)(int position);
        const char* pictureAtZero;
    };
    const Case cases[] = {
        {"CONTROL_LightSlider", 1, [](int position) { return position; }, "0.bmp"},
        {"CONTROL_SpeedSlider", 2, [](int position) { return 24 - position; }, "25.bmp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        auto* slider = find<CBitmapSlider>(c.slider);
        // The slider starts at 24, so that the first step to 23 is a real change and causes the
        // first write.
        emit slider->sliderMoved(slider->controlId(), 24);
        settle();
        const std::size_t before = parameterWrites();
        QSignalSpy written(&queue, &LightingQueue::writeFinished);
        // The x where the slider takes `position` (it reads 10 pixels ahead).
        const auto xOf = [slider](int position) {
            int x = -10;
            while (slider->valueFromPosition(x) < position)
                ++x;
            return x;
        };
        // Real mouse events are needed here, because the queue has to learn when the drag begins
        // and ends. sendEvent delivers the event before it returns, so the value can be checked
        // right after.
        const auto mouse = [slider](QEvent::Type type, int x, Qt::MouseButtons held) {
            const QPointF local(x, 2);
            QMouseEvent event(type, local, slider->mapToGlobal(local), Qt::LeftButton, held,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(slider, &event);
        };
        // 24 steps, 23 down to 0; after each, the write on its way is let finish.
        for (int position = 23; position >= 0; --position) {
            mouse(position == 23 ? QEvent::MouseButtonPress : QEvent::MouseMove, xOf(position),
                  Qt::LeftButton);
            ASSERT_EQ(slider->value(), position);
            QCoreApplication::processEvents();
            // Processing events may already have delivered the end of the write. Waiting is right
            // only while one is still on its way, as no further signal would come otherwise.
            if (queue.sending()) {
                ASSERT_TRUE(written.wait(30000)) << "the write did not finish";
            }
            EXPECT_FALSE(queue.sending()) << position; // later steps wait for the drag's end
        }
        // One write for the whole drag so far: the record still holds the first step, while the
        // picture already shows the last.
        EXPECT_EQ(written.size(), 1);
        EXPECT_EQ(record()[c.recordByte], c.byteOf(23));                      // the first step
        EXPECT_EQ(pictureOf(c.slider), QString::fromLatin1(c.pictureAtZero)); // shown at once
        mouse(QEvent::MouseButtonRelease, xOf(0), Qt::NoButton);
        settle();
        // Exactly two writes: the first step and the end of the drag on release.
        EXPECT_EQ(parameterWrites() - before, 2u);
        EXPECT_EQ(record()[c.recordByte], c.byteOf(0));
        EXPECT_EQ(slider->value(), 0);
        EXPECT_FALSE(shown("lightingWriteFailedNote"));
    }
}

// A failure normally puts the old value back. Here 12 is refused while 8 is already waiting, so
// going back to 20 would overwrite what the user chose last. The slider has to stay at 8, and 8
// has to reach the keyboard.
TEST_F(LightingPanelTest, AFailedWriteKeepsANewerValueThatIsStillToCome) {
    turnViewOn();
    auto* brightness = find<CBitmapSlider>("CONTROL_LightSlider");
    emit brightness->sliderMoved(1178, 20);
    settle();
    // The first step fails; the last one, still waiting, is written after it.
    keyboard.addFault({sim::SimFault::Action::Status, device::CMD_WRITE_PARAMETERS, 1, 1, 0xFF});
    emit brightness->sliderMoved(1178, 12);
    emit brightness->sliderMoved(1178, 8);
    EXPECT_EQ(brightness->value(), 8);
    QSignalSpy failed(&queue, &LightingQueue::writeFailed);
    settle();
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(record()[1], 8);
    EXPECT_EQ(brightness->value(), 8);
    EXPECT_EQ(lighting.state().brightness, 8);
}

// "Four colours" lights the picture in its chosen colour, and follows the choice.
TEST_F(LightingPanelTest, FourColoursShowsItsLightOnThePicture) {
    turnViewOn();
    // The preview runs only while the window is really visible, so this test cannot leave the host
    // hidden.
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    chooseMode(17);
    const int esc = model::keyPositionTable()[0].controlId;
    ASSERT_TRUE(keyView.colourOf(esc).has_value()) << "no light on the picture";
    model::PreviewSettings s = panel->preview().settings();
    EXPECT_EQ(s.colourChoice, lighting.state().colourChoice);
    // The first key in the position table is also index 0 of the preview frame, so its colour can
    // be compared with the frame worked out separately for phase 0.
    EXPECT_EQ(*keyView.colourOf(esc), model::phaseFrame(s, 0).colours[0]);
    find<PictureControl>("CONTROL_LANPIC")->click();
    settle();
    // The settings held here are a copy, so they are fetched again after the choice has changed.
    s = panel->preview().settings();
    EXPECT_EQ(s.colourChoice, 3);
    ASSERT_TRUE(keyView.colourOf(esc).has_value());
    const model::Rgb blue = *keyView.colourOf(esc);
    EXPECT_EQ(blue.red, 0);
    EXPECT_EQ(blue.green, 0);
    EXPECT_GT(blue.blue, 0);
}

// The effect and scheme fields draw their arrow; a click on it opens the
// list, which has room for its last row and marks the current entry.
TEST_F(LightingPanelTest, TheDropDownFieldsShowTheirArrowOpenByClickAndMarkTheCurrentEntry) {
    turnViewOn();
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    // The scheme field is shown only by effect 20, and both fields are needed here.
    chooseMode(20);
    for (const char* name : {"CONTROL_XGcombox", "CONTROL_umCombo"}) {
        auto* field = find<FieldComboBox>(name);
        ASSERT_NE(field, nullptr) << name;
        ASSERT_TRUE(field->isVisible()) << name;
        ASSERT_GE(field->count(), 2) << name;
        // The arrow: light strokes on the dark field.
        const QImage face = field->grab().toImage();
        const QRect arrow = field->arrowRect();
        int light = 0;
        for (int y = arrow.top(); y <= arrow.bottom(); ++y)
            for (int x = arrow.left(); x <= arrow.right(); ++x)
                light += qGray(face.pixel(x * face.width() / field->width(),
                                          y * face.height() / field->height())) > 150;
        EXPECT_GT(light, 4) << name << ": no arrow drawn";

        QTest::mouseClick(field, Qt::LeftButton, {}, arrow.center());
        QAbstractItemView* list = field->view();
        // The list may appear some time after the click, so the test waits for it instead of
        // checking at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 5000)) << name;
        const QModelIndex last = list->model()->index(field->count() - 1, 0);
        // A longer list scrolls, and its last row then need not be in sight when it opens.
        if (field->count() <= field->maxVisibleItems()) {
            const QRect lastRow = list->visualRect(last);
            EXPECT_TRUE(list->viewport()->rect().contains(lastRow))
                << name << ": the last row is cut";
        }
        // The current entry stands out. The picture's folder may not be there
        // yet: the test that makes it may run later, or in parallel.
        const QString pictures =
            QDir(kOutputDir).filePath(QStringLiteral("lighting_panel_pictures"));
        ASSERT_TRUE(QDir().mkpath(pictures));
        // The file name carries the field and the display scale, so runs at different scales do
        // not overwrite each other's pictures.
        EXPECT_TRUE(list->window()->grab().save(
            QDir(pictures).filePath(QStringLiteral("list_%1_%2x.png")
                                        .arg(QString::fromLatin1(name))
                                        .arg(list->devicePixelRatioF()))));
        const int current = field->currentIndex();
        // The current entry is marked by a bold font in its item data. The other entry carries no
        // font at all, so a mark left on an earlier choice would be noticed.
        EXPECT_TRUE(field->itemData(current, Qt::FontRole).value<QFont>().bold()) << name;
        const int other = current == 0 ? 1 : 0;
        EXPECT_FALSE(field->itemData(other, Qt::FontRole).isValid()) << name;
        // The open list is closed before the next field is clicked, since an open popup would take
        // that click.
        field->hidePopup();
    }
}

// Goes through each condition for the preview in turn: the window visible, the keyboard present,
// an effect that moves and the view on. Losing one of them has to stop it.
TEST_F(LightingPanelTest, PreviewRunsOnlyWhileVisibleWithTheViewOn) {
    turnViewOn();
    chooseMode(4);
    EXPECT_FALSE(panel->previewRunning()); // window hidden
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_TRUE(panel->previewRunning());

    const int esc = model::keyPositionTable()[0].controlId;
    const int phase = panel->preview().phase(4);
    ASSERT_TRUE(keyView.colourOf(esc).has_value());
    model::PreviewSettings s = panel->preview().settings();
    EXPECT_EQ(*keyView.colourOf(esc), model::phaseFrame(s, phase).colours[0]);
    // The ticks are given by hand and no events run meanwhile, so the timer cannot add steps of
    // its own. The ticks of one step move the phase on by 2, and it wraps at 192: from 190 it goes
    // to 0.
    for (int i = 0; i < model::ticksPerStep(s.speed); ++i)
        panel->previewTick();
    EXPECT_EQ(panel->preview().phase(4), (phase + 2) % 192);
    EXPECT_EQ(*keyView.colourOf(esc), model::phaseFrame(s, phase + 2).colours[0]);

    host.hide();
    EXPECT_FALSE(panel->previewRunning());
    host.show();
    EXPECT_TRUE(panel->previewRunning());
    panel->setKeyboardPresent(false);
    EXPECT_FALSE(panel->previewRunning());
    panel->setKeyboardPresent(true);
    EXPECT_TRUE(panel->previewRunning());

    chooseMode(7); // nothing moves: the key view is cleared and the timer rests
    EXPECT_FALSE(panel->previewRunning());
    EXPECT_TRUE(keyView.colours.empty());
    // The moving effect is chosen again, so that turning the view off has a running preview to
    // stop and colours to clear.
    chooseMode(4);
    find<PictureControl>("CONTROL_DengStaPic")->click();
    EXPECT_FALSE(panel->previewRunning());
    EXPECT_TRUE(keyView.colours.empty());
}

// Compares the key view with the preview's frame after every tick and for every key. A key that
// goes dark has to be cleared as well: painting only the lit keys would leave old colours behind.
TEST_F(LightingPanelTest, PreviewPaintsEachFrameOfAFadingEffect) {
    host.show();
    turnViewOn();
    chooseMode(13);
    emit find<CBitmapSlider>("CONTROL_SpeedSlider")->sliderMoved(1179, 24); // every tick a step
    ASSERT_TRUE(panel->previewRunning());
    for (int i = 0; i < 40; ++i) {
        panel->previewTick();
        const model::PreviewFrame& frame = panel->preview().frame();
        for (int key = 0; key < model::kPreviewKeyCount; ++key) {
            const auto shownColour = keyView.colourOf(model::previewKeyControl(key));
            ASSERT_EQ(shownColour.has_value(), frame.lit[static_cast<std::size_t>(key)])
                << i << " " << key;
            if (shownColour) {
                ASSERT_EQ(*shownColour, frame.colours[static_cast<std::size_t>(key)]);
            }
        }
    }
}

} // namespace
} // namespace qv71t::ui

// --- pictures of each effect family, in both languages ------------------------------

namespace qv71t::ui {
namespace {

// The main window's face with a key button per preview key, as far as the panel
// and its preview need a window.
class FaceWindow final : public QWidget, public model::KeyColourView {
public:
    // Places a button for each preview key from the skin. An ordinary key gets its layout name
    // from its slot, the Fn key keeps the name set first, and any other control is a G key, named
    // by its place in the id table plus one, so index 0 gives number 1.
    FaceWindow() {
        setObjectName(QStringLiteral("mainWindow"));
        face_ = QImage(QDir(kOutputDir).filePath("Skins/main_normal.jpg"));
        resize(face_.size());
        const QString ini = QDir(kOutputDir).filePath("Skins/Main.ini");
        for (int key = 0; key < model::kPreviewKeyCount; ++key) {
            const int control = model::previewKeyControl(key);
            QString name = QStringLiteral("KEY_FN");
            if (const model::KeyPosition* k = model::keyPositionByControl(control))
                name = QString::fromStdString(model::keyLayoutName(k->slot));
            else if (control != model::kFnControlId)
                name = QString::fromStdString(model::gKeyLayoutName(
                    static_cast<int>(std::find(std::begin(model::kGKeyControlIds),
                                               std::end(model::kGKeyControlIds), control) -
                                     std::begin(model::kGKeyControlIds)) +
                    1));
            const settings::LayoutEntry e = settings::readLayoutEntry(ini, u"BUTTONINFO", name);
            // The window is the parent and deletes the button. The map holds plain pointers for
            // lookup and owns nothing.
            auto* button = new CPngButton(this);
            button->setGeometry(e.x, e.y, e.w, e.h);
            keys_[control] = button;
        }
    }
    void clearKeyColours() override {
        for (auto& [id, button] : keys_)
            button->setFrame(QColor(), 0, false);
    }
    void showKeyColour(int controlId, Rgb c) override {
        // at() throws for a control without a button. The index operator would quietly add a null
        // pointer instead, which would then be used.
        keys_.at(controlId)->setFrame(QColor(c.red, c.green, c.blue), 50, true);
    }
    void clearKeyColour(int controlId) override {
        keys_.at(controlId)->setFrame(QColor(), 0, false);
    }
    // Lets the test see that the preview lit something without comparing pixels.
    int framedKeys() const {
        int n = 0;
        for (const auto& [id, button] : keys_)
            n += button->frameOn();
        return n;
    }

protected:
    // Draws only the background; the buttons are child widgets and paint themselves above it.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, face_);
    }

private:
    QImage face_;
    std::map<int, CPngButton*> keys_;
};

// Finds captions too long for their label, which matters because the same layout serves both
// languages. Labels that are hidden, empty or wrapped are skipped, as the width of a single line
// says nothing about them. The window has to be shown first.
void expectCaptionsFit(const QWidget& window, const std::string& shot) {
    for (const ColorStatic* label : window.findChildren<ColorStatic*>()) {
        if (!label->isVisible() || label->wordWrap() || label->text().isEmpty())
            continue;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width())
            << shot << ": " << label->objectName().toStdString();
    }
}

// Builds the whole chain anew for each language and saves a picture of each state. What it checks
// itself is that captions fit, that keys are lit and that the files can be written.
TEST(LightingPanelPictures, EachEffectFamilyInBothLanguages) {
    const QString folder = QDir(kOutputDir).filePath("lighting_panel_pictures");
    ASSERT_TRUE(QDir().mkpath(folder));
    for (std::uint32_t language :
         {settings::kLanguageEnglish, settings::kLanguageChineseSimplified}) {
        const std::string tag = language == settings::kLanguageEnglish ? "en" : "zh";
        sim::SimKeyboard keyboard;
        sim::InProcessBackend backend{keyboard};
        device::HidDevice device{backend};
        device::ConnectionState state;
        ASSERT_TRUE(device.open(backend.commandPath()));
        state.keyCount = 126;
        state.deviceConnected = 1;
        device::CommandProtocol protocol{device, state};
        model::CommandProtocolLink link{protocol};
        QTemporaryDir dir;
        // The window is also the model's and the panel's key view, so it is declared before both
        // and outlives them.
        FaceWindow window;
        // This model gets the direct link, not the deferred one. Writes and reads therefore run on
        // the test's thread, which is allowed here because the protocol was not told to refuse it,
        // and no waiting is needed between steps.
        model::LightingModel lighting{
            link,
            {dir.filePath("User"), dir.filePath("Default"), dir.filePath("wskb.ini")},
            &window};
        settings::TextTable texts{kOutputDir, nullptr, [language] { return language; }};
        // The model writes straight to the keyboard here: the queue stays empty.
        model::DeferredLightingLink deferred{[] { return 126; }};
        DeviceWorker worker;
        LightingQueue queue{lighting, deferred, link, worker};
        // The window is passed twice, as the parent of the controls and as the view for the key
        // colours. The profile switch is granted at once, so the view turns on within the toggle
        // call.
        LightingPanel panel(
            window, lighting, queue, texts, window,
            {QDir(kOutputDir).filePath("Skins/Main.ini"), QDir(kOutputDir).filePath("Skins")},
            [](auto done) { done(true); });
        ASSERT_EQ(lighting.readLighting(model::LightingRead::ProfileChange), 0);
        panel.refresh(0);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Checks the captions and saves the window under the state and the language, for example
        // lighting_mode12_zh.png.
        auto save = [&](const std::string& name) {
            const std::string shot = name + "_" + tag;
            expectCaptionsFit(window, shot);
            const QImage picture = window.grab().toImage();
            EXPECT_EQ(picture.size(), window.size());
            EXPECT_TRUE(picture.save(
                folder + QStringLiteral("/lighting_%1.png").arg(QString::fromStdString(shot))));
        };
        save("view_off");
        panel.toggleLightingView();
        ASSERT_TRUE(panel.lightingViewOn());
        lighting.setSpeed(24); // a step on every tick
        // Wave, breathing, static rings, starlight, crosshair, waterfall, four colours,
        // radiance, user scheme.
        for (int code : {1, 5, 6, 10, 14, 12, 17, 18, 20}) {
            const int position = lighting.modeIndex().positionOf(static_cast<std::uint8_t>(code));
            ASSERT_GE(position, 0);
            auto* list = window.findChild<QComboBox*>(QStringLiteral("CONTROL_XGcombox"));
            list->setCurrentIndex(position);
            emit list->activated(position);
            // A few steps are run so that effects which start dark or build up have lit keys by
            // the time the picture is taken.
            for (int i = 0; i < 6; ++i)
                panel.previewTick();
            EXPECT_GT(window.framedKeys(), 0) << code; // four colours too: its one colour
            save("mode" + std::to_string(code));
        }
        // The locked state comes last, because it hides the controls that the pictures above need.
        panel.refresh(3);
        save("locked");
    }
}

} // namespace
} // namespace qv71t::ui
