#include "ui/main/device_session.h"

namespace qv71t::ui {

DeviceSession::DeviceSession(std::unique_ptr<device::HidBackend> backend, TextLookup texts,
                             device::MonitorOptions options)
    : backend_(std::move(backend)), commandDevice_(*backend_), protocol_(commandDevice_, state_),
      monitor_(*backend_, commandDevice_, protocol_, state_, bridge_, bridge_, std::move(texts),
               options),
      listener_(*backend_, state_, bridge_) {}

DeviceSession::~DeviceSession() {
    stop();
}

void DeviceSession::start() {
    listener_.start();
    monitor_.start();
}

void DeviceSession::stop() {
    bridge_.requestStop();
    monitor_.stop();
    listener_.stop();
}

} // namespace qv71t::ui
