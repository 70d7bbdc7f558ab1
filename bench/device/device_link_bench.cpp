// Prints how fast the command protocol runs against the simulated keyboard, in
// the same process and over virtual HID sockets: single exchanges per second,
// and the time and exchange count of a full backup read (three key matrix
// layers and 4 KiB of macro memory); then what timeouts cost in the same
// process: a request whose first three replies are lost followed by a backup,
// and commands in a row to a keyboard that never answers.
#include "device/command_protocol.h"
#include "device/hid_device.h"
#include "platform/hid/vhid_backend.h"
#include "sim/in_process_backend.h"
#include "sim/sim_keyboard.h"
#include "sim/vhid_server.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace qv71t;
using Clock = std::chrono::steady_clock;

struct Figures {
    double exchangesPerSecond = 0;
    double backupMilliseconds = 0;
    std::size_t backupExchanges = 0;
    bool ok = true;
};

std::size_t framesReceived(const sim::SimKeyboard& keyboard) {
    std::size_t count = 0;
    for (const auto& entry : keyboard.traffic()) {
        count += entry.direction == sim::TrafficEntry::Direction::HostToDevice ? 1 : 0;
    }
    return count;
}

Figures measure(device::HidBackend& backend, const std::string& path, sim::SimKeyboard& keyboard) {
    Figures figures;
    device::HidDevice hid(backend);
    if (!hid.open(path)) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        figures.ok = false;
        return figures;
    }
    device::ConnectionState state;
    state.deviceConnected = 1;
    state.matrixLayerBytes = static_cast<std::uint32_t>(keyboard.matrixLayerBytes());
    device::CommandProtocol protocol(hid, state);

    std::array<std::uint8_t, device::kDeviceInfoBytes> info{};
    int exchanges = 0;
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(1)) {
        for (int i = 0; i < 100; ++i, ++exchanges) {
            figures.ok = figures.ok && protocol.readDeviceInfo(info) == device::STATUS_OK;
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.exchangesPerSecond = exchanges / seconds;

    // Best of ten full backups; the exchange count from the last one.
    std::vector<std::uint8_t> layer(state.matrixLayerBytes.load());
    std::vector<std::uint8_t> macro(4096);
    figures.backupMilliseconds = 1e9;
    for (int run = 0; run < 10; ++run) {
        keyboard.clearTraffic();
        const auto backupStart = Clock::now();
        for (int n = 0; n < 3; ++n) {
            figures.ok = figures.ok && protocol.readKeyMatrix(layer, n) == device::STATUS_OK;
        }
        figures.ok = figures.ok && protocol.readMacroMemory(macro) == device::STATUS_OK;
        const double ms =
            std::chrono::duration<double, std::milli>(Clock::now() - backupStart).count();
        figures.backupMilliseconds = std::min(figures.backupMilliseconds, ms);
        figures.backupExchanges = framesReceived(keyboard);
    }
    return figures;
}

struct TimeoutFigures {
    double lostRepliesBackupMs = 0; // the request with three lost replies, then a backup
    double silentCommandMs = 0;     // per command, in a row of silent commands
    bool ok = true;
};

TimeoutFigures measureTimeouts(const sim::SimOptions& options) {
    TimeoutFigures figures;
    sim::SimKeyboard keyboard(options);
    sim::InProcessBackend backend(keyboard);
    device::HidDevice hid(backend);
    if (!hid.open(backend.commandPath())) {
        figures.ok = false;
        return figures;
    }
    device::ConnectionState state;
    state.deviceConnected = 1;
    state.matrixLayerBytes = static_cast<std::uint32_t>(keyboard.matrixLayerBytes());
    device::CommandProtocol protocol(hid, state);

    keyboard.addFault(
        sim::SimFault{sim::SimFault::Action::Silent, device::CMD_READ_DEVICE_INFO, 1, 3, 0, {}});
    std::array<std::uint8_t, device::kDeviceInfoBytes> info{};
    std::vector<std::uint8_t> layer(state.matrixLayerBytes.load());
    std::vector<std::uint8_t> macro(4096);
    auto start = Clock::now();
    figures.ok = protocol.readDeviceInfo(info) == device::STATUS_OK;
    for (int n = 0; n < 3; ++n) {
        figures.ok = figures.ok && protocol.readKeyMatrix(layer, n) == device::STATUS_OK;
    }
    figures.ok = figures.ok && protocol.readMacroMemory(macro) == device::STATUS_OK;
    figures.lostRepliesBackupMs =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count();

    // One command first, so that each timed one pays for the replies its
    // predecessor still owes, as in a session with a silent keyboard.
    keyboard.setSilent(true);
    figures.ok = figures.ok && protocol.beginTransfer() == device::STATUS_NOT_DONE;
    constexpr int kCommands = 3;
    start = Clock::now();
    for (int i = 0; i < kCommands; ++i) {
        figures.ok = figures.ok && protocol.beginTransfer() == device::STATUS_NOT_DONE;
    }
    figures.silentCommandMs =
        std::chrono::duration<double, std::milli>(Clock::now() - start).count() / kCommands;
    return figures;
}

void print(const char* transport, const Figures& f) {
    std::printf(
        "%-12s %10.0f exchanges/s   backup (3 layers + 4 KiB macros): %7.2f ms, %zu exchanges%s\n",
        transport, f.exchangesPerSecond, f.backupMilliseconds, f.backupExchanges,
        f.ok ? "" : "  (FAILURES)");
}

} // namespace

int main() {
    sim::SimOptions options;
    options.macroUnits = 32; // 4 KiB of macro memory

    sim::SimKeyboard inProcessKeyboard(options);
    sim::InProcessBackend inProcess(inProcessKeyboard);
    const Figures local = measure(inProcess, inProcess.commandPath(), inProcessKeyboard);
    print("in-process", local);

    std::string pattern = (std::filesystem::temp_directory_path() / "qv71t-bench-XXXXXX").string();
    const std::filesystem::path folder = ::mkdtemp(pattern.data());
    Figures sockets;
    {
        sim::SimKeyboard socketKeyboard(options);
        sim::VhidServer server(socketKeyboard, folder, "bench");
        std::string error;
        if (!server.start(&error)) {
            std::fprintf(stderr, "cannot serve the simulated keyboard: %s\n", error.c_str());
            return 1;
        }
        platform::VhidBackend vhid(folder);
        const auto paths = vhid.enumeratePaths();
        if (!paths || paths->empty()) {
            std::fprintf(stderr, "no virtual HID interface in %s\n", folder.c_str());
            return 1;
        }
        sockets = measure(vhid, paths->front(), socketKeyboard);
        print("vhid socket", sockets);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);

    const TimeoutFigures timeouts = measureTimeouts(options);
    std::printf("lost replies: a request losing 3 replies, then a backup: %7.0f ms (the three "
                "timeouts: %d ms)%s\n",
                timeouts.lostRepliesBackupMs, 3 * device::CommandProtocol::kReadTimeoutMs,
                timeouts.ok ? "" : "  (FAILURES)");
    std::printf("silent keyboard: %7.0f ms per command (its own attempts: %d x %d ms)\n",
                timeouts.silentCommandMs, device::CommandProtocol::kAttempts,
                device::CommandProtocol::kReadTimeoutMs);
    return local.ok && sockets.ok && timeouts.ok ? 0 : 1;
}
