// The orderly shutdown that every exit command runs (tray "Exit", the close
// button, a "kill" from another copy). Each step has one hook, set by the
// subsystem that owns what the step releases; steps run in the order below.
#pragma once

#include <array>
#include <functional>
#include <string_view>

namespace qv71t::app {

enum class ExitStep {
    HideMainWindow,
    CloseDialogs,       // about box, profile manager, composite key dialog
    ReleaseInstance,    // instance lock and the hand-over channel
    StopMacroRecording, // recording and playback stopped and awaited
    CloseNamedEvents,
    RemoveTrayIcon, // and disable the main window
    EmptyPlaybackQueue,
    StopDeviceThreads, // connection monitor and notification listener stopped and joined
    FreeConfiguration, // under assignmentLock, then applyLock
    CloseDriverChannel,
    EndMainDialog, // release the skin images and end the main dialog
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
