// The orderly shutdown that every exit command runs (tray "Exit", the close
// button, a "kill" from another copy). A step has at most one hook, set by the
// subsystem that owns what the step releases; steps run in the order below and
// each is logged, also the five that have nothing to release on this system.
#pragma once

#include <array>
#include <functional>
#include <string_view>

namespace qv71t::app {

enum class ExitStep {
    HideMainWindow,
    CloseDialogs,    // about box, profile manager, composite key dialog
    ReleaseInstance, // instance lock and the hand-over channel
    // No hook: closing the key dialog (CloseDialogs) ends a recording, and
    // macros play on the keyboard, not on the host.
    StopMacroRecording,
    CloseNamedEvents,   // no hook: no named events are made on this system
    RemoveTrayIcon,     // and disable the main window
    EmptyPlaybackQueue, // no hook: there is no host-side playback queue
    StopDeviceThreads,  // connection monitor and notification listener stopped and joined
    // No hook: the configuration is freed with the configurator, after the
    // device threads that use it have stopped.
    FreeConfiguration,
    CloseDriverChannel, // no hook: no driver channel; the HID nodes close with the threads
    EndMainDialog,      // release the skin images and end the main dialog
};

inline constexpr std::size_t kExitStepCount = 11;

std::string_view exitStepName(ExitStep step);

class ExitSequence {
public:
    using Hook = std::function<void()>;

    // Replaces the hook of `step`.
    void setHook(ExitStep step, Hook hook);

    // Runs every hook in order, once: later calls (an exit command arriving
    // while the sequence runs, or after it) do nothing.
    void requestExit();

    [[nodiscard]] bool hasStarted() const { return started_; }

private:
    std::array<Hook, kExitStepCount> hooks_{};
    bool started_ = false;
};

} // namespace qv71t::app
