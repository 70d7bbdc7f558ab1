// How the lighting panel's pieces make their controls: hidden children of the
// host window named after their layout entries, captions in one font and
// colour, fields in one style.
#pragma once

#include "model/lighting/lighting_config.h"
#include "ui/toolkit/color_static.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace qv71t::ui::lighting_widgets {

inline constexpr int kCaptionPixels = 13;
inline constexpr int kPaletteColumns = 10;

inline QColor toQColor(model::Rgb c) {
    return QColor(c.red, c.green, c.blue);
}
// The components of a QColor lie in 0-255, so the casts lose nothing; alpha is dropped.
inline model::Rgb toRgb(const QColor& c) {
    return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
            static_cast<std::uint8_t>(c.blue())};
}

// The host owns the widget, so the returned pointer must not outlive it. T needs a constructor
// taking the parent widget. Widgets start hidden, so a control appears only once some code shows
// it.
template <class T> T* make(QWidget& host, const char* name) {
    auto* widget = new T(&host);
    widget->setObjectName(QString::fromLatin1(name));
    widget->hide();
    return widget;
}

// Sets the common look; callers that want another colour, as the two notes do, set it afterwards.
inline ColorStatic* makeCaption(QWidget& host, const char* name) {
    auto* caption = make<ColorStatic>(host, name);
    caption->setFontHeight(kCaptionPixels);
    caption->setTextColour(QColor(0xC8, 0xCE, 0xD8));
    return caption;
}

// Built on first use and then shared, so callers get a reference to one string. The rule with
// qproperty-alignment sets the alignment property of the line edits through the style sheet, which
// is why no code centres them. The disabled rule greys the RGB fields while multicolour is on.
inline const QString& fieldStyle() {
    static const QString style = QStringLiteral(
        "QComboBox, QLineEdit { background: #0f1217; color: #e6e9ef; border: 1px solid #3a4150;"
        " border-radius: 4px; padding: 2px 8px; font-size: 13px; }"
        "QComboBox:hover, QLineEdit:hover { border-color: #ff8c1a; }"
        "QComboBox:focus, QLineEdit:focus { border-color: #ff8c1a; }"
        "QComboBox::drop-down { border: none; width: 22px; }"
        "QComboBox::down-arrow { image: none; }"
        "QComboBox QAbstractItemView::item { min-height: 22px; padding: 0 6px; }"
        "QComboBox QAbstractItemView { background: #161a21; color: #e6e9ef;"
        " selection-background-color: #ff8c1a; selection-color: #101317;"
        " border: 1px solid #3a4150; }"
        "QLineEdit { qproperty-alignment: AlignCenter; }"
        "QLineEdit:disabled { color: #5a6170; border-color: #262b35; }");
    return style;
}

} // namespace qv71t::ui::lighting_widgets
