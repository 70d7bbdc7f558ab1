// What the main window's buttons show, compared pixel for pixel with the skin
// pictures they are cut from (decoded here on their own): however the window
// keeps its pictures, every face must stay exactly what the skin draws.
#include "settings/layout_entry.h"
#include "tests/ui_main/main_window_rig.h"
#include "ui/toolkit/keycap_legend.h"

#include <QEnterEvent>
#include <QPainter>

namespace qv71t::ui::test {
namespace {

QImage skinPicture(const char* name) {
    const QImage picture(QStringLiteral(QV71T_TEST_OUTPUT_DIR "/Skins/") +
                         QString::fromLatin1(name));
    EXPECT_FALSE(picture.isNull()) << name;
    return picture;
}

// The part of `picture` a button of `size` shows when cut at `source`: the
// skin format cuts one pixel up and left of the entry's position; outside
// the picture the button shows nothing of it.
QImage expectedFace(const QImage& picture, QPoint source, QSize size) {
    QImage face(size, QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    QPainter painter(&face);
    painter.drawImage(QPoint(0, 0), picture, QRect(source - QPoint(1, 1), size));
    return face;
}

QImage shownFace(CPngButton& button) {
    return button.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Counts the pixels that differ, so that a failure says how much is wrong.
int differingPixels(const QImage& shown, const QImage& expected) {
    if (shown.size() != expected.size())
        return shown.width() * shown.height() + 1;
    int count = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            count += shown.pixel(x, y) != expected.pixel(x, y) ? 1 : 0;
    return count;
}

// The keys print their legend on the face of the picture's blank cap: the
// pixels there are the legend's, every other pixel is the picture's.
bool isKey(const char* layoutKey) {
    const QString key = QString::fromLatin1(layoutKey);
    return key.startsWith(QLatin1String("KEY_")) || key.startsWith(QLatin1String("FUNC_G"));
}

QRect capFace(const CPngButton& button) {
    return keycapFace(QRectF(1, 1, button.width() - 1, button.height() - 1), button.isDown())
        .toAlignedRect();
}

// Pixels that differ outside `face` and inside it.
std::pair<int, int> differingPixelsBesideAndOn(const QImage& shown, const QImage& expected,
                                               const QRect& face) {
    if (shown.size() != expected.size())
        return {shown.width() * shown.height() + 1, 0};
    int beside = 0, on = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != expected.pixel(x, y))
                ++(face.contains(x, y) ? on : beside);
    return {beside, on};
}

void hover(CPngButton& button, bool on) {
    if (on) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), button.mapToGlobal(QPointF(2, 2)));
        QApplication::sendEvent(&button, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&button, &leave);
    }
}

enum class State { Normal, Over, Down, Disabled, Selected };

void putInState(CPngButton& button, State state) {
    hover(button, state == State::Over);
    button.setDown(state == State::Down);
    button.setEnabled(state != State::Disabled);
    button.setSelected(state == State::Selected, true);
}

struct FaceCase {
    const char* layoutKey;
    State state;
    const char* picture;
};

TEST(MainWindowPictures, EveryButtonStateShowsItsSkinPictureExactly) {
    MainWindowRig rig;
    ASSERT_TRUE(rig.configurator->skinLoaded()) << rig.configurator->skinError().toStdString();
    // Keys (105 keys, G-keys, Fn) and the other buttons; buttons with a caption
    // draw text on top and are left out.
    const FaceCase cases[] = {
        {"KEY_01E", State::Normal, "main_normal.jpg"},
        {"KEY_01E", State::Over, "main_over.jpg"},
        {"KEY_01E", State::Down, "main_down.jpg"},
        {"KEY_01E", State::Disabled, "main_normal.jpg"},
        {"KEY_01E", State::Selected, "main_disable.jpg"},
        {"FUNC_G9", State::Over, "main_over.jpg"},
        {"FUNC_G9", State::Selected, "main_disable.jpg"},
        {"KEY_FN", State::Down, "main_down.jpg"},
        {"CONTROL_CLOSE", State::Normal, "main_normal.jpg"},
        {"CONTROL_CLOSE", State::Over, "main_over.jpg"},
        {"CONTROL_CLOSE", State::Down, "main_down.jpg"},
        {"CONTROL_CLOSE", State::Disabled, "main_disable.jpg"},
        {"CONTROL_CLOSE", State::Selected, "main_disable.jpg"},
        {"LOCK_CAPS", State::Normal, "main_normal.jpg"},
    };
    for (const FaceCase& c : cases) {
        CPngButton* button = rig.button(c.layoutKey);
        ASSERT_NE(button, nullptr) << c.layoutKey;
        putInState(*button, c.state);
        const QImage expected = expectedFace(skinPicture(c.picture), button->pos(), button->size());
        if (isKey(c.layoutKey)) {
            const auto [beside, on] =
                differingPixelsBesideAndOn(shownFace(*button), expected, capFace(*button));
            EXPECT_EQ(beside, 0) << c.layoutKey << " state " << static_cast<int>(c.state)
                                 << " from " << c.picture;
            EXPECT_GT(on, 20) << c.layoutKey << " prints no legend";
        } else {
            EXPECT_EQ(differingPixels(shownFace(*button), expected), 0)
                << c.layoutKey << " state " << static_cast<int>(c.state) << " from " << c.picture;
        }
        putInState(*button, State::Normal);
    }
}

TEST(MainWindowPictures, MarkingModeShowsUnmarkedAndMarkedKeysFromTheirPictures) {
    MainWindowRig rig({.keyboard = {.activeProfile = 0}});
    rig.startAndWaitForSync();
    CPngButton* key = rig.button("KEY_01E");
    const QImage unmarked = expectedFace(skinPicture("main_color0.jpg"), key->pos(), key->size());
    const QImage marked = expectedFace(skinPicture("main_color1.jpg"), key->pos(), key->size());
    const QImage normal = expectedFace(skinPicture("main_normal.jpg"), key->pos(), key->size());
    auto isMarked = [&rig] {
        return rig.window().sync().withWorkingConfig(
            [](const model::WorkingConfig& config) { return config.slot(0, 0x1E).mark != 0; });
    };

    auto besideCap = [key](const QImage& expected) {
        return differingPixelsBesideAndOn(shownFace(*key), expected, capFace(*key)).first;
    };
    rig.window().setKeyMarkingMode(true);
    const bool markedAtFirst = isMarked();
    EXPECT_EQ(besideCap(markedAtFirst ? marked : unmarked), 0);
    QTest::mouseClick(key, Qt::LeftButton);
    ASSERT_NE(isMarked(), markedAtFirst);
    EXPECT_EQ(besideCap(markedAtFirst ? unmarked : marked), 0);
    QTest::mouseClick(key, Qt::LeftButton);
    EXPECT_EQ(besideCap(markedAtFirst ? marked : unmarked), 0);

    rig.window().setKeyMarkingMode(false);
    EXPECT_EQ(besideCap(normal), 0);
}

TEST(MainWindowPictures, ArrowsShowTheirPartOfTheArrowPictureAndFollowFlip) {
    MainWindowRig rig;
    const QImage arrows = skinPicture("Arrow.jpg");
    const QString ini = rig.window().iniPath();
    auto expectedArrow = [&](const char* side, const char* source) {
        const settings::LayoutEntry place =
            settings::readLayoutEntry(ini, u"BUTTONINFO", QString::fromLatin1(side));
        const settings::LayoutEntry cut =
            settings::readLayoutEntry(ini, u"BUTTONINFO2", QString::fromLatin1(source));
        return expectedFace(arrows, {cut.x, cut.y}, {place.w, place.h});
    };
    struct ArrowCase {
        const char* layoutKey;
        const char* flip0Source;
        const char* flip1Source;
    };
    const ArrowCase cases[] = {{"LEFT_ARROW", "UP_ARROW_LEFT1", "DOWN_ARROW_LEFT1"},
                               {"RIGHT_ARROW", "UP_ARROW_RIGHT1", "DOWN_ARROW_RIGHT1"}};
    for (const ArrowCase& c : cases) {
        CPngButton* arrow = rig.button(c.layoutKey);
        ASSERT_NE(arrow, nullptr) << c.layoutKey;
        const settings::LayoutEntry place =
            settings::readLayoutEntry(ini, u"BUTTONINFO", QString::fromLatin1(c.layoutKey));
        EXPECT_EQ(arrow->geometry(), QRect(place.x, place.y, place.w, place.h)) << c.layoutKey;
        EXPECT_EQ(differingPixels(shownFace(*arrow), expectedArrow(c.layoutKey, c.flip0Source)), 0)
            << c.layoutKey;
        // The up and down arrows differ, so the check below can fail.
        EXPECT_GT(differingPixels(expectedArrow(c.layoutKey, c.flip0Source),
                                  expectedArrow(c.layoutKey, c.flip1Source)),
                  0);
    }
    QTest::mouseClick(rig.button("FLIP_1"), Qt::LeftButton);
    for (const ArrowCase& c : cases) {
        EXPECT_EQ(differingPixels(shownFace(*rig.button(c.layoutKey)),
                                  expectedArrow(c.layoutKey, c.flip1Source)),
                  0)
            << c.layoutKey;
    }
    // A click on an arrow reaches the window behind it: they are pictures.
    EXPECT_TRUE(rig.button("LEFT_ARROW")->testAttribute(Qt::WA_TransparentForMouseEvents));
}

} // namespace
} // namespace qv71t::ui::test
