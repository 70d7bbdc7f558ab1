#include "device/command_protocol.h"

#include "device/hid_device.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace qv71t::device {
namespace {

using Clock = std::chrono::steady_clock;

// Replies use the request's 8-byte header size: the status sits where a request has its reserved
// byte, and data starts right after it.
constexpr std::uint8_t kReplyStatusByte = 7;
constexpr std::size_t kReplyDataOffset = 8;
constexpr int kMatrixLayers = 3;
constexpr int kKeyColourBlockBytes = 512;

// Only 0xFF and 0xFE count as refusals; any other status byte, zero included, passes as success.
int replyStatus(const Report& reply) {
    switch (reply[kReplyStatusByte]) {
    case 0xFF:
        return STATUS_DEVICE_FF;
    case 0xFE:
        return STATUS_DEVICE_FE;
    default:
        return STATUS_OK;
    }
}

// Takes the wide type so that the test happens before the address is narrowed to 16 bits.
bool fitsAddress(std::size_t address) {
    return address <= 0xFFFF;
}

} // namespace

CommandProtocol::CommandProtocol(HidDevice& commandDevice, ConnectionState& state)
    : device_(commandDevice), state_(state) {}

// The values are stored one by one without the protocol lock, so an exchange already running picks
// up a new read timeout at its next attempt.
void CommandProtocol::setTiming(const ProtocolTiming& timing) {
    readTimeoutMs_ = timing.readTimeoutMs;
    lateReplyGraceMs_ = timing.lateReplyGraceMs;
    endTransferPauseMs_ = timing.endTransferPauseMs;
}

ProtocolTiming CommandProtocol::timing() const {
    return {readTimeoutMs_.load(), lateReplyGraceMs_.load(), endTransferPauseMs_.load()};
}

void CommandProtocol::checkCallingThread() const {
#ifdef QV71T_CHECK_UI_THREAD
    // Checked before any wait: waiting for a turn is waiting on the keyboard too.
    if (std::this_thread::get_id() == refusedThread_.load()) {
        std::fputs("keyboard command called on the thread that runs the windows\n", stderr);
        std::abort();
    }
#endif
}

std::unique_lock<std::mutex> CommandProtocol::lockForCommand() {
    checkCallingThread();
    return std::unique_lock(protocolLock_);
}

// ---- turns ------------------------------------------------------------------

int CommandProtocol::Turn::status() const {
    return protocol_ ? protocol_->turnStatus_ : STATUS_NOT_DONE;
}

void CommandProtocol::Turn::end() {
    if (protocol_ != nullptr) {
        CommandProtocol* protocol = protocol_;
        protocol_ = nullptr;
        protocol->endTurn();
    }
}

CommandProtocol::Turn CommandProtocol::takeTurn() {
    checkCallingThread();
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock lock(turnMutex_);
    if (turnDepth_ > 0 && turnOwner_ == self) {
        ++turnDepth_;
        return Turn(this);
    }
    // Another thread's turn is one transaction of this program, bounded by
    // its own waits: no limit here.
    turnFree_.wait(lock, [this] { return turnDepth_ == 0; });
    turnOwner_ = self;
    turnDepth_ = 1;
    turnStatus_ = STATUS_OK;
    return Turn(this);
}

void CommandProtocol::endTurn() {
    ExclusiveHold letGo;
    {
        std::scoped_lock lock(turnMutex_);
        if (--turnDepth_ > 0) {
            return;
        }
        turnOwner_ = {};
        letGo = std::move(hold_);
        turnStatus_ = STATUS_OK;
    }
    letGo.release();
    turnFree_.notify_one();
}

int CommandProtocol::holdKeyboardForTurn() {
    if (turnStatus_ != STATUS_OK) {
        return turnStatus_; // the turn did not get the keyboard: it sends nothing more
    }
    const std::uint64_t generation = device_.openGeneration();
    if (generation != 0 && hold_.generation() == generation) {
        return STATUS_OK;
    }
    hold_.release(); // taken on a connection that is gone
    ExclusiveHold hold;
    LockResult result = device_.lockExclusive(0, hold);
    if (result == LockResult::Busy) {
        if (busyNotice_) {
            busyNotice_();
        }
        result = device_.lockExclusive(turnWaitMs_.load(), hold);
    }
    switch (result) {
    case LockResult::Locked:
        hold_ = std::move(hold);
        // What is waiting now answered another program's requests.
        device_.discardPendingInput();
        return STATUS_OK;
    case LockResult::Unsupported:
        hold_ = std::move(hold);
        return STATUS_OK;
    case LockResult::Busy:
        turnStatus_ = STATUS_BUSY;
        return STATUS_BUSY;
    case LockResult::Cancelled:
    case LockResult::Failed:
        break;
    }
    turnStatus_ = STATUS_NOT_DONE;
    return STATUS_NOT_DONE;
}

// ---- exchanges --------------------------------------------------------------

int CommandProtocol::exchange(std::span<const std::uint8_t> request, Report& reply) {
    const Turn turn = takeTurn();
    const std::unique_lock lock = lockForCommand();
    return exchangeLocked(request, reply);
}

int CommandProtocol::exchangeLocked(std::span<const std::uint8_t> request, Report& reply) {
    reply.fill(0); // whatever happens, no bytes of an earlier reply are handed back
    if (state_.deviceConnected.load() == 0) {
        return STATUS_NOT_DONE;
    }
    Report frame{};
    std::copy_n(request.begin(), std::min(request.size(), frame.size()), frame.begin());
    if (const int turn = holdKeyboardForTurn(); turn != STATUS_OK) {
        return turn;
    }
    if (!settleOwedReplies()) {
        return STATUS_NOT_DONE; // the device is gone, was closed or floods
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (device_.writeReport(frame, kWriteTimeoutMs) != TransferResult::Ok) {
            return STATUS_SEND_FAILED;
        }
        const auto written = Clock::now();
        ++owedReplies_;
        std::size_t received = 0;
        const TransferResult result = readAnswer(frame, reply, received, written);
        if (result == TransferResult::Ok) {
            // A reply to an earlier attempt of this same request answers it as well.
            --owedReplies_;
            if (owedReplies_ > 0) {
                // Then this attempt's own reply may still come: it is awaited
                // from this attempt's write on, not from the earlier one's.
                lastUnansweredAttempt_ = written;
            }
            if (received == kReportBytes) {
                return STATUS_OK;
            }
            reply.fill(0); // not a whole report: a failed attempt, sent again
            continue;
        }
        if (result != TransferResult::TimedOut) {
            owedReplies_ = 0;
            return STATUS_NOT_DONE; // the device is gone or was closed: no point in waiting again
        }
        lastUnansweredAttempt_ = written;
    }
    return STATUS_NOT_DONE;
}

// Reads until a report comes that may answer `frame`, for at most the read
// timeout from `written`. Reports that answer other requests (another
// program's, or an earlier one of ours that came late) are dropped.
TransferResult CommandProtocol::readAnswer(const Report& frame, Report& reply,
                                           std::size_t& received,
                                           std::chrono::steady_clock::time_point written) {
    const auto end = written + std::chrono::milliseconds(readTimeoutMs_.load());
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        const TransferResult result = device_.readReport(
            reply, received, static_cast<int>(std::max<std::int64_t>(0, left.count())));
        if (result != TransferResult::Ok) {
            reply.fill(0);
            return result;
        }
        const std::span<const std::uint8_t> got(reply.data(), std::min(received, reply.size()));
        // A short report with our report id is taken: the caller counts it
        // as a failed attempt and sends again.
        if (received == kReportBytes ? replyAnswers(frame, got)
                                     : !got.empty() && got[0] == frame[0]) {
            return TransferResult::Ok;
        }
        received = 0;
        reply.fill(0);
        if (Clock::now() >= end) {
            return TransferResult::TimedOut;
        }
    }
}

// Before a request is written: drop input reports already waiting (replies that
// came after their timeout), then wait for replies that earlier attempts may
// still send, so that none of them is taken for the answer to this request.
// False when the device went away meanwhile, or floods.
bool CommandProtocol::settleOwedReplies() {
    // The order matters: discard debts of an old connection, empty the queue without waiting, then
    // wait for what is still owed.
    const std::uint64_t generation = device_.openGeneration();
    if (generation != owedGeneration_) {
        owedGeneration_ = generation; // a new connection owes nothing
        owedReplies_ = 0;
    }
    Report stale{};
    std::size_t received = 0;
    const int readTimeoutMs = readTimeoutMs_.load();
    const auto drainEnd = Clock::now() + std::chrono::milliseconds(readTimeoutMs);
    std::size_t drained = 0;
    while (device_.readReport(stale, received, 0) == TransferResult::Ok) {
        // The count is unsigned, so it must not be lowered below zero when more reports are
        // waiting than replies are owed.
        owedReplies_ -= owedReplies_ > 0 ? 1 : 0;
        // The 65th waiting report, or any report taken once the read timeout has passed, makes the
        // exchange fail. Without these limits a device that never stops sending would hold the
        // protocol lock forever.
        if (++drained > kMaxStaleReports || Clock::now() >= drainEnd) {
            owedReplies_ = 0;
            return false;
        }
    }
    // By default this is 600 ms after the last unanswered write. A request that follows right
    // after a 300 ms timeout therefore waits at most about 300 ms more.
    const auto waitEnd = lastUnansweredAttempt_ +
                         std::chrono::milliseconds(readTimeoutMs + lateReplyGraceMs_.load());
    while (owedReplies_ > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(waitEnd - Clock::now());
        // The duration is cut to whole milliseconds, so less than one millisecond left also ends
        // the wait.
        if (left.count() <= 0) {
            break; // never coming
        }
        const TransferResult result =
            device_.readReport(stale, received, static_cast<int>(left.count()));
        if (result == TransferResult::Ok) {
            --owedReplies_;
        } else if (result != TransferResult::TimedOut) {
            owedReplies_ = 0;
            return false;
        } else {
            break;
        }
    }
    // Replies that missed the window are written off here; otherwise each later exchange would
    // start out by expecting them again.
    owedReplies_ = 0;
    return true;
}

int CommandProtocol::sendOnly(std::span<const std::uint8_t> request) {
    const Turn turn = takeTurn();
    const std::unique_lock lock = lockForCommand();
    if (state_.deviceConnected.load() == 0) {
        return 0;
    }
    Report frame{};
    std::copy_n(request.begin(), std::min(request.size(), frame.size()), frame.begin());
    if (holdKeyboardForTurn() != STATUS_OK) {
        return 0;
    }
    return device_.writeReport(frame, kWriteTimeoutMs) == TransferResult::Ok ? 1 : 0;
}

// Positive and zero or negative results stay distinct: a transport failure is passed on unchanged,
// and only a complete reply has its status byte examined. A reply with 0xFF there yields -102 and
// is not retried.
int CommandProtocol::commandLocked(const Report& frame, Report& reply) {
    const int result = exchangeLocked(frame, reply);
    return result == STATUS_OK ? replyStatus(reply) : result;
}

// A group is one turn from beginTransfer to endTransfer, so that no other
// program's commands land inside it.
int CommandProtocol::beginTransfer() {
    Turn turn = takeTurn();
    Report reply{};
    int status = STATUS_NOT_DONE;
    {
        const std::unique_lock lock = lockForCommand();
        status = commandLocked(buildCommandFrame(CMD_BEGIN_TRANSFER, 0, 0), reply);
    }
    if (!groupTurn_.held()) {
        groupTurn_ = std::move(turn); // this thread holds the turn: groupTurn_ is its own
    }
    return status;
}

int CommandProtocol::endTransfer() {
    Turn turn = takeTurn();
    // The group's turn ends with this command (when this thread opened one).
    Turn group = std::move(groupTurn_);
    std::this_thread::sleep_for(std::chrono::milliseconds(endTransferPauseMs_.load()));
    Report reply{};
    const std::unique_lock lock = lockForCommand();
    return commandLocked(buildCommandFrame(CMD_END_TRANSFER, 0, 0), reply);
}

int CommandProtocol::readDeviceInfo(std::span<std::uint8_t, kDeviceInfoBytes> block) {
    const Turn turn = takeTurn();
    Report reply{};
    const std::unique_lock lock = lockForCommand();
    const int status =
        commandLocked(buildCommandFrame(CMD_READ_DEVICE_INFO, kDeviceInfoBytes, 0), reply);
    if (status == STATUS_OK) {
        std::copy_n(reply.begin() + kReplyDataOffset, kDeviceInfoBytes, block.begin());
    }
    return status;
}

int CommandProtocol::writeDeviceInfo(std::span<const std::uint8_t, kDeviceInfoBytes> block) {
    const Turn turn = takeTurn();
    Report reply{};
    const std::unique_lock lock = lockForCommand();
    return commandLocked(buildCommandFrame(CMD_WRITE_DEVICE_INFO, kDeviceInfoBytes, 0, block),
                         reply);
}

int CommandProtocol::readParameters(std::span<std::uint8_t, kPayloadBytes> out, int length,
                                    int address) {
    if (length < 0 || length > static_cast<int>(kPayloadBytes) || address < 0 ||
        !fitsAddress(static_cast<std::size_t>(address))) {
        return STATUS_BAD_ARGUMENT;
    }
    const Turn turn = takeTurn();
    Report reply{};
    const std::unique_lock lock = lockForCommand();
    const int status =
        commandLocked(buildCommandFrame(CMD_READ_PARAMETERS, static_cast<std::uint8_t>(length),
                                        static_cast<std::uint16_t>(address)),
                      reply);
    if (status == STATUS_OK) {
        std::copy_n(reply.begin() + kReplyDataOffset, kPayloadBytes, out.begin());
    }
    return status;
}

int CommandProtocol::writeParameters(std::span<const std::uint8_t> data, int address) {
    // More than one frame holds would be cut silently; refuse it instead.
    if (data.size() > kPayloadBytes || address < 0 ||
        !fitsAddress(static_cast<std::size_t>(address))) {
        return STATUS_BAD_ARGUMENT;
    }
    const Turn turn = takeTurn();
    Report reply{};
    const std::unique_lock lock = lockForCommand();
    return commandLocked(buildCommandFrame(CMD_WRITE_PARAMETERS,
                                           static_cast<std::uint8_t>(data.size()),
                                           static_cast<std::uint16_t>(address), data),
                         reply);
}

int CommandProtocol::writeKeyColours(std::span<const std::uint8_t> data, int profile,
                                     int entryIndex) {
    if (data.size() > kPayloadBytes || profile < 0 || entryIndex < 0) {
        return STATUS_BAD_ARGUMENT;
    }
    const std::size_t address = static_cast<std::size_t>(profile) * kKeyColourBlockBytes +
                                static_cast<std::size_t>(entryIndex) * 3;
    if (!fitsAddress(address)) {
        return STATUS_BAD_ARGUMENT;
    }
    const Turn turn = takeTurn();
    Report reply{};
    const std::unique_lock lock = lockForCommand();
    return commandLocked(buildCommandFrame(CMD_WRITE_KEY_COLOURS,
                                           static_cast<std::uint8_t>(data.size()),
                                           static_cast<std::uint16_t>(address), data),
                         reply);
}

int CommandProtocol::chunkedTransfer(std::uint8_t command, std::uint16_t baseAddress,
                                     std::span<std::uint8_t> readInto,
                                     std::span<const std::uint8_t> writeFrom, std::size_t total) {
    if (static_cast<std::size_t>(baseAddress) + total > 0x10000) {
        return STATUS_BAD_ARGUMENT; // the last chunk's address would not fit 16 bits
    }
    const Turn turn = takeTurn();
    const std::unique_lock lock = lockForCommand();
    Report reply{};
    for (std::size_t offset = 0; offset < total; offset += kPayloadBytes) {
        const std::size_t length = std::min(kPayloadBytes, total - offset);
        const auto address = static_cast<std::uint16_t>(baseAddress + offset);
        const std::span<const std::uint8_t> payload =
            writeFrom.empty() ? std::span<const std::uint8_t>{} : writeFrom.subspan(offset, length);
        const int status = commandLocked(
            buildCommandFrame(command, static_cast<std::uint8_t>(length), address, payload), reply);
        if (status != STATUS_OK) {
            return status;
        }
        if (!readInto.empty()) {
            std::copy_n(reply.begin() + kReplyDataOffset, length,
                        readInto.begin() + static_cast<std::ptrdiff_t>(offset));
        }
    }
    return STATUS_OK;
}

int CommandProtocol::readKeyMatrix(std::span<std::uint8_t> layerBuffer, int layer) {
    // Loaded once, so the size check, the start address and the transfer length all use the same
    // value even if the shared state changes meanwhile. With 500 bytes per layer, layer 2 would
    // start at address 1000.
    const std::size_t layerBytes = state_.matrixLayerBytes.load();
    if (layer < 0 || layer >= kMatrixLayers || layerBuffer.size() < layerBytes) {
        return STATUS_BAD_ARGUMENT;
    }
    return chunkedTransfer(CMD_READ_KEY_MATRIX,
                           static_cast<std::uint16_t>(static_cast<std::size_t>(layer) * layerBytes),
                           layerBuffer.first(layerBytes), {}, layerBytes);
}

int CommandProtocol::writeKeyMatrix(std::span<const std::uint8_t> layerBuffer, int layer) {
    const std::size_t layerBytes = state_.matrixLayerBytes.load();
    if (layer < 0 || layer >= kMatrixLayers || layerBuffer.size() < layerBytes) {
        return STATUS_BAD_ARGUMENT;
    }
    // The lock is taken inside chunkedTransfer, so one layer is written without interruption, but
    // other commands may run between two layers.
    return chunkedTransfer(CMD_WRITE_KEY_MATRIX,
                           static_cast<std::uint16_t>(static_cast<std::size_t>(layer) * layerBytes),
                           {}, layerBuffer.first(layerBytes), layerBytes);
}

// The buffer's size sets the amount transferred, starting at address 0; more than 65536 bytes is
// refused before anything is sent.
int CommandProtocol::readMacroMemory(std::span<std::uint8_t> buffer) {
    return chunkedTransfer(CMD_READ_MACRO_MEMORY, 0, buffer, {}, buffer.size());
}

int CommandProtocol::writeMacroMemory(std::span<const std::uint8_t> buffer) {
    return chunkedTransfer(CMD_WRITE_MACRO_MEMORY, 0, {}, buffer, buffer.size());
}

// Covers a single layer's worth of bytes from address 0, and leaves the rest of a larger buffer
// untouched.
int CommandProtocol::readDefaultMatrix(std::span<std::uint8_t> buffer) {
    const std::size_t layerBytes = state_.matrixLayerBytes.load();
    if (buffer.size() < layerBytes) {
        return STATUS_BAD_ARGUMENT;
    }
    return chunkedTransfer(CMD_READ_DEFAULT_MATRIX, 0, buffer.first(layerBytes), {}, layerBytes);
}

int CommandProtocol::enterUpdateMode() {
    // No checksum: bytes 1..2 stay 0.
    Report frame{};
    // Filled by hand because buildCommandFrame would add a checksum. The command byte also
    // occupies the length position, and sendOnly means that a result of 1 confirms the write, not
    // the mode change.
    frame[0] = 0x04;
    frame[3] = CMD_ENTER_UPDATE_MODE;
    frame[4] = CMD_ENTER_UPDATE_MODE;
    return sendOnly(frame);
}

} // namespace qv71t::device
