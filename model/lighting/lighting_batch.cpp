/*
 * Turns lighting commands into data that can be kept, compared and sent later.
 * DeferredLightingLink appends each begin, end and write to its batch_ and answers 1 at once.
 * takeBatch() hands that batch over and starts a new one, and sendTo() replays it in the recorded
 * order on a real link. The comparison functions look at where a batch writes, not at the values.
 */
#include "model/lighting/lighting_batch.h"

#include "model/lighting/lighting_model.h"

#include <algorithm>

namespace qv71t::model {
namespace {

constexpr int kStatusOk = 1;
constexpr int kStatusNotDone = 0;

// Begin and End carry no place, so batches are compared by their writes alone.
bool isWrite(const LightingCommand& command) {
    return command.kind == LightingCommand::Kind::Parameters ||
           command.kind == LightingCommand::Kind::KeyColours;
}

// The kind has to match first, because `address` counts bytes for parameters but key entries for
// key colours.
bool samePlace(const LightingCommand& a, const LightingCommand& b) {
    return a.kind == b.kind && a.address == b.address && a.profile == b.profile &&
           a.data.size() == b.data.size();
}

} // namespace

// Order counts: the same places written in another order give false. A batch without writes
// matches nothing, not even another such batch.
bool LightingBatch::writesSamePlacesAs(const LightingBatch& other) const {
    std::vector<const LightingCommand*> mine;
    std::vector<const LightingCommand*> theirs;
    for (const LightingCommand& c : commands_)
        if (isWrite(c))
            mine.push_back(&c);
    for (const LightingCommand& c : other.commands_)
        if (isWrite(c))
            theirs.push_back(&c);
    if (mine.empty() || mine.size() != theirs.size())
        return false;
    // This form of std::equal reads `theirs` for as long as `mine` lasts, so it relies on the size
    // check above.
    return std::equal(
        mine.begin(), mine.end(), theirs.begin(),
        [](const LightingCommand* a, const LightingCommand* b) { return samePlace(*a, *b); });
}

// The range is half open: 3 bytes at address 5 cover 5, 6 and 7, but not 8.
bool LightingBatch::writesParameterByte(int address) const {
    return std::any_of(commands_.begin(), commands_.end(), [address](const LightingCommand& c) {
        return c.kind == LightingCommand::Kind::Parameters && address >= c.address &&
               address < c.address + static_cast<int>(c.data.size());
    });
}

// A failure does not stop the loop, so a recorded End still goes out after a failed write.
// Statuses 1, 0, 1 give LIGHTING_PARTLY_SENT, all 0 gives 0, and an empty batch gives 1.
int LightingBatch::sendTo(LightingLink& link) const {
    int result = kStatusOk;
    bool anyDone = false;
    for (const LightingCommand& c : commands_) {
        int status = kStatusOk;
        switch (c.kind) {
        case LightingCommand::Kind::Begin:
            status = link.beginTransfer();
            break;
        case LightingCommand::Kind::End:
            status = link.endTransfer();
            break;
        case LightingCommand::Kind::Parameters:
            status = link.writeParameters(c.data, c.address);
            break;
        case LightingCommand::Kind::KeyColours:
            status = link.writeKeyColours(c.data, c.profile, c.address);
            break;
        }
        anyDone = anyDone || status == kStatusOk;
        if (result == kStatusOk && status != kStatusOk)
            result = status;
    }
    // A command without reply (0) while others were done: sent in part, a
    // failure rather than "nothing sent".
    return result == 0 && anyDone ? LIGHTING_PARTLY_SENT : result;
}

LightingBatch DeferredLightingLink::takeBatch() {
    LightingBatch taken = std::move(batch_);
    // A moved-from vector has no guaranteed content, so a fresh batch is assigned.
    batch_ = LightingBatch();
    return taken;
}

int DeferredLightingLink::beginTransfer() {
    batch_.add({LightingCommand::Kind::Begin, 0, 0, {}});
    return kStatusOk;
}

int DeferredLightingLink::endTransfer() {
    batch_.add({LightingCommand::Kind::End, 0, 0, {}});
    return kStatusOk;
}

// The block stays untouched; LightingModel::readLighting() over this link therefore ends with
// LIGHTING_READ_FAILED.
int DeferredLightingLink::readDeviceInfo(std::span<std::uint8_t, kLinkDeviceInfoBytes>) {
    return kStatusNotDone;
}

int DeferredLightingLink::readParameters(std::span<std::uint8_t, kLinkParameterBytes>, int, int) {
    return kStatusNotDone;
}

int DeferredLightingLink::writeParameters(std::span<const std::uint8_t> data, int address) {
    // The bytes are copied, since callers pass spans over local arrays that are gone by the time
    // the batch is sent.
    batch_.add({LightingCommand::Kind::Parameters, address, 0, {data.begin(), data.end()}});
    return kStatusOk;
}

int DeferredLightingLink::writeKeyColours(std::span<const std::uint8_t> data, int profile,
                                          int entryIndex) {
    batch_.add(
        {LightingCommand::Kind::KeyColours, entryIndex, profile, {data.begin(), data.end()}});
    return kStatusOk;
}

} // namespace qv71t::model
