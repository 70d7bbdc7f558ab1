// Reading back what a write sent to the keyboard and comparing it with what
// was sent: the key matrix layers written and the macro image. The bytes
// decide; the differing keys and macros are named from the decoded forms.
#pragma once

#include "device/command_protocol.h"
#include "model/profile_compare.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qv71t::model {

// What one Apply wrote: the macro image, then one layer per profile.
struct WrittenImages {
    std::span<const std::uint8_t> macroImage;
    std::span<const int> profiles;
    std::span<const std::vector<std::uint8_t>> layers; // one per profile
};

struct WriteCheck {
    bool readFailed = false; // the read back failed: whether the keyboard kept it is unknown
    std::string readError;
    std::vector<int> layersDiffer; // profiles whose layer differs from what was written
    bool macrosDiffer = false;
    // Left: what was written; right: what the keyboard holds (decoded).
    ConfigurationDifferences differences;

    bool ok() const { return !readFailed && layersDiffer.empty() && !macrosDiffer; }
};

// One read of each written layer and of the macro image. `newMacroNamePrefix`
// names macros read back without a name, as a sync does.
WriteCheck checkWrittenImages(device::CommandProtocol& protocol, const WrittenImages& written,
                              std::u16string_view newMacroNamePrefix);

} // namespace qv71t::model
