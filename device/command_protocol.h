// The keyboard's request/reply command protocol over its vendor HID interface.
//
// Every command writes one 64-byte output report and takes one 64-byte input
// report as its reply. Functions return the status codes below.
#pragma once

#include "device/connection_state.h"
#include "device/hid_device.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <thread>

namespace qv71t::device {

enum Status : int {
    STATUS_OK = 1,
    STATUS_NOT_DONE = 0,
    STATUS_SEND_FAILED = -1,
    STATUS_BUSY = -2, // another program kept the keyboard for the whole wait; nothing sent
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
// Whether `reply` may answer `request`. A reply with another report id is not
// one. A keyboard that answers in the frame's own form (bytes 1..2 the
// checksum of bytes 3..63, byte 3 a command) names the request it answers by
// command, length and address, which must then be the request's; a reply
// that does not carry that form names nothing and may answer any request.
bool replyAnswers(const Report& request, std::span<const std::uint8_t> reply);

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
    // Programs take turns at the keyboard: a reply may reach every program
    // that has it open, so only one may talk to it at a time. A turn is held
    // by one thread; other threads wait for it. The first exchange of a turn
    // takes the keyboard's exclusive lock, which every process shares
    // (waiting up to the turn wait, while another program holds it), and
    // then drops every report already waiting; the lock is held until the
    // turn ends. When the wait runs out, that exchange and every later one of
    // the turn fail with STATUS_BUSY, so a transaction that began without
    // the keyboard sends nothing at all. Turns nest: a thread that holds one
    // takes it again at once. Every command takes one for itself; a
    // transaction of several commands (a read-modify-write, a begin/end
    // group, an Apply with its check and verify) holds one around them all.
    class Turn {
    public:
        Turn() = default;
        ~Turn() { end(); }
        Turn(Turn&& other) noexcept : protocol_(other.protocol_) { other.protocol_ = nullptr; }
        Turn& operator=(Turn&& other) noexcept {
            if (this != &other) {
                end();
                protocol_ = other.protocol_;
                other.protocol_ = nullptr;
            }
            return *this;
        }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;

        bool held() const { return protocol_ != nullptr; }
        // STATUS_OK, or why the turn's commands fail (STATUS_BUSY, STATUS_NOT_DONE).
        int status() const;
        // Lets go of the turn before the end of the scope (the outermost one
        // also lets go of the keyboard).
        void end();

    private:
        friend class CommandProtocol;
        explicit Turn(CommandProtocol* protocol) : protocol_(protocol) {}
        CommandProtocol* protocol_ = nullptr;
    };

    // How long a turn waits for another program to let go of the keyboard.
    static constexpr int kTurnWaitMs = 10000;

    CommandProtocol(HidDevice& commandDevice, ConnectionState& state);

    [[nodiscard]] Turn takeTurn();
    void setTurnWait(int milliseconds) { turnWaitMs_ = milliseconds; }
    int turnWaitMs() const { return turnWaitMs_.load(); }
    // Called on the waiting thread each time a turn finds the keyboard taken
    // by another program and starts to wait. Set before the first command.
    void setBusyNotice(std::function<void()> notice) { busyNotice_ = std::move(notice); }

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
    // Stops the program when the refused thread calls (builds with tests).
    void checkCallingThread() const;
    void endTurn();
    // The calling thread holds the turn: takes the keyboard's lock for it
    // unless held on the connection now open. STATUS_OK, or why not.
    int holdKeyboardForTurn();
    // Takes protocolLock_; stops the program first when the refused thread
    // calls (builds with tests).
    std::unique_lock<std::mutex> lockForCommand();
    // Callers hold protocolLock_.
    int exchangeLocked(std::span<const std::uint8_t> request, Report& reply);
    int commandLocked(const Report& frame, Report& reply);
    TransferResult readAnswer(const Report& frame, Report& reply, std::size_t& received,
                              std::chrono::steady_clock::time_point written);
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

    // The turn. Lock order: the turn, protocolLock_, HidDevice's own lock.
    std::atomic<int> turnWaitMs_{kTurnWaitMs};
    std::function<void()> busyNotice_;
    std::mutex turnMutex_;
    std::condition_variable turnFree_;
    std::thread::id turnOwner_{}; // under turnMutex_
    int turnDepth_ = 0;           // under turnMutex_
    // Belong to the thread that holds the turn (handed on under turnMutex_).
    ExclusiveHold hold_;
    int turnStatus_ = STATUS_OK;
    Turn groupTurn_; // from beginTransfer to endTransfer; destroyed first
};

} // namespace qv71t::device
