// The desktop's keyboard layout as KDE's kxkbrc and GNOME's input sources give
// it: any text yields nothing or a layout whose names are plain (a-z, 0-9, '_'
// and '-'), so nothing else ever reaches the layout compiler.
#include "keylegends/layout_name.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace qv71t;

namespace {

void check(const std::optional<keylegends::LayoutName>& name) {
    if (!name)
        return;
    if (!keylegends::isPlainLayoutName(name->layout))
        std::abort();
    if (!name->variant.empty() && !keylegends::isPlainLayoutName(name->variant))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check(keylegends::layoutFromKxkbrc(text));
    check(keylegends::layoutFromGnomeSources(text));
    return 0;
}
