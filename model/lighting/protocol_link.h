// LightingLink over the keyboard's command protocol.
#pragma once

#include "device/command_protocol.h"
#include "model/lighting/lighting_link.h"

namespace qv71t::model {

// The fixed-size spans below go straight to the protocol, so both layers must agree on these
// sizes; a mismatch stops the build here.
static_assert(kLinkDeviceInfoBytes == device::kDeviceInfoBytes);
static_assert(kLinkParameterBytes == device::kPayloadBytes);

// Adapter without logic of its own: each call is forwarded with its arguments and the protocol's
// result is returned unchanged, so error handling stays with the caller. The protocol is held by
// reference and must outlive the link.
class CommandProtocolLink final : public LightingLink {
public:
    explicit CommandProtocolLink(device::CommandProtocol& protocol) : protocol_(protocol) {}

    int beginTransfer() override { return protocol_.beginTransfer(); }
    int endTransfer() override { return protocol_.endTransfer(); }
    int readDeviceInfo(std::span<std::uint8_t, kLinkDeviceInfoBytes> block) override {
        return protocol_.readDeviceInfo(block);
    }
    int readParameters(std::span<std::uint8_t, kLinkParameterBytes> out, int length,
                       int address) override {
        return protocol_.readParameters(out, length, address);
    }
    int writeParameters(std::span<const std::uint8_t> data, int address) override {
        return protocol_.writeParameters(data, address);
    }
    int writeKeyColours(std::span<const std::uint8_t> data, int profile, int entryIndex) override {
        return protocol_.writeKeyColours(data, profile, entryIndex);
    }
    // Loaded from the protocol's state on each call, not cached here.
    int keyCount() const override { return static_cast<int>(protocol_.state().keyCount.load()); }

private:
    device::CommandProtocol& protocol_;
};

} // namespace qv71t::model
