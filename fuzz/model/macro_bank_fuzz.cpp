// Macro memory images as the keyboard returns them, on arbitrary bytes. What
// decodes stays within the record's limits and encodes again.
#include "model/macro_bank.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Arbitrary input may well be damaged, so that flag is not checked here; only the limits below
    // have to hold.
    const auto decoded =
        qv71t::model::decodeMacroBank(std::span<const std::uint8_t>(data, size), u"Macro");
    if (decoded.macros.size() > qv71t::model::MAX_MACROS)
        std::abort();
    for (const qv71t::model::MacroRecord& r : decoded.macros)
        if (r.actionCount > qv71t::model::MAX_MACRO_ACTIONS ||
            r.nameText().size() > qv71t::model::kMacroNameMaxChars)
            std::abort();
    // An image the encoder declines to build ends the run quietly. One it does build must decode
    // without damage to the same number of macros.
    if (const auto image = qv71t::model::encodeMacroBank(decoded.macros, true)) {
        const auto again = qv71t::model::decodeMacroBank(*image, u"Macro");
        if (again.damaged || again.macros.size() != decoded.macros.size())
            std::abort();
        // The size check above is what makes one index valid in both lists.
        for (std::size_t i = 0; i < again.macros.size(); ++i)
            if (again.macros[i].actionCount != decoded.macros[i].actionCount)
                std::abort();
    }
    return 0;
}
