// Image button of the skinned dialogs.
//
// The button owns no pictures: it cuts its face out of full-window skin
// images (one per state) at its own place, so moving a button in the skin INI
// moves the part of the pictures it shows. It can draw its text on top, show a
// tooltip, draw a coloured frame instead of a picture, or draw stand-alone PNG
// pictures.
#pragma once

#include "ui/toolkit/colour_ref.h"
#include "ui/toolkit/focus_ring.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QRegion>
#include <QString>
#include <functional>

class QTimer;

namespace qv71t::ui {

// The five state images of a button. QImage is implicitly shared, so many
// buttons cutting from the same skin pictures share one decoded copy.
struct ButtonImages {
    QImage normal;
    QImage over;
    QImage down;
    QImage disabled;
    QImage selected;
};

struct ButtonTextStyle {
    bool on = false;
    int pointSize = 8;
    QString face = QStringLiteral("Tahoma Unicode MS");
    QColor normal = Qt::black;
    QColor over = Qt::black;
    QColor down = Qt::black;
    QColor disabled = Qt::gray;
    QColor selected = Qt::black;
    int format = kTextDefaultFormat; // DT_* flags, see colour_ref.h
};

// The captions of the skinned windows' buttons: white in the skin's face,
// centred on one line; orange under the mouse and pressed, blue when
// selected, grey when disabled.
ButtonTextStyle skinButtonTextStyle(int pointSize = 10);

// Maps the face names that the dialogs ask for ("Arial Unicode MS", ...) to
// fonts that exist on the system (DejaVu Sans, WenQuanYi Micro Hei for
// Chinese). Safe to call more than once.
void installSkinFontSubstitutes();

class CPngButton : public QAbstractButton {
    Q_OBJECT
public:
    // Which picture the last paint used.
    enum class Face { None, Normal, Over, Down, Disabled, Selected, Override1, Override2 };
    // Called at the end of every paint with a painter on the button; the bool
    // tells whether the normal image was used.
    using DrawCallback =
        std::function<void(CPngButton& button, QPainter& painter, bool usedNormal)>;

    explicit CPngButton(QWidget* parent = nullptr);
    ~CPngButton() override;

    void setImages(int sourceX, int sourceY, const ButtonImages& images, bool redraw);
    void setStateImages(const ButtonImages& images, bool redraw);
    void setOverride(const QImage& image1, const QImage& image2, bool on, bool choice, bool redraw);
    void setSelected(bool on, bool redraw);
    void setTextStyle(const ButtonTextStyle& style);
    void setTextMargins(int left, int right, int top, int bottom);
    // Angle in tenths of a degree, counter-clockwise.
    void setRotation(int tenthsOfDegree, bool on);
    void setFrame(const QColor& colour, int percent, bool on);
    // Paths of the PNG pictures (files or Qt resources) of PNG mode.
    void setPngImages(const QString& normal, const QString& over, const QString& down,
                      const QString& other);
    // Region of the non-white pixels of `bitmap`; with `apply` turns PNG mode on
    // and clips the button to that region.
    QRegion setPngShape(const QImage& bitmap, bool apply);
    // An empty text does nothing.
    void setTooltip(const QString& text, bool activate);
    void removeTooltip();
    void setDrawCallback(DrawCallback callback);
    void redraw();

    bool isSelected() const { return selected_; }
    bool isHovered() const { return hover_; }
    bool overrideOn() const { return overrideOn_; }
    bool frameOn() const { return frameOn_; }
    QColor frameColour() const { return frameColour_; }
    int framePercent() const { return framePercent_; }
    bool pngOn() const { return pngOn_; }
    int sourceX() const { return sourceX_; }
    int sourceY() const { return sourceY_; }
    Face currentFace() const { return currentFace_; }
    QString tooltipText() const { return tooltipText_; }
    bool tooltipActive() const { return tooltipActive_; }
    const ButtonTextStyle& textStyle() const { return textStyle_; }
    // The keyboard focus ring shows (the focus came from the keyboard).
    bool focusRingShown() const { return focusRing_.shown(*this); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Enter presses the focused button as Space does.
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Choice {
        Face face;
        const QImage* image;
        QColor textColour;
        const QImage* png;
    };
    Choice chooseFace() const;
    void drawText(QPainter& painter, const QColor& colour) const;
    void showTooltipNow();
    void repaintIf(bool redraw);

    ButtonImages images_;
    QImage altImage1_;
    QImage altImage2_;
    bool hover_ = false;
    bool selected_ = false;
    bool overrideOn_ = false;
    bool overrideChoice_ = false;
    int sourceX_ = 0;
    int sourceY_ = 0;
    Face currentFace_ = Face::None;

    ButtonTextStyle textStyle_;
    int marginLeft_ = 0, marginRight_ = 0, marginTop_ = 0, marginBottom_ = 0;
    int rotation_ = 0;
    bool rotatedText_ = false;

    DrawCallback drawCallback_;

    QString tooltipText_;
    bool tooltipActive_ = false;
    QTimer* tooltipTimer_ = nullptr;

    bool frameOn_ = false;
    QColor frameColour_;
    int framePercent_ = 0;

    FocusRingState focusRing_;

    bool pngOn_ = false;
    QImage pngNormal_, pngOver_, pngDown_, pngOther_;
};

} // namespace qv71t::ui
