// The key dialog's translation of native scan codes (X11/xkb key codes) to key
// ids: every 32-bit code gives 0 or a key of the key table, in its one
// canonical id, and the native form is the evdev form 8 codes up.
#include "model/key_table.h"
#include "model/scan_codes.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace qv71t;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at + 4 <= size; at += 4) {
        std::uint32_t code = 0;
        std::memcpy(&code, data + at, 4);
        const model::KeyId id = model::keyIdFromNativeScanCode(code);
        if (code < 8) {
            if (id != 0)
                std::abort();
            continue;
        }
        if (id != model::canonicalKeyId(model::keyIdFromEvdevCode(code - 8)))
            std::abort(); // native = evdev + 8
        if (id != 0 && model::keyInfoOf(id) == nullptr)
            std::abort(); // a key the table does not know
        if (model::canonicalKeyId(id) != id)
            std::abort(); // two ids for one key
        if (code - 8 > 0xFF && id != 0)
            std::abort(); // evdev has no keyboard keys that high
        // The questions the capture asks of an id must hold for every id.
        (void)model::isMediaKeyId(id);
        (void)model::isSystemKeyId(id);
    }
    return 0;
}
