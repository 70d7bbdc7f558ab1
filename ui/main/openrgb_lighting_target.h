// The OpenRGB server's way to the keyboard: the main window's lighting model
// and its LightingQueue, so that a client's changes are the panel's own field
// writes and key-colour writes, shown at once and sent by the keyboard
// session. Key colours coalesce here: while anything is on its way to the
// keyboard only the newest frame waits, and it goes when the queue settles.
#pragma once

#include "openrgb/lighting_target.h"

#include <QObject>
#include <functional>
#include <optional>

namespace qv71t::model {
class LightingModel;
}
namespace qv71t::settings {
class TextTable;
}

namespace qv71t::ui {

class LightingQueue;

struct OpenRgbTargetServices {
    model::LightingModel& lighting;
    LightingQueue& queue;
    const settings::TextTable& texts;
    std::function<bool()> keyboardConnected;
    // A client changed a field: the lighting panel shows the model again.
    std::function<void()> fieldsChanged;
};

class OpenRgbLightingTarget final : public QObject, public openrgb::LightingTarget {
    Q_OBJECT
public:
    explicit OpenRgbLightingTarget(OpenRgbTargetServices services, QObject* parent = nullptr);

    [[nodiscard]] bool present() const override;
    [[nodiscard]] openrgb::KeyboardLighting lighting() const override;
    [[nodiscard]] QString modeName(std::uint8_t code) const override;
    [[nodiscard]] QString keyboardName() const override;

    void setKeyColours(const openrgb::KeyColourFrame& colours) override;
    void setMode(std::uint8_t code) override;
    void setBrightness(int value) override;
    void setSpeedPosition(int position) override;
    void setDirection(std::uint8_t direction) override;
    void setColour(model::Rgb colour, bool multicolour) override;

    // A frame waits for the queue to settle (tests and the benchmark).
    [[nodiscard]] bool framePending() const { return pending_.has_value(); }

signals:
    // A key-colour frame went into the queue.
    void frameQueued();

private:
    [[nodiscard]] bool editable() const;
    void sendPendingFrame();
    void change(const std::function<int()>& write);

    OpenRgbTargetServices services_;
    std::optional<openrgb::KeyColourFrame> pending_;
};

} // namespace qv71t::ui
