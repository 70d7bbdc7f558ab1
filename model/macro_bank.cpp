/*
 * Translates a macro set to the keyboard's macro image and back. Encoding first computes the exact
 * size, then writes header, offset table and entries in one pass, so the size formula, the offsets
 * and the entry writer must agree. Decoding trusts none of the counts or offsets: it cuts each to
 * the bytes present, sets the damaged flag and carries on, so that the remaining macros are still
 * read. Ids are not part of the image; a decoded record gets its position plus one.
 */
#include "model/macro_bank.h"

#include "common/byte_reader.h"
#include "model/key_matrix.h"

#include <algorithm>
#include <string>

namespace qv71t::model {

namespace {

// A name without a NUL counts as 250 units, which still fits the image's 8-bit name length.
std::size_t nameLengthOf(const MacroRecord& r) {
    return static_cast<std::size_t>(std::find(r.name.begin(), r.name.end(), u'\0') -
                                    r.name.begin());
}

KeyId keyIdOfActionCode(std::uint8_t kind, std::uint8_t byte2, std::uint8_t byte3) {
    // The triple has the form of a matrix entry; kind 3 is a consumer usage.
    return keyIdOfDefaultEntry({kind, byte2, byte3});
}

std::u16string defaultName(std::u16string_view prefix, std::size_t number) {
    std::u16string name(prefix);
    // The digits are ASCII, so widening each char gives its UTF-16 unit: prefix "M" and number 3
    // make "M3".
    for (char c : std::to_string(number))
        name.push_back(static_cast<char16_t>(c));
    return name;
}

} // namespace

MacroImageSizes macroImageSizes(const MacroSet& set) {
    MacroImageSizes sizes;
    // Both sizes start at the 16 header bytes. One macro with 3 actions and a 2-unit name takes 16
    // + 2 + 4 + 12 = 34 bytes without names and 38 with them.
    sizes.withoutNames += 2 * set.size();
    for (const MacroRecord& r : set)
        sizes.withoutNames += 4 + 4 * r.usedActions().size();
    sizes.withNames = sizes.withoutNames;
    for (const MacroRecord& r : set)
        sizes.withNames += 2 * nameLengthOf(r);
    return sizes;
}

ActionCode actionCodeOf(KeyId id) {
    const DeviceCode code = deviceCodeOf(id);
    const auto d = static_cast<std::uint8_t>(code.value & 0xFF);
    switch (code.kind) {
    case DEVICE_KIND_KEYBOARD:
        // Modifiers travel as a bit under byte 2 = 0x01, other keyboard keys as their code under
        // 0x02, so the modifier test must come first.
        if (const std::uint8_t bit = modifierBitOf(id); bit != 0)
            return {IMAGE_KIND_KEYBOARD, 0x01, bit};
        return {IMAGE_KIND_KEYBOARD, 0x02, d};
    case DEVICE_KIND_MOUSE:
        switch (d) {
        case 0xF1:
            return {IMAGE_KIND_MOUSE, 0x01, 0x01};
        case 0xF2:
            return {IMAGE_KIND_MOUSE, 0x01, 0x02};
        case 0xF3:
            return {IMAGE_KIND_MOUSE, 0x01, 0x04};
        case 0xF4:
            return {IMAGE_KIND_MOUSE, 0x05, 0x01};
        case 0xF5:
            return {IMAGE_KIND_MOUSE, 0x05, 0xFF};
        default:
            // An unlisted mouse code keeps the mouse kind but carries no key bytes.
            return {IMAGE_KIND_MOUSE, 0x00, 0x00};
        }
    case DEVICE_KIND_SYSTEM:
        return {IMAGE_KIND_SYSTEM, d, 0x00};
    default:
        // Such a key goes out with kind 0 and zero bytes. Its action still fills 4 bytes, so its
        // pause and the action count are kept.
        return {};
    }
}

// Packs the pause in 10 ms units into bits 0-11, the kind into bits 12-14 and the press flag into
// bit 15. Pressing a keyboard key with a 125 ms pause gives 12 units, 0x200C with the kind and
// 0xA00C with the flag; it decodes as 120 ms. The longest pause of 40000 ms is 4000 units and fits
// the 12 bits.
std::uint16_t actionTiming(const MacroAction& action, std::uint8_t imageKind) {
    // Negative pauses are not produced by the editors; they travel as 0.
    const std::uint32_t units =
        action.delayMs > 0 ? static_cast<std::uint32_t>(action.delayMs / 10) : 0u;
    std::uint32_t timing = (units & 0x0FFFu) | ((imageKind & 0x7u) << 12);
    if (action.direction != MACRO_RELEASE)
        timing |= 0x8000u;
    return static_cast<std::uint16_t>(timing);
}

std::optional<std::vector<std::uint8_t>> encodeMacroBank(const MacroSet& set, bool withNames) {
    const MacroImageSizes sizes = macroImageSizes(set);
    const std::size_t total = withNames ? sizes.withNames : sizes.withoutNames;
    // This limit makes the 16-bit casts below lossless, as no offset exceeds the total.
    if (total > kMaxMacroBankBytes || set.size() > MAX_MACROS)
        return std::nullopt;

    std::vector<std::uint8_t> image(total, 0);
    ByteWriter out(image);
    out.writeU16(kMacroBankMagic);
    out.writeU16(static_cast<std::uint16_t>(total));
    out.writeU16(static_cast<std::uint16_t>(set.size()));
    out.writeU16(withNames ? 1 : 0);
    out.fill(8, 0);

    // Entries start right behind the offset table. Two macros put the first at 16 + 4 = 20; if it
    // has 3 actions and no name, the second is at 20 + 4 + 12 = 36.
    std::size_t entryOffset = kMacroBankHeaderBytes + 2 * set.size();
    for (const MacroRecord& r : set) {
        out.writeU16(static_cast<std::uint16_t>(entryOffset));
        entryOffset += 4 + 4 * r.usedActions().size() + (withNames ? 2 * nameLengthOf(r) : 0);
    }
    for (const MacroRecord& r : set) {
        const std::size_t nameLength = withNames ? nameLengthOf(r) : 0;
        out.writeU16(static_cast<std::uint16_t>(r.usedActions().size()));
        out.writeU8(r.cycles);
        out.writeU8(static_cast<std::uint8_t>(nameLength));
        for (const MacroAction& a : r.usedActions()) {
            const ActionCode code = actionCodeOf(a.keyId);
            out.writeU16(actionTiming(a, code.kind));
            out.writeU8(code.byte2);
            out.writeU8(code.byte3);
        }
        for (std::size_t i = 0; i < nameLength; ++i)
            out.writeU16(r.name[i]);
    }
    return image;
}

std::size_t macroBankDeclaredSize(std::span<const std::uint8_t> header) {
    ByteReader in(header);
    std::uint16_t magic = 0;
    std::uint16_t total = 0;
    if (!in.readU16(magic) || magic != kMacroBankMagic || !in.readU16(total))
        return 0;
    return total;
}

MacroBankDecode decodeMacroBank(std::span<const std::uint8_t> image,
                                std::u16string_view newNamePrefix) {
    MacroBankDecode result;
    ByteReader header(image);
    std::uint16_t magic = 0;
    std::uint16_t totalSize = 0;
    std::uint16_t count = 0;
    if (!header.readU16(magic) || magic != kMacroBankMagic)
        return result; // not a macro image: the keyboard holds no macros
    if (!header.readU16(totalSize) || !header.readU16(count)) {
        result.damaged = true;
        return result;
    }
    // Bytes past the announced size are ignored, even when the buffer holds more.
    const std::span<const std::uint8_t> data =
        image.first(std::min<std::size_t>(totalSize, image.size()));
    if (data.size() < totalSize)
        result.damaged = true;

    std::size_t n = count;
    if (n > MAX_MACROS) {
        n = MAX_MACROS;
        result.damaged = true;
    }
    // Counts whole offsets only: 21 bytes of data leave 5 behind the header, room for 2. It also
    // keeps the offset reads below within the data.
    const std::size_t offsetsFit =
        data.size() > kMacroBankHeaderBytes ? (data.size() - kMacroBankHeaderBytes) / 2 : 0;
    if (n > offsetsFit) {
        n = offsetsFit;
        result.damaged = true;
    }

    // Sized up front, so an unreadable entry still takes its place and the ids behind it do not
    // shift.
    result.macros.resize(n);
    ByteReader offsets(data);
    offsets.seek(kMacroBankHeaderBytes);
    for (std::size_t i = 0; i < n; ++i) {
        MacroRecord& r = result.macros[i];
        r.id = static_cast<std::uint16_t>(i + 1);
        r.cycles = 0;
        std::uint16_t entryOffset = 0;
        offsets.readU16(entryOffset); // inside `data` by the count check above

        ByteReader entry(data);
        std::uint16_t actionCount = 0;
        std::uint8_t nameLength = 0;
        if (!entry.seek(entryOffset) || !entry.readU16(actionCount) || !entry.readU8(r.cycles) ||
            !entry.readU8(nameLength)) {
            r.cycles = 1;
            r.setName(defaultName(newNamePrefix, i + 1));
            result.damaged = true;
            continue;
        }
        std::size_t actions = std::min<std::size_t>(actionCount, MAX_MACRO_ACTIONS);
        // The entry head is already consumed, so what remains is actions and name: 10 bytes hold
        // at most 2 actions. With this bound the reads in the loop below cannot run out.
        if (actions > entry.remaining() / 4) {
            actions = entry.remaining() / 4;
            result.damaged = true;
        } else if (actions < actionCount) {
            result.damaged = true;
        }
        for (std::size_t j = 0; j < actions; ++j) {
            std::uint16_t timing = 0;
            std::uint8_t byte2 = 0;
            std::uint8_t byte3 = 0;
            entry.readU16(timing);
            entry.readU8(byte2);
            entry.readU8(byte3);
            MacroAction& a = r.actions[j];
            a.delayMs = static_cast<std::int32_t>((timing & 0x0FFFu) * 10u);
            a.keyId =
                keyIdOfActionCode(static_cast<std::uint8_t>((timing >> 12) & 0x7u), byte2, byte3);
            // A set bit means press, the reverse of the MacroDirection values.
            a.direction = (timing & 0x8000u) != 0 ? MACRO_PRESS : MACRO_RELEASE;
        }
        r.actionCount = static_cast<std::uint16_t>(actions);
        // An action list cut short leaves no room for the name behind it.
        if (actions < actionCount)
            nameLength = 0;

        // The length byte allows 255 units, but setName keeps no more than 249; that cut does not
        // set the damaged flag.
        std::size_t units = std::min<std::size_t>(nameLength, entry.remaining() / 2);
        if (units < nameLength)
            result.damaged = true;
        std::u16string name;
        for (std::size_t k = 0; k < units; ++k) {
            std::uint16_t unit = 0;
            entry.readU16(unit);
            name.push_back(static_cast<char16_t>(unit));
        }
        // A name that starts with a NUL ends up empty and gets the default name below.
        if (const auto nul = name.find(u'\0'); nul != std::u16string::npos)
            name.resize(nul);
        r.setName(name.empty() ? defaultName(newNamePrefix, i + 1) : name);
    }
    return result;
}

} // namespace qv71t::model
