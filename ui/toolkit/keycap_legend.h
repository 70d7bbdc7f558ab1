// Legends on the keycaps of the keyboard picture. The skin's pictures carry
// blank keycaps; the key view draws each key's legend on top at run time, in
// the layout the user types with, as vector text that is sharp at any scale.
// The skin generator draws its caps around the same face rectangle.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>

namespace qv71t::ui {

// What one cap prints. A single symbol or name sits in the middle; a key with
// two symbols shows `shifted` top left over `main` bottom left; `altGr` goes
// bottom right.
struct KeycapText {
    QString main;
    QString shifted;
    QString altGr;

    bool operator==(const KeycapText&) const = default;
};

// The cap's top face inside the picture cell of a key (the cell is the key's
// place less its last row and column); a pressed cap sits lower.
QRectF keycapFace(const QRectF& cell, bool pressed);

// The fonts `text` fits the cap in `cell` with: worked out once per key and
// kept, since the lighting view repaints every key many times a second.
struct KeycapFonts {
    QFont main;
    QFont shifted;
    QFont altGr;
};
KeycapFonts fitKeycapText(const QRectF& cell, const KeycapText& text, const QString& fontFamily);

// Draws `text` on the face of the cap in `cell` with the skin's key font.
void drawKeycapText(QPainter& painter, const QRectF& cell, const KeycapText& text,
                    const KeycapFonts& fonts, const QColor& colour, bool pressed);
void drawKeycapText(QPainter& painter, const QRectF& cell, const KeycapText& text,
                    const QColor& colour, const QString& fontFamily, bool pressed);

// The skin's key font when its INI names none.
inline const QString kDefaultKeyFont = QStringLiteral("DejaVu Sans");

} // namespace qv71t::ui

namespace qv71t::ui {

// The main skin's ISO shape: the places of the keys it moves (section
// kIsoSection of the skin INI, by their layout keys), the area its pictures
// cover, and where the tall Enter's narrow lower part begins. Its pictures
// are cut from the window's pictures at that area.
inline const QString kIsoSection = QStringLiteral("BUTTONINFO_ISO");
inline const QString kIsoAreaName = QStringLiteral("ISO_AREA");
inline const QString kIsoEnterLowerName = QStringLiteral("ISO_ENTER_LOWER");
// "main_iso_<state>.jpg" beside "main_<state>.jpg".
inline QString isoPictureName(const QString& windowPictureName) {
    return QString(windowPictureName).replace(QStringLiteral("main_"), QStringLiteral("main_iso_"));
}

} // namespace qv71t::ui
