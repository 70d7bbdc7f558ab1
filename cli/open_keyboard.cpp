/*
 * Opens the keyboard with one scan and hands it out only once a device is connected. On each
 * failure `why` gets the reason, and the unique_ptr takes down whatever was built.
 */
#include "cli/open_keyboard.h"

namespace qv71t::cli {

// link_ is handed events_ and prompt_, so it must stay declared after them.
OpenKeyboard::OpenKeyboard(std::unique_ptr<device::HidBackend> backend, const TextLookup& texts)
    : link_(std::move(backend), events_, prompt_, texts) {}

std::unique_ptr<OpenKeyboard> OpenKeyboard::open(std::unique_ptr<device::HidBackend> backend,
                                                 const TextLookup& texts, std::string& why) {
    if (!backend) {
        why = "no HID interfaces can be listed on this system";
        return nullptr;
    }
    // The constructor is private, which rules out make_unique.
    std::unique_ptr<OpenKeyboard> keyboard(new OpenKeyboard(std::move(backend), texts));
    if (!keyboard->link_.monitor().scan()) {
        why = "the HID interfaces could not be listed";
        return nullptr;
    }
    // A successful scan only means that the interfaces could be listed; whether a keyboard was
    // among them shows in the state.
    if (keyboard->state().deviceConnected.load() == 0) {
        why = "no QV71T keyboard found";
        return nullptr;
    }
    return keyboard;
}

} // namespace qv71t::cli
