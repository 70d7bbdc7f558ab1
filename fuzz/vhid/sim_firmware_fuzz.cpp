// Arbitrary output reports sent to the simulated keyboard's firmware: it must
// answer or ignore each one without touching memory outside its areas, and
// every reply is a whole 64-byte report of the command collection.
#include "sim/sim_keyboard.h"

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
    SimKeyboard keyboard(
        SimOptions{.model = model, .macroUnits = static_cast<std::uint8_t>(data[0] >> 1)});
    const std::size_t reportSize = (data[0] & 2) ? 64 : 1 + data[0] % 80;
    std::span<const std::uint8_t> rest(data + 1, size - 1);
    const std::size_t infoSize = keyboard.memorySize(MemoryArea::DeviceInfo);
    while (!rest.empty()) {
        const std::size_t n = std::min(reportSize, rest.size());
        const SimReply reply = keyboard.handleOutputReport(rest.first(n));
        if (reply.report && (*reply.report)[0] != kCommandReportId) {
            std::abort();
        }
        rest = rest.subspan(n);
    }
    if (keyboard.memorySize(MemoryArea::DeviceInfo) != infoSize ||
        keyboard.memorySize(MemoryArea::KeyMatrix) !=
            3u * static_cast<std::size_t>(keyboard.matrixLayerBytes())) {
        std::abort();
    }
    return 0;
}
