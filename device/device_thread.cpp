/*
 * Runs one worker body at a time; stop() raises the stop request before interrupting, so a worker
 * whose exchange ends early can see it.
 */
#include "device/device_thread.h"

namespace qv71t::device {

void DeviceThread::start(std::function<void()> body) {
    if (thread_.joinable()) {
        return;
    }
    wait_.watchChanges();
    thread_ = std::thread(std::move(body));
}

void DeviceThread::stop(const std::function<void()>& interrupt) {
    wait_.requestStop();
    if (thread_.joinable()) {
        if (interrupt) {
            interrupt();
        }
        thread_.join();
    }
}

} // namespace qv71t::device
