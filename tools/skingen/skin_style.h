// The look of the generated skins: one palette, one set of fonts and the
// drawing primitives every dialog picture is made of.
#pragma once

#include "icons.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRect>
#include <QString>

namespace qv71t::skingen {

namespace colours {
inline const QColor windowBase{15, 17, 22};
inline const QColor windowEdge{44, 50, 62};
inline const QColor panel{22, 26, 33};
inline const QColor card{27, 31, 40};
inline const QColor line{42, 48, 60};
inline const QColor text{214, 218, 226};
inline const QColor textDim{128, 137, 153};
inline const QColor accent{255, 130, 0};    // hover (matches the dialogs' hover text colour)
inline const QColor pressed{255, 155, 4};   // pressed
inline const QColor selected{47, 123, 255}; // selected / active
inline const QColor disabled{70, 75, 86};
inline const QColor marked{19, 194, 155}; // key marked in marking mode
} // namespace colours

// The state a picture shows. `Marked0`/`Marked1` are the two key-marking pictures.
enum class State { Normal, Over, Down, Disabled, Selected, Marked0, Marked1 };

QFont uiFont(int pixelSize, bool bold = false);
QFont cjkFont(int pixelSize, bool bold = false);

// Window background with a subtle vertical gradient and a 1-pixel rim.
void drawWindowFrame(QPainter& p, QSize size, int radius);
// Card (raised panel) and well (recessed field).
void drawCard(QPainter& p, const QRectF& r, int radius = 10);
void drawWell(QPainter& p, const QRectF& r, int radius = 6);
// Section heading drawn on the face: small caps text with an accent bar.
// The accent bar in front of a section heading; the window draws the
// heading's words from its language texts beside it.
void drawHeadingMark(QPainter& p, QPointF at);

// Blank keycap of the keyboard picture: the key view prints the legend of the
// user's layout on it (ui/toolkit/keycap_legend.h).
void drawKeycap(QPainter& p, const QRectF& r, State state);
// The tall ISO Enter: its wide part in `upperCell`, its narrow one in `lowerCell`.
void drawIsoEnterCap(QPainter& p, const QRectF& upperCell, const QRectF& lowerCell, State state);
// Push button face (captions are drawn by the program unless `label` is given).
void drawButton(QPainter& p, const QRectF& r, State state, const QString& label = QString(),
                int radius = 7);
// Square icon button; `icon` names one of the glyphs of icons.h.
void drawIconButton(QPainter& p, const QRectF& r, State state, const QString& icon,
                    bool danger = false);

// Status light with its label (pictures that do not change with the state).
void drawIndicator(QPainter& p, const QRectF& r, const QString& label);

QColor stateTextColour(State state);

} // namespace qv71t::skingen
