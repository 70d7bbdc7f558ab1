/*
 * Carries the lighting model's writes and reads to the keyboard through jobs on the device worker,
 * and brings the outcomes back into the model. A write goes from change() or changeHeld() through
 * the deferred batch into waiting_ (or held_ first), then through sendNext() to the worker and
 * back to finishWrite(). A read takes the same line and ends in finishRead(). confirmed_ holds the
 * parameter bytes the keyboard is known to have and is what a failed write falls back to.
 */
#include "ui/main/lighting_queue.h"

#include "ui/jobs/device_worker.h"

#include <QPointer>
#include <algorithm>
#include <vector>

namespace qv71t::ui {
namespace {

constexpr int kStatusOk = 1;

// A byte's place in confirmed_: the profile picks the record, the offset the byte within it.
struct RecordByte {
    std::size_t profile;
    std::size_t offset;
};

// Address kLightingRecordBytes + 3 gives profile 1, offset 3. An address outside the profile slots
// gives nothing, so callers never index confirmed_ out of range.
std::optional<RecordByte> recordByte(int address) {
    if (address < 0 || address >= model::kLightingProfileSlots * model::kLightingRecordBytes)
        return std::nullopt;
    return RecordByte{static_cast<std::size_t>(address / model::kLightingRecordBytes),
                      static_cast<std::size_t>(address % model::kLightingRecordBytes)};
}

} // namespace

LightingQueue::LightingQueue(model::LightingModel& model, model::DeferredLightingLink& deferred,
                             model::LightingLink& keyboard, DeviceWorker& worker, QObject* parent)
    : QObject(parent), model_(model), deferred_(deferred), keyboard_(keyboard), worker_(worker) {}

// The result is the model's own answer, known before the keyboard has seen anything; a keyboard
// failure is reported later by writeFailed.
int LightingQueue::change(const std::function<int()>& change) {
    const int result = change();
    queueWritten();
    return result;
}

int LightingQueue::changeHeld(const std::function<int()>& change) {
    const int result = change();
    // A step that wrote nothing leaves an earlier held step in place.
    model::LightingBatch batch = deferred_.takeBatch();
    if (batch.empty())
        return result;
    // Taken before held_ is filled, because a held step alone already makes the queue busy.
    const bool wasBusy = busy();
    if (held_ && !held_->writesSamePlacesAs(batch)) {
        // Another field: the older wish goes on its way.
        enqueue(std::move(*held_));
        sendNext();
    }
    held_ = std::move(batch);
    if (!wasBusy)
        emit busyChanged(true);
    return result;
}

void LightingQueue::read(model::LightingRead variant, std::function<void(int)> done) {
    queueWritten(); // anything the model wrote before goes first
    // Taken after queueWritten(), which may have announced the busy state itself, so it is not
    // announced twice.
    const bool wasBusy = busy();
    waiting_.push_back({{}, variant, std::move(done)});
    if (!wasBusy)
        emit busyChanged(true);
    sendNext();
}

void LightingQueue::queueWritten() {
    const bool wasBusy = busy();
    // A held drag step goes first: what the model wrote since came after it.
    if (held_) {
        // Moving out of an optional leaves it engaged, so without the reset busy() and
        // waitingWrites() would still count the held step.
        model::LightingBatch held = std::move(*held_);
        held_.reset();
        enqueue(std::move(held));
    }
    if (model::LightingBatch batch = deferred_.takeBatch(); !batch.empty())
        enqueue(std::move(batch));
    if (!wasBusy && busy())
        emit busyChanged(true);
    sendNext();
}

void LightingQueue::enqueue(model::LightingBatch batch) {
    // The same places written again: the older wish is dropped, the newer one
    // waits at the end (it holds the latest value of every byte the older did).
    waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                  [&batch](const Job& job) {
                                      // Reads are never dropped. With a write of 1 and a read
                                      // waiting, a new 2 for the same places leaves the read first
                                      // and the 2 after it; showWaitingWrites() then keeps the 2
                                      // on show when the read returns. The batch already on its
                                      // way has left waiting_ and is not affected.
                                      return !job.read && job.batch.writesSamePlacesAs(batch);
                                  }),
                   waiting_.end());
    waiting_.push_back({std::move(batch), std::nullopt, {}});
}

void LightingQueue::sendNextOrSettle() {
    // Must come before sendNext(), which returns at once while the flag is set.
    sending_ = false;
    sendNext();
    if (!busy()) {
        emit busyChanged(false);
        emit settled();
    }
}

void LightingQueue::sendNext() {
    if (sending_ || waiting_.empty())
        return;
    Job job = std::move(waiting_.front());
    waiting_.pop_front();
    sending_ = true;
    // The answer may arrive after the queue is deleted, so it goes through this guarded pointer.
    // The work on the worker thread touches only the keyboard link and its own copy of the batch.
    QPointer<LightingQueue> self(this);
    model::LightingLink* keyboard = &keyboard_;
    if (job.read) {
        worker_.run([keyboard] { return model::readLightingFromKeyboard(*keyboard); },
                    [self, variant = *job.read, done = job.done](model::LightingReadout readout) {
                        if (!self)
                            return;
                        // sending_ is still set here, so writes queued by finishRead() or `done`
                        // only line up and leave with sendNextOrSettle().
                        self->finishRead(readout, variant);
                        if (done)
                            done(readout.status == 0 ? 0 : model::LIGHTING_READ_FAILED);
                        // `done` may close what owns the queue: look once more.
                        if (LightingQueue* queue = self.data())
                            queue->sendNextOrSettle();
                    });
        return;
    }
    worker_.run([keyboard, batch = job.batch] { return batch.sendTo(*keyboard); },
                [self, batch = job.batch](int status) {
                    if (!self)
                        return;
                    self->finishWrite(batch, status);
                    // A failed write's notice, or a listener of writeFinished,
                    // may close what owns the queue: look again after each.
                    LightingQueue* queue = self.data();
                    if (!queue)
                        return;
                    queue->sending_ = false;
                    emit queue->writeFinished();
                    if ((queue = self.data()))
                        queue->sendNextOrSettle();
                });
}

// The batch being finished is no longer in waiting_, so it does not count as a newer write of its
// own bytes.
bool LightingQueue::waitingWrites(int address) const {
    return (held_ && held_->writesParameterByte(address)) ||
           std::any_of(waiting_.begin(), waiting_.end(), [address](const Job& job) {
               return !job.read && job.batch.writesParameterByte(address);
           });
}

// Say a byte is confirmed as 3 and a write of 5 fails: the model goes back to 3, unless a 7 for
// that byte is waiting or held, in which case it keeps showing the 7. This is decided byte by
// byte, since a newer write may cover only some of the failed ones.
void LightingQueue::finishWrite(const model::LightingBatch& batch, int status) {
    const bool taken = status == kStatusOk;
    for (const model::LightingCommand& command : batch.commands()) {
        if (command.kind != model::LightingCommand::Kind::Parameters)
            continue;
        for (std::size_t i = 0; i < command.data.size(); ++i) {
            const int address = command.address + static_cast<int>(i);
            const std::optional<RecordByte> at = recordByte(address);
            if (!at)
                continue;
            model::LightingConfig& confirmed = confirmed_[at->profile];
            if (taken) {
                confirmed.bytes[at->offset] = command.data[i];
            } else if (!waitingWrites(address)) {
                // Nothing newer is on its way: show what the keyboard has.
                const std::uint8_t kept[] = {confirmed.bytes[at->offset]};
                model_.takeRecordBytes(static_cast<int>(at->profile), static_cast<int>(at->offset),
                                       kept);
            }
        }
    }
    if (!taken) {
        // confirmed_ has no key colours to put back, so the model is told to forget the ones it
        // holds.
        if (std::any_of(batch.commands().begin(), batch.commands().end(),
                        [](const model::LightingCommand& command) {
                            return command.kind == model::LightingCommand::Kind::KeyColours;
                        })) {
            model_.forgetHeldKeyColours();
        }
        emit writeFailed();
    }
}

void LightingQueue::finishRead(const model::LightingReadout& readout, model::LightingRead variant) {
    // A profile whose record was not read keeps its earlier confirmed bytes.
    for (std::size_t profile = 0; profile < confirmed_.size(); ++profile) {
        if (readout.recordRead[profile])
            confirmed_[profile] = readout.records[profile];
    }
    // The readout goes in first and the wanted values over it; the other way round, the read would
    // hide changes still to be sent.
    model_.applyReadout(readout, variant);
    showWaitingWrites();
    queueWritten(); // the user scheme a profile change sends
    emit lightingRead();
}

void LightingQueue::showWaitingWrites() {
    // Values wanted after the read was queued are still to be written: the
    // model keeps showing them rather than what the read found.
    std::vector<const model::LightingBatch*> toCome;
    for (const Job& job : waiting_)
        toCome.push_back(&job.batch);
    // The held step is the newest write, so it is applied last and wins over waiting ones.
    if (held_)
        toCome.push_back(&*held_);
    for (const model::LightingBatch* batch : toCome) {
        for (const model::LightingCommand& command : batch->commands()) {
            if (command.kind != model::LightingCommand::Kind::Parameters)
                continue;
            const std::optional<RecordByte> at = recordByte(command.address);
            // The whole run is passed with one profile and offset, so only a command that ends
            // inside its record is taken.
            if (at && at->offset + command.data.size() <=
                          static_cast<std::size_t>(model::kLightingRecordBytes))
                model_.takeRecordBytes(static_cast<int>(at->profile), static_cast<int>(at->offset),
                                       command.data);
        }
    }
}

} // namespace qv71t::ui
