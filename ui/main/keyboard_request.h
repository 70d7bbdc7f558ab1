// What the keyboard asks of the main window through its notifications: the
// device threads name it (device/device_events.h), the window acts on it.
#pragma once

#include "device/device_events.h"

namespace qv71t::ui {

using device::KeyboardRequest;

} // namespace qv71t::ui
