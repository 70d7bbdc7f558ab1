// The configurator's message boxes show what they are given as plain text:
// paths and names come from outside and must not be read as markup.
#include "ui/main/message_box_prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <map>
#include <string_view>
#include <utility>

namespace qv71t::ui {
namespace {

// Holds copies of what the box showed, as the box itself is gone by the time the prompt returns.
// `seen` stays false when no box came up.
struct SeenBox {
    bool seen = false;
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    QString title;
    QStringList buttons;
    int width = 0;
};

// Answers the next message box with `button` once it is up, noting how it shows its text.
void answerNextBox(SeenBox& box, QMessageBox::StandardButton button) {
    auto* poll = new QTimer;
    poll->setInterval(1);
    // The prompt blocks in the message box's own event loop, so the test cannot act after calling
    // it. The timer is started beforehand and fires inside that loop; `box` must live until then.
    QObject::connect(poll, &QTimer::timeout, [poll, &box, button] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (shown == nullptr || !shown->isVisible())
            return;
        // The name Qt itself gives the label that draws the text. Reading the label shows the
        // format really in use; the box's own properties serve when there is no such label.
        const auto* label = shown->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        box.seen = true;
        box.format = label != nullptr ? label->textFormat() : shown->textFormat();
        box.text = label != nullptr ? label->text() : shown->text();
        box.title = shown->windowTitle();
        box.width = shown->width();
        for (const QAbstractButton* each : shown->buttons())
            box.buttons << each->text();
        // The order of the buttons depends on the platform's style, so they are sorted to compare
        // equal everywhere.
        box.buttons.sort();
        poll->stop();
        poll->deleteLater();
        // Comes after everything has been read, because the click closes the box. The box must
        // have this standard button, as button() gives null for one it lacks.
        shown->button(button)->click();
    });
    poll->start();
}

// A language of the moment: Chinese until `english` is set.
struct Language {
    bool english = false;
    QString text(std::string_view key) const {
        static const std::map<std::string_view, std::pair<const char*, const char*>> kTexts{
            {"MAIN_CAPTION", {"QV71T RurarIZE Keyboard", "QV71T RurarIZE 键盘"}},
            {"MESSAGE_BOX_OK", {"&OK", "确定(&O)"}},
            {"MESSAGE_BOX_YES", {"&Yes", "是(&Y)"}},
            {"MESSAGE_BOX_NO", {"&No", "否(&N)"}}};
        // at() throws for a key that is not in the table, so a test that needs another text has to
        // add it there.
        const auto& [en, zh] = kTexts.at(key);
        return QString::fromUtf8(english ? en : zh);
    }
};

TEST(MessageBoxPrompt, PathsAndNamesAreShownAsPlainTextUnderTheLanguageOfTheMoment) {
    // Holds a comment and a bold tag, which would vanish from the shown text if it were read as
    // markup.
    const std::string text =
        "Start the update program /home/u/<!--/x/-->/<b>fw</b>/update.exe outside the package?";
    Language language;
    // The lookup holds `language` by reference, so the switch to English further down reaches this
    // same prompt without building a new one.
    MessageBoxPrompt prompt([&language](std::string_view key) { return language.text(key); });
    SeenBox question;
    answerNextBox(question, QMessageBox::Yes);
    EXPECT_TRUE(prompt.askYesNo({"UPDATE_PROMPT_OUTSIDE_PACKAGE", text, false}));
    ASSERT_TRUE(question.seen);
    EXPECT_EQ(question.format, Qt::PlainText);
    EXPECT_EQ(question.text, QString::fromStdString(text));
    EXPECT_EQ(question.title, QStringLiteral("QV71T RurarIZE 键盘"));
    // In sorted order, not in the order on screen: 否 comes before 是 by its code point.
    EXPECT_EQ(question.buttons, (QStringList{QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")}));

    language.english = true; // switched meanwhile
    SeenBox message;
    answerNextBox(message, QMessageBox::Ok);
    prompt.inform({"", "cannot open picture /skins/<i>main</i>.jpg", true});
    ASSERT_TRUE(message.seen);
    EXPECT_EQ(message.format, Qt::PlainText);
    EXPECT_EQ(message.text, QStringLiteral("cannot open picture /skins/<i>main</i>.jpg"));
    EXPECT_EQ(message.title, QStringLiteral("QV71T RurarIZE Keyboard"));
    EXPECT_EQ(message.buttons, QStringList{QStringLiteral("&OK")});
}

// Answers the next message box by the button with `caption`, once it is up.
void clickNextBoxButton(const QString& caption, bool* seen) {
    auto* poll = new QTimer;
    poll->setInterval(1);
    // The caption is copied into the handler, while `seen` points at the caller's variable, which
    // must still exist when the box appears.
    QObject::connect(poll, &QTimer::timeout, [poll, caption, seen] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (shown == nullptr || !shown->isVisible())
            return;
        *seen = true;
        poll->stop();
        poll->deleteLater();
        for (QAbstractButton* button : shown->buttons())
            if (button->text() == caption)
                button->click();
    });
    poll->start();
}

TEST(MessageBoxPrompt, ThreeWayQuestionsAnswerByTheButtonPressed) {
    MessageBoxPrompt prompt;
    const ThreeWayQuestion question{
        {"QUIT_PENDING_PROMPT", "Apply <b>them</b>?", false}, "Apply", "Discard", "Cancel"};
    const std::pair<const char*, ThreeWayAnswer> cases[] = {
        {"Apply", ThreeWayAnswer::First},
        {"Discard", ThreeWayAnswer::Second},
        {"Cancel", ThreeWayAnswer::Cancel},
    };
    // Each round raises a fresh box, so an answer kept from the round before would show as a
    // mismatch.
    for (const auto& [caption, answer] : cases) {
        bool seen = false;
        clickNextBoxButton(QString::fromLatin1(caption), &seen);
        EXPECT_EQ(prompt.askThreeWay(question), answer) << caption;
        EXPECT_TRUE(seen);
    }
}

TEST(MessageBoxPrompt, AShortMessageLeavesRoomForTheWholeTitle) {
    Language language;
    MessageBoxPrompt prompt([&language](std::string_view key) { return language.text(key); });
    SeenBox seen;
    answerNextBox(seen, QMessageBox::Ok);
    // The text is much shorter than the title, so a box sized by its text alone would cut the
    // title off.
    prompt.inform({"SHORT", "OK.", false});
    ASSERT_TRUE(seen.seen);
    EXPECT_EQ(seen.title, QStringLiteral("QV71T RurarIZE 键盘"));
    const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
    // The title's width in the title bar font plus 120 pixels is the least allowed: a title of 200
    // pixels needs a box of at least 320.
    EXPECT_GE(seen.width, title.horizontalAdvance(seen.title) + 120);
}

} // namespace
} // namespace qv71t::ui
