/*
 * Shows a label that opens an address on a left click or on Enter or Space, and tells the user
 * when that fails. Mouse and keyboard both end in followLink, which passes the address to a
 * replaceable opener and turns its error number into a message. The first mouse move starts the
 * hover state and a timer; the timer ends it once the pointer has left. Colour and underline
 * follow from the hover and visited flags.
 */
#include "ui/toolkit/hyper_link.h"

#include "common/user_prompt.h"
#include "ui/toolkit/colour_ref.h"
#include "ui/toolkit/web_address.h"

#include <QApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace qv71t::ui {

// The numbers index fixed texts; the openers in this file produce only 2 and 31, while a replaced
// opener may return others. An unlisted number is shown itself: 7 gives "Unknown Error (7)
// occurred."
QString hyperlinkErrorReason(int errorCode) {
    switch (errorCode) {
    case 0:
        return QStringLiteral("The operating system is out\nof memory or resources.");
    case 2:
        return QStringLiteral("The specified file was not found.");
    case 3:
        return QStringLiteral("The specified path was not found.");
    case 5:
        return QStringLiteral("The operating system denied\naccess to the specified file.");
    case 8:
        return QStringLiteral("There was not enough memory to complete the operation.");
    case 11:
        return QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
    case 26:
        return QStringLiteral("A sharing violation occurred. ");
    case 27:
        return QStringLiteral("The filename association is\nincomplete or invalid.");
    case 28:
        return QStringLiteral(
            "The DDE transaction could not\nbe completed because the request timed out.");
    case 29:
        return QStringLiteral("The DDE transaction failed.");
    case 30:
        return QStringLiteral(
            "The DDE transaction could not\nbe completed because other DDE transactions\n"
            "were being processed.");
    case 31:
        return QStringLiteral(
            "There is no application associated\nwith the given filename extension.");
    case 32:
        return QStringLiteral("The specified dynamic-link library was not found.");
    default:
        return QStringLiteral("Unknown Error (%1) occurred.").arg(errorCode);
    }
}

QString hyperlinkFailureText(int errorCode) {
    return QStringLiteral("Unable to open hyperlink:\n\n") + hyperlinkErrorReason(errorCode);
}

// Checks what can be told beforehand, so an empty, invalid or missing local target gives 2. The
// desktop call reports no cause when it fails, so 31 stands for any failure there. The 0 beside
// true is not an error: followLink reads the number only when opening failed.
LinkOpenResult openUrlWithDesktop(const QUrl& url) {
    if (url.isEmpty() || !url.isValid())
        return {false, 2};
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
        return {false, 2};
    if (QDesktopServices::openUrl(url))
        return {true, 0};
    return {false, 31};
}

// The default opener. An address that acceptedWebAddress turns down never reaches the desktop, and
// what is opened is the address it returned, not the one passed in.
LinkOpenResult openWebAddressWithDesktop(const QUrl& url) {
    const std::optional<QUrl> accepted = acceptedWebAddress(url.toString());
    if (!accepted)
        return {false, 31};
    return openUrlWithDesktop(*accepted);
}

// The colour numbers hold blue in the high byte: 0xEE0000 is blue 238, 0x8B1A55 is red 85, green
// 26, blue 139, and 0x0000FF is pure red.
CHyperLink::CHyperLink(QWidget* parent)
    : QLabel(parent), linkColour_(colourFromRef(0xEE0000)), visitedColour_(colourFromRef(0x8B1A55)),
      hoverColour_(colourFromRef(0x0000FF)), opener_(&openWebAddressWithDesktop) {
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Room for the focus ring around the words.
    setContentsMargins(4, 3, 4, 3);
    hoverTimer_ = new QTimer(this);
    hoverTimer_->setInterval(100);
    connect(hoverTimer_, &QTimer::timeout, this, &CHyperLink::checkHover);
}

void CHyperLink::setURL(const QString& url) {
    url_ = url;
    setToolTip(url);
    // A caption set earlier stays; the address serves as caption only when there is none.
    if (text().isEmpty())
        setText(url);
    fitSize();
}

void CHyperLink::setColours(const QColor& link, const QColor& visited, const QColor& hover) {
    linkColour_ = link;
    visitedColour_ = visited;
    hoverColour_ = hover;
    update();
}

void CHyperLink::setVisited(bool visited) {
    visited_ = visited;
    update();
}

void CHyperLink::setUnderline(Underline mode) {
    underline_ = mode;
    applyFont();
}

void CHyperLink::setAutoSize(bool on) {
    autoSize_ = on;
    fitSize();
}

void CHyperLink::fitSize() {
    if (autoSize_)
        adjustSize();
}

// The underline is part of the widget's font, so this must run again whenever the mode or
// hovering_ changes.
void CHyperLink::applyFont() {
    QFont f = font();
    f.setUnderline(underline_ == Underline::Always ||
                   (underline_ == Underline::Hover && hovering_));
    setFont(f);
    update();
}

QColor CHyperLink::currentColour() const {
    if (hovering_)
        return hoverColour_;
    return visited_ ? visitedColour_ : linkColour_;
}

void CHyperLink::mouseMoveEvent(QMouseEvent* event) {
    if (!hovering_) {
        hovering_ = true;
        applyFont();
        hoverTimer_->start();
    }
    QLabel::mouseMoveEvent(event);
}

// Runs every 100 ms while hovering and compares the global pointer position with the label, so the
// hover look ends shortly after the pointer leaves.
void CHyperLink::checkHover() {
    if (rect().contains(mapFromGlobal(QCursor::pos())))
        return;
    hovering_ = false;
    hoverTimer_->stop();
    applyFont();
}

void CHyperLink::mouseReleaseEvent(QMouseEvent* event) {
    // Letting the button go outside the label cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        followLink();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

// fromUserInput completes an address written without a scheme. The link counts as visited only
// after a successful opening; an empty opener_ fails with 31. Without a prompt_ the message box
// blocks until the user closes it.
bool CHyperLink::followLink() {
    const LinkOpenResult result =
        opener_ ? opener_(QUrl::fromUserInput(url_)) : LinkOpenResult{false, 31};
    if (result.opened) {
        setVisited(true);
        return true;
    }
    QApplication::beep();
    const QString text = hyperlinkFailureText(result.errorCode);
    if (prompt_)
        prompt_->inform(UserMessage{std::string(), text.toStdString(), false});
    else
        QMessageBox::warning(this, QString(), text);
    return false;
}

void CHyperLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font());
    painter.setPen(currentColour());
    // Drawn here instead of by QLabel to use the state's colour; markup in the text would appear
    // literally.
    painter.drawText(contentsRect(), static_cast<int>(alignment()), text());
    if (focusRing_.shown(*this))
        drawFocusRing(painter, rect());
}

void CHyperLink::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // A held key opens the link once; its repeats are still accepted, so they do not travel on
        // to the parent.
        if (!event->isAutoRepeat())
            followLink();
        event->accept();
        return;
    default:
        QLabel::keyPressEvent(event);
    }
}

void CHyperLink::focusInEvent(QFocusEvent* event) {
    focusRing_.focusIn(*event);
    update();
    QLabel::focusInEvent(event);
}

void CHyperLink::focusOutEvent(QFocusEvent* event) {
    update();
    QLabel::focusOutEvent(event);
}

} // namespace qv71t::ui
