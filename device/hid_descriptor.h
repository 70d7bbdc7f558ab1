// HID report-descriptor parser: top-level collections with their usage,
// report byte lengths (as Windows counts them, report id byte included),
// button and value capabilities, and the decoding of received reports.
//
// Pure code over bytes: used by HidDevice for every backend and by the hidraw
// backend to name one path per top-level collection.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv71t::device {

enum class ReportType { Input = 0, Output = 1, Feature = 2 };
inline constexpr std::size_t kReportTypeCount = 3;

// A field that carries usages: a bit per usage (variable, 1-bit fields) or a
// usage index per field (array).
struct ButtonCap {
    std::uint16_t usagePage = 0;
    std::uint8_t reportId = 0;
    std::uint16_t usageMin = 0;
    std::uint16_t usageMax = 0;
    bool isRange = false;
    bool isArray = false;
    std::uint32_t bitOffset = 0; // first bit after the report id byte
    std::uint16_t bitSize = 1;   // bits per field
    std::uint16_t reportCount = 0;
    std::int32_t logicalMin = 0;
    std::int32_t logicalMax = 0;
};

// A field that carries a number for one usage.
struct ValueCap {
    std::uint16_t usagePage = 0;
    std::uint8_t reportId = 0;
    std::uint16_t usage = 0;
    std::uint32_t bitOffset = 0;
    std::uint16_t bitSize = 0;
    std::uint16_t reportCount = 1;
    std::int32_t logicalMin = 0;
    std::int32_t logicalMax = 0;
    std::int32_t physicalMin = 0;
    std::int32_t physicalMax = 0;
};

struct ReportCaps {
    std::size_t byteLength = 0; // 0 when the collection has no report of this type
    std::vector<ButtonCap> buttons;
    std::vector<ValueCap> values;
    std::vector<std::uint8_t> reportIds; // report ids used by this type, ascending
};

struct TopLevelCollection {
    std::uint16_t usagePage = 0;
    std::uint16_t usage = 0;
    std::array<ReportCaps, kReportTypeCount> reports;

    const ReportCaps& caps(ReportType type) const {
        return reports[static_cast<std::size_t>(type)];
    }
};

struct ReportDescriptor {
    std::vector<TopLevelCollection> collections;
    bool usesReportIds = false;
};

struct DescriptorParseResult {
    std::optional<ReportDescriptor> descriptor;
    std::string error; // why parsing failed; empty on success
};

DescriptorParseResult parseReportDescriptor(std::span<const std::uint8_t> bytes);

// Usages of `usagePage` that a report turns on (report[0] is the report id):
// set bits of variable button fields, valid indices of array fields. Usage 0
// ("no control") is never returned. nullopt when no button field of that page
// belongs to the report's id.
std::optional<std::vector<std::uint16_t>>
reportUsages(const ReportCaps& caps, std::uint16_t usagePage, std::span<const std::uint8_t> report);

// The raw (unsigned) and logical-signed value of one value field; nullopt when the
// report is too short or carries another report id.
struct FieldValue {
    std::uint32_t raw = 0;
    std::int32_t scaled = 0;
};
std::optional<FieldValue> reportValue(const ValueCap& cap, std::span<const std::uint8_t> report);

// The number of usages that reportUsages can return for a page (array fields
// count their field count, variable fields their usage range).
std::size_t maxUsageListLength(const ReportCaps& caps, std::uint16_t usagePage);

} // namespace qv71t::device
