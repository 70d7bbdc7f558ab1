// Wire format of the virtual HID transport: the hello line a device sends when a
// host connects, and the length-prefixed frames that follow it.
//
// Both the host side (the virtual HID backend) and the device side (the
// simulated keyboard's socket server) use these functions, so they cannot drift
// apart. Everything here is pure: no sockets, no threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv71t::platform::vhid {

// A frame carries 1..4096 report bytes after its 2-byte little-endian length.
inline constexpr std::size_t kMaxFrameBytes = 4096;
inline constexpr std::size_t kFrameHeaderBytes = 2;
// The hello line, its terminating '\n' included, is at most this long.
inline constexpr std::size_t kMaxHelloLineBytes = 4096;
// Interface files end in this suffix; anything else in the folder is ignored.
inline constexpr std::string_view kInterfaceSuffix = ".sock";

// Length prefix + report. Empty when the report is empty or longer than
// kMaxFrameBytes (such a report cannot travel).
std::vector<std::uint8_t> encodeFrame(std::span<const std::uint8_t> report);

// Splits a byte stream into whole reports. Feed whatever arrived; pop frames
// while there are any. A length of 0 or above kMaxFrameBytes is a protocol
// error: the decoder stops, failed() turns true and the connection must be closed.
class FrameDecoder {
public:
    void feed(std::span<const std::uint8_t> bytes);
    std::optional<std::vector<std::uint8_t>> pop();
    bool failed() const { return failed_; }
    // Bytes of an incomplete frame still waiting for the rest.
    std::size_t bufferedBytes() const { return buffer_.size(); }
    // Whole frames decoded and not yet popped.
    std::size_t queuedFrames() const { return frames_.size(); }

private:
    void decode();

    std::vector<std::uint8_t> buffer_;
    std::deque<std::vector<std::uint8_t>> frames_;
    bool failed_ = false;
};

// Everything the device tells about one interface in its hello line.
struct HelloInfo {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint16_t version = 0;
    std::uint16_t interfaceNumber = 0; // member "interface" ("&mi_")
    std::uint16_t collection = 0;      // "&col"; 0 when the interface has one collection
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
    std::uint16_t inputReportLength = 0; // report id byte included
    std::uint16_t outputReportLength = 0;
    std::uint16_t featureReportLength = 0;
    std::vector<std::uint8_t> reportDescriptor;

    bool operator==(const HelloInfo&) const = default;
};

// One line of compact JSON ended by '\n'. Empty when the line would exceed
// kMaxHelloLineBytes (a descriptor of more than about 1900 bytes).
std::string makeHelloLine(const HelloInfo& info);

// Parses one hello line (with or without its '\n'). Unknown members are
// ignored; a missing member, a value out of its 16-bit range, a non-integer
// number, bad hexadecimal or a line above kMaxHelloLineBytes fail with a
// message in `error`.
std::optional<HelloInfo> parseHelloLine(std::string_view line, std::string* error = nullptr);

// Collects the hello line from the first bytes of a connection.
// feed() consumes bytes up to and including the '\n' and returns how many it
// took; the rest belong to the frames. overflowed() turns true when no '\n'
// came within kMaxHelloLineBytes.
class HelloLineReader {
public:
    std::size_t feed(std::span<const std::uint8_t> bytes);
    bool complete() const { return complete_; }
    bool overflowed() const { return overflowed_; }
    const std::string& line() const { return line_; }

private:
    std::string line_;
    bool complete_ = false;
    bool overflowed_ = false;
};

// Lower-case hexadecimal without separators, and back (either case accepted).
std::string toHex(std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> fromHex(std::string_view text);

} // namespace qv71t::platform::vhid
