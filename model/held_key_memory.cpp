/*
 * Keeps one record of the known key memory bytes behind a mutex, which each method holds while it
 * touches that record. The setters replace a part or, given nullopt, mark it unknown. A copy taken
 * with contents can later be passed to changedSince as the earlier state.
 */
#include "model/held_key_memory.h"

namespace qv71t::model {

void HeldKeyMemory::setLayer(int layer, std::optional<Bytes> bytes) {
    if (layer < 0 || layer >= kLayers)
        return;
    std::scoped_lock lock(mutex_);
    held_.layers[static_cast<std::size_t>(layer)] = std::move(bytes);
}

void HeldKeyMemory::setMacroImage(std::optional<Bytes> bytes) {
    std::scoped_lock lock(mutex_);
    held_.macroImage = std::move(bytes);
}

bool HeldKeyMemory::layerHolds(int layer, const Bytes& bytes) const {
    if (layer < 0 || layer >= kLayers)
        return false;
    std::scoped_lock lock(mutex_);
    const std::optional<Bytes>& held = held_.layers[static_cast<std::size_t>(layer)];
    // An unknown layer matches nothing, not even empty bytes.
    return held && *held == bytes;
}

HeldKeyMemory::Contents HeldKeyMemory::contents() const {
    std::scoped_lock lock(mutex_);
    return held_;
}

bool HeldKeyMemory::changedSince(const Contents& before) const {
    const auto differs = [](const std::optional<Bytes>& then, const std::optional<Bytes>& now) {
        return then && now && *then != *now;
    };
    // One lock spans the whole comparison, so all parts are judged at the same moment.
    std::scoped_lock lock(mutex_);
    for (std::size_t layer = 0; layer < held_.layers.size(); ++layer)
        if (differs(before.layers[layer], held_.layers[layer]))
            return true;
    return differs(before.macroImage, held_.macroImage);
}

} // namespace qv71t::model
