// The main window's busy picture: an animation that runs while keyboard work
// is pending. Every setBusy(true) is matched by one setBusy(false); the last
// frame stays a moment after the work so that a quick Apply is still seen.
#pragma once

#include "ui/main/main_skin_pictures.h"

#include <QLabel>
#include <QTimer>
#include <array>

namespace qv71t::ui {

class BusyIndicator final : public QLabel {
    Q_OBJECT
public:
    BusyIndicator(const std::array<QImage, kBusyFrames>& frames, QWidget* parent);

    void setBusy(bool busy);
    [[nodiscard]] bool isBusy() const { return count_ > 0; }

private:
    void advance();

    const std::array<QImage, kBusyFrames>& frames_;
    int count_ = 0;
    int frame_ = 0;
    QTimer timer_;
};

} // namespace qv71t::ui
