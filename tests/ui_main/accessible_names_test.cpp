// What assistive technology is told about the main window and the key dialog:
// every control has a name and a role in the language in force, keys say what
// they do, the sliders are sliders with their value, and the controls that
// show only a picture have tooltips.
#include "model/lighting/key_positions.h"
#include "settings/text_table.h"
#include "tests/ui_dialogs/desktop_stand_ins.h"
#include "tests/ui_main/main_window_rig.h"
#include "ui/dialogs/composite_dialog.h"
#include "ui/main/composite_key_dialog.h"
#include "ui/main/lighting_part.h"
#include "ui/main/picture_control.h"
#include "ui/main/side_functions_part.h"
#include "ui/toolkit/bitmap_slider.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace qv71t::ui::test {
namespace {

const QString kExe = QStringLiteral(QV71T_TEST_OUTPUT_DIR "/qv71t-keyboard");

// A null object gives a null interface, so the result of a failed findChild can be passed in. Qt's
// accessibility cache owns the interface; callers must not delete it.
QAccessibleInterface* accessible(QObject* object) {
    return object != nullptr ? QAccessible::queryAccessibleInterface(object) : nullptr;
}

// An empty result can mean an unnamed control, a missing one or one without an interface, so a
// check for a non-empty name also catches a control that is gone.
QString nameOf(QObject* object) {
    QAccessibleInterface* a = accessible(object);
    return a != nullptr ? a->text(QAccessible::Name) : QString();
}

struct Window {
    settings::AppPaths paths = settings::computeAppPaths(kExe);
    CompositeKeyDialog keyDialog{paths};
    LightingPart lighting;
    testing::ScriptedFileChooser files;
    testing::RecordingUrlOpener urls;
    testing::ScriptedLauncher launcher;
    SideFunctionsPart side{paths, {&files, &urls, &launcher}};
    MainWindowRig rig{{.keyDialog = &keyDialog}};

    Window() {
        rig.shell->appKey().setNumber(u"", u"dwLanguageId", settings::kLanguageEnglish);
        keyDialog.attach(rig.window());
        // EXPECT and not ASSERT, because gtest's fatal assertions return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(keyDialog.dialog()->loadPictures());
        // Both parts join the window before the start, so they are in place when the first read of
        // the keyboard arrives.
        rig.window().addPart(lighting);
        rig.window().addPart(side);
        rig.startAndWaitForSync();
        rig.waitForWorker();
        rig.window().openFromTray();
        // The lighting view on: its sliders and colour buttons show.
        QTest::mouseClick(control<PictureControl>("CONTROL_DengStaPic"), Qt::LeftButton);
        rig.waitForWorker();
    }
    // Null both when no child has this name and when the child is of another class than T; the
    // search goes through all levels of the window.
    template <typename T = QWidget> T* control(const char* name) {
        return rig.window().findChild<T*>(QString::fromLatin1(name));
    }
    const settings::TextTable& texts() { return rig.shell->texts(); }
    // applyLanguage is not told the language, so the setting has to be written before the call.
    void useLanguage(std::uint32_t id) {
        rig.shell->appKey().setNumber(u"", u"dwLanguageId", id);
        rig.window().applyLanguage();
    }
};

TEST(AccessibleNames, EveryShownControlOfTheMainWindowHasANameAndARoleInBothLanguages) {
    Window w;
    std::map<QString, QString> english;
    // English must come first: its pass fills the map, and the comparison after the loop relies on
    // Chinese being the language left in force.
    for (const std::uint32_t language :
         {settings::kLanguageEnglish, settings::kLanguageChineseSimplified}) {
        w.useLanguage(language);
        SCOPED_TRACE(language);
        int named = 0;
        for (QWidget* widget : w.rig.window().findChildren<QWidget*>()) {
            // Buttons, sliders and whatever Tab can reach count as controls. Qt::StrongFocus
            // contains the Tab bit and so counts; Qt::ClickFocus does not.
            const bool control = qobject_cast<QAbstractButton*>(widget) != nullptr ||
                                 qobject_cast<CBitmapSlider*>(widget) != nullptr ||
                                 (widget->focusPolicy() & Qt::TabFocus) != 0;
            // A disabled control with no caption (the empty version field) is not named.
            if (!control || !widget->isVisibleTo(&w.rig.window()) || !widget->isEnabled() ||
                widget->objectName().startsWith(QLatin1String("qt_"))) {
                // Widgets with the qt_ prefix are helpers Qt makes for itself, such as the
                // viewport of a scroll area.
                continue;
            }
            QAccessibleInterface* a = accessible(widget);
            ASSERT_NE(a, nullptr) << widget->objectName().toStdString();
            EXPECT_FALSE(a->text(QAccessible::Name).trimmed().isEmpty())
                << widget->objectName().toStdString() << " has no name";
            // Client is the role Qt gives a plain QWidget, so a self-drawn control that nobody
            // gave a role is caught here.
            EXPECT_NE(a->role(), QAccessible::Client) << widget->objectName().toStdString();
            if (language == settings::kLanguageEnglish) {
                english[widget->objectName()] = a->text(QAccessible::Name);
            }
            ++named;
        }
        // Without a lower bound the loop would also pass when the filter above skipped every
        // widget.
        EXPECT_GT(named, 140); // the keys, the buttons and the lighting panel
    }
    // The Chinese names are not the English ones left behind.
    for (const char* name : {"FUNC_REPORT1", "CONTROL_DengStaPic", "CONTROL_LightSlider",
                             "CONTROL_FYYSButton", "CONTROL_USERgjStaPic1", "FLIP_1", "KEY_03A"}) {
        // A control missing from the window fails here too: nameOf gives an empty string, and so
        // does operator[] for a name never recorded.
        EXPECT_NE(nameOf(w.control(name)), english[QString::fromLatin1(name)]) << name;
        EXPECT_FALSE(nameOf(w.control(name)).isEmpty()) << name;
    }
}

TEST(AccessibleNames, NamedControlsRolesAndTooltipsTable) {
    Window w;
    struct Case {
        const char* control;
        QAccessible::Role role;
        // Null where it is enough that the name is not empty. The texts are read as UTF-8, since
        // one holds an en dash.
        const char* englishName;
        bool tooltip; // an icon-only control also has a tooltip
    };
    const Case cases[] = {
        {"FUNC_REPORT1", QAccessible::Button, "Report rate: 125 Hz", false},
        {"FUNC_REPORT4", QAccessible::Button, "Report rate: 1000 Hz", false},
        {"CONTROL_DengStaPic", QAccessible::CheckBox, nullptr, true},
        {"CONTROL_LightSlider", QAccessible::Slider, nullptr, false},
        {"CONTROL_SpeedSlider", QAccessible::Slider, nullptr, false},
        {"CONTROL_FYYSButton", QAccessible::Button, nullptr, false},
        {"CONTROL_USERgjStaPic1", QAccessible::Button, nullptr, true},
        {"CONTROL_USERgjStaPic2", QAccessible::Button, nullptr, true},
        {"FLIP_0", QAccessible::Button, "F / D: the top keys are F1–F4", true},
        {"FLIP_1", QAccessible::Button, nullptr, true},
        {"FLIP_2", QAccessible::Button, nullptr, true},
        {"LOCK_CAPS", QAccessible::Button, "Caps Lock light", false},
        {"CONTROL_Facebook", QAccessible::Button, nullptr, true},
        {"CONTROL_twitter", QAccessible::Button, nullptr, true},
        {"CONTROL_Network", QAccessible::Button, nullptr, true},
        {"MOLVEN_LINK", QAccessible::Button, nullptr, true},
        {"CONTROL_MENU", QAccessible::Button, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        QWidget* widget = w.control(c.control);
        ASSERT_NE(widget, nullptr);
        QAccessibleInterface* a = accessible(widget);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->role(), c.role);
        EXPECT_FALSE(a->text(QAccessible::Name).isEmpty());
        if (c.englishName != nullptr) {
            EXPECT_EQ(a->text(QAccessible::Name), QString::fromUtf8(c.englishName));
        }
        if (c.tooltip) {
            // A CPngButton is asked for its own tooltip text, any other control for the tooltip of
            // QWidget.
            auto* button = qobject_cast<CPngButton*>(widget);
            const QString tip = button != nullptr ? button->tooltipText() : widget->toolTip();
            EXPECT_FALSE(tip.isEmpty());
        }
    }
    // The web link's tooltip is its address.
    EXPECT_TRUE(w.control<CPngButton>("MOLVEN_LINK")->tooltipText().startsWith(u"http"));
    // The lighting switch is on (the view was turned on) and says so.
    EXPECT_TRUE(accessible(w.control("CONTROL_DengStaPic"))->state().checked);
    // The brightness slider reports its value and range, and takes a new value.
    auto* slider = w.control<CBitmapSlider>("CONTROL_LightSlider");
    auto* value = accessible(slider)->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), slider->value());
    EXPECT_EQ(value->maximumValue().toInt(), slider->maximum());
    EXPECT_EQ(accessible(slider)->text(QAccessible::Value), QString::number(slider->value()));
    EXPECT_EQ(accessible(slider)->text(QAccessible::Name),
              w.texts().lightText(u"Light")); // its caption
    // The new value must differ from the present one, or the check would pass without anything
    // being set. With a range of 0 to 4, a value of 3 gives 0 and a value of 0 gives 1.
    const int target =
        slider->value() == slider->minimum() ? slider->minimum() + 1 : slider->minimum();
    value->setCurrentValue(target);
    EXPECT_EQ(slider->value(), target);
}

TEST(AccessibleNames, KeysSayWhatTheyAreAssignedToInTheLanguageInForce) {
    Window w;
    // The key names describe the profile on show, so the edits below must go into that profile's
    // table.
    const auto table = static_cast<std::size_t>(w.rig.window().shownProfileIndex());
    // The object names carry the same hexadecimal ids: 0x03A is KEY_03A and 0x01E is KEY_01E.
    const std::size_t caps = model::keyIdToRow(0x03A);
    const std::size_t a = model::keyIdToRow(0x01E);
    w.rig.window().sync().withWorkingConfig([&](model::WorkingConfig& config) {
        model::MacroRecord macro;
        macro.id = 1;
        macro.setName(u"Macro1");
        config.macros.push_back(macro);
        // For ASSIGN_KEY the third value is a key id, here the one named Esc below; for
        // ASSIGN_MACRO it is 1, matching the id of the macro just added.
        config.slot(table, caps) = {model::ASSIGN_KEY, 0, 0x001, 0, 0};
        config.slot(table, a) = {model::ASSIGN_MACRO, 0, 1, 0, 0};
        return 0;
    });
    // English is in force already; applying it again lets the window rebuild its key names after
    // the edit made directly in the configuration.
    w.useLanguage(settings::kLanguageEnglish);
    EXPECT_EQ(nameOf(w.control("KEY_03A")), QStringLiteral("Caps Lock, assigned to Esc"));
    EXPECT_EQ(nameOf(w.control("KEY_01E")), QStringLiteral("A, macro Macro1"));
    // This slot was not edited, so the name is the key's caption with no assignment after it.
    EXPECT_EQ(nameOf(w.control("KEY_030")), QStringLiteral("B"));
    w.useLanguage(settings::kLanguageChineseSimplified);
    const settings::TextTable& texts = w.texts();
    // The sentence is a pattern in the text table, filled with the key first and its assignment
    // second, as in the English "Caps Lock, assigned to Esc".
    EXPECT_EQ(
        nameOf(w.control("KEY_03A")),
        settings::formatText(texts.text(u"ACC_KEY_ASSIGNED"),
                             {texts.text(u"IDS_KEYBOARD_CAPS"), texts.text(u"IDS_KEYBOARD_ESC")}));
    EXPECT_TRUE(nameOf(w.control("KEY_01E")).contains(QStringLiteral("宏")));
}

TEST(AccessibleNames, TheKeyDialogItsCheckBoxesAndItsKeyFieldAreNamed) {
    Window w;
    // The lighting view off: a key click opens the key dialog again.
    QTest::mouseClick(w.control<PictureControl>("CONTROL_DengStaPic"), Qt::LeftButton);
    w.rig.waitForWorker();
    for (const std::uint32_t language :
         {settings::kLanguageEnglish, settings::kLanguageChineseSimplified}) {
        w.useLanguage(language);
        SCOPED_TRACE(language);
        // The click returns while the dialog is open, so the dialog must not block in an event
        // loop of its own.
        QTest::mouseClick(w.control("KEY_01E"), Qt::LeftButton);
        CompositeDialog* dialog = w.keyDialog.dialog();
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(nameOf(dialog), w.texts().text(u"COMPOSITE_TITLE"));
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("FUNC_KEY_INPUT"));
        EXPECT_EQ(nameOf(field), w.texts().text(u"ACC_KEY_FIELD"));
        EXPECT_EQ(accessible(field)->role(), QAccessible::EditableText);
        for (const auto& [box, caption] : {std::pair{"FUNC_KEY_RADIO_KB", u"IDS_MACRO_KB_KEY"},
                                           std::pair{"FUNC_KEY_RADIO_MOU", u"IDS_MACRO_MOU_KEY"}}) {
            QWidget* check = dialog->findChild<QWidget*>(QString::fromLatin1(box));
            EXPECT_EQ(nameOf(check), w.texts().text(caption)) << box;
            EXPECT_EQ(accessible(check)->role(), QAccessible::CheckBox) << box;
        }
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (button->isVisibleTo(dialog) && button->isEnabled()) {
                EXPECT_FALSE(nameOf(button).isEmpty()) << button->objectName().toStdString();
            }
        }
        // Closed in each round, so that the click in the next language opens it anew.
        dialog->reject();
    }
}

} // namespace
} // namespace qv71t::ui::test
