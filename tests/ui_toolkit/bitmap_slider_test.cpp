/*
 * Drives a slider with synthetic mouse, key and wheel events and checks its value together with
 * the sliderMoved signals it sends. The fixture sets a picture 250 pixels wide and a range of 0 to
 * 24, so one step is a little over 10 pixels. A signal spy lives as long as the slider, so its
 * counts add up over a test unless cleared.
 */
#include "test_images.h"
#include "ui/toolkit/bitmap_slider.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace qv71t::ui {
namespace {

class BitmapSliderTest : public ::testing::Test {
protected:
    CBitmapSlider slider;
    // Declared after the slider because it connects to it on construction.
    QSignalSpy moved{&slider, &CBitmapSlider::sliderMoved};

    void SetUp() override {
        slider.setControlId(1178);
        slider.setPicture(testing::solidImage(250, 20, Qt::darkGray));
        slider.setRange(0, 24);
        slider.setPage(10);
    }

    void mouse(QEvent::Type type, int x, Qt::MouseButtons held) {
        const QPointF local(x, 5);
        // `held` is the button state after the event, which is why releases pass NoButton.
        QMouseEvent event(type, local, slider.mapToGlobal(local), Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(&slider, &event);
    }

    void key(int k) {
        QKeyEvent event(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&slider, &event);
    }

    void wheel(int delta) {
        // The movement goes in as angle delta, where 120 is one notch of a usual wheel; the pixel
        // delta stays empty.
        QWheelEvent event(QPointF(5, 5), slider.mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&slider, &event);
    }
};

TEST_F(BitmapSliderTest, TakesThePictureSize) {
    EXPECT_EQ(slider.size(), QSize(250, 20));
}

TEST_F(BitmapSliderTest, ClickMapsTheMouseToAValueTenPixelsAhead) {
    mouse(QEvent::MouseButtonPress, 115, Qt::LeftButton);
    EXPECT_EQ(slider.value(), 12); // (115 + 10) / 250 * 24
    ASSERT_EQ(moved.count(), 1);
    EXPECT_EQ(moved.at(0).at(0).toInt(), 1178);
    EXPECT_EQ(moved.at(0).at(1).toInt(), 12);
    EXPECT_TRUE(slider.focusShown());

    mouse(QEvent::MouseMove, 300, Qt::LeftButton); // dragging past the end clamps
    EXPECT_EQ(slider.value(), 24);
    mouse(QEvent::MouseButtonRelease, 300, Qt::NoButton);
    // Press, move and release give one signal each.
    EXPECT_EQ(moved.count(), 3);                // release always notifies
    mouse(QEvent::MouseMove, 10, Qt::NoButton); // no longer dragging
    EXPECT_EQ(slider.value(), 24);
}

TEST_F(BitmapSliderTest, KeysMoveByOnePageOrToTheEnds) {
    struct Case {
        int start;
        int key;
        int expected;
    };
    // Page steps are 10 and stop at the ends: 20 + 10 gives 24, and 5 - 10 gives 0.
    const Case cases[] = {
        {20, Qt::Key_PageDown, 24}, {20, Qt::Key_PageUp, 10}, {5, Qt::Key_PageUp, 0},
        {7, Qt::Key_End, 24},       {7, Qt::Key_Home, 0},     {7, Qt::Key_Right, 8},
        {7, Qt::Key_Down, 8},       {7, Qt::Key_Left, 6},     {0, Qt::Key_Up, 0},
    };
    for (const Case& c : cases) {
        slider.setValue(c.start);
        // Counted after setValue, so that only the key's own signal is measured.
        const qsizetype before = moved.count();
        key(c.key);
        EXPECT_EQ(slider.value(), c.expected) << "start " << c.start << " key " << c.key;
        // The case of Key_Up at 0 changes nothing and still has to notify.
        EXPECT_EQ(moved.count(), before + 1);
    }
}

TEST_F(BitmapSliderTest, WheelWorksOnlyAfterAClickAndUpLowersTheValue) {
    slider.setValue(10);
    wheel(-120);
    EXPECT_EQ(slider.value(), 10);
    mouse(QEvent::MouseButtonPress, 95, Qt::LeftButton); // value (95+10)*24/250 = 10
    mouse(QEvent::MouseButtonRelease, 95, Qt::NoButton);
    ASSERT_EQ(slider.value(), 10);
    wheel(120);
    EXPECT_EQ(slider.value(), 9);
    wheel(-120);
    wheel(-120);
    EXPECT_EQ(slider.value(), 11);
    wheel(60); // half a notch waits for the other half
    EXPECT_EQ(slider.value(), 11);
    // The two halves add up to 60 + 60 = 120, one notch up, so 11 becomes 10.
    wheel(60);
    EXPECT_EQ(slider.value(), 10);
}

TEST_F(BitmapSliderTest, DisabledSliderIgnoresMouseAndKeys) {
    slider.setValue(3);
    slider.setEnabled(false);
    mouse(QEvent::MouseButtonPress, 200, Qt::LeftButton);
    key(Qt::Key_End);
    EXPECT_EQ(slider.value(), 3);
    // The count of 0 also covers the setValue above: setting a value from code sends no signal.
    EXPECT_EQ(moved.count(), 0);
}

TEST_F(BitmapSliderTest, ADragEndsAtTheReleaseOrWhenTheSliderIsDisabled) {
    for (const bool disable : {false, true}) {
        SCOPED_TRACE(disable ? "disabled during the drag" : "released");
        slider.setEnabled(true);
        // The spy is shared by both passes, so the counts start afresh in each.
        moved.clear();
        EXPECT_FALSE(slider.dragging());
        mouse(QEvent::MouseButtonPress, 95, Qt::LeftButton);
        EXPECT_TRUE(slider.dragging());
        mouse(QEvent::MouseMove, 115, Qt::LeftButton);
        EXPECT_TRUE(slider.dragging());
        ASSERT_EQ(moved.count(), 2);
        if (disable)
            slider.setEnabled(false); // e.g. the lighting view went away under the mouse
        else
            mouse(QEvent::MouseButtonRelease, 115, Qt::NoButton);
        EXPECT_FALSE(slider.dragging());
        ASSERT_EQ(moved.count(), 3); // the drag's end is announced
        // The final signal carries the value of the last move, (115 + 10) * 24 / 250 = 12.
        EXPECT_EQ(moved.at(2).at(1).toInt(), 12);
        mouse(QEvent::MouseButtonRelease, 115, Qt::NoButton); // no drag: nothing more
        EXPECT_EQ(moved.count(), 3);
    }
}

TEST_F(BitmapSliderTest, SetValueClampsToTheRange) {
    slider.setValue(99);
    EXPECT_EQ(slider.value(), 24);
    slider.setValue(-4);
    EXPECT_EQ(slider.value(), 0);
    // 12 / 24 of 250 pixels is 125, without the ten-pixel lead that mouse clicks get.
    EXPECT_EQ(slider.positionFromValue(12), 125);
}

} // namespace
} // namespace qv71t::ui
