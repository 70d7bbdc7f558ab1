/*
 * Gives dialog labels their fonts and colours and measures whether visible texts fit. cutCaptions
 * goes through the buttons, labels and horizontal list headers under a window and compares the
 * room each text needs with the control's present size, so the final texts, fonts and sizes have
 * to be set first. An empty result means that nothing it measured was cut.
 */
#include "ui/dialogs/dialog_captions.h"

#include <QAbstractItemModel>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QWidget>

namespace qv71t::ui {
namespace {

constexpr int kButtonPadding = 6; // pixels kept free at each side of a caption

QFont buttonFont(const ButtonTextStyle& style) {
    QFont font(style.face);
    // QFont rejects a point size of 0 or less, so such a style is measured at 1 point.
    font.setPointSize(std::max(1, style.pointSize));
    return font;
}

} // namespace

void styleDialogTitle(QLabel& label) {
    QFont font(QStringLiteral("Arial Unicode MS"));
    font.setPixelSize(20);
    font.setBold(true);
    label.setFont(font);
    label.setStyleSheet(QStringLiteral("color: #f0f2f6; background: transparent;"));
    label.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void styleDialogNote(QLabel& label, bool wordWrap) {
    QFont font(QStringLiteral("Arial Unicode MS"));
    font.setPixelSize(13);
    label.setFont(font);
    label.setStyleSheet(QStringLiteral("color: #9aa3b2; background: transparent;"));
    label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label.setWordWrap(wordWrap);
}

QStringList cutCaptions(const QWidget& window) {
    QStringList cut;
    for (const CPngButton* button : window.findChildren<CPngButton*>()) {
        // isVisibleTo asks whether the button would show once the window does, so a window that is
        // not yet shown can be checked too.
        if (!button->isVisibleTo(&window) || button->text().isEmpty() || !button->textStyle().on) {
            continue;
        }
        const int needed =
            QFontMetrics(buttonFont(button->textStyle())).horizontalAdvance(button->text());
        // A button 100 pixels wide leaves 100 - 2 * 6 = 88 for its caption, so one of 89 counts as
        // cut.
        if (needed > button->width() - 2 * kButtonPadding) {
            cut << button->objectName() + QStringLiteral(": ") + button->text();
        }
    }
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&window) || label->text().isEmpty()) {
            continue;
        }
        const QFontMetrics metrics(label->font());
        // Wrapped text is laid out at the label's width in a rectangle of ample height, and the
        // height it comes to is compared.
        const bool fits = label->wordWrap()
                              ? metrics.boundingRect(QRect(0, 0, label->width(), 10000),
                                                     Qt::TextWordWrap, label->text())
                                        .height() <= label->height()
                              : metrics.horizontalAdvance(label->text()) <= label->width();
        if (!fits) {
            cut << label->objectName() + QStringLiteral(": ") + label->text();
        }
    }
    // Column captions of lists: a section at least as wide as Qt asks for it.
    for (const QHeaderView* header : window.findChildren<QHeaderView*>()) {
        if (!header->isVisibleTo(&window) || header->orientation() != Qt::Horizontal) {
            continue;
        }
        // A stretched last section gets whatever width is left over and is not measured: of 4
        // sections, 0 to 2 are.
        const int last = header->stretchLastSection() ? header->count() - 1 : header->count();
        for (int section = 0; section < last; ++section) {
            const QString caption = header->model()->headerData(section, Qt::Horizontal).toString();
            if (!header->isSectionHidden(section) && !caption.isEmpty() &&
                header->sectionSize(section) < header->sectionSizeHint(section)) {
                cut << header->objectName() + QStringLiteral(": ") + caption;
            }
        }
    }
    return cut;
}

} // namespace qv71t::ui
