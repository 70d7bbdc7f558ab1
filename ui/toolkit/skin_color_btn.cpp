#include "ui/toolkit/skin_color_btn.h"

#include "ui/toolkit/focus_ring.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>

namespace qv71t::ui {

namespace {

// The cell of the current colour gets a 2 px white border, other cells a 1 px grey one. The width
// is passed as text because this form of arg() takes strings.
QString swatchStyle(const QColor& colour, bool current) {
    return QStringLiteral(
               "QToolButton { background: %1; border: %2px solid %3; border-radius: 3px; }"
               "QToolButton:hover { border: 2px solid #ffffff; }")
        .arg(colour.name(), current ? QStringLiteral("2") : QStringLiteral("1"),
             current ? QStringLiteral("#ffffff") : QStringLiteral("#3a4150"));
}

} // namespace

ColourPalettePopup::ColourPalettePopup(const QList<QColor>& colours, int columns,
                                       const QString& otherLabel, const QColor& current,
                                       QWidget* parent)
    : QFrame(parent, Qt::Popup), colours_(colours), columns_(std::max(1, columns)),
      otherLabel_(otherLabel) {
    // Closing is also the end of the object, so each opening builds a new pop-up.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("colourPalettePopup"));
    setStyleSheet(QStringLiteral(
        "#colourPalettePopup { background: #1b1f27; border: 1px solid #3a4150; }"
        "QPushButton { color: #e4e4e4; background: #2a303c; border: 1px solid #3a4150;"
        " border-radius: 3px; padding: 3px; }"
        "QPushButton:hover { background: #00a6ff; color: #ffffff; }"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(3);
    for (int i = 0; i < colours_.size(); ++i) {
        auto* cell = new QToolButton(this);
        cell->setFixedSize(18, 18);
        cell->setObjectName(QStringLiteral("colourCell%1").arg(i));
        cell->setToolTip(colours_[i].name().toUpper());
        cell->setStyleSheet(swatchStyle(colours_[i], colours_[i] == current));
        connect(cell, &QToolButton::clicked, this, [this, i] { pick(i); });
        // Cells fill row by row: with 10 columns, index 23 lands in row 2, column 3. The
        // constructor keeps columns_ at 1 or more, so the division is valid.
        grid->addWidget(cell, i / columns_, i % columns_);
    }
    if (!otherLabel_.isEmpty()) {
        auto* other = new QPushButton(otherLabel_, this);
        other->setObjectName(QStringLiteral("otherColour"));
        connect(other, &QPushButton::clicked, this, &ColourPalettePopup::pickOther);
        // Rounds up to whole rows, which puts the entry below the last cell: 41 colours in 10
        // columns give (41 + 9) / 10 = 5, the first free row.
        const int rows = (static_cast<int>(colours_.size()) + columns_ - 1) / columns_;
        grid->addWidget(other, rows, 0, 1, columns_);
    }
}

void ColourPalettePopup::pick(int index) {
    // Owners may call this directly, so an index outside the palette is ignored and the pop-up
    // stays open.
    if (index < 0 || index >= colours_.size())
        return;
    // Copied first, then closed, then emitted: listeners run when the pop-up is already hidden.
    // Deletion on close is deferred, so emitting afterwards still works.
    const QColor chosen = colours_[index];
    close();
    emit colourPicked(chosen);
}

void ColourPalettePopup::pickOther() {
    // Hides the pop-up before the signal, since the receiver may open a modal dialog.
    close();
    emit otherRequested();
}

CSkinColorBtn::CSkinColorBtn(QWidget* parent)
    : QAbstractButton(parent), palette_(defaultPalette()) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    dialog_ = [](const QColor& initial, QWidget* owner) -> std::optional<QColor> {
        // QColorDialog reports a cancel as an invalid colour, which becomes an empty optional
        // here.
        const QColor chosen = QColorDialog::getColor(initial, owner);
        if (!chosen.isValid())
            return std::nullopt;
        return chosen;
    };
    connect(this, &QAbstractButton::clicked, this, [this] { showPalette(); });
}

CSkinColorBtn::~CSkinColorBtn() {
    // The pop-up is a child: drop it while this object is still whole.
    for (ColourPalettePopup* popup : findChildren<ColourPalettePopup*>()) {
        // Without this, deleting the pop-up would run the destroyed handler, which calls update()
        // on a button that is being torn down.
        disconnect(popup, nullptr, this, nullptr);
        delete popup;
    }
}

QList<QColor> CSkinColorBtn::defaultPalette() {
    // Four rows of ten: pure hues, deep hues, light tints, greys.
    QList<QColor> colours;
    const int hues[10] = {0, 30, 55, 90, 130, 175, 200, 225, 270, 310};
    for (int h : hues)
        colours << QColor::fromHsv(h, 255, 255);
    for (int h : hues)
        colours << QColor::fromHsv(h, 255, 160);
    for (int h : hues)
        colours << QColor::fromHsv(h, 110, 255);
    for (int i = 0; i < 10; ++i) {
        // Multiplying before dividing spreads the rounding over the row: the greys run 255, 227,
        // 199 and so on, ending at exactly 0 for i = 9.
        const int v = 255 - i * 255 / 9;
        colours << QColor(v, v, v);
    }
    return colours;
}

void CSkinColorBtn::setColour(const QColor& colour) {
    // Emits no signal, unlike choose(). An invalid colour clears the choice, and colour() then
    // returns the automatic one.
    colour_ = colour;
    update();
}

QColor CSkinColorBtn::colour() const {
    return colour_.isValid() ? colour_ : automatic_;
}

void CSkinColorBtn::setAutomaticColour(const QColor& colour) {
    automatic_ = colour;
    update();
}

void CSkinColorBtn::setColumns(int columns) {
    // At least one column, so columns() agrees with the grid the pop-up builds.
    columns_ = std::max(1, columns);
}

void CSkinColorBtn::setColourPalette(const QList<QColor>& colours) {
    palette_ = colours;
}

void CSkinColorBtn::enableOtherButton(const QString& label) {
    otherLabel_ = label;
}

void CSkinColorBtn::setColourDialog(ColourDialog dialog) {
    dialog_ = std::move(dialog);
}

ColourPalettePopup* CSkinColorBtn::showPalette() {
    // A pop-up that was closed but not yet deleted may still be stored here; closing it again does
    // no harm.
    if (popup_)
        popup_->close();
    popup_ = new ColourPalettePopup(palette_, columns_, otherLabel_, colour(), this);
    connect(popup_, &ColourPalettePopup::colourPicked, this, &CSkinColorBtn::choose);
    connect(popup_, &ColourPalettePopup::otherRequested, this, &CSkinColorBtn::askOther);
    // The old pop-up can be destroyed after a new one has been stored. Comparing with the captured
    // pointer keeps that late signal from clearing the new one.
    connect(popup_, &QObject::destroyed, this, [this, opened = popup_] {
        if (popup_ == opened)
            popup_ = nullptr;
        update(); // the button repaints once the pop-up is gone
    });
    popup_->adjustSize();
    // A pop-up is a window of its own, so the button's bottom left corner has to be given in
    // screen coordinates.
    popup_->move(mapToGlobal(QPoint(0, height())));
    popup_->show();
    return popup_;
}

void CSkinColorBtn::choose(const QColor& colour) {
    setColour(colour);
    emit colourChosen(colour);
}

void CSkinColorBtn::askOther() {
    // Calling an empty std::function would throw, so without a dialog the request is dropped.
    if (!dialog_)
        return;
    // A custom dialog may return an invalid colour instead of nothing; both leave the current
    // colour unchanged and emit no signal.
    if (const std::optional<QColor> chosen = dialog_(colour(), this); chosen && chosen->isValid())
        choose(*chosen);
    update();
}

void CSkinColorBtn::keyPressEvent(QKeyEvent* event) {
    if (!clickOnEnter(*this, *event))
        QAbstractButton::keyPressEvent(event);
}

void CSkinColorBtn::focusOutEvent(QFocusEvent* event) {
    // Losing the focus drops any half-made press and highlight at once.
    setDown(false);
    hover_ = false;
    QAbstractButton::focusOutEvent(event);
    repaint();
}

void CSkinColorBtn::enterEvent(QEnterEvent* event) {
    hover_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void CSkinColorBtn::leaveEvent(QEvent* event) {
    hover_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void CSkinColorBtn::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF outer = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QColor border = !isEnabled()           ? QColor(70, 74, 84)
                          : (hover_ || isDown()) ? QColor(0, 166, 255)
                                                 : QColor(88, 96, 112);
    painter.setPen(QPen(border, 1));
    painter.setBrush(isDown() ? QColor(20, 23, 29) : QColor(30, 34, 42));
    painter.drawRoundedRect(outer, 4, 4);

    // Swatch on the left, a drop-down arrow on the right.
    const qreal arrowWidth = std::min<qreal>(14.0, width() / 3.0);
    QRectF swatch = outer.adjusted(4, 4, -4 - arrowWidth, -4);
    QColor fill = colour();
    if (!isEnabled())
        fill = QColor::fromHsv(fill.hsvHue(), fill.hsvSaturation() / 3, fill.value() / 2);
    painter.setPen(QPen(QColor(0, 0, 0, 120), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(swatch, 2, 2);

    const QPointF c(outer.right() - 2 - arrowWidth / 2, outer.center().y());
    QPainterPath arrow;
    arrow.moveTo(c + QPointF(-3.5, -1.5));
    arrow.lineTo(c + QPointF(3.5, -1.5));
    arrow.lineTo(c + QPointF(0, 2.5));
    arrow.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(isEnabled() ? QColor(220, 224, 232) : QColor(100, 104, 112));
    painter.drawPath(arrow);

    if (hasFocus())
        drawFocusRing(painter, rect(), 4.0);
}

} // namespace qv71t::ui
