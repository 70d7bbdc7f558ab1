// The window that the "no access" note offers: the doctor's explanation and a
// button that puts its commands on the clipboard, in both languages.
#include "tests/ui_dialogs/service_rig.h"
#include "ui/dialogs/access_help_dialog.h"
#include "ui/dialogs/desktop_seams.h"

#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace qv71t::ui {
namespace {

class RecordingClipboard final : public Clipboard {
public:
    void setText(const QString& text) override { texts << text; }
    QStringList texts;
};

const AccessExplanation kExplanation{
    QStringLiteral("This is a remote session: the seat rule gives it nothing.\n"
                   "Give the keyboard to the group qv71t:\n"
                   "  sudo groupadd --system qv71t\n"
                   "  sudo usermod -aG qv71t pat\n"),
    {QStringLiteral("sudo groupadd --system qv71t"), QStringLiteral("sudo usermod -aG qv71t pat")}};

template <typename T> T* child(QWidget& window, const char* name) {
    T* widget = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

TEST(AccessHelpDialog, CopyCommandsPutsEveryCommandOnTheClipboardInBothLanguages) {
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

        copy->click();
        // With QV71T_SCREENSHOT_DIR set, a picture of the window to look at.
        if (const QString folder = qEnvironmentVariable("QV71T_SCREENSHOT_DIR");
            !folder.isEmpty()) {
            QDir().mkpath(folder);
            dialog.grab().save(QDir(folder).filePath(
                QStringLiteral("accessHelpDialog_%1.png").arg(c.index == 1 ? "zh" : "en")));
        }
        ASSERT_EQ(clipboard.texts.size(), 1);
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
    AccessHelpDialog dialog(texts.table, {QStringLiteral("This user may open the keyboard.\n"), {}},
                            clipboard);
    dialog.show();
    auto* copy = child<QPushButton>(dialog, "ACCESS_HELP_COPY");
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isEnabled());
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
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(clipboard.texts.isEmpty());
}

} // namespace
} // namespace qv71t::ui
