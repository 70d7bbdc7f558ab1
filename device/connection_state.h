// Connection facts that the device threads write and everyone else reads.
#pragma once

#include "device/keyboard_models.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace qv71t::device {

inline constexpr std::size_t kDefaultMatrixBytes = 512;

// Single words are atomics (written by the monitor thread only); the default key
// matrix is a block and has its own lock.
struct ConnectionState {
    std::atomic<int> deviceConnected{0};
    // The sizes of the connected model (device/keyboard_models.h).
    std::atomic<std::uint32_t> keyCount{kFirstKeyboardModel.keyCount};
    std::atomic<std::uint32_t> matrixLayerBytes{kFirstKeyboardModel.matrixLayerBytes};
    std::atomic<std::uint32_t> macroCapacity{0}; // device information byte 11 x 128
    // The tray icon the connection handler set last (141 connected, 128 not);
    // notification 0x1810 puts it back.
    std::atomic<int> connectionIcon{128};
    // The last scan found no keyboard it could open, but the system shows the
    // keyboard's interfaces and refuses this user access to them (no udev rule).
    std::atomic<bool> keyboardAccessDenied{false};
    // Whether the keyboard answered the last exchange (written by whichever
    // thread ran it). False once every attempt of one exchange went unanswered;
    // true again at the next answer.
    std::atomic<bool> keyboardAnswering{true};

    std::array<std::uint8_t, kDefaultMatrixBytes> defaultMatrix() const {
        std::scoped_lock lock(defaultMatrixMutex_);
        return defaultMatrix_;
    }
    // Stores the matrix read from the keyboard now connected.
    void setDefaultMatrix(const std::array<std::uint8_t, kDefaultMatrixBytes>& bytes) {
        std::scoped_lock lock(defaultMatrixMutex_);
        defaultMatrix_ = bytes;
        defaultMatrixRead_ = true;
    }
    // Whether the keyboard now connected gave its default matrix. Without it no
    // key position has an identity: key layers can be neither built nor decoded.
    bool defaultMatrixRead() const {
        std::scoped_lock lock(defaultMatrixMutex_);
        return defaultMatrixRead_;
    }
    // A new connection (or none): the matrix held, if any, may be another keyboard's.
    void markDefaultMatrixUnread() {
        std::scoped_lock lock(defaultMatrixMutex_);
        defaultMatrixRead_ = false;
    }

private:
    mutable std::mutex defaultMatrixMutex_;
    std::array<std::uint8_t, kDefaultMatrixBytes> defaultMatrix_{};
    bool defaultMatrixRead_ = false;
};

} // namespace qv71t::device
