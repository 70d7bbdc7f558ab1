/*
 * Turns an OpenRGB client's requests into edits of the panel's lighting model, run through the
 * LightingQueue. Field changes go through change(), which queues the model write and then has the
 * panel refreshed. Key-colour frames take a path of their own: each is parked in pending_, and
 * sendPendingFrame() moves it on once the queue is free, either at once or on the queue's settled
 * signal. Both paths stop at editable(), so nothing is written without a keyboard or on the locked
 * profile.
 */
#include "ui/main/openrgb_lighting_target.h"

#include "model/lighting/lighting_model.h"
#include "settings/settings_store.h"
#include "settings/text_table.h"
#include "ui/main/lighting_queue.h"

namespace qv71t::ui {

OpenRgbLightingTarget::OpenRgbLightingTarget(OpenRgbTargetServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    connect(&services_.queue, &LightingQueue::settled, this,
            &OpenRgbLightingTarget::sendPendingFrame);
}

bool OpenRgbLightingTarget::present() const {
    return services_.keyboardConnected && services_.keyboardConnected() &&
           services_.lighting.modeIndex().size() > 0;
}

// The last slot is the locked one, so shown profiles 0 to 2 pass, while 3 and a negative index
// fail.
bool OpenRgbLightingTarget::editable() const {
    // The keyboard's locked state (shown profile 3) takes no changes.
    return present() && services_.lighting.shownProfile() >= 0 &&
           services_.lighting.shownProfile() < model::kLightingProfileSlots - 1;
}

openrgb::KeyboardLighting OpenRgbLightingTarget::lighting() const {
    const model::LightingModel& m = services_.lighting;
    const model::LightingPanelState& s = m.state();
    openrgb::KeyboardLighting out;
    for (const model::ModeIndexEntry& entry : m.modeIndex().entries())
        out.modeCodes.push_back(entry.code);
    out.mode = s.mode;
    out.brightness = s.brightness;
    out.speedPosition = s.speedSliderPosition();
    out.direction = s.direction;
    out.multicolour = s.multicolour;
    out.colour = s.colour;
    // A parked frame stands in for the model's colours, so a client that reads back right after
    // writing sees what it sent.
    if (pending_) {
        out.keyColours = *pending_;
    } else {
        for (int position = 0; position < model::kGridCells; ++position)
            out.keyColours[static_cast<std::size_t>(position)] =
                m.keyColours().colour(m.shownProfile(), position);
    }
    return out;
}

QString OpenRgbLightingTarget::modeName(std::uint8_t code) const {
    return services_.texts.modeText(QString::number(code));
}

QString OpenRgbLightingTarget::keyboardName() const {
    return QString::fromLatin1(settings::kProductName);
}

void OpenRgbLightingTarget::setKeyColours(const openrgb::KeyColourFrame& colours) {
    if (!editable())
        return;
    pending_ = colours; // the newest wins
    sendPendingFrame();
}

void OpenRgbLightingTarget::sendPendingFrame() {
    if (!pending_ || services_.queue.busy())
        return;
    const openrgb::KeyColourFrame frame = *pending_;
    // Emptied before the check and the queueing: a settled signal raised meanwhile finds nothing
    // to send twice, and a frame that may no longer be written is dropped instead of landing on a
    // profile shown later.
    pending_.reset();
    if (!editable())
        return;
    // The write borrows the local frame, so it has to run before change() returns.
    services_.queue.change([this, &frame] { return services_.lighting.setKeyColours(frame); });
    emit frameQueued();
}

void OpenRgbLightingTarget::change(const std::function<int()>& write) {
    if (!editable())
        return;
    services_.queue.change(write);
    if (services_.fieldsChanged)
        services_.fieldsChanged();
}

void OpenRgbLightingTarget::setMode(std::uint8_t code) {
    // Clients name a mode by its code, the model by its place in the mode list; a code the list
    // lacks is ignored.
    const int position = services_.lighting.modeIndex().positionOf(code);
    if (position < 0)
        return;
    change([this, position] { return services_.lighting.selectMode(position); });
}

void OpenRgbLightingTarget::setBrightness(int value) {
    change([this, value] { return services_.lighting.setBrightness(value); });
}

void OpenRgbLightingTarget::setSpeedPosition(int position) {
    change([this, position] { return services_.lighting.setSpeed(position); });
}

void OpenRgbLightingTarget::setDirection(std::uint8_t direction) {
    if (direction == services_.lighting.state().direction)
        return;
    change([this, direction] { return services_.lighting.setDirection(direction); });
}

// Multicolour can only be toggled, so it is touched just when it is off and wanted. A plain colour
// equal to the stored one is still written while multicolour is on, as the mode has to change.
void OpenRgbLightingTarget::setColour(model::Rgb colour, bool multicolour) {
    const model::LightingPanelState& s = services_.lighting.state();
    if (!multicolour && (s.multicolour || s.colour != colour))
        change([this, colour] { return services_.lighting.setColour(colour); });
    else if (multicolour && !s.multicolour)
        change([this] { return services_.lighting.toggleMulticolour(); });
}

} // namespace qv71t::ui
