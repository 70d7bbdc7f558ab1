/*
 * Keeps one hook slot per exit step and runs the slots by index. The order of the ExitStep
 * enumerators is therefore the shutdown order, and kExitStepCount must equal their number.
 */
#include "app/exit_sequence.h"

#include "app/app_log.h"

namespace qv71t::app {

std::string_view exitStepName(ExitStep step) {
    switch (step) {
    case ExitStep::HideMainWindow:
        return "hide main window";
    case ExitStep::CloseDialogs:
        return "close dialogs";
    case ExitStep::ReleaseInstance:
        return "release instance";
    case ExitStep::StopMacroRecording:
        return "stop macro recording";
    case ExitStep::CloseNamedEvents:
        return "close named events";
    case ExitStep::RemoveTrayIcon:
        return "remove tray icon";
    case ExitStep::EmptyPlaybackQueue:
        return "empty playback queue";
    case ExitStep::StopDeviceThreads:
        return "stop device threads";
    case ExitStep::FreeConfiguration:
        return "free configuration";
    case ExitStep::CloseDriverChannel:
        return "close driver channel";
    case ExitStep::EndMainDialog:
        return "end main dialog";
    }
    // Reached only by a value outside the enumeration.
    return "unknown";
}

void ExitSequence::setHook(ExitStep step, Hook hook) {
    hooks_[static_cast<std::size_t>(step)] = std::move(hook);
}

void ExitSequence::requestExit() {
    if (started_) {
        return;
    }
    // Set before the first hook runs, so a hook that leads back here returns at once instead of
    // starting the steps again. It is not reset.
    started_ = true;
    for (std::size_t i = 0; i < hooks_.size(); ++i) {
        const auto step = static_cast<ExitStep>(i);
        qCInfo(lcApp).noquote() << "exit step:"
                                << QString::fromUtf8(
                                       exitStepName(step).data(),
                                       static_cast<qsizetype>(exitStepName(step).size()));
        // Calling an empty std::function throws, so a step without a hook is only logged.
        if (hooks_[i]) {
            hooks_[i]();
        }
    }
}

} // namespace qv71t::app
