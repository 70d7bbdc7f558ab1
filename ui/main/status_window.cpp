/*
 * Builds a small window with a fixed caption and two labels that showStatus rewrites in full, text
 * and headline colour, from the KeyboardStatus it is given, so nothing from an earlier status
 * lingers.
 */
#include "ui/main/status_window.h"

#include <QVBoxLayout>

namespace qv71t::ui {

StatusWindow::StatusWindow(const QString& caption, QWidget* parent)
    : QWidget(parent), headline_(new QLabel(this)), details_(new QLabel(this)) {
    // The # selectors in the style sheet match object names: renaming one here or below without
    // its selector drops that styling.
    setObjectName(QStringLiteral("statusWindow"));
    setWindowTitle(caption);
    setStyleSheet(QStringLiteral(
        "#statusWindow { background: #16181d; }"
        "QLabel { color: #d8dce4; font-family: 'DejaVu Sans'; }"
        "#title { font-size: 20px; font-weight: bold; color: #f2f4f8; }"
        "#headline { font-size: 15px; font-weight: bold; }"
        "#details { font-size: 13px; color: #9aa3b2; }"));

    auto* title = new QLabel(caption, this);
    title->setObjectName(QStringLiteral("title"));
    headline_->setObjectName(QStringLiteral("headline"));
    details_->setObjectName(QStringLiteral("details"));
    details_->setTextFormat(Qt::PlainText);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 24);
    layout->setSpacing(10);
    layout->addWidget(title);
    layout->addWidget(headline_);
    layout->addWidget(details_);
    layout->addStretch();
    resize(520, 200);
    // Fills both labels from a default-constructed status, so they are not blank before the first
    // real one.
    showStatus({});
}

void StatusWindow::showStatus(const KeyboardStatus& status) {
    if (!status.connected) {
        headline_->setText(tr("No keyboard connected"));
        // The label's own sheet overrides just the colour; size and weight still come from the
        // window's #headline rule.
        headline_->setStyleSheet(QStringLiteral("color: #e8a33c;"));
        details_->setText(tr("Plug in the keyboard; it is found within a second."));
        return;
    }
    headline_->setText(tr("Keyboard connected"));
    headline_->setStyleSheet(QStringLiteral("color: #4cc38a;"));
    QString profile;
    // The index counts from 0: 0 to 2 read as profiles 1 to 3, so 2 shows "3", while 3 and up is a
    // fixed mode and a negative index is unknown.
    if (status.activeProfile < 0) {
        profile = tr("unknown");
    } else if (status.activeProfile >= 3) {
        profile = tr("fixed mode (settings cannot be edited)");
    } else {
        profile = QString::number(status.activeProfile + 1);
    }
    details_->setText(tr("Model: %1 keys\nActive profile: %2\nMacro memory: %3 bytes")
                          .arg(status.keyCount)
                          .arg(profile)
                          .arg(status.macroCapacity));
}

} // namespace qv71t::ui
