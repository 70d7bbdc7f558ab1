#include "ui/main/message_box_prompt.h"

#include "common/text_keys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace qv71t::ui {

namespace {

// Room a window manager's title bar takes besides the title: the icon and the
// close, maximise and minimise buttons.
constexpr int kTitleBarButtons = 160;

// A message box is as wide as its text; a short message would cut the title
// ("QV71T… 键盘"). A spacer under the text keeps the box as wide as the title
// needs, in the title bar's font.
void fitTitle(QMessageBox& box) {
    const QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    const int needed =
        QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarButtons;
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
}

// A hidden main window would hide its message box too: only a shown one is a parent.
QWidget* visibleOrNone(QWidget* window) {
    // A window destroyed in the meantime arrives here as null, because parent_ is a QPointer.
    return window != nullptr && window->isVisible() ? window : nullptr;
}

} // namespace

// Prompts carry paths and names from outside: shown as plain text, a folder
// named "<!--" or "<b>" is shown as it is instead of being read as markup.
void MessageBoxPrompt::prepare(QMessageBox& box, const UserMessage& message) const {
    box.setTextFormat(Qt::PlainText);
    if (text_) {
        box.setWindowTitle(text_(text_key::MAIN_CAPTION));
        const std::pair<QMessageBox::StandardButton, std::string_view> names[] = {
            {QMessageBox::Ok, text_key::MESSAGE_BOX_OK},
            {QMessageBox::Yes, text_key::MESSAGE_BOX_YES},
            {QMessageBox::No, text_key::MESSAGE_BOX_NO}};
        for (const auto& [which, key] : names) {
            if (QAbstractButton* button = box.button(which)) {
                button->setText(text_(key));
            }
        }
    }
    if (message.topmost) {
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    fitTitle(box);
}

void MessageBoxPrompt::inform(const UserMessage& message) {
    QMessageBox box(QMessageBox::Information, QString(), QString::fromStdString(message.text),
                    QMessageBox::Ok, visibleOrNone(parent_));
    prepare(box, message);
    box.exec();
}

bool MessageBoxPrompt::askYesNo(const UserMessage& message) {
    QMessageBox box(QMessageBox::Question, QString(), QString::fromStdString(message.text),
                    QMessageBox::Yes | QMessageBox::No, visibleOrNone(parent_));
    // Enter pressed without reading declines; Qt also takes the only No button for Escape.
    box.setDefaultButton(QMessageBox::No);
    prepare(box, message);
    return box.exec() == QMessageBox::Yes;
}

ThreeWayAnswer MessageBoxPrompt::askThreeWay(const ThreeWayQuestion& question) {
    QMessageBox box(QMessageBox::Question, QString(), QString::fromStdString(question.message.text),
                    QMessageBox::NoButton, visibleOrNone(parent_));
    QPushButton* first =
        box.addButton(QString::fromStdString(question.first), QMessageBox::AcceptRole);
    QPushButton* second =
        box.addButton(QString::fromStdString(question.second), QMessageBox::DestructiveRole);
    QPushButton* cancel =
        box.addButton(QString::fromStdString(question.cancel), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    prepare(box, question.message);
    box.exec();
    // With custom buttons the result of exec() does not name the choice, so the clicked button is
    // compared. Whatever is neither first nor second counts as Cancel.
    if (box.clickedButton() == first) {
        return ThreeWayAnswer::First;
    }
    return box.clickedButton() == second ? ThreeWayAnswer::Second : ThreeWayAnswer::Cancel;
}

} // namespace qv71t::ui
