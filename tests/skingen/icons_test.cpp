/*
 * Draws icons in white on a transparent image and compares whole images, pixel by pixel; errors
 * from drawIcon() pass through the helper to the test.
 */
#include "icons.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace qv71t::skingen {
namespace {

QImage drawn(const QString& name) {
    QImage image(32, 32, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels; without the fill, equal icons could compare as
    // different.
    image.fill(Qt::transparent);
    QPainter p(&image);
    drawIcon(p, QRectF(4, 4, 24, 24), name, QColor(255, 255, 255));
    return image;
}

TEST(SkinIcons, EveryGlyphOfTheTableDrawsSomething) {
    // Size and format match those in drawn(), since QImage also compares these and a mismatch
    // would make every icon count as drawn.
    const QImage blank = [] {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        return image;
    }();
    const QStringList names = iconNames();
    ASSERT_GE(names.size(), 30);
    for (const QString& name : names)
        EXPECT_NE(drawn(name), blank) << name.toStdString();
}

TEST(SkinIcons, GlyphsThatShareADrawingLookAlikeAndOthersDiffer) {
    EXPECT_EQ(drawn(QStringLiteral("close")), drawn(QStringLiteral("clear")));
    EXPECT_EQ(drawn(QStringLiteral("folder")), drawn(QStringLiteral("open")));
    EXPECT_NE(drawn(QStringLiteral("up")), drawn(QStringLiteral("down")));
    EXPECT_NE(drawn(QStringLiteral("top")), drawn(QStringLiteral("up")));
}

TEST(SkinIcons, AnUnknownNameIsAnError) {
    // Names match exactly: a capital or a trailing space makes them unknown.
    for (const char* name : {"", "Menu", "no-such-icon", "menu "})
        EXPECT_THROW(drawn(QString::fromLatin1(name)), UnknownIcon) << name;
}

} // namespace
} // namespace qv71t::skingen
