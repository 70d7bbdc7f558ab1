/*
 * Turns a HID report descriptor into button and value fields per top-level collection, and decodes
 * reports with them. Parser goes through the items in order: global items persist, local items
 * gather until the next main item, and a data item combines both into caps with bit offsets. An
 * error ends the parse with a message and no partial result. The decoding functions work from the
 * caps and the report alone; their bit offsets, like the parser's, count from just after the
 * report id byte.
 */
#include "device/hid_descriptor.h"

#include "common/byte_reader.h"

#include <algorithm>
#include <map>

namespace qv71t::device {
namespace {

constexpr std::size_t kMaxCaps = 4096; // per descriptor; real devices have a few dozen
constexpr std::size_t kMaxGlobalStack = 16;
constexpr std::uint32_t kMaxReportBits =
    8u * 4096u;                          // a report longer than the transport allows is bad data
constexpr std::size_t kMaxUsages = 1024; // local usages before one main item

enum ItemType : std::uint8_t { kMain = 0, kGlobal = 1, kLocal = 2 };

enum MainTag : std::uint8_t {
    kInput = 0x8,
    kOutput = 0x9,
    kCollection = 0xA,
    kFeature = 0xB,
    kEndCollection = 0xC
};

enum GlobalTag : std::uint8_t {
    kUsagePage = 0x0,
    kLogicalMin = 0x1,
    kLogicalMax = 0x2,
    kPhysicalMin = 0x3,
    kPhysicalMax = 0x4,
    kReportSize = 0x7,
    kReportId = 0x8,
    kReportCount = 0x9,
    kPush = 0xA,
    kPop = 0xB,
};

enum LocalTag : std::uint8_t { kUsage = 0x0, kUsageMin = 0x1, kUsageMax = 0x2 };

struct GlobalState {
    std::uint16_t usagePage = 0;
    std::int32_t logicalMin = 0;
    std::int32_t logicalMax = 0;
    // The maximum before sign extension. A single byte 0xFF becomes -1 in logicalMax, and
    // dataItem() turns to this copy when the minimum shows that 255 was meant.
    std::uint32_t logicalMaxUnsigned = 0;
    std::int32_t physicalMin = 0;
    std::int32_t physicalMax = 0;
    std::uint32_t reportSize = 0;
    std::uint32_t reportCount = 0;
    std::uint8_t reportId = 0;
};

// A usage as the local items give it: page 0 means "the current usage page".
struct LocalUsage {
    std::uint16_t page = 0;
    std::uint16_t id = 0;
};

struct LocalState {
    std::vector<LocalUsage> usages;
    // A later minimum or maximum before the same main item replaces the earlier one, so one range
    // at most reaches a field.
    std::optional<LocalUsage> usageMin;
    std::optional<LocalUsage> usageMax;
};

// The width decides the sign: 0x81 in one byte gives -127, while 0x0081 in two bytes gives 129. An
// item without data takes the default branch and gives 0.
std::int32_t signExtend(std::uint32_t value, std::size_t bytes) {
    switch (bytes) {
    case 1:
        return static_cast<std::int8_t>(static_cast<std::uint8_t>(value));
    case 2:
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    default:
        return static_cast<std::int32_t>(value);
    }
}

// A four-byte usage carries its own page in the upper half: 0x000C00E9 is page 0x0C, id 0xE9.
// Shorter ones keep page 0 and take the page in force at the main item, even if that page was set
// after the usage.
LocalUsage localUsage(std::uint32_t data, std::size_t bytes) {
    if (bytes == 4) {
        return {static_cast<std::uint16_t>(data >> 16), static_cast<std::uint16_t>(data & 0xFFFF)};
    }
    return {0, static_cast<std::uint16_t>(data & 0xFFFF)};
}

class Parser {
public:
    DescriptorParseResult run(std::span<const std::uint8_t> bytes) {
        ByteReader reader(bytes);
        while (!reader.atEnd()) {
            std::uint8_t prefix = 0;
            reader.readU8(prefix);
            if (prefix == 0xFE) { // long item: size, tag, data; carries nothing we use
                std::uint8_t size = 0;
                std::uint8_t tag = 0;
                if (!reader.readU8(size) || !reader.readU8(tag) || !reader.skip(size)) {
                    return fail("long item runs past the end", reader.offset());
                }
                continue;
            }
            // The prefix holds size, type and tag; size code 3 means four bytes, and the data is
            // little-endian. Prefix 0x26 with bytes FF 03 has size 2, type 1 (global) and tag 2,
            // so it sets the logical maximum to 0x03FF, or 1023.
            const std::size_t sizeCode = prefix & 0x3u;
            const std::size_t size = sizeCode == 3 ? 4 : sizeCode;
            std::uint32_t data = 0;
            for (std::size_t i = 0; i < size; ++i) {
                std::uint8_t b = 0;
                if (!reader.readU8(b)) {
                    return fail("item data runs past the end", reader.offset());
                }
                data |= static_cast<std::uint32_t>(b) << (8 * i);
            }
            const auto type = static_cast<std::uint8_t>((prefix >> 2) & 0x3u);
            const auto tag = static_cast<std::uint8_t>(prefix >> 4);
            std::string error;
            if (type == kMain) {
                error = mainItem(tag, data);
            } else if (type == kGlobal) {
                error = globalItem(tag, data, size);
            } else if (type == kLocal) {
                error = localItem(tag, data, size);
            } // reserved item type: skipped
            if (!error.empty()) {
                return fail(error, reader.offset());
            }
        }
        if (depth_ != 0) {
            return fail("collection not closed", bytes.size());
        }
        // Lengths have to wait for the last item, because several data items, even in different
        // collections, can add bits to the same report.
        finishLengths();
        return DescriptorParseResult{std::move(result_), {}};
    }

private:
    static DescriptorParseResult fail(const std::string& what, std::size_t offset) {
        return DescriptorParseResult{std::nullopt,
                                     what + " (at byte " + std::to_string(offset) + ")"};
    }

    std::string mainItem(std::uint8_t tag, std::uint32_t data) {
        std::string error;
        switch (tag) {
        case kCollection:
            // Just the outermost level makes an entry. Nested collections change the depth alone,
            // so their fields join the entry at the back of the list. Without a usage, the entry
            // keeps its default page and usage.
            if (depth_ == 0) {
                TopLevelCollection collection;
                if (auto usage = firstUsage()) {
                    collection.usagePage = usage->page;
                    collection.usage = usage->id;
                }
                result_.collections.push_back(std::move(collection));
            }
            ++depth_;
            break;
        case kEndCollection:
            if (depth_ == 0) {
                error = "end of a collection that was not opened";
            } else {
                --depth_;
            }
            break;
        case kInput:
            error = dataItem(ReportType::Input, data);
            break;
        case kOutput:
            error = dataItem(ReportType::Output, data);
            break;
        case kFeature:
            error = dataItem(ReportType::Feature, data);
            break;
        default:
            break; // reserved main items carry no fields
        }
        // Local items belong to one main item, and collection starts and ends count as such.
        // Without this reset, the usage that names a collection would also be taken for its first
        // field.
        local_ = LocalState{};
        return error;
    }

    std::string globalItem(std::uint8_t tag, std::uint32_t data, std::size_t size) {
        switch (tag) {
        case kUsagePage:
            global_.usagePage = static_cast<std::uint16_t>(data & 0xFFFF);
            break;
        case kLogicalMin:
            global_.logicalMin = signExtend(data, size);
            break;
        case kLogicalMax:
            global_.logicalMax = signExtend(data, size);
            // Both readings are kept because the logical minimum, which settles whether the
            // maximum is signed, may come later in the descriptor.
            global_.logicalMaxUnsigned = data;
            break;
        case kPhysicalMin:
            global_.physicalMin = signExtend(data, size);
            break;
        case kPhysicalMax:
            global_.physicalMax = signExtend(data, size);
            break;
        case kReportSize:
            // A field wider than 32 bits fails the whole descriptor; readBits() has the same upper
            // limit.
            if (data == 0 || data > 32) {
                return "report size must be 1 to 32 bits";
            }
            global_.reportSize = data;
            break;
        case kReportId:
            if (data == 0 || data > 0xFF) {
                return "report id must be 1 to 255";
            }
            global_.reportId = static_cast<std::uint8_t>(data);
            result_.usesReportIds = true;
            break;
        case kReportCount:
            if (data > 0xFFFF) {
                return "report count too large";
            }
            global_.reportCount = data;
            break;
        case kPush:
            // Push saves the whole global state, report id and sizes included, and pop brings it
            // back. The limit bounds memory for a descriptor made of pushes: the seventeenth
            // without a pop fails.
            if (stack_.size() >= kMaxGlobalStack) {
                return "global item stack too deep";
            }
            stack_.push_back(global_);
            break;
        case kPop:
            if (stack_.empty()) {
                return "pop without push";
            }
            global_ = stack_.back();
            stack_.pop_back();
            break;
        default:
            break; // unit, unit exponent and reserved tags do not change the layout
        }
        return {};
    }

    std::string localItem(std::uint8_t tag, std::uint32_t data, std::size_t size) {
        switch (tag) {
        case kUsage:
            if (local_.usages.size() >= kMaxUsages) {
                return "too many usages before one main item";
            }
            local_.usages.push_back(localUsage(data, size));
            break;
        case kUsageMin:
            local_.usageMin = localUsage(data, size);
            break;
        case kUsageMax:
            local_.usageMax = localUsage(data, size);
            break;
        default:
            break; // designators, strings and delimiters are not used
        }
        return {};
    }

    // A single usage wins over a usage minimum, whichever came first. The page is filled in at
    // once, since the global page may change before the collection closes.
    std::optional<LocalUsage> firstUsage() const {
        std::optional<LocalUsage> usage;
        if (!local_.usages.empty()) {
            usage = local_.usages.front();
        } else if (local_.usageMin) {
            usage = local_.usageMin;
        }
        if (usage && usage->page == 0) {
            usage->page = global_.usagePage;
        }
        return usage;
    }

    std::uint16_t pageOf(const LocalUsage& usage) const {
        return usage.page != 0 ? usage.page : global_.usagePage;
    }

    std::string dataItem(ReportType type, std::uint32_t flags) {
        // Closed collections stay in the list, so the depth must be tested as well; otherwise a
        // data item after the last end would be added to a collection already closed.
        if (depth_ == 0 || result_.collections.empty()) {
            return "data item outside a collection";
        }
        if (global_.reportSize == 0 && global_.reportCount != 0) {
            return "data item without a report size";
        }
        // The limits in globalItem() keep this product within 32 bits: at most 32 * 65535 =
        // 2097120.
        const std::uint32_t bits = global_.reportSize * global_.reportCount;
        // The running total belongs to the report type and id, not to the collection, so items of
        // reports 1 and 2 may alternate and each report continues at its own next bit. It never
        // exceeds kMaxReportBits, so the subtraction below cannot wrap.
        auto& used = bitsUsed_[static_cast<std::size_t>(type)][global_.reportId];
        if (bits > kMaxReportBits - used) {
            return "report longer than 4096 bytes";
        }
        const std::uint32_t offset = used;
        // The position moves on before the padding test, because padding makes no cap yet still
        // shifts what follows: five one-bit fields and three constant bits put the next field at
        // bit 8.
        used += bits;
        ReportCaps& caps = result_.collections.back().reports[static_cast<std::size_t>(type)];
        // Padding registers its report id too, so a report made of padding alone still gets a
        // length in finishLengths().
        if (std::find(caps.reportIds.begin(), caps.reportIds.end(), global_.reportId) ==
            caps.reportIds.end()) {
            caps.reportIds.push_back(global_.reportId);
            std::sort(caps.reportIds.begin(), caps.reportIds.end());
        }
        const bool constant = (flags & 0x1u) != 0;
        const bool variable = (flags & 0x2u) != 0;
        // A minimum without a maximum does not count. addButtons() and addValues() rely on this:
        // when the list of single usages is empty, both ends of the range are set.
        const bool hasUsage = !local_.usages.empty() || (local_.usageMin && local_.usageMax);
        if (constant || bits == 0 || !hasUsage) {
            return {}; // padding
        }
        std::int32_t logicalMax = global_.logicalMax;
        // With minimum 0 and a one-byte maximum of 0xFF, the signed reading is -1 and would put
        // every value out of range; the unsigned copy gives 255. The cap at 0x7FFFFFFF keeps the
        // result positive in 32 signed bits.
        if (global_.logicalMin >= 0 && logicalMax < 0) {
            logicalMax = static_cast<std::int32_t>(
                std::min<std::uint32_t>(global_.logicalMaxUnsigned, 0x7FFFFFFF));
        }
        // Arrays of any width and one-bit variable fields become buttons; wider variable fields,
        // such as an 8-bit axis, become values.
        if (!variable || global_.reportSize == 1) {
            return addButtons(caps, offset, variable, logicalMax);
        }
        return addValues(caps, offset, logicalMax);
    }

    std::string addButtons(ReportCaps& caps, std::uint32_t offset, bool variable,
                           std::int32_t logicalMax) {
        ButtonCap cap;
        cap.reportId = global_.reportId;
        cap.isArray = !variable;
        cap.bitOffset = offset;
        cap.bitSize = static_cast<std::uint16_t>(global_.reportSize);
        cap.reportCount = static_cast<std::uint16_t>(global_.reportCount);
        cap.logicalMin = global_.logicalMin;
        cap.logicalMax = logicalMax;
        // A complete range takes precedence over single usages and needs one cap for all its
        // fields: usages 0xE0 to 0xE7 over eight one-bit fields stay together. Swapped ends are
        // put in order, and the page comes from the minimum.
        if (local_.usageMin && local_.usageMax) {
            cap.usagePage = pageOf(*local_.usageMin);
            cap.usageMin = std::min(local_.usageMin->id, local_.usageMax->id);
            cap.usageMax = std::max(local_.usageMin->id, local_.usageMax->id);
            cap.isRange = true;
            return push(caps.buttons, cap);
        }
        // A list of single usages: variable fields take them in order (the last
        // one repeats), array fields index into the list.
        if (variable) {
            // Three fields with two usages get the first, the second and the second again.
            // Stepping the offset by one is right because dataItem() sends variable fields here
            // only when they are one bit wide.
            for (std::uint16_t i = 0; i < cap.reportCount; ++i) {
                const LocalUsage& usage =
                    local_.usages[std::min<std::size_t>(i, local_.usages.size() - 1)];
                ButtonCap one = cap;
                one.usagePage = pageOf(usage);
                one.usageMin = one.usageMax = usage.id;
                one.bitOffset = offset + i;
                one.reportCount = 1;
                if (auto error = push(caps.buttons, one); !error.empty()) {
                    return error;
                }
            }
            return {};
        }
        // These caps share one bit offset and keep the descriptor's order. reportUsages() needs
        // both: the offset to gather them again, the order to turn an index into a usage.
        for (const LocalUsage& usage : local_.usages) {
            ButtonCap one = cap;
            one.usagePage = pageOf(usage);
            one.usageMin = one.usageMax = usage.id;
            if (auto error = push(caps.buttons, one); !error.empty()) {
                return error;
            }
        }
        return {};
    }

    // Here single usages take precedence over a range, the reverse of addButtons(). A range is
    // first expanded into single usages, no more than there are fields.
    std::string addValues(ReportCaps& caps, std::uint32_t offset, std::int32_t logicalMax) {
        std::vector<LocalUsage> usages = local_.usages;
        if (usages.empty()) {
            const LocalUsage first = *local_.usageMin;
            const std::uint16_t last = std::max(local_.usageMin->id, local_.usageMax->id);
            // The counter is 32 bits wide so that a range ending at 0xFFFF passes its end instead
            // of wrapping to 0.
            for (std::uint32_t id = first.id; id <= last && usages.size() < global_.reportCount;
                 ++id) {
                usages.push_back({first.page, static_cast<std::uint16_t>(id)});
            }
        }
        const std::size_t count = std::min<std::size_t>(usages.size(), global_.reportCount);
        for (std::size_t i = 0; i < count; ++i) {
            ValueCap cap;
            cap.usagePage = pageOf(usages[i]);
            cap.reportId = global_.reportId;
            cap.usage = usages[i].id;
            cap.bitSize = static_cast<std::uint16_t>(global_.reportSize);
            // Four 8-bit fields with two usages give two caps: the first covers one field at the
            // item's offset, the second starts 8 bits later and covers the remaining three.
            cap.bitOffset = offset + static_cast<std::uint32_t>(i) * global_.reportSize;
            // The last usage covers the fields left over.
            cap.reportCount =
                static_cast<std::uint16_t>(i + 1 == count ? global_.reportCount - i : 1);
            cap.logicalMin = global_.logicalMin;
            cap.logicalMax = logicalMax;
            cap.physicalMin = global_.physicalMin;
            cap.physicalMax = global_.physicalMax;
            if (auto error = push(caps.values, cap); !error.empty()) {
                return error;
            }
        }
        return {};
    }

    // The count runs over the whole descriptor, buttons and values of all collections together, so
    // one item with many usages can use up the allowance of later ones.
    template <typename Cap> std::string push(std::vector<Cap>& list, const Cap& cap) {
        if (++capCount_ > kMaxCaps) {
            return "too many capabilities";
        }
        list.push_back(cap);
        return {};
    }

    // Windows counts the longest report of each type plus the report id byte
    // (which is 0 and still present when the device uses no ids).
    void finishLengths() {
        for (TopLevelCollection& collection : result_.collections) {
            for (std::size_t type = 0; type < kReportTypeCount; ++type) {
                ReportCaps& caps = collection.reports[type];
                std::uint32_t maxBits = 0;
                for (std::uint8_t id : caps.reportIds) {
                    maxBits = std::max(maxBits, bitsUsed_[type][id]);
                }
                // Bits round up to whole bytes before the id byte is added: 504 bits give 63 + 1 =
                // 64, and 9 bits give 2 + 1 = 3. A collection with no report of this type gets 0,
                // not 1.
                caps.byteLength = caps.reportIds.empty() ? 0 : (maxBits + 7) / 8 + 1;
            }
        }
    }

    ReportDescriptor result_;
    GlobalState global_;
    LocalState local_;
    std::vector<GlobalState> stack_;
    std::size_t depth_ = 0;
    std::size_t capCount_ = 0;
    // Bits laid out so far, by report type and then report id. Row 0 serves descriptors that use
    // no ids.
    std::array<std::array<std::uint32_t, 256>, kReportTypeCount> bitsUsed_{};
};

// Reads `bitSize` bits (at most 32) starting at bit `bitOffset` of the report
// data that follows the id byte.
std::optional<std::uint32_t> readBits(std::span<const std::uint8_t> report, std::uint32_t bitOffset,
                                      std::uint16_t bitSize) {
    if (report.empty() || bitSize == 0 || bitSize > 32) {
        return std::nullopt;
    }
    const std::span<const std::uint8_t> data = report.subspan(1);
    const std::uint64_t endBit = static_cast<std::uint64_t>(bitOffset) + bitSize;
    // A field that runs past a short report gives no value rather than one padded with zeros. The
    // end is worked out in 64 bits so that a large offset cannot wrap.
    if (endBit > static_cast<std::uint64_t>(data.size()) * 8) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    // Bits are taken lowest first, across byte borders: 8 bits from offset 4 of the bytes 0x30
    // 0x02 give 0x23, with 3 from the first byte and 2 from the second.
    for (std::uint16_t i = 0; i < bitSize; ++i) {
        const std::uint32_t bit = bitOffset + i;
        if ((data[bit / 8] >> (bit % 8)) & 1u) {
            value |= std::uint64_t{1} << i;
        }
    }
    return static_cast<std::uint32_t>(value);
}

// Two's complement for odd widths: with 8 bits, 0xFE becomes 254 - 256 = -2. At 32 bits the cast
// alone does it. A width of 0 must not reach the shift; readBits() has refused it before.
std::int32_t toLogical(std::uint32_t raw, std::uint16_t bitSize, bool isSigned) {
    if (!isSigned || bitSize >= 32) {
        return static_cast<std::int32_t>(raw);
    }
    const std::uint32_t sign = 1u << (bitSize - 1);
    if ((raw & sign) == 0) {
        return static_cast<std::int32_t>(raw);
    }
    return static_cast<std::int32_t>(static_cast<std::int64_t>(raw) - (std::int64_t{1} << bitSize));
}

} // namespace

DescriptorParseResult parseReportDescriptor(std::span<const std::uint8_t> bytes) {
    return Parser{}.run(bytes);
}

// An empty list and nullopt differ: the list says that this report has button fields of the page
// and none is active, nullopt that the report is empty or has no such field. The first byte must
// be the report id, 0 when the device uses none.
std::optional<std::vector<std::uint16_t>> reportUsages(const ReportCaps& caps,
                                                       std::uint16_t usagePage,
                                                       std::span<const std::uint8_t> report) {
    if (report.empty()) {
        return std::nullopt;
    }
    const std::uint8_t reportId = report[0];
    bool anyField = false;
    std::vector<std::uint16_t> usages;
    // Array fields with a usage list produce one cap per listed usage sharing one
    // field; decode each field once.
    std::map<std::uint32_t, std::vector<const ButtonCap*>> arrayFields;
    for (const ButtonCap& cap : caps.buttons) {
        if (cap.usagePage != usagePage || cap.reportId != reportId) {
            continue;
        }
        anyField = true;
        if (cap.isArray) {
            // Page and report id already match at this point, so the bit offset alone identifies
            // the field.
            arrayFields[cap.bitOffset].push_back(&cap);
            continue;
        }
        // Bit i stands for usageMin + i: with usageMin 0xE0, a set bit 1 gives 0xE1. Bits beyond
        // usageMax have no usage and are dropped, as is usage 0; bits past the end of a short
        // report count as not set.
        for (std::uint32_t i = 0; i < cap.reportCount; ++i) {
            const auto bit = readBits(report, cap.bitOffset + i, 1);
            if (bit && *bit != 0) {
                const std::uint32_t usage = cap.usageMin + i;
                if (usage <= cap.usageMax && usage != 0) {
                    usages.push_back(static_cast<std::uint16_t>(usage));
                }
            }
        }
    }
    for (const auto& [offset, list] : arrayFields) {
        const ButtonCap& first = *list.front();
        for (std::uint32_t field = 0; field < first.reportCount; ++field) {
            const auto raw = readBits(report, offset + field * first.bitSize, first.bitSize);
            // The fields follow one another, so once one lies past the end of the report, the
            // later ones do too.
            if (!raw) {
                break;
            }
            const std::int64_t value = toLogical(*raw, first.bitSize, first.logicalMin < 0);
            if (value < first.logicalMin || value > first.logicalMax) {
                continue; // out of range: no control pressed in this field
            }
            // An array field holds a position counted from logicalMin, not the usage itself. With
            // logicalMin 1 and three listed usages, value 2 gives index 1 and so the second usage.
            // An index beyond the range or list leaves -1, which is dropped together with usage 0.
            const std::int64_t index = value - first.logicalMin;
            std::int64_t usage = -1;
            if (first.isRange) {
                usage = first.usageMin + index;
                if (usage > first.usageMax) {
                    usage = -1;
                }
            } else if (index < static_cast<std::int64_t>(list.size())) {
                usage = list[static_cast<std::size_t>(index)]->usageMin;
            }
            if (usage > 0) {
                usages.push_back(static_cast<std::uint16_t>(usage));
            }
        }
    }
    if (!anyField) {
        return std::nullopt;
    }
    return usages;
}

// Reads just the first field of the cap, even when reportCount is larger, and returns the raw bits
// along with the logical value. The value is taken as signed only when logicalMin is negative.
std::optional<FieldValue> reportValue(const ValueCap& cap, std::span<const std::uint8_t> report) {
    if (report.empty() || report[0] != cap.reportId) {
        return std::nullopt;
    }
    const auto raw = readBits(report, cap.bitOffset, cap.bitSize);
    if (!raw) {
        return std::nullopt;
    }
    return FieldValue{*raw, toLogical(*raw, cap.bitSize, cap.logicalMin < 0)};
}

// An upper bound for the list reportUsages() can return for this page. It adds up the fields of
// all report ids, so it may exceed what a single report can give.
std::size_t maxUsageListLength(const ReportCaps& caps, std::uint16_t usagePage) {
    std::size_t length = 0;
    std::vector<std::uint64_t> arrayFieldsSeen; // report id and bit offset of each array field
    for (const ButtonCap& cap : caps.buttons) {
        if (cap.usagePage != usagePage) {
            continue;
        }
        if (cap.isArray) {
            // The id sits above the 32 bits of the offset, so equal offsets in different reports
            // stay apart. Counting a field once matters with listed usages: six fields with four
            // usages add 6, not 24.
            const std::uint64_t key = (std::uint64_t{cap.reportId} << 32) | cap.bitOffset;
            if (std::find(arrayFieldsSeen.begin(), arrayFieldsSeen.end(), key) ==
                arrayFieldsSeen.end()) {
                arrayFieldsSeen.push_back(key);
                length += cap.reportCount;
            }
        } else {
            // Bits without a usage cannot add to the list: 16 fields over the 8 usages 0xE0 to
            // 0xE7 count as 8.
            length += std::min<std::size_t>(
                cap.reportCount, static_cast<std::size_t>(cap.usageMax - cap.usageMin) + 1);
        }
    }
    return length;
}

} // namespace qv71t::device
