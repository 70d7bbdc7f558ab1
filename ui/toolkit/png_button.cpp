#include "ui/toolkit/png_button.h"

#include "ui/toolkit/colour_ref.h"
#include "ui/toolkit/skin_picture.h"
#include "ui/toolkit/skin_picture_scale.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <mutex>

namespace qv71t::ui {

ButtonTextStyle skinButtonTextStyle(int pointSize) {
    ButtonTextStyle style;
    style.on = true;
    style.pointSize = pointSize;
    style.face = QStringLiteral("Arial Unicode MS");
    style.normal = colourFromRef(0xFFFFFF);
    style.over = colourFromRef(0x0082FF);
    style.down = colourFromRef(0x049BFF);
    style.disabled = colourFromRef(0x7F7F7F);
    style.selected = colourFromRef(0xFF6400);
    return style;
}

void installSkinFontSubstitutes() {
    static std::once_flag once;
    std::call_once(once, [] {
        const QStringList fallbacks{QStringLiteral("DejaVu Sans"),
                                    QStringLiteral("WenQuanYi Micro Hei")};
        for (const char* face : {"Arial Unicode MS", "Tahoma Unicode MS", "Verdana Unicode MS",
                                 "Arial", "Tahoma", "Verdana", "MS Shell Dlg"})
            QFont::insertSubstitutions(QString::fromLatin1(face), fallbacks);
    });
}

CPngButton::CPngButton(QWidget* parent) : QAbstractButton(parent) {
    installSkinFontSubstitutes();
    setAttribute(Qt::WA_Hover, false);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

CPngButton::~CPngButton() = default;

void CPngButton::repaintIf(bool redraw) {
    if (redraw)
        repaint();
}

void CPngButton::setImages(int sourceX, int sourceY, const ButtonImages& images, bool redraw) {
    sourceX_ = sourceX;
    sourceY_ = sourceY;
    images_ = images;
    hover_ = false;
    setDown(false);
    repaintIf(redraw);
}

void CPngButton::setStateImages(const ButtonImages& images, bool redraw) {
    images_ = images;
    hover_ = false;
    setDown(false);
    repaintIf(redraw);
}

void CPngButton::setOverride(const QImage& image1, const QImage& image2, bool on, bool choice,
                             bool redraw) {
    altImage1_ = image1;
    altImage2_ = image2;
    overrideOn_ = on;
    overrideChoice_ = choice;
    repaintIf(redraw);
}

void CPngButton::setSelected(bool on, bool redraw) {
    selected_ = on;
    repaintIf(redraw);
}

void CPngButton::setTextStyle(const ButtonTextStyle& style) {
    textStyle_ = style;
    repaint();
}

void CPngButton::setTextMargins(int left, int right, int top, int bottom) {
    marginLeft_ = left;
    marginRight_ = right;
    marginTop_ = top;
    marginBottom_ = bottom;
    repaint();
}

void CPngButton::setRotation(int tenthsOfDegree, bool on) {
    rotation_ = tenthsOfDegree;
    rotatedText_ = on;
    repaint();
}

void CPngButton::setFrame(const QColor& colour, int percent, bool on) {
    frameColour_ = colour;
    framePercent_ = on ? std::min(percent, 100) : percent;
    frameOn_ = on;
    // Queued, not immediate: the lighting preview reframes a hundred keys per
    // step and they should paint together.
    update();
}

void CPngButton::setPngImages(const QString& normal, const QString& over, const QString& down,
                              const QString& other) {
    // A missing or undecodable picture leaves that face undrawn.
    const qreal ratio = devicePixelRatioF();
    pngNormal_ = loadPictureForRatio(normal, ratio);
    pngOver_ = loadPictureForRatio(over, ratio);
    pngDown_ = loadPictureForRatio(down, ratio);
    pngOther_ = loadPictureForRatio(other, ratio);
}

QRegion CPngButton::setPngShape(const QImage& bitmap, bool apply) {
    const QRegion region = bitmapToRegion(bitmap, Qt::white, 0);
    if (apply) {
        pngOn_ = true;
        setMask(region);
    }
    return region;
}

void CPngButton::setTooltip(const QString& text, bool activate) {
    // Nothing to say: no tooltip at all (not the last text, not an empty box).
    if (text.trimmed().isEmpty()) {
        removeTooltip();
        return;
    }
    if (!tooltipTimer_) {
        tooltipTimer_ = new QTimer(this);
        tooltipTimer_->setSingleShot(true);
        tooltipTimer_->setInterval(300);
        connect(tooltipTimer_, &QTimer::timeout, this, &CPngButton::showTooltipNow);
    }
    // A button without a caption is named by its tooltip for assistive
    // technology, unless its owner gave it a name of its own.
    if (this->text().isEmpty() && (accessibleName().isEmpty() || accessibleName() == tooltipText_))
        setAccessibleName(text);
    tooltipText_ = text;
    tooltipActive_ = activate;
    if (!activate)
        tooltipTimer_->stop();
}

void CPngButton::removeTooltip() {
    delete tooltipTimer_;
    tooltipTimer_ = nullptr;
    tooltipActive_ = false;
    tooltipText_.clear();
    if (QToolTip::isVisible())
        QToolTip::hideText();
}

void CPngButton::setDrawCallback(DrawCallback callback) {
    drawCallback_ = std::move(callback);
}

void CPngButton::redraw() {
    repaint();
}

CPngButton::Choice CPngButton::chooseFace() const {
    if (!isEnabled())
        return {Face::Disabled, &images_.disabled, textStyle_.disabled, &pngOther_};
    if (overrideOn_) {
        if (overrideChoice_)
            return {Face::Override2, &altImage2_, textStyle_.normal, &pngNormal_};
        return {Face::Override1, &altImage1_, textStyle_.normal, &pngNormal_};
    }
    if (isDown())
        return {Face::Down, &images_.down, textStyle_.down, &pngDown_};
    if (hover_)
        return {Face::Over, &images_.over, textStyle_.over, &pngOver_};
    if (selected_)
        return {Face::Selected, &images_.selected, textStyle_.selected, &pngOther_};
    return {Face::Normal, &images_.normal, textStyle_.normal, &pngNormal_};
}

void CPngButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const Choice choice = chooseFace();
    if (frameOn_) {
        // A two-pixel outline along the edges; nothing inside, so the dialog's
        // face shows through. Four filled strips cost far less than a stroked
        // rectangle, which the lighting preview draws a hundred times a step.
        const int w = width(), h = height();
        painter.fillRect(0, 0, w, 2, frameColour_);
        painter.fillRect(0, h - 2, w, 2, frameColour_);
        painter.fillRect(0, 2, 2, h - 4, frameColour_);
        painter.fillRect(w - 2, 2, 2, h - 4, frameColour_);
    } else if (pngOn_) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!choice.png->isNull())
            painter.drawImage(QPoint(0, 0), *choice.png);
    } else if (!choice.image->isNull()) {
        // The one-pixel shift is part of the skin format: the pictures are
        // drawn for it. A picture for a denser screen (device pixel ratio
        // above 1) is cut at its own scale and fills the same logical area.
        const qreal scale = choice.image->devicePixelRatio();
        painter.drawImage(QRectF(0, 0, width(), height()), *choice.image,
                          QRectF((sourceX_ - 1) * scale, (sourceY_ - 1) * scale, width() * scale,
                                 height() * scale));
    }
    currentFace_ = choice.face;
    if (textStyle_.on)
        drawText(painter, choice.textColour);
    if (drawCallback_)
        drawCallback_(*this, painter, choice.face == Face::Normal);
    if (focusRing_.shown(*this))
        drawFocusRing(painter, rect());
}

void CPngButton::drawText(QPainter& painter, const QColor& colour) const {
    const QString caption = text().left(259);
    if (caption.isEmpty())
        return;
    QFont font(textStyle_.face);
    font.setPointSize(std::max(1, textStyle_.pointSize));
    font.setWeight(rotatedText_ ? QFont::Black : QFont::Normal);
    painter.setFont(font);
    painter.setPen(colour);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRect area = rect().adjusted(marginLeft_, marginTop_, marginRight_, marginBottom_);
    if (!rotatedText_) {
        painter.drawText(area, qtTextFlags(textStyle_.format), caption);
        return;
    }
    // Rotated text is turned about the centre of the text rectangle, so it
    // stays centred in the button whatever the angle.
    const QFontMetrics metrics(font);
    const QSize size(metrics.horizontalAdvance(caption), metrics.height());
    painter.save();
    painter.translate(QRectF(area).center());
    painter.rotate(-rotation_ / 10.0);
    painter.drawText(QRect(-size.width() / 2, -size.height() / 2, size.width(), size.height()),
                     Qt::AlignCenter, caption);
    painter.restore();
}

void CPngButton::enterEvent(QEnterEvent* event) {
    hover_ = true;
    repaint();
    if (tooltipActive_ && tooltipTimer_ && !tooltipText_.isEmpty())
        tooltipTimer_->start();
    QAbstractButton::enterEvent(event);
}

void CPngButton::leaveEvent(QEvent* event) {
    hover_ = false;
    if (tooltipTimer_)
        tooltipTimer_->stop();
    repaint();
    QAbstractButton::leaveEvent(event);
}

void CPngButton::showTooltipNow() {
    if (hover_ && tooltipActive_ && !tooltipText_.isEmpty())
        QToolTip::showText(mapToGlobal(QPoint(width() / 2, height())), tooltipText_, this);
}

void CPngButton::mouseDoubleClickEvent(QMouseEvent* event) {
    // Fast clicking counts every click: the second press of a double click is
    // an ordinary press.
    mousePressEvent(event);
}

void CPngButton::keyPressEvent(QKeyEvent* event) {
    if (!clickOnEnter(*this, *event))
        QAbstractButton::keyPressEvent(event);
}

void CPngButton::focusInEvent(QFocusEvent* event) {
    focusRing_.focusIn(*event);
    update();
    QAbstractButton::focusInEvent(event);
}

void CPngButton::focusOutEvent(QFocusEvent* event) {
    update();
    QAbstractButton::focusOutEvent(event);
}

bool CPngButton::event(QEvent* event) {
    // The button shows its own tooltip (300 ms after the mouse rests on it).
    if (event->type() == QEvent::ToolTip) {
        showTooltipNow();
        return true;
    }
    return QAbstractButton::event(event);
}

} // namespace qv71t::ui
