// The process-wide record of the application shell. Other subsystems add
// their own fields as they need them.
#pragma once

#include <atomic>

namespace qv71t::app {

struct AppState {
    // The connection monitor's flag: 1 once the automatic first showing of
    // the main window has happened or is not wanted ("/Start"). Goes from 0
    // to 1 once; written by start-up and the monitor thread.
    std::atomic<int> autoOpenDone{0};
};

} // namespace qv71t::app
