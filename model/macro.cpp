/*
 * Keeps macros as sparse action lists, converts them to and from the fixed-size profile record,
 * and repairs key assignments when an edited macro set replaces the old one. MacroActions grows
 * only on writes, so the record writer pads the missing places with zeros and the reader drops
 * trailing zero places again. Ids tie keys to records: newMacroRecord takes a free id and marks
 * the record as new, and commitMacroSet uses that mark to recognise a reused id before clearing
 * it.
 */
#include "model/macro.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

namespace qv71t::model {

namespace {

// Length of `bytes` without its trailing zero bytes, found a block at a time:
// the action places of most records are almost all zero.
std::size_t nonZeroPrefix(std::span<const std::uint8_t> bytes) {
    static constexpr std::array<std::uint8_t, 512> kZeros{};
    std::size_t end = bytes.size();
    // A block with any non-zero byte ends this loop, which leaves the exact end to the byte loop.
    // For 1000 bytes whose last non-zero byte is at index 100, the first pass cuts end to 488, the
    // second stops, and the byte loop goes down to 101.
    while (end > 0) {
        const std::size_t block = std::min(end, kZeros.size());
        if (std::memcmp(bytes.data() + end - block, kZeros.data(), block) != 0)
            break;
        end -= block;
    }
    while (end > 0 && bytes[end - 1] == 0)
        --end;
    return end;
}

} // namespace

MacroAction& MacroActions::operator[](std::size_t i) {
    if (i >= MAX_MACRO_ACTIONS)
        throw std::out_of_range("macro action place " + std::to_string(i));
    // Places between the old end and i are filled with zero actions, so they read as before.
    // Growing may move the vector, which is why earlier references end here.
    if (i >= stored_.size())
        stored_.resize(i + 1);
    return stored_[i];
}

void MacroActions::overwriteFront(std::span<const MacroAction> list) {
    const std::size_t n = std::min(list.size(), MAX_MACRO_ACTIONS);
    // Never shrinks, and knows nothing of actionCount: the caller keeps that in step.
    if (n > stored_.size())
        stored_.resize(n);
    std::copy_n(list.begin(), n, stored_.begin());
}

bool operator==(const MacroActions& a, const MacroActions& b) {
    // Ordering the two lists by length keeps std::equal within both and leaves only the longer
    // tail to test for zero actions.
    const std::span<const MacroAction> shorter =
        a.stored_.size() <= b.stored_.size() ? a.stored() : b.stored();
    const std::span<const MacroAction> longer =
        a.stored_.size() <= b.stored_.size() ? b.stored() : a.stored();
    return std::equal(shorter.begin(), shorter.end(), longer.begin()) &&
           std::all_of(longer.begin() + static_cast<std::ptrdiff_t>(shorter.size()), longer.end(),
                       [](const MacroAction& action) { return action == MacroAction{}; });
}

std::u16string MacroRecord::nameText() const {
    // Without a NUL, which a record read from a file may lack, all 250 units are the name.
    const auto end = std::find(name.begin(), name.end(), u'\0');
    return std::u16string(name.begin(), end);
}

void MacroRecord::setName(std::u16string_view text) {
    // Clearing first removes the tail of a longer old name and, with the cut to 249 units, keeps
    // the last unit NUL.
    name.fill(u'\0');
    const std::size_t n = std::min(text.size(), kMacroNameMaxChars);
    std::copy_n(text.begin(), n, name.begin());
}

MacroActionRange MacroRecord::usedActions() const {
    // actionCount is kept as read from a file and can exceed 4000, hence the cap. The range points
    // into this record and must not outlive it.
    return {actions, std::min<std::size_t>(actionCount, MAX_MACRO_ACTIONS)};
}

bool MacroRecord::appendAction(MacroAction action) {
    if (actionCount >= MAX_MACRO_ACTIONS)
        return false;
    // Only appended actions are normalised; readMacroRecord keeps a direction above 1 as it is.
    if (action.direction > MACRO_RELEASE)
        action.direction = MACRO_PRESS;
    actions[actionCount++] = action;
    return true;
}

// The field order is the file layout: 500 name bytes, 12 bytes of fields and 32000 action bytes
// make 32512.
void writeMacroRecord(ByteWriter& out, const MacroRecord& r) {
    for (char16_t unit : r.name)
        out.writeU16(unit);
    out.writeU8(r.cycles);
    out.writeU8(r.pad);
    out.writeU16(r.isNew);
    out.writeU16(r.reserved1);
    out.writeU16(r.id);
    out.writeU16(r.actionCount);
    out.writeU16(r.reserved2);
    const std::span<const MacroAction> stored = r.actions.stored();
    for (const MacroAction& a : stored) {
        out.writeI32(a.delayMs);
        out.writeU16(a.keyId);
        out.writeU16(a.direction);
    }
    out.fill((MAX_MACRO_ACTIONS - stored.size()) * kMacroActionBytes, 0);
}

// On failure `r` may be partly overwritten, since name and fields are read straight into it; its
// actions are replaced only at the end.
bool readMacroRecord(ByteReader& in, MacroRecord& r) {
    for (char16_t& unit : r.name) {
        std::uint16_t v = 0;
        if (!in.readU16(v))
            return false;
        unit = static_cast<char16_t>(v);
    }
    if (!(in.readU8(r.cycles) && in.readU8(r.pad) && in.readU16(r.isNew) &&
          in.readU16(r.reserved1) && in.readU16(r.id) && in.readU16(r.actionCount) &&
          in.readU16(r.reserved2)))
        return false;
    // The non-zero prefix is rounded up to whole places below: 17 bytes give (17 + 7) / 8 = 3
    // places, so a partly zero action is kept.
    std::span<const std::uint8_t> bytes;
    if (!in.view(MAX_MACRO_ACTIONS * kMacroActionBytes, bytes))
        return false;
    // Places after the last non-zero byte are not stored (see MacroActions).
    const std::size_t places = (nonZeroPrefix(bytes) + kMacroActionBytes - 1) / kMacroActionBytes;
    ByteReader actionsIn(bytes);
    MacroActions actions;
    for (std::size_t i = places; i-- > 0;) {
        // From the last place down, so that the list is sized once.
        actionsIn.seek(i * kMacroActionBytes);
        MacroAction& a = actions[i];
        actionsIn.readI32(a.delayMs);
        actionsIn.readU16(a.keyId);
        actionsIn.readU16(a.direction);
    }
    r.actions = std::move(actions);
    return true;
}

std::uint16_t allocateMacroId(const MacroSet& list) {
    // Gaps are filled first: with ids 1, 2 and 4 in use the result is 3. A deleted macro's id can
    // therefore come back for a new one.
    for (std::uint16_t id = 1; id <= MAX_MACROS; ++id) {
        const bool used = std::any_of(list.begin(), list.end(),
                                      [id](const MacroRecord& r) { return r.id == id; });
        if (!used)
            return id;
    }
    return 0;
}

std::size_t macroSlotOf(const MacroSet& set, std::uint32_t id) {
    if (id == 0)
        return 0;
    for (std::size_t i = 0; i < set.size(); ++i)
        if (set[i].id == id)
            return i;
    // 0 is also the first record's position, so the result does not tell whether the id exists.
    return 0;
}

std::uint16_t macroIdAt(const MacroSet& set, long position) {
    if (position < 0 || static_cast<std::size_t>(position) >= set.size())
        return 0;
    return set[static_cast<std::size_t>(position)].id;
}

MacroRecord newMacroRecord(std::u16string_view name, const MacroSet& list) {
    MacroRecord r;
    r.setName(name);
    r.cycles = 1;
    r.isNew = 1;
    // The record is not added to `list` here; a second call before the caller adds it would give
    // the same id.
    r.id = allocateMacroId(list);
    return r;
}

std::vector<ChangedSlot> commitMacroSet(AssignmentTables& tables, MacroSet& set,
                                        const MacroSet& edited) {
    std::vector<ChangedSlot> changed;
    for (std::size_t t = 0; t < tables.size(); ++t) {
        for (std::size_t s = 0; s < tables[t].size(); ++s) {
            KeyAssignment& a = tables[t][s];
            if (a.type != ASSIGN_MACRO)
                continue;
            if (a.value != 0) {
                const auto it =
                    std::find_if(edited.begin(), edited.end(),
                                 [&a](const MacroRecord& r) { return r.id == a.value; });
                // A new record can carry the id of a deleted macro, and a key that named the old
                // one must not start playing the new one.
                if (it == edited.end() || it->isNew == 1) {
                    a.type = ASSIGN_DEFAULT;
                    changed.push_back({t, s});
                }
            } else if (!edited.empty()) {
                // The first record is taken even when it is new. With an empty `edited` the slot
                // keeps id 0 and is not reported.
                a.value = edited.front().id;
                changed.push_back({t, s});
            }
        }
    }
    // Copied after the scan, which needs the isNew marks, and before `set` is replaced, so
    // `edited` may be the same object as `set`.
    MacroSet committed = edited;
    for (MacroRecord& r : committed)
        r.isNew = 0;
    set = std::move(committed);
    return changed;
}

} // namespace qv71t::model
