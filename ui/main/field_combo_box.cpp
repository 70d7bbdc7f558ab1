#include "ui/main/field_combo_box.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <algorithm>

namespace qv71t::ui {
namespace {

constexpr int kArrowAreaWidth = 22;
constexpr int kRowHeight = 24;
const QColor kArrowColour(0xC8, 0xCE, 0xD8);
const QColor kCurrentColour(0xFF, 0x8C, 0x1A);

} // namespace

FieldComboBox::FieldComboBox(QWidget* parent) : QComboBox(parent) {
    // The styled delegate lets the style sheet reach the list's rows (the
    // default one draws them as a plain menu, cut short at the bottom).
    setItemDelegate(new QStyledItemDelegate(this));
    connect(this, &QComboBox::currentIndexChanged, this, [this] { markCurrent(); });
}

QRect FieldComboBox::arrowRect() const {
    return QRect(width() - kArrowAreaWidth, 0, kArrowAreaWidth, height());
}

void FieldComboBox::showPopup() {
    markCurrent();
    // Every row fits, up to the visible maximum: none is cut.
    const int rows = std::min(count(), maxVisibleItems());
    view()->setMinimumHeight(rows * kRowHeight + 4);
    QComboBox::showPopup();
}

void FieldComboBox::markCurrent() {
    // The current entry stands out in the list: bold, in the skin's accent.
    if (marked_ >= 0 && marked_ < count()) {
        setItemData(marked_, QVariant(), Qt::FontRole);
        setItemData(marked_, QVariant(), Qt::ForegroundRole);
    }
    marked_ = currentIndex();
    if (marked_ < 0) {
        return;
    }
    QFont bold = font();
    bold.setBold(true);
    setItemData(marked_, bold, Qt::FontRole);
    setItemData(marked_, kCurrentColour, Qt::ForegroundRole);
}

void FieldComboBox::mousePressEvent(QMouseEvent* event) {
    // The whole arrow opens the list, also of an editable field (whose text
    // takes the clicks left of it, for the name).
    if (event->button() == Qt::LeftButton && arrowRect().contains(event->position().toPoint())) {
        showPopup();
        event->accept();
        return;
    }
    QComboBox::mousePressEvent(event);
}

void FieldComboBox::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = arrowRect();
    const QPointF centre = area.center();
    QPainterPath chevron;
    chevron.moveTo(centre + QPointF(-4.5, -2));
    chevron.lineTo(centre + QPointF(0, 2.5));
    chevron.lineTo(centre + QPointF(4.5, -2));
    QPen pen(isEnabled() ? kArrowColour : kArrowColour.darker(180), 1.6);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.drawPath(chevron);
}

} // namespace qv71t::ui
