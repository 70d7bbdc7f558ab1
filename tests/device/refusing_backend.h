// Wraps a backend and refuses this user some interfaces, as hidraw nodes do
// without the udev rule: the interfaces are listed and present, opening them
// fails, and checkAccess tells why.
#pragma once

#include "device/hid_backend.h"

#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace qv71t::device::testing {

class RefusingBackend final : public HidBackend {
public:
    explicit RefusingBackend(std::unique_ptr<HidBackend> inner) : inner_(std::move(inner)) {}

    // From now on every path containing `marker` ("" = every path) fails to
    // open, and checkAccess answers `as` for it; other paths are Granted.
    void refuse(std::string marker, InterfaceAccess as) {
        std::scoped_lock lock(mutex_);
        marker_ = std::move(marker);
        refusal_ = as;
        refusing_ = true;
    }
    void grantAll() {
        std::scoped_lock lock(mutex_);
        refusing_ = false;
    }

    std::optional<std::vector<std::string>> enumeratePaths() override {
        return inner_->enumeratePaths();
    }
    std::unique_ptr<HidConnection> open(const std::string& path, const OpenMode& mode) override {
        return refused(path) ? nullptr : inner_->open(path, mode);
    }
    bool isPresent(const std::string& path) override { return inner_->isPresent(path); }
    InterfaceAccess checkAccess(const std::string& path) override {
        if (!inner_->isPresent(path)) {
            return InterfaceAccess::Gone;
        }
        std::scoped_lock lock(mutex_);
        return refusedLocked(path) ? refusal_ : InterfaceAccess::Granted;
    }
    std::unique_ptr<HidChangeWatcher> watchChanges() override { return inner_->watchChanges(); }

private:
    bool refused(const std::string& path) {
        std::scoped_lock lock(mutex_);
        return refusedLocked(path);
    }
    bool refusedLocked(const std::string& path) const {
        return refusing_ && path.find(marker_) != std::string::npos;
    }

    std::unique_ptr<HidBackend> inner_;
    std::mutex mutex_;
    std::string marker_;
    InterfaceAccess refusal_ = InterfaceAccess::Denied;
    bool refusing_ = false;
};

} // namespace qv71t::device::testing
