// The keyboard, found and opened once for one command.
//
// The same connection monitor as the configurator's does the matching (ids in
// the path, the ids the interface reports, the command collection) and the
// connection work (default key matrix, macro capacity); the command-line tool
// runs one scan instead of its thread, so it never waits for an absent keyboard.
#pragma once

#include "cli/cli_prompt.h"
#include "common/text_lookup.h"
#include "device/command_protocol.h"
#include "device/connection_monitor.h"
#include "device/connection_state.h"
#include "device/device_events.h"
#include "device/hid_backend.h"
#include "device/hid_device.h"

#include <cstdint>
#include <memory>
#include <string>

namespace qv71t::cli {

class OpenKeyboard {
public:
    // nullptr with the reason in `why` when no keyboard is attached (or the
    // interface list cannot be read).
    static std::unique_ptr<OpenKeyboard> open(std::unique_ptr<device::HidBackend> backend,
                                              const TextLookup& texts, std::string& why);
    ~OpenKeyboard();
    OpenKeyboard(const OpenKeyboard&) = delete;
    OpenKeyboard& operator=(const OpenKeyboard&) = delete;

    device::CommandProtocol& protocol() { return protocol_; }
    device::ConnectionState& state() { return state_; }
    std::uint16_t vendorId() const { return device_.vendorId(); }
    std::uint16_t productId() const { return device_.productId(); }
    // Messages the core produced (e.g. "EXTRA_MACRO_TOO_LONG"), for the error line.
    CollectingPrompt& prompt() { return prompt_; }
    // Was the default key matrix read at connection? Without it keys cannot be decoded.
    bool defaultMatrixRead() const { return state_.defaultMatrixRead(); }

private:
    explicit OpenKeyboard(std::unique_ptr<device::HidBackend> backend, const TextLookup& texts);

    std::unique_ptr<device::HidBackend> backend_;
    device::HidDevice device_;
    device::ConnectionState state_;
    device::CommandProtocol protocol_;
    device::DeviceEvents events_; // the tool has no window to tell
    CollectingPrompt prompt_;
    device::ConnectionMonitor monitor_;
};

} // namespace qv71t::cli
