// The keyboard's request/reply command protocol over its vendor HID interface.
//
// Every command writes one 64-byte output report and takes one 64-byte input
// report as its reply. Functions return the status codes below.
#pragma once

#include "device/connection_state.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>

namespace qv71t::device {

class HidDevice;

enum Status : int {
    STATUS_OK = 1,
    STATUS_NOT_DONE = 0,
    STATUS_SEND_FAILED = -1,
    STATUS_DEVICE_FF = -102,
    STATUS_DEVICE_FE = -103,
    STATUS_BAD_ARGUMENT = -201,
};

inline constexpr std::size_t kReportBytes = 64;
inline constexpr std::size_t kPayloadBytes = 56;
inline constexpr std::size_t kDeviceInfoBytes = 44;
using Report = std::array<std::uint8_t, kReportBytes>;

enum Command : std::uint8_t {
    CMD_BEGIN_TRANSFER = 0x01,
    CMD_END_TRANSFER = 0x02,
    CMD_READ_DEVICE_INFO = 0x03,
    CMD_WRITE_DEVICE_INFO = 0x04,
    CMD_READ_PARAMETERS = 0x05,
    CMD_WRITE_PARAMETERS = 0x06,
    CMD_READ_KEY_MATRIX = 0x07,
    CMD_WRITE_KEY_MATRIX = 0x08,
    CMD_READ_MACRO_MEMORY = 0x09,
    CMD_WRITE_MACRO_MEMORY = 0x0A,
    CMD_READ_DEFAULT_MATRIX = 0x0F,
    CMD_WRITE_KEY_COLOURS = 0x11,
    CMD_ENTER_UPDATE_MODE = 0xEE,
};

// Pure frame building: report id 4, command, length, address, payload, checksum
// (16-bit sum of bytes 3..63 in bytes 1..2).
Report buildCommandFrame(std::uint8_t command, std::uint8_t length, std::uint16_t address,
                         std::span<const std::uint8_t> payload = {});
std::uint16_t frameChecksum(const Report& frame);

// The waits of the protocol that a test may shorten (the defaults are the
// keyboard's): a run that injects hundreds of lost and late replies would
// otherwise spend most of its time waiting.
struct ProtocolTiming {
    int readTimeoutMs = 300;
    int lateReplyGraceMs = 300;
    int endTransferPauseMs = 10;
};

class CommandProtocol {
public:
    CommandProtocol(HidDevice& commandDevice, ConnectionState& state);

    // Raw transfers. exchange returns 1, 0 (not connected / no reply) or -1 (not written).
    int exchange(std::span<const std::uint8_t> request, Report& reply);
    int sendOnly(std::span<const std::uint8_t> request);

    int beginTransfer();
    int endTransfer(); // after a 10 ms pause
    int readDeviceInfo(std::span<std::uint8_t, kDeviceInfoBytes> block);
    int writeDeviceInfo(std::span<const std::uint8_t, kDeviceInfoBytes> block);
    int readParameters(std::span<std::uint8_t, kPayloadBytes> out, int length, int address);
    int writeParameters(std::span<const std::uint8_t> data, int address);
    int readKeyMatrix(std::span<std::uint8_t> layerBuffer, int layer);        // matrixLayerBytes
    int writeKeyMatrix(std::span<const std::uint8_t> layerBuffer, int layer); // matrixLayerBytes
    int readMacroMemory(std::span<std::uint8_t> buffer);                      // byte count = size
    int writeMacroMemory(std::span<const std::uint8_t> buffer);
    int readDefaultMatrix(std::span<std::uint8_t> buffer); // matrixLayerBytes
    int writeKeyColours(std::span<const std::uint8_t> data, int profile, int entryIndex);
    int enterUpdateMode();

    ConnectionState& state() { return state_; }

    void setTiming(const ProtocolTiming& timing);
    ProtocolTiming timing() const;

    // An exchange may wait seconds for a keyboard that does not answer, so the
    // thread that runs the windows must never make one. The program names that
    // thread here (the configurator's device session, which the windows' thread
    // builds); a thread that named none, such as a test's or the command
    // line's own, may call freely. Builds with tests stop at once on a call
    // from the named thread; other builds do not check.
    void refuseCallsFromThisThread() { refusedThread_.store(std::this_thread::get_id()); }

    // Timing of one exchange.
    static constexpr int kAttempts = 4;
    static constexpr int kWriteTimeoutMs = 1000;
    static constexpr int kReadTimeoutMs = ProtocolTiming{}.readTimeoutMs;
    static constexpr int kEndTransferPauseMs = ProtocolTiming{}.endTransferPauseMs;
    // How long past its own timeout the reply of an attempt is still waited for
    // before the next request is written: an unanswered attempt costs its
    // 300 ms, the request after it at most this much more. When an exchange
    // was answered while earlier attempts' replies were still owed, the answer
    // may have been one of those, so the window runs from its last attempt.
    static constexpr int kLateReplyGraceMs = ProtocolTiming{}.lateReplyGraceMs;
    // Reports found waiting before a request are late replies, at most one per
    // earlier attempt. A keyboard that sends far more than that, or keeps
    // sending for longer than a read timeout, floods and is treated as failed.
    static constexpr std::size_t kMaxStaleReports = 64;

private:
    // Takes protocolLock_; stops the program first when the refused thread
    // calls (builds with tests).
    std::unique_lock<std::mutex> lockForCommand();
    // Callers hold protocolLock_.
    int exchangeLocked(std::span<const std::uint8_t> request, Report& reply);
    int commandLocked(const Report& frame, Report& reply);
    bool settleOwedReplies();
    int chunkedTransfer(std::uint8_t command, std::uint16_t baseAddress,
                        std::span<std::uint8_t> readInto, std::span<const std::uint8_t> writeFrom,
                        std::size_t total);

    HidDevice& device_;
    ConnectionState& state_;
    std::atomic<int> readTimeoutMs_{kReadTimeoutMs};
    std::atomic<int> lateReplyGraceMs_{kLateReplyGraceMs};
    std::atomic<int> endTransferPauseMs_{kEndTransferPauseMs};
    // Held across a whole exchange (write, read and retries) and across a whole
    // chunked transfer, so that every reply is taken by the request that caused it.
    // Lock order: protocolLock_, then HidDevice's own lock (taken briefly inside
    // each transfer).
    std::mutex protocolLock_;
    // Replies that requests written earlier may still send (one per attempt
    // that timed out). They must not be taken as the answer to a later
    // request, so the next exchange first waits for them, until
    // kReadTimeoutMs + kLateReplyGraceMs after the last attempt that timed out
    // was written. Guarded by protocolLock_.
    std::size_t owedReplies_ = 0;
    std::chrono::steady_clock::time_point lastUnansweredAttempt_{};
    std::uint64_t owedGeneration_ = 0; // the device connection they are owed on
    std::atomic<std::thread::id> refusedThread_{};
};

} // namespace qv71t::device
