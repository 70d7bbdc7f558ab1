/*
 * Converts reports and interface descriptions to bytes and back. A receiver passes incoming bytes
 * to HelloLineReader until it is complete, gives the collected line to parseHelloLine, and feeds
 * the bytes the reader did not take to a FrameDecoder. The decoder keeps partial frames between
 * calls, so the stream may be cut at any point. Writing and parsing the hello line share one
 * member table and one hex format, which keeps both directions in step.
 */
#include "platform/vhid/vhid_wire.h"

#include "common/byte_reader.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QString>
#include <array>
#include <cmath>

namespace qv71t::platform::vhid {

std::vector<std::uint8_t> encodeFrame(std::span<const std::uint8_t> report) {
    // This check also keeps the cast below lossless, as 4096 fits in 16 bits. A 3-byte report
    // becomes 5 bytes: 03 00, then the report.
    if (report.empty() || report.size() > kMaxFrameBytes) {
        return {};
    }
    ByteBuilder out;
    out.appendU16(static_cast<std::uint16_t>(report.size()));
    out.appendBytes(report);
    return out.take();
}

void FrameDecoder::feed(std::span<const std::uint8_t> bytes) {
    // Frame boundaries are known only from the preceding lengths, so after a bad length there is
    // no place to resume and later bytes are dropped.
    if (failed_) {
        return;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    decode();
}

// Walks the buffer with an offset and erases once at the end, rather than shifting the remaining
// bytes after each frame. What stays is less than one whole frame, at most 4097 bytes.
void FrameDecoder::decode() {
    std::size_t consumed = 0;
    while (!failed_) {
        ByteReader reader(std::span<const std::uint8_t>(buffer_).subspan(consumed));
        std::uint16_t length = 0;
        if (!reader.readU16(length)) {
            break;
        }
        if (length == 0 || length > kMaxFrameBytes) {
            failed_ = true;
            break;
        }
        std::span<const std::uint8_t> body;
        // The body has not fully arrived. consumed still points at this frame's length, so the
        // next feed reads the header again.
        if (!reader.view(length, body)) {
            break;
        }
        // Copies the bytes, because body refers to buffer_, which is erased below.
        frames_.emplace_back(body.begin(), body.end());
        consumed += kFrameHeaderBytes + length;
    }
    // Failure also discards good frames not yet popped, including those decoded earlier in this
    // call, so pop() returns nothing afterwards.
    if (failed_) {
        buffer_.clear();
        frames_.clear();
        return;
    }
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(consumed));
}

std::optional<std::vector<std::uint8_t>> FrameDecoder::pop() {
    if (frames_.empty()) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> frame = std::move(frames_.front());
    frames_.pop_front();
    return frame;
}

std::string toHex(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0x0F]);
    }
    return text;
}

namespace {

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Digits are 0 to 15, so -1 cannot be mistaken for one.
    return -1;
}

struct NumberMember {
    const char* name;
    std::uint16_t HelloInfo::*field;
};

// A row added here is both written by makeHelloLine and required by parseHelloLine, so peers
// without it are rejected. Keep the array size equal to the number of rows: a spare element would
// hold a null name and a null member pointer.
constexpr std::array<NumberMember, 10> kNumberMembers{{
    {"vendorId", &HelloInfo::vendorId},
    {"productId", &HelloInfo::productId},
    {"version", &HelloInfo::version},
    {"interface", &HelloInfo::interfaceNumber},
    {"collection", &HelloInfo::collection},
    {"usagePage", &HelloInfo::usagePage},
    {"usage", &HelloInfo::usage},
    {"inputReportLength", &HelloInfo::inputReportLength},
    {"outputReportLength", &HelloInfo::outputReportLength},
    {"featureReportLength", &HelloInfo::featureReportLength},
}};

constexpr const char* kDescriptorMember = "reportDescriptor";

std::optional<HelloInfo> fail(std::string* error, std::string message) {
    if (error) {
        *error = std::move(message);
    }
    return std::nullopt;
}

} // namespace

// Empty text gives an empty vector, not nullopt, so a hello line with an empty descriptor parses.
// "1f" gives 1 * 16 + 15 = 31.
std::optional<std::vector<std::uint8_t>> fromHex(std::string_view text) {
    if (text.size() % 2 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = hexDigitValue(text[i]);
        const int low = hexDigitValue(text[i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    return bytes;
}

std::string makeHelloLine(const HelloInfo& info) {
    QJsonObject object;
    for (const NumberMember& member : kNumberMembers) {
        object.insert(QString::fromLatin1(member.name), static_cast<int>(info.*(member.field)));
    }
    object.insert(QString::fromLatin1(kDescriptorMember),
                  QString::fromStdString(toHex(info.reportDescriptor)));
    std::string line = QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    line.push_back('\n');
    // Checked after the newline is added, since the limit includes it. Hex doubles the descriptor:
    // 1900 bytes already take 3800 characters.
    if (line.size() > kMaxHelloLineBytes) {
        return {};
    }
    return line;
}

std::optional<HelloInfo> parseHelloLine(std::string_view line, std::string* error) {
    if (line.size() > kMaxHelloLineBytes) {
        return fail(error, "hello line longer than 4096 bytes");
    }
    if (!line.empty() && line.back() == '\n') {
        line.remove_suffix(1);
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray(line.data(), static_cast<qsizetype>(line.size())), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return fail(error, "hello line is not JSON: " + parseError.errorString().toStdString());
    }
    if (!document.isObject()) {
        return fail(error, "hello line is not a JSON object");
    }
    const QJsonObject object = document.object();
    HelloInfo info;
    for (const NumberMember& member : kNumberMembers) {
        const QJsonValue value = object.value(QString::fromLatin1(member.name));
        if (value.isUndefined()) {
            return fail(error, std::string("hello line lacks \"") + member.name + "\"");
        }
        // A non-number becomes -1.0, which is never stored. The range test must precede the cast
        // below, because converting an out-of-range double to uint16_t is undefined; the floor
        // comparison rejects values such as 1.5.
        const double number = value.isDouble() ? value.toDouble() : -1.0;
        if (!value.isDouble() || number < 0.0 || number > 65535.0 || std::floor(number) != number) {
            return fail(error, std::string("hello member \"") + member.name +
                                   "\" is not a whole number from 0 to 65535");
        }
        info.*(member.field) = static_cast<std::uint16_t>(number);
    }
    const QJsonValue descriptor = object.value(QString::fromLatin1(kDescriptorMember));
    if (descriptor.isUndefined()) {
        return fail(error, "hello line lacks \"reportDescriptor\"");
    }
    if (!descriptor.isString()) {
        return fail(error, "hello member \"reportDescriptor\" is not a string");
    }
    std::optional<std::vector<std::uint8_t>> bytes = fromHex(descriptor.toString().toStdString());
    if (!bytes) {
        return fail(error, "hello member \"reportDescriptor\" is not hexadecimal");
    }
    info.reportDescriptor = std::move(*bytes);
    return info;
}

// Stops right after the newline, so frame bytes arriving in the same read are left to the caller.
// Once complete or overflowed, it takes nothing and returns 0.
std::size_t HelloLineReader::feed(std::span<const std::uint8_t> bytes) {
    std::size_t taken = 0;
    while (!complete_ && !overflowed_ && taken < bytes.size()) {
        const char c = static_cast<char>(bytes[taken]);
        ++taken;
        line_.push_back(c);
        // Tested before the length, so a newline as byte 4096 still completes the line; any other
        // byte there overflows.
        if (c == '\n') {
            complete_ = true;
        } else if (line_.size() >= kMaxHelloLineBytes) {
            overflowed_ = true;
        }
    }
    return taken;
}

} // namespace qv71t::platform::vhid
