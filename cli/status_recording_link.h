// A LightingLink that passes every call on and remembers the first command
// that failed, so the tool can report a read the lighting model keeps quiet about.
#pragma once

#include "model/lighting/lighting_link.h"

namespace qv71t::cli {

class StatusRecordingLink final : public model::LightingLink {
public:
    explicit StatusRecordingLink(model::LightingLink& inner) : inner_(inner) {}

    int beginTransfer() override { return keep(inner_.beginTransfer()); }
    int endTransfer() override { return keep(inner_.endTransfer()); }
    int readDeviceInfo(std::span<std::uint8_t, model::kLinkDeviceInfoBytes> block) override {
        return keep(inner_.readDeviceInfo(block));
    }
    int readParameters(std::span<std::uint8_t, model::kLinkParameterBytes> out, int length,
                       int address) override {
        return keep(inner_.readParameters(out, length, address));
    }
    int writeParameters(std::span<const std::uint8_t> data, int address) override {
        return keep(inner_.writeParameters(data, address));
    }
    int writeKeyColours(std::span<const std::uint8_t> data, int profile, int entryIndex) override {
        return keep(inner_.writeKeyColours(data, profile, entryIndex));
    }
    int keyCount() const override { return inner_.keyCount(); }

    // 1 while every command succeeded, else the status of the first that did not.
    int firstFailure() const { return firstFailure_; }

private:
    int keep(int status) {
        if (status != 1 && firstFailure_ == 1)
            firstFailure_ = status;
        return status;
    }

    model::LightingLink& inner_;
    int firstFailure_ = 1;
};

} // namespace qv71t::cli
