// Arbitrary output reports sent to the simulated keyboard's firmware: it must
// answer or ignore each one without touching memory outside its areas, and
// every reply is a whole 64-byte report of the command collection.
#include "sim/sim_firmware.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

using namespace qv71t::sim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the model and how the rest is cut into reports.
    const SimModel model = (data[0] & 1) ? SimModel::Keys128 : SimModel::Keys126;
    SimFirmware firmware(
        SimOptions{.model = model, .macroUnits = static_cast<std::uint8_t>(data[0] >> 1)});
    const std::size_t reportSize = (data[0] & 2) ? 64 : 1 + data[0] % 80;
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    const std::size_t infoSize = firmware.area(MemoryArea::DeviceInfo).size();
    while (!rest.empty()) {
        const std::size_t n = std::min(reportSize, rest.size());
        const auto reply = firmware.handle(rest.first(n));
        if (reply && (*reply)[0] != kCommandReportId) {
            std::abort();
        }
        rest = rest.subspan(n);
    }
    if (firmware.area(MemoryArea::DeviceInfo).size() != infoSize ||
        firmware.area(MemoryArea::KeyMatrix).size() !=
            3u * static_cast<std::size_t>(matrixLayerBytesOf(model))) {
        std::abort();
    }
    return 0;
}
