// The lighting commands of one user action, recorded on the user-interface
// thread and sent to the keyboard later, on the device worker.
//
// The lighting model writes through a DeferredLightingLink: every write is
// taken as done at once (the panel shows the new value), and the recorded
// LightingBatch goes to the keyboard afterwards. Two batches that write the
// very same places are the same change with different values: the later one
// makes the earlier one unnecessary (coalescing a slider drag).
#pragma once

#include "model/lighting/lighting_link.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace qv71t::model {

struct LightingCommand {
    enum class Kind { Begin, End, Parameters, KeyColours };
    Kind kind = Kind::Begin;
    int address = 0; // parameters: byte address; key colours: first entry
    int profile = 0; // key colours only
    std::vector<std::uint8_t> data;
};

class LightingBatch {
public:
    [[nodiscard]] bool empty() const { return commands_.empty(); }
    [[nodiscard]] const std::vector<LightingCommand>& commands() const { return commands_; }
    void add(LightingCommand command) { commands_.push_back(std::move(command)); }

    // True when both write exactly the same places (kind, address, profile, length).
    [[nodiscard]] bool writesSamePlacesAs(const LightingBatch& other) const;
    // True when a parameter write of this batch covers byte `address`.
    [[nodiscard]] bool writesParameterByte(int address) const;

    // Sends every command in order; the first failure (1 = all done).
    int sendTo(LightingLink& link) const;

private:
    std::vector<LightingCommand> commands_;
};

// Records writes instead of sending them; every write answers "done".
// Reads answer "not done": reads go to the keyboard itself, on the worker.
class DeferredLightingLink final : public LightingLink {
public:
    // `keyCount`: the connected model's key count (read without waiting).
    explicit DeferredLightingLink(std::function<int()> keyCount) : keyCount_(std::move(keyCount)) {}

    // What was written since the last take.
    LightingBatch takeBatch();

    int beginTransfer() override;
    int endTransfer() override;
    int readDeviceInfo(std::span<std::uint8_t, kLinkDeviceInfoBytes> block) override;
    int readParameters(std::span<std::uint8_t, kLinkParameterBytes> out, int length,
                       int address) override;
    int writeParameters(std::span<const std::uint8_t> data, int address) override;
    int writeKeyColours(std::span<const std::uint8_t> data, int profile, int entryIndex) override;
    int keyCount() const override { return keyCount_ ? keyCount_() : 0; }

private:
    std::function<int()> keyCount_;
    LightingBatch batch_;
};

} // namespace qv71t::model
