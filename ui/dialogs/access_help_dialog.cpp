#include "ui/dialogs/access_help_dialog.h"

#include "common/text_keys.h"
#include "settings/text_table.h"
#include "ui/dialogs/desktop_seams.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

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
    // Sentences wrap at the window's width (Chinese between any two characters);
    // the text stays selectable for copying by hand.
    text_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    text_->setPlainText(explanation_.text);
    // Tab leaves the text for the buttons (a read-only text has no use for it).
    text_->setTabChangesFocus(true);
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
    setTabOrder(text_, copy_);
    setTabOrder(copy_, close_);
    applyLanguage();
    fitToText();
}

void AccessHelpDialog::fitToText() {
    // Commands keep their columns in the fixed font, at the desktop's text size.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (font().pointSizeF() > 0)
        fixed.setPointSizeF(font().pointSizeF());
    else
        fixed.setPixelSize(font().pixelSize());
    text_->setFont(fixed);

    // As wide as the longest command line, within 64 to 100 columns; as tall
    // as the wrapped text, up to 40 lines (the rest scrolls).
    const QFontMetrics metrics(fixed);
    const int column = metrics.horizontalAdvance(QLatin1Char('M'));
    int widest = 0;
    for (const QString& command : explanation_.commands)
        for (const QString& line : command.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(QStringLiteral("  ") + line));
    const int textWidth = std::clamp(widest + column, 64 * column, 100 * column);
    QTextDocument wrapped; // the text wrapped as the window wraps it
    wrapped.setDocumentMargin(0);
    wrapped.setDefaultFont(fixed);
    QTextOption wrapping;
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    wrapped.setDefaultTextOption(wrapping);
    wrapped.setPlainText(explanation_.text);
    wrapped.setTextWidth(textWidth);
    const int textHeight =
        std::min(static_cast<int>(std::ceil(wrapped.size().height())), 40 * metrics.lineSpacing());
    // Room for the frame, the document's margins and the vertical scroll bar.
    const int frame =
        2 * (text_->frameWidth() + 4) + static_cast<int>(2 * text_->document()->documentMargin());
    const QSize textSize(textWidth + frame + text_->verticalScrollBar()->sizeHint().width(),
                         textHeight + frame + metrics.lineSpacing());
    // Smaller by hand if the user likes, but first shown whole.
    text_->setMinimumSize(std::min(textSize.width(), 32 * column),
                          std::min(textSize.height(), 6 * metrics.lineSpacing()));
    const QMargins margins = layout()->contentsMargins();
    const int buttonsHeight = std::max(
        {copy_->sizeHint().height(), close_->sizeHint().height(), status_->sizeHint().height()});
    resize(std::max(textSize.width() + margins.left() + margins.right(), minimumSizeHint().width()),
           textSize.height() + buttonsHeight + layout()->spacing() + margins.top() +
               margins.bottom());
}

void AccessHelpDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // The desktop's text size changed: the text follows it.
    if (event->type() == QEvent::FontChange && text_ != nullptr)
        fitToText();
}

void AccessHelpDialog::applyLanguage() {
    setWindowTitle(texts_.text(text_key::ACCESS_HELP_TITLE));
    text_->setAccessibleName(windowTitle());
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
