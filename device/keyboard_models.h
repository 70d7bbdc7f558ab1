// The keyboard models this program knows: their USB ids and the sizes that
// depend on them. The one place these numbers are written down.
#pragma once

#include <array>
#include <cstdint>

namespace qv71t::device {

struct KeyboardModel {
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::uint32_t keyCount = 0;         // positions of a key matrix layer
    std::uint32_t matrixLayerBytes = 0; // bytes of one key matrix layer (3 per position, padded)
};

inline constexpr std::array<KeyboardModel, 2> kKeyboardModels{{
    {0x0C45, 0x7903, 126, 378},
    {0x320F, 0x505B, 128, 512},
}};

// The model assumed before a keyboard is connected.
inline constexpr const KeyboardModel& kFirstKeyboardModel = kKeyboardModels[0];

// The model with these ids, or nullptr.
constexpr const KeyboardModel* findKeyboardModel(std::uint32_t vendorId, std::uint32_t productId) {
    for (const KeyboardModel& model : kKeyboardModels) {
        if (model.vendorId == vendorId && model.productId == productId) {
            return &model;
        }
    }
    return nullptr;
}

} // namespace qv71t::device
