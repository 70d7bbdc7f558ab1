#include "model/key_table.h"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

namespace qv71t::model {
namespace {

struct RowCase {
    unsigned row;
    KeyId id;
};

TEST(KeyTable, RowAndKeyIdConversions) {
    const RowCase rows[] = {{0x00, 0x000}, {0x47, 0x047}, {0x7F, 0x07F},
                            {0x80, 0x100}, {0xC8, 0x148}, {0xFF, 0x17F}};
    for (const RowCase& c : rows) {
        EXPECT_EQ(rowToKeyId(c.row), c.id) << c.row;
        EXPECT_EQ(keyIdToRow(c.id), c.row) << c.id;
    }
    // Extra keys index the assignment tables beyond the 256 rows.
    EXPECT_EQ(keyIdToRow(0x201), 0x101u);
    EXPECT_EQ(keyIdToRow(0x200 + 18), 0x100u + 18);
    EXPECT_EQ(keyInfoOf(0x201), nullptr);
}

TEST(KeyTable, EveryRowLivesAtItsKeyId) {
    // Each row with content is found again through its device code or list index.
    for (unsigned row = 0; row < kKeyTableRows; ++row) {
        const KeyInfo& info = keyTable()[row];
        if (info.textKey.empty() && info.displayName.empty()) {
            EXPECT_EQ(info.listIndex, kNoListIndex) << row;
            EXPECT_EQ(info.deviceCode, 0) << row;
            continue;
        }
        EXPECT_NE(info.listIndex, kNoListIndex) << row;
    }
    EXPECT_EQ(keyTable()[0x1E].textKey, "IDS_KEYBOARD_A");
    EXPECT_EQ(keyTable()[0xC8].textKey, "IDS_KEYBOARD_UP");
    EXPECT_EQ(keyTable()[0x55].listIndex, kNoListIndex);
}

TEST(KeyTable, SelectionListCoversIndices0To110Once) {
    std::map<std::uint16_t, int> seen;
    for (const KeyInfo& info : keyTable())
        if (info.listIndex <= 110)
            ++seen[info.listIndex];
    EXPECT_EQ(seen.size(), 111u);
    for (const auto& [index, count] : seen)
        if (index != 103) { // the two Right Shift rows share 103
            EXPECT_EQ(count, 1) << index;
        }
}

struct DeviceCase {
    DeviceCode code;
    KeyId expected;
};

TEST(KeyTable, KeyIdFromDeviceCode) {
    const DeviceCase cases[] = {
        {{DEVICE_KIND_KEYBOARD, 0x29}, 0x001}, // Esc
        {{DEVICE_KIND_KEYBOARD, 0x48}, 0x045}, // Pause wins over Break
        {{DEVICE_KIND_KEYBOARD, 0x04}, 0x01E}, // A
        {{DEVICE_KIND_KEYBOARD, 0xE5}, 0x036}, // first Right Shift row
        {{DEVICE_KIND_KEYBOARD, 0x00}, 0x000},
        {{DEVICE_KIND_CONSUMER, 0x0E2}, 0x120}, // Mute
        {{DEVICE_KIND_CONSUMER, 0x223}, 0x132}, // browser home
        {{DEVICE_KIND_CONSUMER, 0x0E3}, 0x000},
        {{DEVICE_KIND_CONSUMER, 0x000}, 0x000}, // usage 0 is no key, not a zero table entry
        {{DEVICE_KIND_SYSTEM, 0x81}, 0x15E},    // Power
        {{DEVICE_KIND_SYSTEM, 0x84}, 0x000},
        {{DEVICE_KIND_MOUSE, 0xF1}, 0x000}, // kind 2 is not looked up
        {{DEVICE_KIND_KEYBOARD, 0x1FF}, 0x000},
    };
    for (const DeviceCase& c : cases)
        EXPECT_EQ(keyIdFromDeviceCode(c.code), c.expected)
            << int(c.code.kind) << ' ' << c.code.value;
}

TEST(KeyTable, DeviceCodeOf) {
    const std::pair<KeyId, DeviceCode> cases[] = {
        {0x171, {DEVICE_KIND_MOUSE, 0xF1}},    {0x15E, {DEVICE_KIND_SYSTEM, 0x81}},
        {0x176, {DEVICE_KIND_NONE, 0}},        {0x01E, {DEVICE_KIND_KEYBOARD, 0x04}},
        {0x120, {DEVICE_KIND_KEYBOARD, 0xCD}}, {0x162, {DEVICE_KIND_MOUSE, 0xF5}},
        {0x000, {DEVICE_KIND_NONE, 0}},        {0x205, {DEVICE_KIND_NONE, 0}},
    };
    for (const auto& [id, code] : cases)
        EXPECT_EQ(deviceCodeOf(id), code) << id;
}

TEST(KeyTable, KeyboardKeysRoundTripThroughDeviceCodes) {
    for (unsigned row = 0; row < kKeyTableRows; ++row) {
        const KeyId id = rowToKeyId(row);
        const DeviceCode code = deviceCodeOf(id);
        if (code.kind != DEVICE_KIND_KEYBOARD && code.kind != DEVICE_KIND_SYSTEM)
            continue;
        const KeyId back = keyIdFromDeviceCode(code);
        // Only rows sharing a device code with an earlier row map elsewhere.
        if (back != id) {
            EXPECT_EQ(keyTable()[keyIdToRow(back)].deviceCode, keyTable()[row].deviceCode) << id;
        }
    }
}

TEST(KeyTable, ListIndexConversions) {
    EXPECT_EQ(keyIdFromListIndex(0), 0x01E);
    EXPECT_EQ(keyIdFromListIndex(73), 0x148);
    EXPECT_EQ(keyIdFromListIndex(110), 0x162);
    EXPECT_EQ(keyIdFromListIndex(111), 0);
    EXPECT_EQ(keyIdFromListIndex(0x8001), 0x15E);
    EXPECT_EQ(listIndexOfKey(0x01E), 0);
    EXPECT_EQ(listIndexOfKey(0x055), kNoListIndex);
    // Appended piece by piece: `"literal" + std::string` trips GCC 12's -Wrestrict at -O3.
    const TextLookup texts = [](std::string_view key) {
        std::string text = "<";
        text += key;
        text += '>';
        return text;
    };
    EXPECT_EQ(keyNameFromListIndex(0, texts), "<IDS_KEYBOARD_A>");
    EXPECT_EQ(keyNameFromListIndex(111, texts), "");
    EXPECT_EQ(keyNameFromListIndex(0x802D, texts), ""); // F13 has no text key
}

TEST(KeyTable, VirtualKeys) {
    const std::pair<std::uint8_t, KeyId> cases[] = {
        {0x10, 0x02A}, {0x11, 0x01D}, {0x12, 0x038}, {0x21, 0x149}, {0x0D, 0x01C},
        {0xA1, 0x036}, {0x2C, 0x137}, {0x41, 0x01E}, {0x01, 0x000}, {0x9F, 0x000},
        {0x8B, 0x152}, {0xFF, 0x000}, {0x07, 0x000},
    };
    for (const auto& [vk, id] : cases)
        EXPECT_EQ(keyIdFromVirtualKey(vk), id) << int(vk);
    EXPECT_EQ(codeFromVirtualKey(0x41), 'a');
    EXPECT_EQ(codeFromVirtualKey(0x02), 0x02);
    EXPECT_EQ(codeFromVirtualKey(0x9F), 0xF2);
    EXPECT_EQ(codeFromVirtualKey(0x10), codeFromVirtualKey(0xA0));
    EXPECT_EQ(codeFromVirtualKey(0x07), 0);
}

TEST(KeyTable, SpecialCaptureKeys) {
    const std::set<KeyId> special = {0x054, 0x071, 0x072, 0x137};
    for (unsigned id = 0; id < 0x200; ++id)
        EXPECT_EQ(isSpecialCaptureKey(static_cast<KeyId>(id)),
                  special.count(static_cast<KeyId>(id)) == 1)
            << id;
}

TEST(KeyTable, DisplayNames) {
    const TextLookup texts = [](std::string_view key) -> std::string {
        if (key == "IDS_KEYBOARD_A")
            return "A";
        if (key == "IDS_KEYBOARD_ESC")
            return ""; // present but empty
        if (key == "UNKNOWN_KEY")
            return "Key %04X";
        return "#Error";
    };
    EXPECT_EQ(keyDisplayName(0x01E, texts), "A");
    EXPECT_EQ(keyDisplayName(0x001, texts), "Key 0001");
    EXPECT_EQ(keyDisplayName(0x030, texts), "Key 0030"); // B: its text is missing from the language
    EXPECT_EQ(keyDisplayName(0x064, texts), "Key 0064"); // F13: no text key
    EXPECT_EQ(keyDisplayName(0x055, texts), "Key 0055"); // empty row
    EXPECT_EQ(keyDisplayName(0x205, texts), "Key 0205"); // extra key
    // A language text with conversions meant for other arguments is not a printf format.
    const TextLookup hostile = [](std::string_view key) -> std::string {
        return key == "UNKNOWN_KEY" ? "%s%s%n %d %%" : "";
    };
    EXPECT_EQ(keyDisplayName(0x055, hostile), "85%n  %");
    EXPECT_EQ(keyDisplayName(0x055, {}), "Unknown key (0x0055)");
}

} // namespace
} // namespace qv71t::model
