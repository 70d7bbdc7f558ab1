// The configurator's message boxes show what they are given as plain text:
// paths and names come from outside and must not be read as markup.
#include "ui/main/message_box_prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace qv71t::ui {
namespace {

struct SeenBox {
    bool seen = false;
    Qt::TextFormat format = Qt::AutoText;
    QString text;
};

// Answers the next message box with `button` once it is up, noting how it shows its text.
void answerNextBox(SeenBox& box, QMessageBox::StandardButton button) {
    auto* poll = new QTimer;
    poll->setInterval(1);
    QObject::connect(poll, &QTimer::timeout, [poll, &box, button] {
        auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (shown == nullptr || !shown->isVisible())
            return;
        const auto* label = shown->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        box.seen = true;
        box.format = label != nullptr ? label->textFormat() : shown->textFormat();
        box.text = label != nullptr ? label->text() : shown->text();
        poll->stop();
        poll->deleteLater();
        shown->button(button)->click();
    });
    poll->start();
}

TEST(MessageBoxPrompt, PathsAndNamesAreShownAsPlainText) {
    const std::string text =
        "Start the update program /home/u/<!--/x/-->/<b>fw</b>/update.exe outside the package?";
    MessageBoxPrompt prompt;
    SeenBox question;
    answerNextBox(question, QMessageBox::Yes);
    EXPECT_TRUE(prompt.askYesNo({"UPDATE_PROMPT_OUTSIDE_PACKAGE", text, false}));
    ASSERT_TRUE(question.seen);
    EXPECT_EQ(question.format, Qt::PlainText);
    EXPECT_EQ(question.text, QString::fromStdString(text));

    SeenBox message;
    answerNextBox(message, QMessageBox::Ok);
    prompt.inform({"", "cannot open picture /skins/<i>main</i>.jpg", true});
    ASSERT_TRUE(message.seen);
    EXPECT_EQ(message.format, Qt::PlainText);
    EXPECT_EQ(message.text, QStringLiteral("cannot open picture /skins/<i>main</i>.jpg"));
}

// Answers the next message box by the button with `caption`, once it is up.
void clickNextBoxButton(const QString& caption, bool* seen) {
    auto* poll = new QTimer;
    poll->setInterval(1);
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
    for (const auto& [caption, answer] : cases) {
        bool seen = false;
        clickNextBoxButton(QString::fromLatin1(caption), &seen);
        EXPECT_EQ(prompt.askThreeWay(question), answer) << caption;
        EXPECT_TRUE(seen);
    }
}

} // namespace
} // namespace qv71t::ui
