/*
 * Decides from ids and usages whether an interface belongs to the keyboard and which role it has.
 * The id checks all go through findKeyboardModel, so the model table alone settles them.
 */
#include "device/interface_matching.h"

#include "device/hid_path.h"

namespace qv71t::device {

bool isKeyboardIdPair(std::uint32_t vendorId, std::uint32_t productId) {
    return findKeyboardModel(vendorId, productId) != nullptr;
}

bool pathNamesKeyboard(std::string_view path) {
    const auto vendorId = hexNumberAfter(path, kVendorMarker);
    const auto productId = hexNumberAfter(path, kProductMarker);
    return vendorId && productId && isKeyboardIdPair(*vendorId, *productId);
}

KeyboardModel keyboardModel(std::uint16_t vendorId, std::uint16_t productId) {
    if (const KeyboardModel* model = findKeyboardModel(vendorId, productId)) {
        return *model;
    }
    // Picked by position: appending a model to the table changes the sizes that unknown pairs get.
    return kKeyboardModels.back();
}

bool isCommandCollection(std::uint16_t usagePage, std::uint16_t usage) {
    return usagePage == kCommandUsagePage && usage == kCommandUsage;
}

bool isNotificationCollection(std::uint16_t usagePage, std::uint16_t usage) {
    return usagePage == kConsumerUsagePage && usage == kConsumerControlUsage;
}

} // namespace qv71t::device
