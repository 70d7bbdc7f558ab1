// Why this user may not open the keyboard, and the commands that fix it: the
// doctor's explanation in a window, with a button that puts the commands on
// the clipboard. Modeless; the caller keeps at most one.
#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace qv71t::settings {
class TextTable;
}

namespace qv71t::ui {

class Clipboard;

// The doctor's findings as the window shows them.
struct AccessExplanation {
    QString text;         // the whole explanation, commands included
    QStringList commands; // the commands of `text`, in its order
};

class AccessHelpDialog final : public QDialog {
    Q_OBJECT
public:
    AccessHelpDialog(const settings::TextTable& texts, AccessExplanation explanation,
                     Clipboard& clipboard, QWidget* parent = nullptr);

    void applyLanguage();

protected:
    void changeEvent(QEvent* event) override;

private:
    void copyCommands();
    void fitToText();

    const settings::TextTable& texts_;
    AccessExplanation explanation_;
    Clipboard& clipboard_;
    QPlainTextEdit* text_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* copy_ = nullptr;
    QPushButton* close_ = nullptr;
};

} // namespace qv71t::ui
