// The lighting model's way to the keyboard. The model lives on the
// user-interface thread and writes through a DeferredLightingLink; what it
// wrote goes to the keyboard as a job on the device worker, and reads come
// back from there. The user-interface thread never waits on the keyboard:
// a control shows its new value at once.
//
// Writes to the same places coalesce: while one batch is on its way, only the
// latest wanted value waits behind it. A drag goes further: its first step is
// sent, later steps are held (only the latest) until the drag ends, so a
// slider dragged over 24 steps costs at most two writes however the steps are
// spaced. A write the keyboard does not take puts the model back
// to what the keyboard last confirmed (unless a newer value for the same
// bytes is still to come) and says so (writeFailed).
#pragma once

#include "model/lighting/lighting_batch.h"
#include "model/lighting/lighting_model.h"

#include <QObject>
#include <array>
#include <deque>
#include <functional>
#include <optional>

namespace qv71t::ui {

class DeviceWorker;

class LightingQueue final : public QObject {
    Q_OBJECT
public:
    // `model` writes through `deferred`; `keyboard` reaches the keyboard and is
    // used on `worker`'s thread only. All outlive the worker's jobs.
    LightingQueue(model::LightingModel& model, model::DeferredLightingLink& deferred,
                  model::LightingLink& keyboard, DeviceWorker& worker, QObject* parent = nullptr);

    // Runs `change` on the model now and queues what it wrote; returns the
    // change's own result (1, 0 for nothing to do, negative when refused).
    int change(const std::function<int()>& change);
    // The same for a step of a drag after its first: the model shows it at
    // once; the write is held, replacing a held write to the same places,
    // until the next change() or read() (the drag's end) sends it.
    int changeHeld(const std::function<int()>& change);
    // Reads the keyboard's lighting once the writes queued before are sent;
    // `done(status)` runs after the model shows it (0, or
    // LIGHTING_READ_FAILED). Writes wanted meanwhile stay shown.
    void read(model::LightingRead variant, std::function<void(int status)> done = {});
    // A write or read is on its way to the keyboard now.
    [[nodiscard]] bool sending() const { return sending_; }
    // Something is queued, held or on its way.
    [[nodiscard]] bool busy() const { return sending_ || !waiting_.empty() || held_.has_value(); }

signals:
    // The keyboard did not take a write; the model shows its values again.
    void writeFailed();
    void busyChanged(bool busy);
    // A read of the keyboard's lighting was taken into the model.
    void lightingRead();
    // Everything queued was done (tests wait for it).
    void settled();
    // One write went to the keyboard (taken or not); more may follow.
    void writeFinished();

private:
    struct Job {
        model::LightingBatch batch;              // a write...
        std::optional<model::LightingRead> read; // ...or a read
        std::function<void(int)> done;
    };
    void queueWritten();
    // Puts `batch` at the end, dropping a waiting write to the same places.
    void enqueue(model::LightingBatch batch);
    void sendNext();
    // The job on its way is done: the next one goes, or the queue settles.
    void sendNextOrSettle();
    void finishWrite(const model::LightingBatch& batch, int status);
    void finishRead(const model::LightingReadout& readout, model::LightingRead variant);
    void showWaitingWrites();
    [[nodiscard]] bool waitingWrites(int address) const;

    model::LightingModel& model_;
    model::DeferredLightingLink& deferred_;
    model::LightingLink& keyboard_;
    DeviceWorker& worker_;
    std::deque<Job> waiting_;
    std::optional<model::LightingBatch> held_; // the latest step of a drag
    bool sending_ = false;
    // The records as the keyboard last confirmed them (read, or written).
    std::array<model::LightingConfig, model::kLightingProfileSlots> confirmed_{};
};

} // namespace qv71t::ui
