// A host connection's byte stream as the device side sees it, and a device's
// as the host sees it: a hello line, then length-prefixed frames.
#include "platform/vhid/vhid_wire.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

using namespace qv71t::platform::vhid;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);

    HelloLineReader reader;
    const std::size_t taken = reader.feed(bytes);
    bytes = bytes.subspan(taken);
    if (reader.complete()) {
        if (const auto hello = parseHelloLine(reader.line())) {
            // What parses must survive a round trip unchanged.
            const std::string again = makeHelloLine(*hello);
            if (!again.empty()) {
                const auto reparsed = parseHelloLine(again);
                if (!reparsed || !(*reparsed == *hello)) {
                    std::abort();
                }
            }
        }
    }

    // Frames, fed in uneven pieces; every decoded frame re-encodes to the
    // bytes it came from.
    FrameDecoder decoder;
    std::vector<std::uint8_t> reencoded;
    std::size_t offset = 0;
    std::size_t piece = 1;
    while (offset < bytes.size()) {
        const std::size_t n = std::min(piece, bytes.size() - offset);
        decoder.feed(bytes.subspan(offset, n));
        offset += n;
        piece = piece * 3 % 97 + 1;
        while (auto frame = decoder.pop()) {
            if (frame->empty() || frame->size() > kMaxFrameBytes) {
                std::abort();
            }
            const std::vector<std::uint8_t> encoded = encodeFrame(*frame);
            reencoded.insert(reencoded.end(), encoded.begin(), encoded.end());
        }
    }
    if (!decoder.failed()) {
        if (reencoded.size() + decoder.bufferedBytes() != bytes.size() ||
            !std::equal(reencoded.begin(), reencoded.end(), bytes.begin())) {
            std::abort();
        }
    }
    return 0;
}
