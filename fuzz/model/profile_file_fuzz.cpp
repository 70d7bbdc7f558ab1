// Profile file checking and loading on arbitrary bytes. A file that loads must
// write back to bytes that load to the same image.
#include "model/profile_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const qv71t::model::ProfileCheck check = qv71t::model::checkProfileBytes(bytes);
    const auto image = qv71t::model::parseProfileImage(bytes);
    if (image.has_value() != (check == qv71t::model::ProfileCheck::Valid))
        std::abort();
    if (!image)
        return 0;
    const auto again = qv71t::model::parseProfileImage(qv71t::model::serializeProfileImage(*image));
    if (!again || again->macros != image->macros)
        std::abort();
    for (std::size_t i = 0; i < image->slotStrings.size(); ++i) {
        const auto type = image->tables[i / 512][i % 512].type;
        if (qv71t::model::carriesSlotString(type) && again->slotStrings[i] != image->slotStrings[i])
            std::abort();
    }
    return 0;
}
