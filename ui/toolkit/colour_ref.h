// Colours and text formats as the skin files and dialogs give them.
//
// Dialogs hand over colours as 0x00BBGGRR numbers and text layouts as the
// classic DT_* flag numbers (37 = centred single line, 36 = left, vertically
// centred); these helpers turn them into Qt's forms.
#pragma once

#include <QColor>
#include <QtGlobal>

namespace qv71t::ui {

// 0x00BBGGRR -> QColor.
constexpr QColor colourFromRef(quint32 ref) {
    return QColor(static_cast<int>(ref & 0xFFu), static_cast<int>((ref >> 8) & 0xFFu),
                  static_cast<int>((ref >> 16) & 0xFFu));
}

// QColor -> 0x00BBGGRR.
inline quint32 colourToRef(const QColor& colour) {
    return static_cast<quint32>(colour.red()) | (static_cast<quint32>(colour.green()) << 8) |
           (static_cast<quint32>(colour.blue()) << 16);
}

// Text format flags (the DT_* numbers).
inline constexpr int kTextCenter = 0x01;
inline constexpr int kTextRight = 0x02;
inline constexpr int kTextVCenter = 0x04;
inline constexpr int kTextBottom = 0x08;
inline constexpr int kTextWordBreak = 0x10;
inline constexpr int kTextSingleLine = 0x20;
inline constexpr int kTextDefaultFormat = kTextCenter | kTextVCenter | kTextSingleLine; // 37

// Qt alignment and text flags for a DT_* format.
int qtTextFlags(int textFormat);

} // namespace qv71t::ui
