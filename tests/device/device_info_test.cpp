/*
 * Checks that a device information block read from raw bytes gives the right fields and changes
 * one byte when the active profile is set, and that keyboard models are found by vendor and
 * product id together. The id table goes through three lookups, which must agree on which pairs
 * are known.
 */
#include "device/device_info.h"
#include "device/interface_matching.h"
#include "device/keyboard_models.h"

#include <gtest/gtest.h>

namespace qv71t::device {
namespace {

TEST(DeviceInfo, ReadsTheFieldsAndWritesBackOnlyTheActiveProfile) {
    std::array<std::uint8_t, DeviceInfo::kBytes> block{};
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<std::uint8_t>(0x80 + i);
    }
    block[10] = 2;
    block[11] = 3;
    block[12] = 1;
    // The mode list is the 32 bytes from offset 12, so its last entry is at 12 + 31 = 43.
    block[43] = 20;
    DeviceInfo info = DeviceInfo::fromBytes(block);
    EXPECT_EQ(info.activeProfile(), 2);
    EXPECT_EQ(info.macroCapacity(), 384u);
    ASSERT_EQ(info.modeList().size(), 32u);
    EXPECT_EQ(info.modeList().front(), 1);
    EXPECT_EQ(info.modeList().back(), 20);

    info.setActiveProfile(0);
    block[10] = 0;
    EXPECT_EQ(info.bytes, block); // every other byte as read
}

TEST(KeyboardModels, IdsNameTheirModelAndNothingElse) {
    struct Case {
        std::uint16_t vendorId, productId;
        bool known;
        std::uint32_t keyCount, layerBytes;
    };
    const Case cases[] = {
        {0x0C45, 0x7903, true, 126, 378},
        {0x320F, 0x505B, true, 128, 512},
        {0x320F, 0x7903, false, 128, 512}, // a crossed pair is not the keyboard
        {0x0C45, 0x505B, false, 128, 512},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findKeyboardModel(c.vendorId, c.productId) != nullptr, c.known)
            << std::hex << c.vendorId << ":" << c.productId;
        EXPECT_EQ(isKeyboardIdPair(c.vendorId, c.productId), c.known);
        // An unknown pair still gets a model, with the same 128 keys and 512 bytes as
        // 0x320F:0x505B, so these sizes can't tell whether a keyboard was recognised;
        // findKeyboardModel returning null does.
        EXPECT_EQ(keyboardModel(c.vendorId, c.productId).keyCount, c.keyCount);
        EXPECT_EQ(keyboardModel(c.vendorId, c.productId).matrixLayerBytes, c.layerBytes);
    }
    for (const KeyboardModel& model : kKeyboardModels) {
        EXPECT_GE(model.matrixLayerBytes, model.keyCount * 3); // three bytes per position
    }
}

} // namespace
} // namespace qv71t::device
