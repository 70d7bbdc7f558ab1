#include "sim/default_matrix.h"

#include "model/lighting/key_positions.h"

#include <algorithm>
#include <utility>

namespace qv71t::sim {
namespace {

using Entry = std::array<std::uint8_t, 3>;

// Slot (key code table row; extended keys 0x1xx at row 0x80 + xx) -> HID usage.
// Laid out by hand, row by row of the keyboard.
// clang-format off
constexpr std::pair<int, std::uint8_t> kUsageBySlot[] = {
    {0x001, 0x29}, // Esc
    {0x002, 0x1E}, {0x003, 0x1F}, {0x004, 0x20}, {0x005, 0x21}, {0x006, 0x22}, {0x007, 0x23},
    {0x008, 0x24}, {0x009, 0x25}, {0x00A, 0x26}, {0x00B, 0x27},                // 1..0
    {0x00C, 0x2D}, {0x00D, 0x2E}, {0x00E, 0x2A}, {0x00F, 0x2B},                // - = Bksp Tab
    {0x010, 0x14}, {0x011, 0x1A}, {0x012, 0x08}, {0x013, 0x15}, {0x014, 0x17}, // Q W E R T
    {0x015, 0x1C}, {0x016, 0x18}, {0x017, 0x0C}, {0x018, 0x12}, {0x019, 0x13}, // Y U I O P
    {0x01A, 0x2F}, {0x01B, 0x30}, {0x01C, 0x28},                               // [ ] Enter
    {0x01E, 0x04}, {0x01F, 0x16}, {0x020, 0x07}, {0x021, 0x09}, {0x022, 0x0A}, // A S D F G
    {0x023, 0x0B}, {0x024, 0x0D}, {0x025, 0x0E}, {0x026, 0x0F},                // H J K L
    {0x027, 0x33}, {0x028, 0x34}, {0x029, 0x35}, {0x02B, 0x31},                // ; ' ` backslash
    {0x02C, 0x1D}, {0x02D, 0x1B}, {0x02E, 0x06}, {0x02F, 0x19}, {0x030, 0x05}, // Z X C V B
    {0x031, 0x11}, {0x032, 0x10}, {0x033, 0x36}, {0x034, 0x37}, {0x035, 0x38}, // N M , . /
    {0x037, 0x55}, {0x039, 0x2C}, {0x03A, 0x39},                               // Num* Space Caps
    {0x03B, 0x3A}, {0x03C, 0x3B}, {0x03D, 0x3C}, {0x03E, 0x3D}, {0x03F, 0x3E}, // F1..F5
    {0x040, 0x3F}, {0x041, 0x40}, {0x042, 0x41}, {0x043, 0x42}, {0x044, 0x43}, // F6..F10
    {0x045, 0x48}, {0x046, 0x47},                                              // Pause ScrLk
    {0x047, 0x5F}, {0x048, 0x60}, {0x049, 0x61}, {0x04A, 0x56},                // Num7 8 9 -
    {0x04B, 0x5C}, {0x04C, 0x5D}, {0x04D, 0x5E}, {0x04E, 0x57},                // Num4 5 6 +
    {0x04F, 0x59}, {0x050, 0x5A}, {0x051, 0x5B}, {0x052, 0x62}, {0x053, 0x63}, // Num1 2 3 0 .
    {0x056, 0x64}, {0x057, 0x44}, {0x058, 0x45},                               // K45 F11 F12
    {0x09C, 0x58},                                                             // Num Enter
    {0x0B5, 0x54}, {0x0B7, 0x46}, {0x0C5, 0x53},                               // Num/ PrtSc NumLk
    {0x0C7, 0x4A}, {0x0C8, 0x52}, {0x0C9, 0x4B}, {0x0CB, 0x50}, {0x0CD, 0x4F}, // Home Up PgUp Left
                                                                               // Right
    {0x0CF, 0x4D}, {0x0D0, 0x51}, {0x0D1, 0x4E}, {0x0D2, 0x49}, {0x0D3, 0x4C}, // End Down PgDn Ins
                                                                               // Del
    {0x0DD, 0x65},                                                             // App
};
// clang-format on

constexpr std::pair<int, std::uint8_t> kModifierBySlot[] = {
    {0x01D, 0x01}, // left Ctrl
    {0x02A, 0x02}, // left Shift
    {0x038, 0x04}, // left Alt
    {0x0DB, 0x08}, // left Win
    {0x09D, 0x10}, // right Ctrl
    {0x036, 0x20}, // right Shift
    {0x0B8, 0x40}, // right Alt
    {0x0DC, 0x80}, // right Win
};

constexpr std::uint8_t kKindKeyboard = 0x02;
constexpr std::uint8_t kKindConsumer = 0x03;
constexpr std::uint8_t kKindSystem = 0x04;
constexpr std::uint8_t kKindFirmware = 0x05;
constexpr std::uint8_t kKindExtra = 0x06;

struct FixedCell {
    int position;
    Entry entry;
};

// Cells outside the key view's table. The nine G-keys are extra keys 1..9
// (they light together at cell 125); the 128-key model adds extra keys 10, 11.
constexpr FixedCell kFixedCells[] = {
    {13, {kKindSystem, 0x82, 0x00}},                   // Sleep
    {17, {kKindConsumer, 0xE2, 0x00}},                 // Mute
    {18, {kKindConsumer, 0xEA, 0x00}},                 // Volume down
    {19, {kKindConsumer, 0xE9, 0x00}},                 // Volume up
    {20, {kKindConsumer, 0xCD, 0x00}},                 // Play/Pause
    {model::kFnPosition, {kKindFirmware, 0x03, 0x00}}, // Fn: handled by the firmware itself
    {114, {kKindExtra, 0xA2, 1}},                      // G1
    {115, {kKindExtra, 0xA2, 2}},
    {116, {kKindExtra, 0xA2, 3}},
    {117, {kKindExtra, 0xA2, 4}},
    {118, {kKindExtra, 0xA2, 5}},
    {122, {kKindExtra, 0xA2, 6}},
    {model::kGKeyPosition, {kKindExtra, 0xA2, 7}},
    {96, {kKindExtra, 0xA2, 8}},
    {98, {kKindExtra, 0xA2, 9}}, // G9
    {126, {kKindExtra, 0xA2, 10}},
    {127, {kKindExtra, 0xA2, 11}},
};

template <std::size_t N>
std::uint8_t lookup(const std::pair<int, std::uint8_t> (&table)[N], int slot) {
    const auto* it = std::find_if(std::begin(table), std::end(table),
                                  [slot](const auto& row) { return row.first == slot; });
    return it == std::end(table) ? 0 : it->second;
}

} // namespace

std::uint8_t keyboardUsageOfSlot(int slot) {
    return lookup(kUsageBySlot, slot);
}

std::uint8_t modifierBitOfSlot(int slot) {
    return lookup(kModifierBySlot, slot);
}

std::vector<std::uint8_t> buildDefaultKeyMatrix(int positions, int layerBytes) {
    const auto used = static_cast<std::size_t>(positions) * 3;
    std::vector<std::uint8_t> layer(static_cast<std::size_t>(layerBytes), 0x00);
    std::fill(layer.begin() + static_cast<std::ptrdiff_t>(std::min(used, layer.size())),
              layer.end(), 0xFF);
    auto put = [&](int position, const Entry& entry) {
        if (position < 0 || position >= positions) {
            return;
        }
        std::copy(entry.begin(), entry.end(),
                  layer.begin() + static_cast<std::ptrdiff_t>(position) * 3);
    };
    for (const model::KeyPosition& key : model::keyPositionTable()) {
        if (const std::uint8_t bit = modifierBitOfSlot(key.slot)) {
            put(key.position(), {kKindKeyboard, 0x01, bit});
        } else if (const std::uint8_t usage = keyboardUsageOfSlot(key.slot)) {
            put(key.position(), {kKindKeyboard, 0x02, usage});
        }
    }
    for (const FixedCell& cell : kFixedCells) {
        put(cell.position, cell.entry);
    }
    return layer;
}

} // namespace qv71t::sim
