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

constexpr std::uint8_t kReplyStatusByte = 7;
constexpr std::size_t kReplyDataOffset = 8;
constexpr int kMatrixLayers = 3;
constexpr int kKeyColourBlockBytes = 512;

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

bool fitsAddress(std::size_t address) {
    return address <= 0xFFFF;
}

} // namespace

CommandProtocol::CommandProtocol(HidDevice& commandDevice, ConnectionState& state)
    : device_(commandDevice), state_(state) {}

void CommandProtocol::setTiming(const ProtocolTiming& timing) {
    readTimeoutMs_ = timing.readTimeoutMs;
    lateReplyGraceMs_ = timing.lateReplyGraceMs;
    endTransferPauseMs_ = timing.endTransferPauseMs;
}

ProtocolTiming CommandProtocol::timing() const {
    return {readTimeoutMs_.load(), lateReplyGraceMs_.load(), endTransferPauseMs_.load()};
}

std::unique_lock<std::mutex> CommandProtocol::lockForCommand() {
#ifdef QV71T_CHECK_UI_THREAD
    // Checked before the lock: waiting for it is waiting on the keyboard too.
    if (std::this_thread::get_id() == refusedThread_.load()) {
        std::fputs("keyboard command called on the thread that runs the windows\n", stderr);
        std::abort();
    }
#endif
    return std::unique_lock(protocolLock_);
}

int CommandProtocol::exchange(std::span<const std::uint8_t> request, Report& reply) {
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
        const TransferResult result = device_.readReport(reply, received, readTimeoutMs_.load());
        if (result == TransferResult::Ok) {
            // A reply to an earlier attempt of this same request answers it as well.
            --owedReplies_;
            if (owedReplies_ > 0) {
                // Then this attempt's own reply may still come: it is awaited
                // from this attempt's write on, not from the earlier one's.
                lastUnansweredAttempt_ = written;
            }
            if (received == kReportBytes) {
                state_.keyboardAnswering = true;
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
    state_.keyboardAnswering = false; // every attempt went unanswered
    return STATUS_NOT_DONE;
}

// Before a request is written: drop input reports already waiting (replies that
// came after their timeout), then wait for replies that earlier attempts may
// still send, so that none of them is taken for the answer to this request.
// False when the device went away meanwhile, or floods.
bool CommandProtocol::settleOwedReplies() {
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
        owedReplies_ -= owedReplies_ > 0 ? 1 : 0;
        if (++drained > kMaxStaleReports || Clock::now() >= drainEnd) {
            owedReplies_ = 0;
            return false;
        }
    }
    const auto waitEnd = lastUnansweredAttempt_ +
                         std::chrono::milliseconds(readTimeoutMs + lateReplyGraceMs_.load());
    while (owedReplies_ > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(waitEnd - Clock::now());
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
    owedReplies_ = 0;
    return true;
}

int CommandProtocol::sendOnly(std::span<const std::uint8_t> request) {
    const std::unique_lock lock = lockForCommand();
    if (state_.deviceConnected.load() == 0) {
        return 0;
    }
    Report frame{};
    std::copy_n(request.begin(), std::min(request.size(), frame.size()), frame.begin());
    return device_.writeReport(frame, kWriteTimeoutMs) == TransferResult::Ok ? 1 : 0;
}

int CommandProtocol::commandLocked(const Report& frame, Report& reply) {
    const int result = exchangeLocked(frame, reply);
    return result == STATUS_OK ? replyStatus(reply) : result;
}

int CommandProtocol::beginTransfer() {
    Report reply{};
    const std::unique_lock lock = lockForCommand();
    return commandLocked(buildCommandFrame(CMD_BEGIN_TRANSFER, 0, 0), reply);
}

int CommandProtocol::endTransfer() {
    std::this_thread::sleep_for(std::chrono::milliseconds(endTransferPauseMs_.load()));
    Report reply{};
    const std::unique_lock lock = lockForCommand();
    return commandLocked(buildCommandFrame(CMD_END_TRANSFER, 0, 0), reply);
}

int CommandProtocol::readDeviceInfo(std::span<std::uint8_t, kDeviceInfoBytes> block) {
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
    return chunkedTransfer(CMD_WRITE_KEY_MATRIX,
                           static_cast<std::uint16_t>(static_cast<std::size_t>(layer) * layerBytes),
                           {}, layerBuffer.first(layerBytes), layerBytes);
}

int CommandProtocol::readMacroMemory(std::span<std::uint8_t> buffer) {
    return chunkedTransfer(CMD_READ_MACRO_MEMORY, 0, buffer, {}, buffer.size());
}

int CommandProtocol::writeMacroMemory(std::span<const std::uint8_t> buffer) {
    return chunkedTransfer(CMD_WRITE_MACRO_MEMORY, 0, {}, buffer, buffer.size());
}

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
    frame[0] = 0x04;
    frame[3] = CMD_ENTER_UPDATE_MODE;
    frame[4] = CMD_ENTER_UPDATE_MODE;
    return sendOnly(frame);
}

} // namespace qv71t::device
