/*
 * Checks a button that shows a piece of a full-window picture for each of its states, the
 * functions that place such buttons from INI entries, and the colours of tooltips. The pictures
 * carry their own coordinates and a tag in their pixels, so a single pixel of the grabbed button
 * tells which picture was used and where it was cut. Tests on the button share a fixture with one
 * button already placed and given its images; placement tests start from a small INI file written
 * for each of them.
 */
#include "test_images.h"
#include "ui/toolkit/placement.h"
#include "ui/toolkit/png_button.h"
#include "ui/toolkit/tooltip_colours.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace qv71t::ui {
namespace {

using testing::coordinateImage;
using testing::solidImage;

// These tags end up in the blue channel of the pictures, while red and green hold x and y. A pixel
// of qRgb(99, 49, kOver) therefore means the hover picture at (99, 49).
constexpr int kNormal = 1, kOver = 2, kDown = 3, kDisabled = 4, kSelected = 5;

ButtonImages taggedImages() {
    // The order of the pictures matters: normal, hover, pressed, disabled, selected.
    return ButtonImages{coordinateImage(300, 200, kNormal), coordinateImage(300, 200, kOver),
                        coordinateImage(300, 200, kDown), coordinateImage(300, 200, kDisabled),
                        coordinateImage(300, 200, kSelected)};
}

QRgb shownPixel(CPngButton& button, QPoint at = {0, 0}) {
    // grab() paints the widget at once, even when it is not on the screen, so the tests need not
    // show a window. The point is relative to the button.
    return button.grab().toImage().pixel(at);
}

void sendEnter(QWidget& widget) {
    // Sent straight to the widget, so hovering does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget.mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(&widget, &enter);
}

void sendLeave(QWidget& widget) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
}

void sendMouse(QWidget& widget, QEvent::Type type) {
    const QPointF local(3, 3);
    // On a release no button is held any more, while the button that caused the event is still the
    // left one.
    QMouseEvent event(type, local, widget.mapToGlobal(local), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

class PngButtonTest : public ::testing::Test {
protected:
    QWidget dialog;
    // The dialog owns the button and deletes it as its parent, so the fixture has no delete. The
    // dialog has to be declared first, since it is used here.
    CPngButton* button = new CPngButton(&dialog);

    void SetUp() override {
        dialog.resize(300, 200);
        button->setGeometry(100, 50, 20, 10);
        // The source position equals the button's position in the dialog, as with a face cut from
        // a picture of the whole window.
        button->setImages(100, 50, taggedImages(), true);
    }
};

TEST_F(PngButtonTest, FaceIsCutOnePixelUpAndLeftOfTheSourcePosition) {
    const QImage face = button->grab().toImage();
    EXPECT_EQ(face.pixel(0, 0), qRgb(99, 49, kNormal));
    // The last pixel confirms that the cut is shifted and not scaled: 99 + 19 = 118 and 49 + 9 =
    // 58.
    EXPECT_EQ(face.pixel(19, 9), qRgb(118, 58, kNormal));
    EXPECT_EQ(button->currentFace(), CPngButton::Face::Normal);
}

TEST_F(PngButtonTest, StatesChooseTheirImagesAndDisabledWinsOverHover) {
    sendEnter(*button);
    EXPECT_TRUE(button->isHovered());
    EXPECT_EQ(shownPixel(*button), qRgb(99, 49, kOver));
    sendLeave(*button);
    EXPECT_EQ(shownPixel(*button), qRgb(99, 49, kNormal));

    button->setSelected(true, true);
    EXPECT_EQ(shownPixel(*button), qRgb(99, 49, kSelected));
    // Pressed is set while the button is still selected, so this shows that the pressed picture
    // goes before the selected one.
    button->setDown(true);
    EXPECT_EQ(shownPixel(*button), qRgb(99, 49, kDown));
    button->setDown(false);

    button->setEnabled(false);
    // The pointer enters after the button was disabled, and the disabled picture has to stay.
    sendEnter(*button);
    EXPECT_EQ(shownPixel(*button), qRgb(99, 49, kDisabled));
    EXPECT_EQ(button->currentFace(), CPngButton::Face::Disabled);
}

TEST_F(PngButtonTest, OverrideShowsTheChosenAlternative) {
    const QImage first = coordinateImage(300, 200, 11);
    const QImage second = coordinateImage(300, 200, 12);
    // The first flag turns the override on and the second picks between the pictures: true takes
    // `second`, false takes `first`. With the override off, the normal picture returns. The cut
    // position stays the same in all three cases.
    button->setOverride(first, second, true, true, true);
    EXPECT_EQ(shownPixel(*button), qRgb(99, 49, 12));
    button->setOverride(first, second, true, false, true);
    EXPECT_EQ(shownPixel(*button), qRgb(99, 49, 11));
    button->setOverride(first, second, false, false, true);
    EXPECT_EQ(shownPixel(*button), qRgb(99, 49, kNormal));
}

TEST_F(PngButtonTest, DoubleClickCountsAsTwoClicks) {
    QSignalSpy clicks(button, &QAbstractButton::clicked);
    sendMouse(*button, QEvent::MouseButtonPress);
    sendMouse(*button, QEvent::MouseButtonRelease);
    // Qt delivers the second press of a double click as this event. It has to act as a press, or
    // the release after it would give no click and the count would stay at 1.
    sendMouse(*button, QEvent::MouseButtonDblClick);
    sendMouse(*button, QEvent::MouseButtonRelease);
    EXPECT_EQ(clicks.count(), 2);
}

TEST_F(PngButtonTest, FrameModeDrawsAnOutlineInsteadOfThePicture) {
    dialog.setStyleSheet(QStringLiteral("background: black"));
    button->setFrame(QColor(255, 0, 0), 250, true);
    // 250 was asked for; the value is limited to 100.
    EXPECT_EQ(button->framePercent(), 100);
    const QImage face = button->grab().toImage();
    EXPECT_EQ(face.pixel(1, 5), qRgb(255, 0, 0));
    // A pixel in the middle of the 20 x 10 button, away from the outline.
    EXPECT_NE(face.pixel(10, 5), qRgb(99 + 10, 49 + 5, kNormal)); // no picture inside
    button->setFrame(QColor(255, 0, 0), 50, false);
    // Turning the frame off brings the picture back: x 99 + 10 = 109, y 49 + 5 = 54.
    EXPECT_EQ(shownPixel(*button, {10, 5}), qRgb(109, 54, kNormal));
}

TEST_F(PngButtonTest, DrawCallbackRunsAfterEachPaintAndTellsWhetherNormalWasUsed) {
    std::vector<bool> calls;
    button->setDrawCallback(
        [&](CPngButton&, QPainter&, bool usedNormal) { calls.push_back(usedNormal); });
    button->grab();
    // A selected button uses the selected picture, so the second call has to report false.
    button->setSelected(true, false);
    button->grab();
    // The size is asserted first because the lines below index into the vector. It also shows that
    // each grab led to exactly one call.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_TRUE(calls[0]);
    EXPECT_FALSE(calls[1]);
}

TEST_F(PngButtonTest, TooltipNeedsTextAndCanBeRemoved) {
    button->setTooltip(QString(), true);
    EXPECT_FALSE(button->tooltipActive());
    button->setTooltip(QStringLiteral("G3"), true);
    EXPECT_EQ(button->tooltipText(), QStringLiteral("G3"));
    EXPECT_TRUE(button->tooltipActive());
    button->removeTooltip();
    EXPECT_FALSE(button->tooltipActive());
    EXPECT_TRUE(button->tooltipText().isEmpty());
    // A key whose text becomes empty (or blank) loses its tooltip instead of
    // keeping the last one or showing an empty box.
    for (const QString& blank : {QString(), QStringLiteral(" \n")}) {
        button->setTooltip(QStringLiteral("A"), true);
        button->setTooltip(blank, true);
        EXPECT_FALSE(button->tooltipActive());
        EXPECT_TRUE(button->tooltipText().isEmpty());
    }
}

TEST_F(PngButtonTest, TextIsDrawnInTheStateColour) {
    // Larger than the fixture's 20 x 10, to leave room for the text. All pictures are plain black,
    // so coloured pixels can come only from the text.
    button->setGeometry(100, 50, 80, 30);
    button->setImages(100, 50,
                      ButtonImages{solidImage(300, 200, Qt::black), solidImage(300, 200, Qt::black),
                                   solidImage(300, 200, Qt::black), solidImage(300, 200, Qt::black),
                                   solidImage(300, 200, Qt::black)},
                      true);
    button->setText(QStringLiteral("MMMM"));
    ButtonTextStyle style;
    style.on = true;
    style.pointSize = 14;
    style.face = QStringLiteral("Arial Unicode MS");
    style.normal = QColor(0, 255, 0);
    style.disabled = QColor(255, 0, 0);
    button->setTextStyle(style);
    auto countOf = [&](QRgb colour) {
        const QImage face = button->grab().toImage();
        int n = 0;
        // Only exact matches count. Smoothed edges of letters blend with the black, so the tests
        // ask for more than 10 pixels and not for a fixed number.
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                n += face.pixel(x, y) == colour;
        return n;
    };
    EXPECT_GT(countOf(qRgb(0, 255, 0)), 10);
    button->setEnabled(false);
    EXPECT_GT(countOf(qRgb(255, 0, 0)), 10);
    button->setRotation(900, true);
    EXPECT_GT(countOf(qRgb(255, 0, 0)), 10); // rotated text still lands inside the button
}

TEST_F(PngButtonTest, PngShapeClipsTheButtonToTheNonWhitePixels) {
    QImage shape = solidImage(20, 10, Qt::white);
    // The black block covers x 5 to 14 and y 2 to 7, hence the region of 10 x 6 at (5, 2).
    for (int y = 2; y < 8; ++y)
        for (int x = 5; x < 15; ++x)
            shape.setPixel(x, y, qRgb(0, 0, 0));
    const QRegion region = button->setPngShape(shape, true);
    EXPECT_TRUE(button->pngOn());
    EXPECT_EQ(region, QRegion(5, 2, 10, 6));
    // The region that is returned is also the one applied, so clicks on the white part do not
    // reach the button.
    EXPECT_EQ(button->mask(), region);
}

// Placement from a skin INI ---------------------------------------------------

class PlacementTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString ini;
    QWidget dialog;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ini = dir.filePath(QStringLiteral("Main.ini"));
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // An entry reads x, y, width, height. HIDDEN and SHOWN differ only in x, 1 against 2, and
        // EXTRA carries a fifth field after the four numbers.
        file.write("[BUTTONINFO]\nKEY_01E=100,50,20,10\nHIDDEN=1,1,40,20\nSHOWN=2,1,40,20\n"
                   "EXTRA=10,20,30,40,anything\n[BUTTONINFO2]\nUP_ARROW_LEFT1=150,60,1,1\n");
        dialog.resize(300, 200);
    }
};

TEST_F(PlacementTest, PlaceButtonSizesAndCutsTheFaceFromTheEntry) {
    CPngButton button(&dialog);
    placeButton(button, ini, u"BUTTONINFO", u"KEY_01E", taggedImages());
    EXPECT_EQ(button.geometry(), QRect(100, 50, 20, 10));
    EXPECT_TRUE(button.isEnabled());
    // Position and cut come from the same entry, with the usual shift of one pixel up and left.
    EXPECT_EQ(shownPixel(button), qRgb(99, 49, kNormal));
}

TEST_F(PlacementTest, ButtonAtOneOneIsDisabledAndAMissingKeyHidesTheButton) {
    CPngButton hidden(&dialog), shown(&dialog), missing(&dialog);
    placeButton(hidden, ini, u"BUTTONINFO", u"HIDDEN", taggedImages());
    placeButton(shown, ini, u"BUTTONINFO", u"SHOWN", taggedImages());
    placeButton(missing, ini, u"BUTTONINFO", u"NOT_THERE", taggedImages());
    EXPECT_EQ(hidden.geometry(), QRect(1, 1, 40, 20));
    EXPECT_FALSE(hidden.isEnabled());
    // SHOWN sits at (2, 1), so a y of 1 alone does not disable a button.
    EXPECT_TRUE(shown.isEnabled());
    // A missing entry acts like 1,1,1,1: the button shrinks to one pixel, and its position
    // disables it by the same rule as HIDDEN.
    EXPECT_EQ(missing.geometry(), QRect(1, 1, 1, 1));
    EXPECT_FALSE(missing.isEnabled());
}

TEST_F(PlacementTest, ControlsArePlacedOrOnlyMoved) {
    QWidget control(&dialog);
    placeControl(control, ini, u"BUTTONINFO", u"EXTRA");
    // The fifth field of the entry is ignored.
    EXPECT_EQ(control.geometry(), QRect(10, 20, 30, 40));
    // A size unlike any entry's, so the check below shows that moveControl takes only the position
    // and keeps 7 x 9.
    control.resize(7, 9);
    moveControl(control, ini, u"BUTTONINFO", u"KEY_01E");
    EXPECT_EQ(control.geometry(), QRect(100, 50, 7, 9));
}

TEST_F(PlacementTest, TwoEntriesPlaceByTheFirstAndCutAtTheSecond) {
    CPngButton arrow(&dialog);
    placeButtonTwoEntries(arrow, ini, u"BUTTONINFO", u"KEY_01E", u"BUTTONINFO2", u"UP_ARROW_LEFT1",
                          coordinateImage(300, 200, 9));
    EXPECT_EQ(arrow.geometry(), QRect(100, 50, 20, 10));
    // The second entry gives only the cut position, (150, 60) less one pixel each way. Its size of
    // 1 x 1 is not used, as the geometry above shows.
    EXPECT_EQ(shownPixel(arrow), qRgb(149, 59, 9));
    arrow.setEnabled(false);
    EXPECT_EQ(shownPixel(arrow), qRgb(149, 59, 9)); // the same image in every state
}

// Relative luminance contrast of two colours (1 to 21).
double contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& c) {
        // Turns an sRGB channel from 0 to 1 into linear light, straight near black and as a power
        // curve above, as the WCAG contrast formula defines it.
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) +
               0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour always goes on top, so the order of the arguments does not matter. White
    // on black gives 1.05 / 0.05 = 21, two equal colours give 1, and the added 0.05 avoids a
    // division by zero for black.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Tooltips are readable and sit dark on the dark face, whatever the desktop's
// own tooltip colours are (here: black on black).
TEST(TooltipColours, ReadableOnTheDarkFace) {
    QPalette desktop;
    // Black on black has a contrast of 1, so desktop colours taken over unchanged would fail the
    // check below.
    desktop.setColor(QPalette::ToolTipBase, Qt::black);
    desktop.setColor(QPalette::ToolTipText, Qt::black);
    const QPalette skin = skinTooltipPalette(desktop);
    // 7 to 1 is the stricter of the WCAG levels for normal text.
    EXPECT_GE(contrast(skin.color(QPalette::ToolTipText), skin.color(QPalette::ToolTipBase)), 7.0);
    // Contrast alone would also accept dark text on a light box, so the base is checked to be dark
    // as well.
    EXPECT_LT(skin.color(QPalette::ToolTipBase).lightnessF(), 0.3);
}

} // namespace
} // namespace qv71t::ui
