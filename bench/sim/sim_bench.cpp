// What the simulated keyboard itself costs: the firmware per frame, a round
// trip through the in-process backend, and one over the virtual HID sockets
// (raw client, no host protocol on top).
#include "common/byte_reader.h"
#include "platform/vhid/vhid_wire.h"
#include "sim/in_process_backend.h"
#include "sim/vhid_server.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace qv71t;
using namespace qv71t::sim;

// Builds one request: byte 0 is 0x04, bytes 1 and 2 hold a checksum, and the payload starts at
// byte 3. Bytes not written stay zero from the initialiser.
Report readMatrixChunk() {
    Report frame{};
    ByteWriter writer(frame);
    writer.writeU8(0x04);
    writer.seek(3);
    writer.writeU8(0x07);
    writer.writeU8(56);
    writer.writeU16(56);
    unsigned sum = 0;
    // The sum starts after the checksum field, so it never includes itself. Here it is 7 + 56 + 56
    // = 119, and the zero bytes add nothing.
    for (std::size_t i = 3; i < frame.size(); ++i)
        sum += frame[i];
    // Steps back to the checksum field, which can only be filled once the payload is in place.
    writer.seek(1);
    writer.writeU16(static_cast<std::uint16_t>(sum));
    return frame;
}

void BM_FirmwareFrame(benchmark::State& state) {
    SimKeyboard keyboard;
    const Report frame = readMatrixChunk();
    std::size_t n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(keyboard.handleOutputReport(frame));
        if (++n % 4096 == 0) {
            keyboard.clearTraffic(); // keep the log from growing to its cap
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FirmwareFrame);

void BM_InProcessRoundTrip(benchmark::State& state) {
    SimKeyboard keyboard;
    InProcessBackend backend(keyboard);
    // Opened once before the loop, so the time per iteration covers only the write and the read.
    const auto connection = backend.open(backend.commandPath(), device::OpenMode{});
    const Report frame = readMatrixChunk();
    Report reply{};
    std::size_t received = 0;
    std::size_t n = 0;
    for (auto _ : state) {
        connection->write(frame, 1000);
        connection->read(reply, received, 1000);
        if (++n % 4096 == 0)
            keyboard.clearTraffic();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InProcessRoundTrip);

void BM_SocketRoundTrip(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("qvb-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    SimKeyboard keyboard;
    VhidServer server(keyboard, folder);
    std::string error;
    if (!server.start(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = server.commandSocketPath().string();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        state.SkipWithError("connect failed");
        ::close(fd);
        return;
    }
    platform::vhid::HelloLineReader hello;
    platform::vhid::FrameDecoder decoder;
    // Encoded once up front, so the loop does not measure the encoding of the request.
    const std::vector<std::uint8_t> frame = platform::vhid::encodeFrame(readMatrixChunk());
    std::uint8_t buffer[4096];
    std::size_t exchanges = 0;
    // Returns true once a whole reply frame is decoded, and false on a timeout, a socket error or
    // a closed connection. Decoded data is tried before polling, because one recv may already have
    // delivered a full frame.
    auto receiveReply = [&]() {
        while (true) {
            if (hello.complete()) {
                if (decoder.pop())
                    return true;
            }
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0)
                return false;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            std::span<const std::uint8_t> bytes(buffer, static_cast<std::size_t>(n));
            // The stream keeps no message boundaries: one recv may hold the end of the hello line
            // and the start of a frame. What the hello reader took is cut off and the rest goes to
            // the decoder.
            bytes = bytes.subspan(hello.feed(bytes));
            decoder.feed(bytes);
        }
    };
    for (auto _ : state) {
        // A partial send counts as a failure, as the rest is not sent again. MSG_NOSIGNAL turns a
        // closed peer into an error return instead of a SIGPIPE that would end the process.
        if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) !=
                static_cast<ssize_t>(frame.size()) ||
            !receiveReply()) {
            state.SkipWithError("exchange failed");
            // Leaves the loop rather than the function, so the cleanup below still runs.
            break;
        }
        if (++exchanges % 4096 == 0)
            keyboard.clearTraffic();
    }
    state.SetItemsProcessed(state.iterations());
    ::close(fd);
    server.stop();
    std::filesystem::remove_all(folder);
}
// The client spends part of each exchange blocked in poll, which its CPU time would not show, so
// wall-clock time is used.
BENCHMARK(BM_SocketRoundTrip)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
