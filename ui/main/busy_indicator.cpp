/*
 * Counts the pending work and steps through the frames on a timer while the count is above zero.
 */
#include "ui/main/busy_indicator.h"

#include <QPixmap>
#include <algorithm>

namespace qv71t::ui {
namespace {

constexpr int kFrameMs = 50;
constexpr int kHideDelayMs = 100;

} // namespace

// The frames are kept by reference, so the array must outlive this widget.
BusyIndicator::BusyIndicator(const std::array<QImage, kBusyFrames>& frames, QWidget* parent)
    : QLabel(parent), frames_(frames) {
    setScaledContents(true);
    hide();
    timer_.setInterval(kFrameMs);
    connect(&timer_, &QTimer::timeout, this, &BusyIndicator::advance);
}

void BusyIndicator::setBusy(bool busy) {
    // A surplus false leaves the count at 0 instead of -1, which would swallow the next true.
    count_ = std::max(0, count_ + (busy ? 1 : -1));
    if (count_ > 0 && !timer_.isActive()) {
        frame_ = 0;
        advance();
        show();
        timer_.start();
    } else if (count_ == 0 && timer_.isActive()) {
        // Work that begins within the delay finds the timer still active, so the animation runs on
        // without a restart.
        QTimer::singleShot(kHideDelayMs, this, [this] {
            if (count_ == 0) {
                timer_.stop();
                hide();
            }
        });
    }
}

void BusyIndicator::advance() {
    setPixmap(QPixmap::fromImage(frames_[static_cast<std::size_t>(frame_)]));
    frame_ = (frame_ + 1) % kBusyFrames;
}

} // namespace qv71t::ui
