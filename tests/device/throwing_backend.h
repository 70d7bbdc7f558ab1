// Wraps a backend and throws from its first listing, as a failed allocation
// deep in a device thread would: the thread must report it and go on.
#pragma once

#include "device/hid_backend.h"

#include <atomic>
#include <new>

namespace qv71t::device::testing {

class ThrowingOnceBackend final : public HidBackend {
public:
    explicit ThrowingOnceBackend(HidBackend& inner) : inner_(inner) {}

    std::optional<std::vector<std::string>> enumeratePaths() override {
        if (!thrown_.exchange(true)) {
            throw std::bad_alloc();
        }
        return inner_.enumeratePaths();
    }
    std::unique_ptr<HidConnection> open(const std::string& path, const OpenMode& mode) override {
        return inner_.open(path, mode);
    }
    bool isPresent(const std::string& path) override { return inner_.isPresent(path); }
    std::unique_ptr<HidChangeWatcher> watchChanges() override { return inner_.watchChanges(); }

    bool thrown() const { return thrown_.load(); }

private:
    HidBackend& inner_;
    std::atomic<bool> thrown_{false};
};

} // namespace qv71t::device::testing
