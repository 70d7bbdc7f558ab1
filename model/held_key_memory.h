// What the keyboard's key memory holds as far as this program knows it: the
// bytes of each key matrix layer and of the macro image, as last read from the
// keyboard or written to it with success. A part that a failed write may have
// left half written is not known.
//
// Apply compares with these bytes rather than with what a configuration
// builds: after a write that stopped between the macro memory and the layers,
// a layer can name a macro slot the new macro memory lacks, which no table
// decodes to. And a read before Apply that finds other bytes than these shows
// that another program changed the keyboard since.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace qv71t::model {

class HeldKeyMemory {
public:
    static constexpr int kLayers = 3;
    using Bytes = std::vector<std::uint8_t>;
    struct Contents {
        std::array<std::optional<Bytes>, kLayers> layers;
        std::optional<Bytes> macroImage;
    };

    // nullopt: not known. `layer` outside 0-2 is ignored.
    void setLayer(int layer, std::optional<Bytes> bytes);
    void setMacroImage(std::optional<Bytes> bytes);
    // True when `layer` is known to hold exactly `bytes`.
    bool layerHolds(int layer, const Bytes& bytes) const;
    Contents contents() const;
    // Whether a part known in `before` holds something else now (parts not
    // known in either are not compared).
    bool changedSince(const Contents& before) const;

private:
    mutable std::mutex mutex_; // leaf lock
    Contents held_;
};

} // namespace qv71t::model
