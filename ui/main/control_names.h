// The accessible names and tooltips of the main window's controls that show
// only a picture, in the language in force: what a screen reader says for
// each and what the mouse is told. The parts' controls (the lighting panel)
// are named here too, found by their layout keys, so that one table holds
// every name; a control with a caption beside it is named by that caption.
#pragma once

class QWidget;

namespace qv71t::settings {
class TextTable;
}

namespace qv71t::ui {

// Names every control of `window` that the table knows and that exists.
void nameControls(QWidget& window, const settings::TextTable& texts);

} // namespace qv71t::ui
