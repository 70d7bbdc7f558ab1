// A LightingLink that records every command and answers from fixed memory.
#pragma once

#include "model/lighting/key_colour_view.h"
#include "model/lighting/lighting_link.h"

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace qv71t::model::testing {

// One logged call. Fields that a kind of call does not use stay 0 or empty; a parameter read, for
// example, has a length but no data.
struct LinkCall {
    enum Kind { Begin, End, ReadInfo, ReadParameters, WriteParameters, WriteKeyColours };
    Kind kind;
    int address = 0; // parameters: address; key colours: entry index
    int profile = 0; // key colours only
    int length = 0;
    std::vector<std::uint8_t> data;
};

// Keeps all commands in one list, so a test can check their order across kinds. A call is logged
// before its status is decided, and so a refused command appears in the list too.
class RecordingLink : public LightingLink {
public:
    std::vector<LinkCall> calls;
    std::array<std::uint8_t, kLinkDeviceInfoBytes> deviceInfo{};
    std::array<std::array<std::uint8_t, 32>, 4> records{};
    int keys = 126;
    // Separate from the general status, so the device info can be read while the other commands
    // fail, or the reverse.
    int deviceInfoStatus = 1;
    int status = 1;              // of every other command
    int failingReadAddress = -1; // a parameter read at this address fails (-102)
    int beginStatus = 1;         // of beginTransfer

    // Puts the codes from byte 12 on, where the mode list starts, and leaves zeros after the last
    // one. The list must fit into the bytes that remain after the first 12.
    void setModes(std::initializer_list<std::uint8_t> codes) {
        deviceInfo.fill(0);
        std::size_t at = 12;
        for (std::uint8_t code : codes)
            deviceInfo[at++] = code;
    }

    int beginTransfer() override {
        calls.push_back({LinkCall::Begin, 0, 0, 0, {}});
        // A general failure wins over beginStatus, which counts only while status is 1.
        return status == 1 ? beginStatus : status;
    }
    int endTransfer() override {
        calls.push_back({LinkCall::End, 0, 0, 0, {}});
        return status;
    }
    int readDeviceInfo(std::span<std::uint8_t, kLinkDeviceInfoBytes> block) override {
        calls.push_back({LinkCall::ReadInfo, 0, 0, 0, {}});
        // On a failure the caller's block is left as it was.
        if (deviceInfoStatus == 1)
            std::copy(deviceInfo.begin(), deviceInfo.end(), block.begin());
        return deviceInfoStatus;
    }
    int readParameters(std::span<std::uint8_t, kLinkParameterBytes> out, int length,
                       int address) override {
        calls.push_back({LinkCall::ReadParameters, address, 0, length, {}});
        if (status != 1)
            return status;
        // Checked after the general status, so this error is seen only while the other commands
        // work.
        if (address == failingReadAddress)
            return -102;
        std::fill(out.begin(), out.end(), std::uint8_t{0xEE}); // bytes past the record are not used
        // Each record is 32 bytes long, so address 64 gives record 2; the four records cover
        // addresses 0 to 127.
        const auto& record = records[static_cast<std::size_t>(address / 32)];
        std::copy(record.begin(), record.end(), out.begin());
        return status;
    }
    int writeParameters(std::span<const std::uint8_t> data, int address) override {
        // The bytes are copied, because the caller's span need not outlive the call.
        calls.push_back({LinkCall::WriteParameters,
                         address,
                         0,
                         static_cast<int>(data.size()),
                         {data.begin(), data.end()}});
        return status;
    }
    int writeKeyColours(std::span<const std::uint8_t> data, int profile, int entryIndex) override {
        calls.push_back({LinkCall::WriteKeyColours,
                         entryIndex,
                         profile,
                         static_cast<int>(data.size()),
                         {data.begin(), data.end()}});
        return status;
    }
    int keyCount() const override { return keys; }

    // Gives copies of the calls of one kind in the order they were made.
    std::vector<LinkCall> callsOf(LinkCall::Kind kind) const {
        std::vector<LinkCall> out;
        for (const LinkCall& call : calls)
            if (call.kind == kind)
                out.push_back(call);
        return out;
    }
    // Reduces the log to its kinds, for comparing a whole sequence such as begin, write, end.
    std::vector<LinkCall::Kind> kinds() const {
        std::vector<LinkCall::Kind> out;
        for (const LinkCall& call : calls)
            out.push_back(call.kind);
        return out;
    }
};

// Stands in for the key view. A clear empties the map, so it holds just the colours shown since
// the last clear, while the counter goes on.
class RecordingView : public KeyColourView {
public:
    int clears = 0;
    std::map<int, Rgb> shown; // control id -> last colour

    void clearKeyColours() override {
        ++clears;
        shown.clear();
    }
    void showKeyColour(int controlId, Rgb colour) override { shown[controlId] = colour; }
};

} // namespace qv71t::model::testing
