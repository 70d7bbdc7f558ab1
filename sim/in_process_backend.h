// device::HidBackend over simulated keyboards in the same process, for tests
// and benchmarks that want the real HID code paths without sockets.
//
// Each keyboard shows up to two interfaces (see sim_interfaces.h). Paths look
// like "sim#vid_0c45&pid_7903&mi_01&col01#0/command". A path is present while
// its keyboard is plugged. Connections opened before an unplug fail with Gone
// for good, as a hidraw node does; a replug needs a new open.
#pragma once

#include "device/hid_backend.h"
#include "sim/sim_interfaces.h"
#include "sim/sim_keyboard.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv71t::sim {

class InProcessBackend : public device::HidBackend {
public:
    // The keyboards must outlive the backend and every connection it opened.
    explicit InProcessBackend(SimKeyboard& keyboard);
    explicit InProcessBackend(std::vector<SimKeyboard*> keyboards);

    std::optional<std::vector<std::string>> enumeratePaths() override;
    std::unique_ptr<device::HidConnection> open(const std::string& path,
                                                const device::OpenMode& mode) override;
    bool isPresent(const std::string& path) override;

    // The path of one interface of keyboard `index` (whether present or not).
    std::string pathOf(std::size_t index, SimInterface which) const;
    std::string commandPath() const { return pathOf(0, SimInterface::Command); }
    std::string notificationPath() const { return pathOf(0, SimInterface::Notification); }

    // Makes enumeratePaths() fail, as a broken system listing would.
    void setEnumerationFails(bool fails);

private:
    struct Target {
        SimKeyboard* keyboard = nullptr;
        SimInterface which = SimInterface::Command;
    };
    std::optional<Target> resolve(const std::string& path) const;
    bool exposes(const SimKeyboard& keyboard, SimInterface which) const;

    const std::vector<SimKeyboard*> keyboards_;
    std::atomic<bool> enumerationFails_{false};
};

} // namespace qv71t::sim
