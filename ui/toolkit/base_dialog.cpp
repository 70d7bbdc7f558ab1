#include "ui/toolkit/base_dialog.h"

#include "ui/toolkit/color_static.h"
#include "ui/toolkit/png_button.h"
#include "ui/toolkit/skin_picture.h"
#include "ui/toolkit/skin_picture_scale.h"
#include "ui/toolkit/window_placement.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace qv71t::ui {

namespace {
const QString kScreenSection = QStringLiteral("SCREEN");
}

CPngButton* addSkinButton(QWidget& dialog, const QString& layoutKey) {
    auto* button = new CPngButton(&dialog);
    button->setObjectName(layoutKey);
    return button;
}

ColorStatic* addSkinCaption(QWidget& dialog, const QString& layoutKey, const QColor& colour) {
    auto* caption = new ColorStatic(&dialog);
    caption->setObjectName(layoutKey);
    caption->setTextColour(colour);
    return caption;
}

CBaseDialog::CBaseDialog(QWidget* parent, QString skinIniPath, QString skinDir)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), skinIniPath_(std::move(skinIniPath)),
      skinDir_(std::move(skinDir)), platformName_(QGuiApplication::platformName()) {
    // The face covers the whole client area: nothing is erased first.
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CBaseDialog::~CBaseDialog() = default;

std::optional<ButtonImages> CBaseDialog::loadButtonSet(const QString& set) const {
    ButtonImages images;
    auto load = [&](const char* suffix) {
        return loadPictureForRatio(joinSkinPath(skinDir_, set + QLatin1String(suffix)),
                                   devicePixelRatioF());
    };
    images.normal = load("_normal.jpg");
    images.over = load("_over.jpg");
    images.down = load("_down.jpg");
    if (images.normal.isNull() || images.over.isNull() || images.down.isNull()) {
        return std::nullopt;
    }
    images.disabled = images.down;
    images.selected = images.down;
    return images;
}

CPngButton* CBaseDialog::makeButton(const QString& layoutKey) {
    CPngButton* button = addSkinButton(*this, layoutKey);
    button->setTextStyle(skinButtonTextStyle());
    return button;
}

void CBaseDialog::orderKeyboardFocus(const std::vector<QWidget*>& order) {
    for (QWidget* control : order) {
        auto* button = qobject_cast<CPngButton*>(control);
        if (button == nullptr)
            continue;
        // A disabled button keeps its place: Tab passes it by until it is enabled.
        if (button->focusPolicy() == Qt::NoFocus)
            button->setFocusPolicy(Qt::StrongFocus);
        if (!button->text().isEmpty())
            button->setAccessibleName(button->text());
    }
    for (std::size_t i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    if (!order.empty() && (focusWidget() == nullptr || !isVisible()))
        order.front()->setFocus(Qt::OtherFocusReason);
}

bool CBaseDialog::initialiseSkin() {
    loadingSkin_ = true;
    skinError_.clear();
    iniFile_.setFile(skinIniPath_);
    const QString mainName =
        iniFile_.getString(kScreenSection, u"Main", QString()).value_or(QString());
    const QString maskName =
        iniFile_.getString(kScreenSection, u"Mask", mainName).value_or(QString());

    QString error;
    // The face for the screen's density (its @2x picture on a scaled screen);
    // the outline comes from the 1x mask, in logical pixels.
    QImage face =
        loadPictureForRatio(joinSkinPath(skinDir_, mainName), devicePixelRatioF(), &error);
    QImage mask =
        face.isNull() ? QImage() : loadPictureFile(joinSkinPath(skinDir_, maskName), &error);
    if (face.isNull() || mask.isNull()) {
        skinError_ = error;
        loadingSkin_ = false;
        return false;
    }
    background_ = std::move(face);

    // The window takes exactly the picture's size and keeps its top-left corner.
    setFixedSize(background_.deviceIndependentSize().toSize());
    // Only the outline is kept of the mask: the picture would cost as much
    // memory as the face.
    outline_ = bitmapToRegion(mask, Qt::white, 0);
    // A mask without any inside pixel leaves the window rectangular.
    if (!outline_.isEmpty())
        setMask(outline_);
    else
        clearMask();
    update();
    loadingSkin_ = false;
    return true;
}

bool CBaseDialog::placesItself() const {
    return programPlacesWindows(platformName_);
}

void CBaseDialog::releaseSkin() {
    background_ = QImage();
}

void CBaseDialog::accept() {
    releaseSkin();
    QDialog::accept();
}

void CBaseDialog::paintEvent(QPaintEvent*) {
    if (background_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), background_);
}

void CBaseDialog::mousePressEvent(QMouseEvent* event) {
    // Only presses on the dialog itself arrive here: controls take their own.
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    QWindow* handle = window()->windowHandle();
    if (handle && handle->startSystemMove()) {
        event->accept();
        return;
    }
    manualDrag_ = true;
    dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void CBaseDialog::mouseMoveEvent(QMouseEvent* event) {
    if (manualDrag_ && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPosition().toPoint() - dragOffset_);
        event->accept();
        return;
    }
    QDialog::mouseMoveEvent(event);
}

void CBaseDialog::mouseReleaseEvent(QMouseEvent* event) {
    if (manualDrag_ && event->button() == Qt::LeftButton) {
        manualDrag_ = false;
        event->accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

} // namespace qv71t::ui
