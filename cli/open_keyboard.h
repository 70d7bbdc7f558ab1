// The keyboard, found and opened once for one command.
//
// The same device graph as the configurator's (KeyboardLink) does the matching
// (ids in the path, the ids the interface reports, the command collection) and
// the connection work (default key matrix, macro capacity); the command-line
// tool runs one scan of its monitor instead of the threads, so it never waits
// for an absent keyboard.
//
// One command is one turn at the keyboard (see CommandProtocol::Turn): from
// the connection's first read to the command's end no other program talks to
// it, so a read-modify-write such as "key set", a backup or a restore with its
// verification is whole. A command that finds the keyboard taken waits (the
// notice says so once) and then fails before it sends anything.
#pragma once

#include "cli/cli_prompt.h"
#include "common/text_lookup.h"
#include "device/device_events.h"
#include "device/keyboard_link.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace qv71t::cli {

class OpenKeyboard {
public:
    // nullptr with the reason in `why` when no keyboard is attached (or the
    // interface list cannot be read), or another program kept it for the
    // whole turn wait. `onBusy` runs when the command starts to wait for it.
    static std::unique_ptr<OpenKeyboard> open(std::unique_ptr<device::HidBackend> backend,
                                              const TextLookup& texts, std::string& why,
                                              std::function<void()> onBusy = {});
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
    device::CommandProtocol::Turn turn_; // the whole command; ends before link_
};

// "the keyboard is busy: ..." for a turn whose wait ran out.
std::string busyMessage(const device::CommandProtocol& protocol);

} // namespace qv71t::cli
