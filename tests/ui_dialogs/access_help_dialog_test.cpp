// The window that the "no access" note offers: the doctor's explanation and a
// button that puts its commands on the clipboard, in both languages.
#include "cli/doctor.h"
#include "tests/support/desktop_text_size.h"
#include "tests/ui_dialogs/service_rig.h"
#include "ui/dialogs/access_help_dialog.h"
#include "ui/dialogs/desktop_seams.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace qv71t::ui {
namespace {

// Opens the dialog with a ready explanation, works its buttons and compares what lands in a
// clipboard that merely records. RecordingClipboard takes the place of the system clipboard, so a
// test can see how often the dialog wrote and what, and an empty list proves that it wrote
// nothing. The first tests use a fixed explanation; the text-size test builds a long one by
// running the doctor's diagnosis on made-up findings. The clipboard is created before the dialog
// and is handed to its constructor.
class RecordingClipboard final : public Clipboard {
public:
    void setText(const QString& text) override { texts << text; }
    QStringList texts;
};

// The commands appear twice: indented inside the text for reading, and bare in the list for
// copying. The copy test expects the bare form, so the two must stay in step when edited.
const AccessExplanation kExplanation{
    QStringLiteral("This is a remote session: the seat rule gives it nothing.\n"
                   "Give the keyboard to the group qv71t:\n"
                   "  sudo groupadd --system qv71t\n"
                   "  sudo usermod -aG qv71t pat\n"),
    {QStringLiteral("sudo groupadd --system qv71t"), QStringLiteral("sudo usermod -aG qv71t pat")}};

// A missing widget is reported here without ending the test, and null is returned. A caller that
// goes on to use the pointer several times therefore asserts on it first.
template <typename T> T* child(QWidget& window, const char* name) {
    T* widget = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

TEST(AccessHelpDialog, CopyCommandsPutsEveryCommandOnTheClipboardInBothLanguages) {
    // The language id chooses the texts the dialog is built with, while the index chooses the
    // column that the expected captions are read from: 0 for English, 1 for Chinese.
    struct Case {
        std::uint32_t language;
        int index;
    };
    for (const Case c :
         {Case{settings::kLanguageEnglish, 0}, Case{settings::kLanguageChineseSimplified, 1}}) {
        testing::Texts texts(c.language);
        RecordingClipboard clipboard;
        AccessHelpDialog dialog(texts.table, kExplanation, clipboard);
        dialog.show();
        EXPECT_EQ(dialog.objectName(), QStringLiteral("accessHelpDialog"));
        EXPECT_EQ(dialog.windowTitle(), texts.text("ACCESS_HELP_TITLE", c.index));
        EXPECT_EQ(child<QPlainTextEdit>(dialog, "ACCESS_HELP_TEXT")->toPlainText(),
                  kExplanation.text);
        auto* copy = child<QPushButton>(dialog, "ACCESS_HELP_COPY");
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->text(), texts.text("ACCESS_HELP_COPY", c.index));
        EXPECT_FALSE(copy->text().isEmpty());
        EXPECT_EQ(child<QPushButton>(dialog, "ACCESS_HELP_CLOSE")->text(),
                  texts.text("ACCESS_HELP_CLOSE", c.index));
        auto* status = child<QLabel>(dialog, "ACCESS_HELP_STATUS");
        EXPECT_TRUE(status->text().isEmpty());

        // The click comes before the picture is taken, so the saved window already shows the
        // status line that was empty a moment ago.
        copy->click();
        // With QV71T_SCREENSHOT_DIR set, a picture of the window to look at.
        if (const QString folder = qEnvironmentVariable("QV71T_SCREENSHOT_DIR");
            !folder.isEmpty()) {
            QDir().mkpath(folder);
            dialog.grab().save(QDir(folder).filePath(
                QStringLiteral("accessHelpDialog_%1.png").arg(c.index == 1 ? "zh" : "en")));
        }
        // One click must write exactly once. This is an assertion because front() on an empty list
        // would be undefined.
        ASSERT_EQ(clipboard.texts.size(), 1);
        // The commands are joined by newlines and the last one ends with a newline too, without
        // the two-space indent they have in the explanation.
        EXPECT_EQ(clipboard.texts.front(),
                  QStringLiteral("sudo groupadd --system qv71t\nsudo usermod -aG qv71t pat\n"));
        EXPECT_EQ(status->text(), texts.text("ACCESS_HELP_COPIED", c.index));

        // The captions are laid out whole: each button is as wide as its text asks.
        for (const char* name : {"ACCESS_HELP_COPY", "ACCESS_HELP_CLOSE"}) {
            auto* button = child<QPushButton>(dialog, name);
            EXPECT_GE(button->width(), button->sizeHint().width()) << name;
        }
    }
}

TEST(AccessHelpDialog, NothingToCopyWhenTheDoctorFoundNothingToFix) {
    testing::Texts texts;
    RecordingClipboard clipboard;
    // The second member of the explanation is the command list; leaving it empty is what has to
    // turn the copy button off.
    AccessHelpDialog dialog(texts.table, {QStringLiteral("This user may open the keyboard.\n"), {}},
                            clipboard);
    dialog.show();
    auto* copy = child<QPushButton>(dialog, "ACCESS_HELP_COPY");
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isEnabled());
    // Qt ignores click() on a disabled button, so the recorder must stay empty.
    copy->click();
    EXPECT_TRUE(clipboard.texts.isEmpty());
}

TEST(AccessHelpDialog, CloseEndsTheWindow) {
    testing::Texts texts;
    RecordingClipboard clipboard;
    AccessHelpDialog dialog(texts.table, kExplanation, clipboard);
    dialog.show();
    child<QPushButton>(dialog, "ACCESS_HELP_CLOSE")->click();
    EXPECT_FALSE(dialog.isVisible());
    // A QDialog starts with result 0, which is also Rejected, so Accepted shows that the button
    // really ended the dialog.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(clipboard.texts.isEmpty());
}

// The doctor's explanation of a remote login that may not open the keyboard:
// its longest sentences and the group rule's lines.
AccessExplanation remoteLoginExplanation(const settings::TextTable& texts) {
    cli::DoctorFindings findings;
    // Access to the one node is denied; together with the remote session below this gives the
    // diagnosis a problem to explain.
    findings.nodes = {{"/dev/hidraw4", 0x0C45, 0x7903, 1, device::InterfaceAccess::Denied, false}};
    findings.shippedRule = "/usr/share/qv71t-keyboard/70-qv71t-keyboard.rules";
    findings.userName = "pat";
    findings.session.id = "7";
    findings.session.remote = true;
    findings.session.sshVariables = true;
    const cli::DoctorReport report = cli::diagnose(findings, texts.asLookup());
    // The command list starts empty and is filled in the loop, since the report holds std::string
    // and the dialog wants QString.
    AccessExplanation explanation{QString::fromStdString(report.text), {}};
    for (const std::string& command : report.commands)
        explanation.commands << QString::fromStdString(command);
    return explanation;
}

using AccessHelpTextSize = test_support::DesktopTextSize;

TEST_P(AccessHelpTextSize, TheWholeExplanationShowsInEitherLanguageAtTheDesktopsTextSize) {
    for (const std::uint32_t language :
         {settings::kLanguageEnglish, settings::kLanguageChineseSimplified}) {
        SCOPED_TRACE(language);
        testing::Texts texts(language);
        const AccessExplanation explanation = remoteLoginExplanation(texts.table);
        // Guards the point of the test: with fewer commands the text could be short enough to fit
        // for the wrong reason.
        ASSERT_GE(explanation.commands.size(), 5);
        RecordingClipboard clipboard;
        AccessHelpDialog dialog(texts.table, explanation, clipboard);
        dialog.show();
        // Lets the pending layout and resize events run; before that the scroll bar ranges need
        // not match the final window size.
        QCoreApplication::processEvents();
        auto* text = child<QPlainTextEdit>(dialog, "ACCESS_HELP_TEXT");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->toPlainText(), explanation.text);
        // The text follows the desktop's size; sentences wrap, nothing scrolls.
        EXPECT_EQ(text->font().pointSize(), GetParam());
        // A scroll bar whose maximum is 0 has nowhere to move, so the text fits in that direction.
        EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(text->verticalScrollBar()->maximum(), 0);
        for (const char* name : {"ACCESS_HELP_COPY", "ACCESS_HELP_CLOSE"}) {
            auto* button = child<QPushButton>(dialog, name);
            EXPECT_GE(button->width(), button->sizeHint().width()) << name;
        }
        // The file name holds both the language and the point size, so the runs of this test do
        // not overwrite each other's pictures.
        if (const QString folder = qEnvironmentVariable("QV71T_SCREENSHOT_DIR");
            !folder.isEmpty()) {
            QDir().mkpath(folder);
            dialog.grab().save(
                QDir(folder).filePath(QStringLiteral("accessHelpDialog_remote_%1_%2pt.png")
                                          .arg(language == settings::kLanguageEnglish ? "en" : "zh")
                                          .arg(GetParam())));
        }
    }
}

// The values are the point sizes the test reads back through GetParam(); each one runs the test
// once, with both languages inside.
INSTANTIATE_TEST_SUITE_P(DesktopPoints, AccessHelpTextSize, ::testing::Values(9, 11, 14),
                         [](const ::testing::TestParamInfo<int>& param) {
                             // Gives test names such as "9pt"; GoogleTest accepts only letters,
                             // digits and underscores here, so no space or dot may be added.
                             return std::to_string(param.param) + "pt";
                         });

} // namespace
} // namespace qv71t::ui
