/*
 * Recolours a copy of the current tooltip palette and installs it as the one QToolTip uses.
 */
#include "ui/toolkit/tooltip_colours.h"

#include <QColor>
#include <QToolTip>

namespace qv71t::ui {

QPalette skinTooltipPalette(const QPalette& base) {
    QPalette palette = base;
    const QColor panel(0x23, 0x27, 0x30);
    const QColor text(0xf0, 0xf2, 0xf6);
    const QColor frame(0x4a, 0x51, 0x60);
    // The Disabled group keeps the colours of `base`.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::ToolTipBase, panel);
        palette.setColor(group, QPalette::ToolTipText, text);
        // The Window roles get the same pair as the ToolTip roles, so a style painting with either
        // shows the same colours.
        palette.setColor(group, QPalette::Window, panel);
        palette.setColor(group, QPalette::WindowText, text);
        // The frame the styles draw around a tooltip.
        palette.setColor(group, QPalette::Dark, frame);
        palette.setColor(group, QPalette::Shadow, frame);
    }
    return palette;
}

void useSkinTooltipColours() {
    QToolTip::setPalette(skinTooltipPalette(QToolTip::palette()));
}

} // namespace qv71t::ui
