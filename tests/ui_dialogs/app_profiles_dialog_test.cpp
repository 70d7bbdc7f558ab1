// "Profiles by application", offscreen: the rules from and to the settings
// file, Add, Pick a window (through a scripted picker), Remove, the notes of
// each kind of desktop, and the captions in both languages.
#include "settings/app_profile_rules.h"
#include "tests/support/recording_prompt.h"
#include "tests/ui_dialogs/service_rig.h"
#include "ui/dialogs/app_profiles_dialog.h"
#include "ui/dialogs/dialog_captions.h"
#include "ui/toolkit/report_ctrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace qv71t::ui {
namespace {

using settings::AppProfileRule;
using settings::AppProfileRules;

// Plays the window picker without any real window. pick() only stores the callback and returns, as
// a pick in progress would, and the test decides later, through answer(), which window was chosen.
// The two flags are set by the test, and the counters tell how often the dialog called.
class ScriptedPicker final : public focus::WindowPicker {
public:
    bool available() const override { return usable; }
    bool pick(std::function<void(const focus::FocusReport&)> done) override {
        ++picks;
        // A refused pick drops the callback, so nothing will ever be reported for it. The false
        // result is the caller's only sign that the pick did not start.
        if (!grabWorks) {
            return false;
        }
        pending = std::move(done);
        return true;
    }
    void cancel() override {
        ++cancels;
        // A cancelled pick still reports to its callback, with no window. Without a pending pick
        // this does nothing.
        answer(std::nullopt);
    }
    void answer(const focus::FocusReport& window) {
        // The callback is taken out and `pending` cleared before the call, so a callback that
        // starts a new pick can store its own without losing it afterwards. It also means that
        // each pick is answered at most once. The explicit nullptr is needed because a moved-from
        // std::function has no specified content.
        auto done = std::move(pending);
        pending = nullptr;
        if (done) {
            done(window);
        }
    }
    bool usable = true;
    bool grabWorks = true;
    int picks = 0;
    int cancels = 0;
    // Set while a pick is open and empty otherwise; tests read it to see whether a pick was really
    // ended.
    std::function<void(const focus::FocusReport&)> pending;
};

// Gives each test its own settings file, a recording prompt and a scripted picker, and collects
// the rules the dialog hands out on saving. The dialog works on references to these members, so a
// test must let go of its dialog before the fixture ends, which a local variable does.
class AppProfilesDialogTest : public ::testing::Test {
protected:
    AppProfilesDialogTest() {
        // Every test starts from the same stored rules: switched on, fallback profile 0, and xcalc
        // bound to profile 2. The members are initialised before this body runs, so the store is
        // already open.
        settings::writeAppProfileRules(*store,
                                       AppProfileRules{true, 0, {{QStringLiteral("xcalc"), 2}}});
    }

    // Builds and shows the dialog with the fixture's services. The defaults describe a desktop
    // with full support and no named source; `into` replaces the fixture's store, and must then
    // outlive the returned dialog.
    std::unique_ptr<CAppProfilesDlg> open(focus::FocusSupport support = focus::FocusSupport::Full,
                                          settings::SettingsStore* into = nullptr,
                                          std::optional<focus::FocusSourceKind> source = {},
                                          focus::FocusGap gap = focus::FocusGap::None,
                                          std::function<bool()> enableSource = nullptr) {
        auto dialog = std::make_unique<CAppProfilesDlg>(
            AppProfilesDialogServices{
                into != nullptr ? *into : *store, texts.table, prompt, picker, support,
                [this](const AppProfileRules& rules) { saved.push_back(rules); }, source, gap,
                std::move(enableSource)},
            testing::skinFile("AppProfiles.ini"), testing::skinDir());
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this
        // function has to return the dialog.
        EXPECT_TRUE(dialog->prepare()) << dialog->skinError().toStdString();
        dialog->show();
        // Handles the events queued by show(), so that tests look at a dialog that has been shown
        // and laid out.
        QApplication::processEvents();
        return dialog;
    }
    template <typename T> static T& child(QWidget& dialog, const char* name) {
        T* found = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    static void click(QWidget& dialog, const char* button) {
        child<CPngButton>(dialog, button).click();
    }

    testing::Texts texts;
    // Declared before the store, so the folder exists when the file is opened and is removed only
    // after the store has been destroyed.
    QTemporaryDir dir;
    std::unique_ptr<settings::SettingsStore> store = settings::SettingsStore::openFile(
        dir.filePath(QStringLiteral("QV71T RurarIZE Keyboard.conf")));
    test_support::RecordingPrompt prompt;
    ScriptedPicker picker;
    // One entry for each time the dialog reported saved rules; an empty list means that it never
    // did.
    std::vector<AppProfileRules> saved;
};

TEST_F(AppProfilesDialogTest, ShowsTheStoredRules) {
    const auto dialog = open();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("appProfilesDialog"));
    EXPECT_TRUE(child<QCheckBox>(*dialog, "APP_ENABLED").isChecked());
    ASSERT_EQ(dialog->list().rowCount(), 1);
    EXPECT_EQ(dialog->list().itemText(0, 0), QStringLiteral("xcalc"));
    // Profiles count from 0 in the rules and from 1 on screen, so the stored 2 reads "Profile 3".
    EXPECT_EQ(dialog->list().itemText(0, 1), QStringLiteral("Profile 3")); // profile 2
    EXPECT_EQ(child<QComboBox>(*dialog, "APP_FALLBACK_COMBO").currentText(),
              QStringLiteral("Profile 1"));
    // Reads the rules back from the widgets, which shows that loading and collecting are inverse
    // to each other for this set.
    EXPECT_EQ(dialog->shownRules(), (AppProfileRules{true, 0, {{QStringLiteral("xcalc"), 2}}}));
}

TEST_F(AppProfilesDialogTest, AddRemoveAndOkStoreTheRules) {
    const auto dialog = open();
    // The spaces around the name must be dropped while its case is kept: the rule expected in the
    // end is "Steam".
    child<QLineEdit>(*dialog, "APP_CLASS_EDIT").setText(QStringLiteral("  Steam "));
    child<QComboBox>(*dialog, "APP_PROFILE_COMBO").setCurrentIndex(1);
    click(*dialog, "FUNC_ADD");
    EXPECT_TRUE(child<QLineEdit>(*dialog, "APP_CLASS_EDIT").text().isEmpty());
    // The same application again changes its row.
    child<QLineEdit>(*dialog, "APP_CLASS_EDIT").setText(QStringLiteral("XCALC"));
    child<QComboBox>(*dialog, "APP_PROFILE_COMBO").setCurrentIndex(0);
    click(*dialog, "FUNC_ADD");
    // The seeded xcalc row and Steam make two. "XCALC" matches xcalc regardless of case, so no
    // third row appears and row 0 goes from "Profile 3" to "Profile 1".
    ASSERT_EQ(dialog->list().rowCount(), 2);
    EXPECT_EQ(dialog->list().itemText(0, 1), QStringLiteral("Profile 1"));

    // Nothing typed: said, nothing added.
    click(*dialog, "FUNC_ADD");
    EXPECT_TRUE(prompt.informed("APP_PROFILES_BAD_CLASS"));
    EXPECT_EQ(dialog->list().rowCount(), 2);

    // Row 0 is xcalc, so after the deletion only the Steam rule is left to be stored.
    dialog->list().setItemStates(0, RowState::Selected);
    click(*dialog, "FUNC_DELETE");
    // This combo has an entry ahead of the profiles, so index 0 gives kLeaveProfile. In
    // APP_PROFILE_COMBO index 0 is already profile 0.
    child<QComboBox>(*dialog, "APP_FALLBACK_COMBO").setCurrentIndex(0); // leave as it is
    child<QCheckBox>(*dialog, "APP_ENABLED").setChecked(false);
    click(*dialog, "CONTROL_OK");

    const AppProfileRules expected{false, settings::kLeaveProfile, {{QStringLiteral("Steam"), 1}}};
    // OK has two results that must agree: the rules written to the store and the rules passed to
    // the callback, the latter exactly once.
    EXPECT_EQ(settings::readAppProfileRules(*store), expected);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], expected);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(AppProfilesDialogTest, CancelStoresNothing) {
    const auto dialog = open();
    child<QLineEdit>(*dialog, "APP_CLASS_EDIT").setText(QStringLiteral("xterm"));
    click(*dialog, "FUNC_ADD");
    click(*dialog, "CONTROL_CANCEL");
    // The added xterm row lived only in the dialog, so the store still holds the seeded rules.
    EXPECT_EQ(settings::readAppProfileRules(*store),
              (AppProfileRules{true, 0, {{QStringLiteral("xcalc"), 2}}}));
    EXPECT_TRUE(saved.empty());
}

TEST_F(AppProfilesDialogTest, APickedWindowGivesItsClass) {
    const auto dialog = open();
    auto& note = child<QLabel>(*dialog, "APP_NOTE");
    auto& pick = child<CPngButton>(*dialog, "FUNC_PICK");
    click(*dialog, "FUNC_PICK");
    EXPECT_EQ(picker.picks, 1);
    EXPECT_EQ(note.text(), texts.text("APP_PROFILES_PICKING", 0));
    // The button stays off while a pick is open, so a second one cannot be started over the first.
    EXPECT_FALSE(pick.isEnabled());
    // The first part is the instance name, the second the class. With both given the class wins,
    // so the edit field gets "firefox" and not "Navigator".
    picker.answer(settings::WindowClass{QStringLiteral("Navigator"), QStringLiteral("firefox")});
    EXPECT_EQ(child<QLineEdit>(*dialog, "APP_CLASS_EDIT").text(), QStringLiteral("firefox"));
    EXPECT_TRUE(pick.isEnabled());
    // Once the pick is over, the usual note returns in place of the picking text: the desktop's
    // note, a space, then the name of the source.
    EXPECT_EQ(note.text(), texts.text("APP_PROFILES_NOTE_X11", 0) + QLatin1Char(' ') +
                               texts.text("APP_PROFILES_SOURCE", 0).arg(QStringLiteral("X11")));

    // A window without a class part gives its instance name.
    click(*dialog, "FUNC_PICK");
    picker.answer(settings::WindowClass{QStringLiteral("oddtool"), QString()});
    EXPECT_EQ(child<QLineEdit>(*dialog, "APP_CLASS_EDIT").text(), QStringLiteral("oddtool"));

    // Cancelled, or the pointer is held by another program: said in the note.
    click(*dialog, "FUNC_PICK");
    picker.answer(std::nullopt);
    EXPECT_EQ(note.text(), texts.text("APP_PROFILES_PICK_FAILED", 0));
    picker.grabWorks = false;
    click(*dialog, "FUNC_PICK");
    EXPECT_EQ(note.text(), texts.text("APP_PROFILES_PICK_FAILED", 0));
    // The refused pick never calls back, so the dialog has to enable the button again from the
    // false result alone.
    EXPECT_TRUE(pick.isEnabled());
}

// The picker's cancel() calls back into the dialog while it is closing, so the dialog's callback
// has to cope with an answer of no window at that moment.
TEST_F(AppProfilesDialogTest, ClosingWhilePickingEndsThePick) {
    const auto dialog = open();
    click(*dialog, "FUNC_PICK");
    click(*dialog, "CONTROL_CANCEL");
    EXPECT_EQ(picker.cancels, 1);
    EXPECT_FALSE(picker.pending);
}

TEST_F(AppProfilesDialogTest, EachDesktopGetsItsNote) {
    struct Case {
        focus::FocusSupport support;
        const char* note;
        bool pickable;
    };
    const Case cases[] = {
        {focus::FocusSupport::Full, "APP_PROFILES_NOTE_X11", true},
        {focus::FocusSupport::XWaylandOnly, "APP_PROFILES_NOTE_XWAYLAND", true},
        {focus::FocusSupport::None, "APP_PROFILES_NOTE_NONE", false},
    };
    for (const Case& c : cases) {
        // Set before open(), so the dialog finds the picker in this state from the start.
        picker.usable = c.pickable;
        const auto dialog = open(c.support);
        const QString note = child<QLabel>(*dialog, "APP_NOTE").text();
        // Only the beginning is compared, because further text, the name of the source, follows
        // the desktop's note.
        EXPECT_TRUE(note.startsWith(texts.text(c.note, 0))) << c.note;
        // The command line hint must appear exactly where support is less than full, so it is
        // checked for presence and for absence.
        EXPECT_EQ(note.contains(QLatin1String("qv71tctl profile N")),
                  c.support != focus::FocusSupport::Full)
            << c.note;
        EXPECT_EQ(child<CPngButton>(*dialog, "FUNC_PICK").isEnabled(), c.pickable) << c.note;
    }
}

TEST_F(AppProfilesDialogTest, TheNoteNamesTheFocusSourceInUse) {
    using Kind = focus::FocusSourceKind;
    struct Case {
        focus::FocusSupport support;
        std::optional<Kind> source;
        const char* name;
    };
    // A known source is shown by its own name. Without one the name follows from the level of
    // support, as the last three cases show: "X11", "XWayland windows only" and "none".
    const Case cases[] = {
        {focus::FocusSupport::Full, Kind::KWinScript, "KWin script"},
        {focus::FocusSupport::Full, Kind::GnomeShellExtension, "GNOME Shell extension"},
        {focus::FocusSupport::Full, Kind::WlrForeignToplevel, "wlroots foreign toplevels"},
        {focus::FocusSupport::Full, std::nullopt, "X11"},
        {focus::FocusSupport::XWaylandOnly, std::nullopt, "XWayland windows only"},
        {focus::FocusSupport::None, std::nullopt, "none"},
    };
    for (const Case& c : cases) {
        const auto dialog = open(c.support, nullptr, c.source);
        const QString note = child<QLabel>(*dialog, "APP_NOTE").text();
        EXPECT_TRUE(
            note.endsWith(texts.text("APP_PROFILES_SOURCE", 0).arg(QString::fromLatin1(c.name))))
            << c.name << ": " << note.toStdString();
        // The note is put together from several texts, so a language change on the open dialog has
        // to build it anew. An English word left in it would show that a part was not replaced.
        dialog->applyLanguage(1);
        EXPECT_FALSE(child<QLabel>(*dialog, "APP_NOTE").text().contains(QLatin1String("source")))
            << c.name;
    }
}

TEST_F(AppProfilesDialogTest, WhatTheGnomeShellExtensionLacksIsSaid) {
    struct Case {
        focus::FocusGap gap;
        const char* note;
    };
    const Case cases[] = {
        {focus::FocusGap::GnomeExtensionNeedsLogin, "APP_PROFILES_GNOME_LOGIN"},
        {focus::FocusGap::GnomeExtensionMissing, "APP_PROFILES_GNOME_MISSING"},
        {focus::FocusGap::GnomeExtensionFailed, "APP_PROFILES_GNOME_FAILED"},
    };
    for (const Case& c : cases) {
        const auto dialog = open(focus::FocusSupport::None, nullptr,
                                 focus::FocusSourceKind::GnomeShellExtension, c.gap);
        // Compared as a whole: in these cases the note is the gap's text alone, without the source
        // name that other notes end with.
        EXPECT_EQ(child<QLabel>(*dialog, "APP_NOTE").text(), texts.text(c.note, 0)) << c.note;
    }
}

TEST_F(AppProfilesDialogTest, AnExtensionThatIsOffIsOfferedForEnabling) {
    for (const bool shellAgrees : {true, false}) {
        // Declared before the dialog, because the callback given to the dialog keeps a reference
        // to it.
        int enables = 0;
        const auto dialog =
            open(focus::FocusSupport::None, nullptr, focus::FocusSourceKind::GnomeShellExtension,
                 focus::FocusGap::GnomeExtensionOff, [&enables, shellAgrees] {
                     ++enables;
                     return shellAgrees;
                 });
        QLabel& note = child<QLabel>(*dialog, "APP_NOTE");
        // The note carries a link and is therefore rich text, so the message inside it is expected
        // in its HTML-escaped form.
        EXPECT_TRUE(
            note.text().startsWith(texts.text("APP_PROFILES_GNOME_OFF", 0).toHtmlEscaped()));
        EXPECT_TRUE(note.text().contains(QStringLiteral("<a href=\"enable\"")));
        EXPECT_TRUE(note.text().contains(texts.text("APP_PROFILES_GNOME_ENABLE", 0) +
                                         QStringLiteral("</a>")));
        testing::saveScreenshot(*dialog, QStringLiteral("appProfilesDialog_gnome_off"));
        // Emitting the label's signal does what following the link would do, without having to
        // find the link's position on screen.
        emit note.linkActivated(QStringLiteral("enable"));
        EXPECT_EQ(enables, 1);
        // The answer replaces the whole note, link included, with one text for success and another
        // for refusal.
        EXPECT_EQ(note.text(), texts.text(shellAgrees ? "APP_PROFILES_GNOME_ENABLED"
                                                      : "APP_PROFILES_GNOME_ENABLE_FAILED",
                                          0));
    }
}

TEST_F(AppProfilesDialogTest, ASaveThatFailsKeepsTheDialogAndTheRules) {
    // Declared before the dialog, which keeps using it as its store until it is destroyed.
    settings::SettingsStore closed; // every write fails
    const auto dialog = open(focus::FocusSupport::Full, &closed);
    child<QLineEdit>(*dialog, "APP_CLASS_EDIT").setText(QStringLiteral("xterm"));
    click(*dialog, "FUNC_ADD");
    click(*dialog, "CONTROL_OK");
    EXPECT_TRUE(prompt.informed("APP_PROFILES_SAVE_FAILED"));
    EXPECT_TRUE(dialog->isVisible());
    // The dialog also read its rules from this store, which has none, so the xcalc row is absent
    // and the one row is the xterm just added. It must still be there for another try.
    EXPECT_EQ(dialog->list().rowCount(), 1);
    // The callback belongs to a successful save; running it here would announce rules that were
    // not stored.
    EXPECT_TRUE(saved.empty());
}

// The base fixture is a plain Test, so the parameter interface is added here. The parameter is the
// language index: 0 for English, 1 for Chinese.
class AppProfilesCaptionsTest : public AppProfilesDialogTest,
                                public ::testing::WithParamInterface<int> {};

TEST_P(AppProfilesCaptionsTest, EveryCaptionFits) {
    const int language = GetParam();
    // Each level of support has a different note, so the room for captions is checked with each of
    // them.
    for (const focus::FocusSupport support :
         {focus::FocusSupport::Full, focus::FocusSupport::XWaylandOnly,
          focus::FocusSupport::None}) {
        const auto dialog = open(support);
        dialog->applyLanguage(language);
        QApplication::processEvents();
        EXPECT_EQ(dialog->windowTitle(), texts.text("APP_PROFILES_TITLE", language));
        // The list cells hold translated text too, so the row of profile 2 must follow the
        // language along with the labels.
        EXPECT_EQ(dialog->list().itemText(0, 1), texts.text("PROFILE_3", language));
        EXPECT_TRUE(cutCaptions(*dialog).isEmpty())
            << cutCaptions(*dialog).join(u'\n').toStdString();
        // Full support is the plain case and gets no extra part in its file name:
        // appProfilesDialog_en, against appProfilesDialog_wayland_en or appProfilesDialog_none_zh.
        if (support != focus::FocusSupport::Full) {
            testing::saveScreenshot(
                *dialog, QStringLiteral("appProfilesDialog_%1_%2")
                             .arg(support == focus::FocusSupport::None ? QStringLiteral("none")
                                                                       : QStringLiteral("wayland"),
                                  language == 1 ? QStringLiteral("zh") : QStringLiteral("en")));
        } else {
            testing::saveScreenshot(
                *dialog, QStringLiteral("appProfilesDialog_%1")
                             .arg(language == 1 ? QStringLiteral("zh") : QStringLiteral("en")));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, AppProfilesCaptionsTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& param) {
                             // The returned word becomes the end of the test's name, where
                             // GoogleTest accepts only letters, digits and underscores.
                             return param.param == 1 ? std::string("Chinese")
                                                     : std::string("English");
                         });

} // namespace
} // namespace qv71t::ui
