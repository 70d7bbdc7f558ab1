/*
 * Wires the device parts together over one backend and one connection state. Members are
 * initialised in declaration order, so backend_ and state_ must stay declared ahead of the parts
 * that take references to them.
 */
#include "device/keyboard_link.h"

namespace qv71t::device {

KeyboardLink::KeyboardLink(std::unique_ptr<HidBackend> backend, DeviceEvents& events,
                           UserPrompt& prompt, TextLookup texts, MonitorOptions options)
    : backend_(std::move(backend)), commandDevice_(*backend_), protocol_(commandDevice_, state_),
      monitor_(*backend_, commandDevice_, protocol_, state_, events, prompt, std::move(texts),
               options),
      listener_(*backend_, state_, events) {}

KeyboardLink::~KeyboardLink() {
    // Also runs after an explicit stop(), so every step there has to bear a second call.
    stop();
}

void KeyboardLink::start() {
    listener_.start();
    monitor_.start();
}

void KeyboardLink::stop() {
    monitor_.stop();
    listener_.stop();
    commandDevice_.close();
}

} // namespace qv71t::device
