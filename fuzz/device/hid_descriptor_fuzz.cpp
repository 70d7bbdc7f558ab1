// Feeds arbitrary bytes to the report-descriptor parser and decodes a report
// built from the same bytes against every collection it finds.
#include "device/hid_descriptor.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const auto result = qv71t::device::parseReportDescriptor(bytes);
    if (!result.descriptor) {
        return 0;
    }
    for (const auto& collection : result.descriptor->collections) {
        for (const auto& caps : collection.reports) {
            for (const auto& button : caps.buttons) {
                (void)qv71t::device::maxUsageListLength(caps, button.usagePage);
                (void)qv71t::device::reportUsages(caps, button.usagePage, bytes);
            }
            for (const auto& value : caps.values) {
                (void)qv71t::device::reportValue(value, bytes);
            }
        }
    }
    return 0;
}
