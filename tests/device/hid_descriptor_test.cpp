/*
 * Feeds raw HID report descriptors to parseReportDescriptor and checks the collections, report
 * lengths and button or value fields that come out. The parsed input fields are then passed with
 * sample reports to reportUsages and reportValue, so the decoding is tested on the parser's own
 * output. Descriptors that are cut off or inconsistent must give an error text instead of a
 * descriptor, while an empty one is accepted.
 */
#include "device/hid_descriptor.h"

#include <gtest/gtest.h>
#include <vector>

namespace qv71t::device {
namespace {

const std::vector<std::uint8_t> kCommandDescriptor = {
    0x06, 0x1C, 0xFF, 0x09, 0x92, 0xA1, 0x01, 0x85, 0x04, 0x15, 0x00, 0x26, 0xFF, 0x00,
    0x75, 0x08, 0x95, 0x3F, 0x09, 0x01, 0x81, 0x02, 0x09, 0x01, 0x91, 0x02, 0xC0};

const std::vector<std::uint8_t> kNotificationDescriptor = {
    0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x03, 0x15, 0x00, 0x26, 0xFF, 0x1F,
    0x19, 0x00, 0x2A, 0xFF, 0x1F, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xC0};

// The boot keyboard descriptor of the HID class definition: modifiers, a
// reserved byte, LED output report, six key codes.
const std::vector<std::uint8_t> kBootKeyboardDescriptor = {
    0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0x05, 0x07, 0x19, 0xE0, 0x29, 0xE7, 0x15, 0x00, 0x25, 0x01,
    0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x01, 0x75, 0x08, 0x81, 0x01, 0x95, 0x05, 0x75, 0x01,
    0x05, 0x08, 0x19, 0x01, 0x29, 0x05, 0x91, 0x02, 0x95, 0x01, 0x75, 0x03, 0x91, 0x01, 0x95, 0x06,
    0x75, 0x08, 0x15, 0x00, 0x25, 0x65, 0x05, 0x07, 0x19, 0x00, 0x29, 0x65, 0x81, 0x00, 0xC0};

// Uses EXPECT because gtest's ASSERT macros work only in functions returning void. After a failed
// parse the caller gets an empty descriptor, so a test has to check the number of collections
// before indexing them, or use at().
ReportDescriptor parse(const std::vector<std::uint8_t>& bytes) {
    DescriptorParseResult result = parseReportDescriptor(bytes);
    EXPECT_TRUE(result.descriptor.has_value()) << result.error;
    return result.descriptor.value_or(ReportDescriptor{});
}

TEST(HidDescriptor, CommandInterfaceIsVendorPageWith64ByteReports) {
    const ReportDescriptor d = parse(kCommandDescriptor);
    ASSERT_EQ(d.collections.size(), 1u);
    const TopLevelCollection& c = d.collections[0];
    EXPECT_EQ(c.usagePage, 0xFF1C);
    EXPECT_EQ(c.usage, 0x92);
    EXPECT_TRUE(d.usesReportIds);
    // 63 values of 8 bits take 63 bytes, and the report id in front makes 64. A report type with
    // no fields has length 0, not 1, as the Feature line below shows.
    EXPECT_EQ(c.caps(ReportType::Input).byteLength, 64u);
    EXPECT_EQ(c.caps(ReportType::Output).byteLength, 64u);
    EXPECT_EQ(c.caps(ReportType::Feature).byteLength, 0u);
    ASSERT_EQ(c.caps(ReportType::Input).values.size(), 1u);
    const ValueCap& value = c.caps(ReportType::Input).values[0];
    EXPECT_EQ(value.usagePage, 0xFF1C);
    EXPECT_EQ(value.usage, 0x01);
    EXPECT_EQ(value.reportId, 4);
    EXPECT_EQ(value.reportCount, 63);
    EXPECT_EQ(value.bitSize, 8);
    EXPECT_TRUE(c.caps(ReportType::Input).buttons.empty());
}

TEST(HidDescriptor, NotificationInterfaceDecodesTheSixteenBitCode) {
    const ReportDescriptor d = parse(kNotificationDescriptor);
    ASSERT_EQ(d.collections.size(), 1u);
    const TopLevelCollection& c = d.collections[0];
    EXPECT_EQ(c.usagePage, 0x000C);
    EXPECT_EQ(c.usage, 0x0001);
    const ReportCaps& input = c.caps(ReportType::Input);
    // One 16-bit code plus the report id byte: 2 + 1 = 3.
    EXPECT_EQ(input.byteLength, 3u);
    EXPECT_EQ(c.caps(ReportType::Output).byteLength, 0u);
    ASSERT_EQ(input.buttons.size(), 1u);
    EXPECT_TRUE(input.buttons[0].isArray);
    EXPECT_EQ(input.buttons[0].usageMin, 0x0000);
    EXPECT_EQ(input.buttons[0].usageMax, 0x1FFF);
    // An array field reports as many usages at once as it has elements, here one, however wide its
    // usage range is.
    EXPECT_EQ(maxUsageListLength(input, 0x0C), 1u);

    const std::vector<std::uint8_t> report = {0x03, 0x01, 0x04};
    // The code is little-endian after the id byte: 0x01, 0x04 reads as 0x0401.
    EXPECT_EQ(reportUsages(input, 0x0C, report), std::vector<std::uint16_t>{0x0401});
    const std::vector<std::uint8_t> released = {0x03, 0x00, 0x00};
    // Zero means that nothing is pressed and is dropped, even though usageMin is 0 here. The
    // result is an empty list, not nullopt, so a release can be told from a report that doesn't
    // apply.
    EXPECT_EQ(reportUsages(input, 0x0C, released), std::vector<std::uint16_t>{});
    const std::vector<std::uint8_t> outOfRange = {0x03, 0xFF, 0xFF};
    // 0xFFFF lies above usageMax 0x1FFF, so it is left out rather than passed on as a usage.
    EXPECT_EQ(reportUsages(input, 0x0C, outOfRange), std::vector<std::uint16_t>{});
    const std::vector<std::uint8_t> otherId = {0x04, 0x01, 0x04};
    // Id 4 has no fields in these caps, which gives nullopt. The short report below carries the
    // right id but lacks the second byte of its code, and gives an empty list instead.
    EXPECT_FALSE(reportUsages(input, 0x0C, otherId).has_value());
    const std::vector<std::uint8_t> truncated = {0x03, 0x01};
    EXPECT_EQ(reportUsages(input, 0x0C, truncated), std::vector<std::uint16_t>{});
}

TEST(HidDescriptor, BootKeyboardHasModifierBitsKeyArrayAndLeds) {
    const ReportDescriptor d = parse(kBootKeyboardDescriptor);
    ASSERT_EQ(d.collections.size(), 1u);
    const TopLevelCollection& c = d.collections[0];
    EXPECT_EQ(c.usagePage, 0x01);
    EXPECT_EQ(c.usage, 0x06);
    EXPECT_FALSE(d.usesReportIds);
    EXPECT_EQ(c.caps(ReportType::Input).byteLength, 9u); // 8 data bytes + the report id byte (0)
    EXPECT_EQ(c.caps(ReportType::Output).byteLength, 2u);
    const ReportCaps& input = c.caps(ReportType::Input);
    // The reserved byte adds no entry of its own, so the modifier bits are entry 0 and the key
    // array is entry 1.
    ASSERT_EQ(input.buttons.size(), 2u);
    EXPECT_FALSE(input.buttons[0].isArray);
    EXPECT_EQ(input.buttons[0].usageMin, 0xE0);
    EXPECT_EQ(input.buttons[0].usageMax, 0xE7);
    EXPECT_TRUE(input.buttons[1].isArray);
    EXPECT_EQ(input.buttons[1].reportCount, 6);
    // Eight modifier bits can all be set together with six array keys: 8 + 6 = 14.
    EXPECT_EQ(maxUsageListLength(input, 0x07), 14u);
    ASSERT_EQ(c.caps(ReportType::Output).buttons.size(), 1u);
    EXPECT_EQ(c.caps(ReportType::Output).buttons[0].usagePage, 0x08);

    // Left shift + right alt, keys A (0x04) and Z (0x1D).
    const std::vector<std::uint8_t> report = {0x00, 0x42, 0x00, 0x04, 0x1D, 0x00, 0x00, 0x00, 0x00};
    // 0x42 has bits 1 and 6 set, which gives 0xE0 + 1 = 0xE1 and 0xE0 + 6 = 0xE6. Modifiers come
    // first because their field does, and the four empty key slots add nothing.
    EXPECT_EQ(reportUsages(input, 0x07, report),
              (std::vector<std::uint16_t>{0xE1, 0xE6, 0x04, 0x1D}));
}

TEST(HidDescriptor, SeveralTopLevelCollectionsKeepTheirOwnReports) {
    // Joining the two descriptors gives one node with two top-level collections. Their lengths
    // must stay 3 and 64: taking the longest report of the whole node would give the first
    // collection 64 too.
    std::vector<std::uint8_t> both = kNotificationDescriptor;
    both.insert(both.end(), kCommandDescriptor.begin(), kCommandDescriptor.end());
    const ReportDescriptor d = parse(both);
    ASSERT_EQ(d.collections.size(), 2u);
    EXPECT_EQ(d.collections[0].usagePage, 0x0C);
    EXPECT_EQ(d.collections[0].caps(ReportType::Input).reportIds, std::vector<std::uint8_t>{3});
    EXPECT_EQ(d.collections[0].caps(ReportType::Input).byteLength, 3u);
    EXPECT_EQ(d.collections[1].usagePage, 0xFF1C);
    EXPECT_EQ(d.collections[1].caps(ReportType::Input).reportIds, std::vector<std::uint8_t>{4});
    EXPECT_EQ(d.collections[1].caps(ReportType::Input).byteLength, 64u);
}

TEST(HidDescriptor, ValueFieldsDecodeSignedAndUnsigned) {
    // Generic desktop X/Y, 8-bit signed relative values (as a mouse has), report id 2.
    const std::vector<std::uint8_t> mouse = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x02,
                                             0x09, 0x30, 0x09, 0x31, 0x15, 0x81, 0x25, 0x7F,
                                             0x75, 0x08, 0x95, 0x02, 0x81, 0x06, 0xC0};
    const ReportDescriptor d = parse(mouse);
    const ReportCaps& input = d.collections.at(0).caps(ReportType::Input);
    // Two usages sharing one field of two values become two entries in the order declared, so X is
    // entry 0 and Y is entry 1.
    ASSERT_EQ(input.values.size(), 2u);
    const std::vector<std::uint8_t> report = {0x02, 0xFE, 0x05};
    const auto x = reportValue(input.values[0], report);
    const auto y = reportValue(input.values[1], report);
    ASSERT_TRUE(x && y);
    EXPECT_EQ(x->raw, 0xFEu);
    // The raw value keeps the bits unsigned (0xFE = 254), while the scaled one is sign-extended
    // from 8 bits: 254 - 256 = -2.
    EXPECT_EQ(x->scaled, -2);
    EXPECT_EQ(y->scaled, 5);
    // The report starts with id 1 but the field belongs to id 2, so there is no value at all,
    // rather than a zero that could pass for real data.
    EXPECT_FALSE(
        reportValue(input.values[0], std::vector<std::uint8_t>{0x01, 0x00, 0x00}).has_value());
}

TEST(HidDescriptor, DamagedDescriptorsAreRejectedWithAReason) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"item data cut off", {0x06, 0x1C}},
        {"collection never closed", {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01}},
        {"end without collection", {0xC0}},
        {"input outside a collection", {0x75, 0x08, 0x95, 0x01, 0x09, 0x01, 0x81, 0x02}},
        {"report size zero", {0x75, 0x00}},
        {"report id zero", {0x85, 0x00}},
        {"pop without push", {0xB4}},
        {"long item cut off", {0xFE, 0x10, 0x00, 0x01}},
        {"report far too long", {0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x20, 0x27, 0xFF, 0xFF,
                                 0x00, 0x00, 0x96, 0xFF, 0xFF, 0x09, 0x01, 0x81, 0x02, 0xC0}},
    };
    for (const Case& c : cases) {
        const DescriptorParseResult result = parseReportDescriptor(c.bytes);
        EXPECT_FALSE(result.descriptor.has_value()) << c.name;
        // Requires that some reason is given but not its wording, so messages can be changed
        // without touching this test.
        EXPECT_FALSE(result.error.empty()) << c.name;
    }
}

TEST(HidDescriptor, EmptyDescriptorHasNoCollections) {
    // No bytes at all is a valid result with nothing in it, so a parsed descriptor doesn't
    // guarantee that collections[0] exists.
    const DescriptorParseResult result = parseReportDescriptor({});
    ASSERT_TRUE(result.descriptor.has_value());
    EXPECT_TRUE(result.descriptor->collections.empty());
}

} // namespace
} // namespace qv71t::device
