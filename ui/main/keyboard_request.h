// What the keyboard asks of the main window through its notifications; the
// device threads deliver them as timer ids (device/device_events.h).
#pragma once

#include "device/device_events.h"

#include <optional>

namespace qv71t::ui {

enum class KeyboardRequest {
    RereadLighting,   // the lighting changed on the keyboard
    LockedState,      // the keyboard entered its locked (fixed) mode
    RereadEverything, // read the whole configuration again, as after a reconnection
};

inline std::optional<KeyboardRequest> keyboardRequestOf(int timerId) {
    switch (timerId) {
    case device::TIMER_LIGHTING_REREAD:
        return KeyboardRequest::RereadLighting;
    case device::TIMER_FIXED_MODE:
        return KeyboardRequest::LockedState;
    case device::TIMER_FULL_REREAD:
        return KeyboardRequest::RereadEverything;
    default:
        return std::nullopt;
    }
}

} // namespace qv71t::ui
