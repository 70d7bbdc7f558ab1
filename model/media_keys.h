// The multimedia keys that an assignment can choose, by media index 0-17.
#pragma once

#include "model/key_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv71t::model {

// One selectable key in its three forms: the program's key id, the key of its display text and the
// usage code. The text key is a view and needs storage that outlives it, as string literals have.
struct MediaKey {
    KeyId keyId;
    std::string_view textKey;
    std::uint16_t usage; // consumer-page usage
};

// An entry's position is its media index, so reordering changes what an index means.
inline constexpr std::array<MediaKey, 18> kMediaKeys = {{
    {0x16D, "MEDIA_PALYER_1", 0x183},
    {0x122, "MEDIA_PALY_PAUSE_2", 0x0CD},
    {0x124, "MEDIA_STOP_PALY_3", 0x0B7},
    {0x110, "MEDIA_PREV_TRACK_4", 0x0B6},
    {0x119, "MEDIA_Next_TRACK_5", 0x0B5},
    {0x12E, "MEDIA_V_LOW_6", 0x0EA},
    {0x130, "MEDIA_V_ADD_7", 0x0E9},
    {0x120, "MEDIA_MUTE_8", 0x0E2},
    {0x132, "MEDIA_WWW_HOME_9", 0x223},
    {0x167, "MEDIA_WWW_REFRESH_10", 0x227},
    {0x168, "MEDIA_WWW_STOP_11", 0x226},
    {0x16A, "MEDIA_WWW_BACK_12", 0x224},
    {0x169, "MEDIA_WWW_FORWARD_13", 0x225},
    {0x166, "MEDIA_WWW_FAVORITE_14", 0x22A},
    {0x165, "MEDIA_WWW_SEARCH_15", 0x221},
    {0x16B, "MEDIA_MY_PC_16", 0x194},
    {0x121, "MEDIA_CALC_17", 0x192},
    {0x16C, "MEDIA_MAIL_18", 0x18A},
}};

// The usages in the table are all different, so the first match is the only one: 0x0E9 gives index
// 6.
constexpr std::optional<std::size_t> mediaIndexOfUsage(std::uint16_t usage) {
    for (std::size_t i = 0; i < kMediaKeys.size(); ++i)
        if (kMediaKeys[i].usage == usage)
            return i;
    return std::nullopt;
}

} // namespace qv71t::model
