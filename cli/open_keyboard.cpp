/*
 * Opens the keyboard for one command: builds the device graph, takes the turn, scans once, then
 * checks the outcome. Each failure fills `why` and returns null, which also destroys the
 * half-opened object and so ends its turn.
 */
#include "cli/open_keyboard.h"

namespace qv71t::cli {

OpenKeyboard::OpenKeyboard(std::unique_ptr<device::HidBackend> backend, const TextLookup& texts)
    : link_(std::move(backend), events_, prompt_, texts) {}

// The wait is rounded up to whole seconds: 1500 ms gives (1500 + 999) / 1000 = 2.
std::string busyMessage(const device::CommandProtocol& protocol) {
    return "the keyboard is busy: another program kept it for " +
           std::to_string((protocol.turnWaitMs() + 999) / 1000) +
           " s; nothing was sent (try again when it is done)";
}

std::unique_ptr<OpenKeyboard> OpenKeyboard::open(std::unique_ptr<device::HidBackend> backend,
                                                 const TextLookup& texts, std::string& why,
                                                 std::function<void()> onBusy) {
    if (!backend) {
        why = "no HID interfaces can be listed on this system";
        return nullptr;
    }
    std::unique_ptr<OpenKeyboard> keyboard(new OpenKeyboard(std::move(backend), texts));
    device::CommandProtocol& protocol = keyboard->protocol();
    // Set before the scan, since the wait can begin at its first read.
    protocol.setBusyNotice(std::move(onBusy));
    // Taken before the connection's first read, which takes the keyboard.
    keyboard->turn_ = protocol.takeTurn();
    if (!keyboard->link_.monitor().scan()) {
        why = "the HID interfaces could not be listed";
        return nullptr;
    }
    if (keyboard->state().deviceConnected.load() == 0) {
        why = "no QV71T keyboard found";
        return nullptr;
    }
    // Asked only after the scan, because the turn learns there whether the keyboard was free.
    if (keyboard->turn_.status() == device::STATUS_BUSY) {
        why = busyMessage(protocol);
        return nullptr;
    }
    return keyboard;
}

} // namespace qv71t::cli
