/*
 * Turns a status code of the command protocol into a phrase that callers append to their own error
 * text, as in "cannot read the lighting: " followed by the result.
 */
#include "cli/device_status.h"

#include "device/command_protocol.h"

namespace qv71t::cli {

std::string describeStatus(int status) {
    switch (status) {
    case device::STATUS_OK:
        return "done";
    case device::STATUS_NOT_DONE:
        return "the keyboard did not answer";
    case device::STATUS_SEND_FAILED:
        return "the command could not be sent to the keyboard";
    case device::STATUS_DEVICE_FF:
        return "the keyboard rejected the command (status 0xFF)";
    case device::STATUS_DEVICE_FE:
        return "the keyboard rejected the address (status 0xFE)";
    case device::STATUS_BAD_ARGUMENT:
        return "a value was out of range";
    // A code without words of its own keeps its number in the message.
    default:
        return "the command failed (status " + std::to_string(status) + ")";
    }
}

} // namespace qv71t::cli
