#include "ui/dialogs/access_help_dialog.h"

#include "common/text_keys.h"
#include "settings/text_table.h"
#include "ui/dialogs/desktop_seams.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qv71t::ui {
namespace {

// The colours of the skinned windows, as the about box uses them.
const char kAccessHelpStyle[] = R"(
QDialog#accessHelpDialog { background: #161a21; }
QLabel { color: #e6e9ef; background: transparent; }
QPlainTextEdit { background: #0f1217; color: #e6e9ef; border: 1px solid #3a4150;
                 border-radius: 4px; selection-background-color: #ff8c1a; }
QPushButton { background: #262b35; color: #e6e9ef; border: 1px solid #3a4150; border-radius: 6px;
              padding: 5px 18px; min-width: 64px; }
QPushButton:hover, QPushButton:focus { border-color: #ff8c1a; }
QPushButton:pressed { background: #1c2029; }
QPushButton:disabled { color: #6b7280; }
)";

} // namespace

AccessHelpDialog::AccessHelpDialog(const settings::TextTable& texts, AccessExplanation explanation,
                                   Clipboard& clipboard, QWidget* parent)
    : QDialog(parent), texts_(texts), explanation_(std::move(explanation)), clipboard_(clipboard) {
    setObjectName(QStringLiteral("accessHelpDialog"));
    setModal(false);
    setStyleSheet(QString::fromLatin1(kAccessHelpStyle));

    text_ = new QPlainTextEdit(this);
    text_->setObjectName(QStringLiteral("ACCESS_HELP_TEXT"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Commands keep their columns; the text is selectable for copying by hand.
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setPlainText(explanation_.text);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("ACCESS_HELP_STATUS"));
    status_->setWordWrap(true);
    copy_ = new QPushButton(this);
    copy_->setObjectName(QStringLiteral("ACCESS_HELP_COPY"));
    // Nothing to copy when the doctor found nothing to fix.
    copy_->setEnabled(!explanation_.commands.isEmpty());
    close_ = new QPushButton(this);
    close_->setObjectName(QStringLiteral("ACCESS_HELP_CLOSE"));
    close_->setDefault(true);
    connect(copy_, &QPushButton::clicked, this, &AccessHelpDialog::copyCommands);
    connect(close_, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(status_, 1);
    buttons->addWidget(copy_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->addWidget(text_, 1);
    layout->addLayout(buttons);

    // Wide enough for the longest line of the explanation, within reason.
    const QFontMetrics metrics(text_->font());
    int widest = 0;
    for (const QString& line : explanation_.text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int lines = static_cast<int>(explanation_.text.count(QLatin1Char('\n'))) + 2;
    text_->setMinimumSize(std::clamp(widest + 32, 360, 900),
                          std::clamp(lines * metrics.lineSpacing() + 16, 120, 480));
    applyLanguage();
}

void AccessHelpDialog::applyLanguage() {
    setWindowTitle(texts_.text(text_key::ACCESS_HELP_TITLE));
    copy_->setText(texts_.text(text_key::ACCESS_HELP_COPY));
    close_->setText(texts_.text(text_key::ACCESS_HELP_CLOSE));
    if (!status_->text().isEmpty())
        status_->setText(texts_.text(text_key::ACCESS_HELP_COPIED));
}

void AccessHelpDialog::copyCommands() {
    // One command a line, as a terminal runs them when pasted.
    clipboard_.setText(explanation_.commands.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    status_->setText(texts_.text(text_key::ACCESS_HELP_COPIED));
}

} // namespace qv71t::ui
