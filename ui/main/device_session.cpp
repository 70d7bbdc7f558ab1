#include "ui/main/device_session.h"

namespace qv71t::ui {

DeviceSession::DeviceSession(std::unique_ptr<device::HidBackend> backend, TextLookup texts,
                             device::MonitorOptions options)
    : link_(std::move(backend), bridge_, bridge_, std::move(texts), options) {
    // Built by the thread that runs the windows, which must never wait on the keyboard.
    link_.protocol().refuseCallsFromThisThread();
}

DeviceSession::~DeviceSession() {
    stop();
}

void DeviceSession::start() {
    link_.start();
}

void DeviceSession::stop() {
    bridge_.requestStop();
    link_.stop();
}

} // namespace qv71t::ui
