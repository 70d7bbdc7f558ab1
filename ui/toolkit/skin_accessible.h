// What assistive technology (screen readers, AT-SPI) is told about the skin's
// custom-painted controls that Qt's own accessibility does not know: the
// bitmap slider is a slider with its value, range and step.
#pragma once

class QAccessibleInterface;
class QObject;
class QString;

namespace qv71t::ui {

// Installs the factory for the skin's controls; safe to call more than once.
void installSkinAccessibility();

// The factory itself: an interface for a skin control, null for any other object.
QAccessibleInterface* skinAccessibleFor(const QString& className, QObject* object);

} // namespace qv71t::ui
