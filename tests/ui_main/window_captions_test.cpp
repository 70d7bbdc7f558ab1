// Every window of the configurator shows its captions in the language in
// force: with the main window, the profile manager, the update dialog, the
// about box and the key-assignment dialog open, a language switch changes
// every caption of each, and in both languages every caption fits its control,
// whatever the desktop's default text size from 9 to 14 points. With
// QV71T_SCREENSHOT_DIR set, a picture of each window in each language and text
// size is saved there.
#include "settings/app_paths.h"
#include "settings/text_table.h"
#include "tests/support/desktop_text_size.h"
#include "tests/ui_dialogs/desktop_stand_ins.h"
#include "tests/ui_main/main_window_rig.h"
#include "ui/dialogs/composite_dialog.h"
#include "ui/dialogs/dialog_captions.h"
#include "ui/dialogs/profile_dialog.h"
#include "ui/dialogs/update_dialog.h"
#include "ui/main/composite_key_dialog.h"
#include "ui/main/lighting_part.h"
#include "ui/main/side_functions.h"
#include "ui/main/side_functions_part.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTextStream>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace qv71t::ui::test {
namespace {

// The path joins the test output directory, a compile-time macro, to the program name by literal
// concatenation. The test derives all its application paths from this one value.
const QString kExe = QStringLiteral(QV71T_TEST_OUTPUT_DIR "/qv71t-keyboard");

// "section/key" -> value of every entry of a language file.
std::map<QString, QString> languageEntries(const QString& path) {
    std::map<QString, QString> entries;
    QFile file(path);
    // A file that cannot be opened gives an empty map and no error here; the test asserts that
    // neither language's map is empty before it relies on them.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    QTextStream in(&file);
    QString section;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // A header sets the section for all entries below it. Section and key are both
        // upper-cased, so a lookup has to be written in upper case, as in "TEXT/PROFILE_APPLY".
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            section = line.mid(1, line.size() - 2).toUpper();
        } else if (const qsizetype equals = line.indexOf(u'='); equals > 0) {
            // Only the first '=' separates key and value, so a value may contain more of them. A
            // line that begins with '=' has no key and is skipped by the test for equals > 0.
            QString value = line.mid(equals + 1).trimmed();
            // One surrounding pair of quotes is dropped, so "Apply" in quotes becomes Apply. The
            // size test keeps a value that is a single quote character from counting as both its
            // own start and end.
            if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
                value = value.mid(1, value.size() - 2);
            // A key repeated within a section overwrites the earlier entry, so the last one
            // counts.
            entries[section + u'/' + line.left(equals).trimmed().toUpper()] = value;
        }
    }
    return entries;
}

// Texts that only the language `of` has: a caption showing one of them while
// the other language is in force was left behind by the switch.
std::set<QString> textsOnlyIn(const std::map<QString, QString>& of,
                              const std::map<QString, QString>& other) {
    std::set<QString> only;
    for (const auto& [key, value] : of) {
        const auto it = other.find(key);
        // Blank values are left out, because a caption that is empty for other reasons would
        // otherwise look like a leftover.
        if (!value.trimmed().isEmpty() && (it == other.end() || it->second != value))
            only.insert(value);
    }
    // This pass compares by text, not by key. With A=OK, B=Close in one language and A=Close, C=OK
    // in the other, the loop above collects OK and Close, and both are erased here.
    for (const auto& [key, value] : other)
        only.erase(value); // a text both languages use somewhere is no sign
    return only;
}

// Every caption a user reads in `window`: buttons, labels, list headers,
// combo boxes and the title.
std::vector<std::pair<QString, QString>> captionsOf(QWidget& window) {
    // A list of pairs is used instead of a map because object names may repeat: a combo box adds
    // one pair per item under the same name. The window title goes in under the made-up name
    // "title".
    std::vector<std::pair<QString, QString>> captions;
    captions.emplace_back(QStringLiteral("title"), window.windowTitle());
    // findChildren searches the whole tree below the window. isVisibleTo tells whether a child
    // would show along with the window, so controls hidden by the current view are not judged.
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->isVisibleTo(&window))
            captions.emplace_back(button->objectName(), button->text());
    for (QLabel* label : window.findChildren<QLabel*>())
        if (label->isVisibleTo(&window))
            captions.emplace_back(label->objectName(), label->text());
    for (QTreeWidget* list : window.findChildren<QTreeWidget*>())
        if (list->isVisibleTo(&window))
            for (int column = 0; column < list->columnCount(); ++column)
                captions.emplace_back(list->objectName() + QStringLiteral(" column"),
                                      list->headerItem()->text(column));
    // Every item is taken, not just the current one, since a user sees the others on opening the
    // list.
    for (QComboBox* box : window.findChildren<QComboBox*>())
        if (box->isVisibleTo(&window))
            for (int i = 0; i < box->count(); ++i)
                captions.emplace_back(box->objectName(), box->itemText(i));
    return captions;
}

void saveScreenshot(QWidget& window, const QString& name) {
    // Without the variable nothing is written, so a normal run leaves no pictures behind.
    const QString folder = qEnvironmentVariable("QV71T_SCREENSHOT_DIR");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

using WindowCaptions = test_support::DesktopTextSize;

// Runs once per text size. All five windows are opened in English, then the language goes to
// Chinese and back, so both languages are reached by a switch while the windows are open and not
// merely by opening them.
TEST_P(WindowCaptions, ALanguageSwitchChangesEveryCaptionOfEveryOpenWindowAndNoneIsCut) {
    const settings::AppPaths paths = settings::computeAppPaths(kExe);
    CompositeKeyDialog keyDialog(paths);
    LightingPart lighting;
    testing::ScriptedFileChooser files;
    testing::RecordingUrlOpener urls;
    testing::ScriptedLauncher launcher;
    SideFunctionsPart side(paths, {&files, &urls, &launcher});
    MainWindowRig rig({.keyboard = {.activeProfile = 1}, .keyDialog = &keyDialog});
    ASSERT_TRUE(rig.configurator->skinLoaded());
    settings::SettingsStore& appKey = rig.shell->appKey();
    // English is stored before the start, so the first pass of the loop below, Chinese, is a real
    // change of language.
    appKey.setNumber(u"", u"dwLanguageId", settings::kLanguageEnglish);
    keyDialog.attach(rig.window());
    ASSERT_TRUE(keyDialog.dialog()->loadPictures());
    rig.window().addPart(lighting);
    rig.window().addPart(side);
    rig.startAndWaitForSync();
    rig.waitForWorker();

    // Every window open at once.
    rig.window().openFromTray();
    QTest::mouseClick(rig.button("FUNC_PROFILES"), Qt::LeftButton);
    rig.waitForWorker();
    SideFunctions* functions = side.functions();
    ASSERT_NE(functions, nullptr);
    QAction* update = functions->updateAction();
    ASSERT_NE(update, nullptr);
    update->trigger();
    side.showAbout();
    QTest::mouseClick(rig.button("KEY_01E"), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Each name serves three times: as the expected object name, as the key into `shown` and as
    // the start of the screenshot's file name.
    const std::vector<std::pair<QString, QWidget*>> windows{
        {QStringLiteral("mainWindow"), &rig.window()},
        {QStringLiteral("profileDialog"), side.profileDialog()},
        {QStringLiteral("updateDialog"), side.updateDialog()},
        {QStringLiteral("aboutBox"), functions->aboutBox()},
        {QStringLiteral("compositeDialog"), keyDialog.dialog()}};
    for (const auto& [name, window] : windows) {
        // The null check has to stop the test, because the next line already calls through the
        // pointer.
        ASSERT_NE(window, nullptr) << name.toStdString();
        ASSERT_TRUE(window->isVisible()) << name.toStdString();
        EXPECT_EQ(window->objectName(), name);
    }

    const auto english = languageEntries(rig.shell->texts().languageFilePath(0));
    const auto chinese = languageEntries(rig.shell->texts().languageFilePath(1));
    ASSERT_FALSE(english.empty());
    ASSERT_FALSE(chinese.empty());
    // The index is the language in force and the set holds what must not appear then: entry 0,
    // English, lists the texts found only in Chinese, and entry 1 the reverse.
    const std::map<int, std::set<QString>> leftBehind{{0, textsOnlyIn(chinese, english)},
                                                      {1, textsOnlyIn(english, chinese)}};
    // Against an empty set every caption would pass the leftover check below, so a sizeable set is
    // required first.
    ASSERT_GT(leftBehind.at(0).size(), 100u);
    ASSERT_GT(leftBehind.at(1).size(), 100u);

    std::map<int, std::map<QString, std::vector<std::pair<QString, QString>>>> shown;
    for (const std::uint32_t language :
         {settings::kLanguageChineseSimplified, settings::kLanguageEnglish}) {
        const int index = settings::languageIndexOfId(language);
        SCOPED_TRACE(index == 1 ? "Chinese" : "English");
        // Storing the number alone does not update the open windows; applyLanguage does that.
        // Events are then processed so that pending layout work is done before captions are read
        // and measured.
        appKey.setNumber(u"", u"dwLanguageId", language);
        rig.window().applyLanguage();
        QCoreApplication::processEvents();
        for (const auto& [name, window] : windows) {
            SCOPED_TRACE(name.toStdString());
            ASSERT_TRUE(window->isVisible());
            const auto captions = captionsOf(*window);
            // Too short a list would let the loop below pass with little or nothing checked.
            EXPECT_GE(captions.size(), 4u);
            for (const auto& [object, caption] : captions) {
                // The whole caption is compared, so this finds a text left behind exactly as the
                // file has it. Captions that are the same in both languages cannot be told apart
                // here.
                EXPECT_EQ(leftBehind.at(index).count(caption), 0u)
                    << object.toStdString() << " still shows \"" << caption.toStdString() << '"';
                EXPECT_FALSE(caption.contains(QStringLiteral("#Error"))) << object.toStdString();
            }
            EXPECT_TRUE(cutCaptions(*window).isEmpty())
                << cutCaptions(*window).join(u'\n').toStdString();
            shown[index][name] = captions;
            // The parts join to names such as mainWindow_zh_9pt, to which saveScreenshot adds the
            // file ending.
            saveScreenshot(*window,
                           name + (index == 1 ? QStringLiteral("_zh") : QStringLiteral("_en")) +
                               QStringLiteral("_%1pt").arg(GetParam()));
        }
    }
    // A few captions of each window by name, in both languages.
    const struct {
        const char* window;
        // Either a control's object name or "title", the name captionsOf gives to the window
        // title.
        const char* object;
        const char* key;
    } named[] = {{"mainWindow", "CONTROL2_APPLY", "TEXT/PROFILE_APPLY"},
                 {"mainWindow", "FUNC_PROFILES", "TEXT/PROFILE_TITLE"},
                 {"mainWindow", "CONTROL_SUBTITLE", "TEXT/MAIN_SUBTITLE"},
                 {"profileDialog", "FUNC_ADD", "TEXT/PROFILE_ADD"},
                 {"profileDialog", "CONTROL_TITLE", "TEXT/PROFILE_TITLE"},
                 {"updateDialog", "CONTROL_UPButton", "TEXT/UPDATE_UPDATE"},
                 {"updateDialog", "CONTROL_UPText", "TEXT/UPDATE_EXPLAIN"},
                 {"aboutBox", "ABOUT_OK", "TEXT/LANG_ABOUT_OK"},
                 {"aboutBox", "title", "TEXT/LANG_ABOUT_TITLE"}};
    for (const auto& [window, object, key] : named) {
        for (const int index : {0, 1}) {
            const auto& entries = index == 1 ? chinese : english;
            const auto& captions = shown[index][QString::fromLatin1(window)];
            // The first caption with the name is taken, as names need not be unique.
            const auto it = std::find_if(captions.begin(), captions.end(), [&](const auto& c) {
                return c.first == QString::fromLatin1(object);
            });
            ASSERT_NE(it, captions.end()) << window << ' ' << object;
            // at() throws for a key that the language file lacks, so a missing entry fails the
            // test instead of being compared as an empty text.
            EXPECT_EQ(it->second, entries.at(QString::fromLatin1(key)))
                << window << ' ' << object << ' ' << index;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DesktopPoints, WindowCaptions, ::testing::Values(9, 11, 14),
                         [](const ::testing::TestParamInfo<int>& param) {
                             // The suffix tells the runs apart, as in 14pt. GoogleTest accepts
                             // only letters, digits and underscores in it.
                             return std::to_string(param.param) + "pt";
                         });

} // namespace
} // namespace qv71t::ui::test
