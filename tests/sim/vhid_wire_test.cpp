/*
 * Checks the byte stream between server and client: one JSON hello line ended by a newline, then
 * reports that each follow a two-byte length. HelloLineReader takes the bytes up to the newline
 * and says how many it used, so that the rest can go to a FrameDecoder. Both keep their state
 * between calls of feed(), as a socket may deliver any piece of the stream. The encoding functions
 * report a refusal by an empty result, the parser by no value and an error text.
 */
#include "platform/vhid/vhid_wire.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace qv71t::platform::vhid {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The tests below look for these values as decimal text, such as 146 for the usage 0x92 and 65308
// for the usage page 0xFF1C, so a change here has to be made there too.
HelloInfo commandHello() {
    HelloInfo info;
    info.vendorId = 0x0C45;
    info.productId = 0x7903;
    info.version = 0x0105;
    info.interfaceNumber = 1;
    info.collection = 1;
    info.usagePage = 0xFF1C;
    info.usage = 0x92;
    info.inputReportLength = 64;
    info.outputReportLength = 64;
    info.featureReportLength = 0;
    info.reportDescriptor = {0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, 0xC0};
    return info;
}

TEST(VhidFrame, EncodesLittleEndianLengthThenReport) {
    // A length above 255 fills both prefix bytes with different values, so a swapped byte order
    // would be noticed.
    Bytes report(300, 0xAB);
    report[0] = 0x04;
    const Bytes frame = encodeFrame(report);
    ASSERT_EQ(frame.size(), 302u);
    EXPECT_EQ(frame[0], 0x2C); // 300 = 0x012C
    EXPECT_EQ(frame[1], 0x01);
    EXPECT_EQ(Bytes(frame.begin() + 2, frame.end()), report);
}

TEST(VhidFrame, RefusesEmptyAndOversizedReports) {
    // Empty is a clear sign of refusal, since the smallest valid frame has three bytes: the prefix
    // and one byte of report.
    EXPECT_TRUE(encodeFrame({}).empty());
    EXPECT_TRUE(encodeFrame(Bytes(4097, 1)).empty());
    // 4096 is the longest report allowed; the prefix makes it 4098 bytes.
    EXPECT_EQ(encodeFrame(Bytes(4096, 1)).size(), 4098u);
}

TEST(VhidFrame, DecoderReassemblesFramesSplitAnywhere) {
    const Bytes a = {0x04, 1, 2, 3};
    const Bytes b(64, 0x55);
    const Bytes c = {0x03};
    Bytes stream;
    for (const Bytes* r : {&a, &b, &c}) {
        const Bytes f = encodeFrame(*r);
        stream.insert(stream.end(), f.begin(), f.end());
    }
    // Every split point, including byte-by-byte delivery, gives the same frames.
    for (std::size_t step = 1; step <= stream.size(); ++step) {
        FrameDecoder decoder;
        std::vector<Bytes> frames;
        for (std::size_t i = 0; i < stream.size(); i += step) {
            // The last piece may be shorter: with step 50 the pieces are 50 and 25 bytes.
            const std::size_t n = std::min(step, stream.size() - i);
            decoder.feed(std::span<const std::uint8_t>(stream).subspan(i, n));
            // One call of feed() can complete several frames, or none, so frames are popped until
            // nothing comes.
            while (auto frame = decoder.pop()) {
                frames.push_back(*frame);
            }
        }
        ASSERT_FALSE(decoder.failed());
        ASSERT_EQ(frames.size(), 3u) << "step " << step;
        EXPECT_EQ(frames[0], a);
        EXPECT_EQ(frames[1], b);
        EXPECT_EQ(frames[2], c);
        EXPECT_EQ(decoder.bufferedBytes(), 0u);
    }
}

TEST(VhidFrame, DecoderRejectsBadLengths) {
    struct Case {
        const char* name;
        Bytes stream;
    };
    // The length alone decides, before any report byte is needed: 4097 is 0x1001 and arrives as 01
    // 10. In the last case a complete frame precedes the bad length in the same call, and after
    // the failure even that frame is not handed out.
    const std::vector<Case> cases = {
        {"zero length", {0x00, 0x00}},
        {"4097", {0x01, 0x10, 0x04}},
        {"0xFFFF", {0xFF, 0xFF}},
        {"bad length after a good frame", {0x01, 0x00, 0x04, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        FrameDecoder decoder;
        decoder.feed(c.stream);
        EXPECT_TRUE(decoder.failed()) << c.name;
        EXPECT_FALSE(decoder.pop().has_value()) << c.name;
        decoder.feed(encodeFrame(Bytes{0x04}));
        EXPECT_FALSE(decoder.pop().has_value()) << c.name << ": a failed decoder stays failed";
    }
}

TEST(VhidHello, RoundTripsEveryMember) {
    const HelloInfo info = commandHello();
    const std::string line = makeHelloLine(info);
    ASSERT_FALSE(line.empty());
    // Together with the next check this proves a single newline, at the end. HelloLineReader stops
    // at the first one, so another inside would cut the line short.
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1) << "exactly one line";
    // A round trip alone would also pass if writer and parser shared a wrong format; the literal
    // text fixes what other programs read.
    EXPECT_NE(line.find("\"reportDescriptor\":\"061cff0992a101c0\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"usagePage\":65308"), std::string::npos) << "decimal numbers";
    std::string error;
    const auto parsed = parseHelloLine(line, &error);
    ASSERT_TRUE(parsed.has_value()) << error;
    EXPECT_EQ(*parsed, info);
}

TEST(VhidHello, ParsesForeignLinesAndIgnoresUnknownMembers) {
    // Differs from our own lines in member order, upper-case hex digits, the missing final newline
    // and two members the parser does not know, one of them an array.
    const std::string line =
        R"({"name":"other sim","vendorId":3141,"productId":30979,"version":1,"interface":2,)"
        R"("collection":0,"usagePage":12,"usage":1,"inputReportLength":3,)"
        R"("outputReportLength":0,"featureReportLength":0,"reportDescriptor":"050C0901","extra":[1,2]})";
    std::string error;
    const auto parsed = parseHelloLine(line, &error);
    ASSERT_TRUE(parsed.has_value()) << error;
    EXPECT_EQ(parsed->vendorId, 0x0C45);
    EXPECT_EQ(parsed->productId, 0x7903);
    EXPECT_EQ(parsed->interfaceNumber, 2);
    EXPECT_EQ(parsed->usagePage, 0x0C);
    EXPECT_EQ(parsed->inputReportLength, 3);
    EXPECT_EQ(parsed->reportDescriptor, (Bytes{0x05, 0x0C, 0x09, 0x01}));
}

TEST(VhidHello, RejectsMissingOrInvalidMembers) {
    const std::string good = makeHelloLine(commandHello());
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string line = good;
        const std::size_t at = line.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // If the text is not found, replace() throws for the position npos, so an edit that no
        // longer fits cannot pass for a rejected line.
        line.replace(at, from.size(), to);
        return line;
    };
    struct Case {
        const char* name;
        std::string line;
    };
    // Each edit breaks one thing: 65536 is one above the 16-bit range, "061" has an odd number of
    // digits, and "0g" has an even number, so only its digit is wrong. The closing quote in
    // "usage" keeps the edit away from usagePage.
    const std::vector<Case> cases = {
        {"not json", "hello\n"},
        {"array", "[1,2]\n"},
        {"missing vendorId", replaced("\"vendorId\":3141,", "")},
        {"missing descriptor", replaced(",\"reportDescriptor\":\"061cff0992a101c0\"", "")},
        {"negative", replaced("\"usage\":146", "\"usage\":-1")},
        {"too large", replaced("\"usage\":146", "\"usage\":65536")},
        {"fraction", replaced("\"usage\":146", "\"usage\":1.5")},
        {"number as string", replaced("\"usage\":146", "\"usage\":\"146\"")},
        {"odd hex", replaced("061cff0992a101c0", "061")},
        {"non-hex", replaced("061cff0992a101c0", "0g")},
        {"descriptor not a string", replaced("\"061cff0992a101c0\"", "12")},
        {"too long", std::string(4097, ' ')},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a text left by the case before cannot satisfy the check.
        std::string error;
        EXPECT_FALSE(parseHelloLine(c.line, &error).has_value()) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST(VhidHello, MakeRefusesLinesAboveTheLimit) {
    HelloInfo info = commandHello();
    // 2100 bytes become 4200 hex digits, which alone exceed the 4097 characters that the parser
    // refuses above.
    info.reportDescriptor.assign(2100, 0x01);
    EXPECT_TRUE(makeHelloLine(info).empty());
}

TEST(VhidHello, LineReaderStopsAtNewlineAndLeavesFrameBytes) {
    const std::string line = makeHelloLine(commandHello());
    Bytes stream(line.begin(), line.end());
    const Bytes frame = encodeFrame(Bytes{0x04, 0x01});
    stream.insert(stream.end(), frame.begin(), frame.end());

    HelloLineReader reader;
    // Ends inside the line, so the reader has to keep these ten bytes for the next call.
    const std::size_t first = reader.feed(std::span<const std::uint8_t>(stream).first(10));
    EXPECT_EQ(first, 10u);
    EXPECT_FALSE(reader.complete());
    const std::size_t rest = reader.feed(std::span<const std::uint8_t>(stream).subspan(10));
    EXPECT_TRUE(reader.complete());
    // The count returned covers the newline but not the four frame bytes behind it; a caller
    // passes on the stream from there.
    EXPECT_EQ(10 + rest, line.size());
    EXPECT_EQ(reader.line(), line);
}

TEST(VhidHello, LineReaderOverflowsWithoutNewline) {
    HelloLineReader reader;
    const Bytes junk(5000, 'x');
    reader.feed(junk);
    EXPECT_TRUE(reader.overflowed());
    // Overflow is an end of its own: a caller that waited for complete() alone would never finish.
    EXPECT_FALSE(reader.complete());
}

} // namespace
} // namespace qv71t::platform::vhid
