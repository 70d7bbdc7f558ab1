#include "cli/open_keyboard.h"

namespace qv71t::cli {

OpenKeyboard::OpenKeyboard(std::unique_ptr<device::HidBackend> backend, const TextLookup& texts)
    : backend_(std::move(backend)), device_(*backend_), protocol_(device_, state_),
      monitor_(*backend_, device_, protocol_, state_, events_, prompt_, texts) {}

OpenKeyboard::~OpenKeyboard() {
    device_.close();
}

std::unique_ptr<OpenKeyboard> OpenKeyboard::open(std::unique_ptr<device::HidBackend> backend,
                                                 const TextLookup& texts, std::string& why) {
    if (!backend) {
        why = "no HID interfaces can be listed on this system";
        return nullptr;
    }
    std::unique_ptr<OpenKeyboard> keyboard(new OpenKeyboard(std::move(backend), texts));
    if (!keyboard->monitor_.scan()) {
        why = "the HID interfaces could not be listed";
        return nullptr;
    }
    if (keyboard->state_.deviceConnected.load() == 0) {
        why = "no QV71T keyboard found";
        return nullptr;
    }
    return keyboard;
}

} // namespace qv71t::cli
