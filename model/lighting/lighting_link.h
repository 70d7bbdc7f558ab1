// The keyboard commands the lighting model uses. The program passes the command
// protocol in through CommandProtocolLink; tests pass a recorder.
#pragma once

#include <cstdint>
#include <span>

namespace qv71t::model {

inline constexpr std::size_t kLinkDeviceInfoBytes = 44;
inline constexpr std::size_t kLinkParameterBytes = 56;

// Every function returns the command protocol's status (1 done, 0 not done,
// negative failure).
class LightingLink {
public:
    virtual ~LightingLink() = default;

    virtual int beginTransfer() = 0;
    virtual int endTransfer() = 0;
    virtual int readDeviceInfo(std::span<std::uint8_t, kLinkDeviceInfoBytes> block) = 0;
    virtual int readParameters(std::span<std::uint8_t, kLinkParameterBytes> out, int length,
                               int address) = 0;
    virtual int writeParameters(std::span<const std::uint8_t> data, int address) = 0;
    virtual int writeKeyColours(std::span<const std::uint8_t> data, int profile,
                                int entryIndex) = 0;
    // The connected model's key count (126 or 128).
    virtual int keyCount() const = 0;
};

} // namespace qv71t::model
