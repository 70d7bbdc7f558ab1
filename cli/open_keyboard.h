// The keyboard, found and opened once for one command.
//
// The same device graph as the configurator's (KeyboardLink) does the matching
// (ids in the path, the ids the interface reports, the command collection) and
// the connection work (default key matrix, macro capacity); the command-line
// tool runs one scan of its monitor instead of the threads, so it never waits
// for an absent keyboard.
#pragma once

#include "cli/cli_prompt.h"
#include "common/text_lookup.h"
#include "device/device_events.h"
#include "device/keyboard_link.h"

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
    OpenKeyboard(const OpenKeyboard&) = delete;
    OpenKeyboard& operator=(const OpenKeyboard&) = delete;

    device::CommandProtocol& protocol() { return link_.protocol(); }
    device::ConnectionState& state() { return link_.state(); }
    std::uint16_t vendorId() const { return link_.commandDevice().vendorId(); }
    std::uint16_t productId() const { return link_.commandDevice().productId(); }
    // Messages the core produced (e.g. "EXTRA_MACRO_TOO_LONG"), for the error line.
    CollectingPrompt& prompt() { return prompt_; }
    // Was the default key matrix read at connection? Without it keys cannot be decoded.
    bool defaultMatrixRead() const { return link_.state().defaultMatrixRead(); }

private:
    OpenKeyboard(std::unique_ptr<device::HidBackend> backend, const TextLookup& texts);

    device::DeviceEvents events_; // the tool has no window to tell
    CollectingPrompt prompt_;
    device::KeyboardLink link_;
};

} // namespace qv71t::cli
