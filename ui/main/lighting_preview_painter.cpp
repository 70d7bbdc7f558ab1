/*
 * Draws an effect's frames on the key view by sending only the differences from the frame drawn
 * before. New settings and the window's show, hide and state events all go through update(), which
 * paints at once and decides whether the timer runs; each timeout then steps the preview and
 * paints if it changed. painted_ and keyViewClear_ mirror what the view shows, so code that
 * changes the view by another way has to call forgetPaintedFrame() before the next frame.
 */
#include "ui/main/lighting_preview_painter.h"

#include "model/lighting/preview_layout.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace qv71t::ui {

LightingPreviewPainter::LightingPreviewPainter(QWidget& window, model::KeyColourView& keyView,
                                               std::function<bool()> wanted, QObject* parent)
    : QObject(parent), window_(window), keyView_(keyView), wanted_(std::move(wanted)) {
    timer_ = new QTimer(this);
    timer_->setInterval(kIntervalMs);
    connect(timer_, &QTimer::timeout, this, &LightingPreviewPainter::tick);
    window_.installEventFilter(this);
}

bool LightingPreviewPainter::running() const {
    return timer_->isActive();
}

void LightingPreviewPainter::update(const model::PreviewSettings& settings) {
    if (!(settings == preview_.settings()))
        preview_.setSettings(settings);
    // An empty `wanted_` counts as no; calling it would throw. When the preview is not shown only
    // the timer stops, and the keys keep the colours they have.
    const bool shown = window_.isVisible() && !window_.isMinimized() && wanted_ && wanted_();
    if (!shown) {
        timer_->stop();
        return;
    }
    paintFrame(preview_.frame());
    if (preview_.moving()) {
        if (!timer_->isActive())
            timer_->start();
    } else {
        timer_->stop();
    }
}

void LightingPreviewPainter::tick() {
    // A tick that comes while the last one still paints is dropped.
    if (stepping_)
        return;
    stepping_ = true;
    if (preview_.tick())
        paintFrame(preview_.frame());
    stepping_ = false;
}

void LightingPreviewPainter::paintFrame(const model::PreviewFrame& frame) {
    using Kind = model::PreviewFrame::Kind;
    if (frame.kind == Kind::KeyColours)
        return; // the key view shows the per-key colours
    if (frame.kind == Kind::Clear) {
        // Repeated Clear frames reach the key view once: the flag stays set until a frame with key
        // colours is painted.
        if (!keyViewClear_)
            keyView_.clearKeyColours();
        forgetPaintedFrame();
        return;
    }
    for (int key = 0; key < model::kPreviewKeyCount; ++key) {
        const auto k = static_cast<std::size_t>(key);
        const bool lit = frame.lit[k];
        // A key is skipped when it is unlit in both frames, whatever colours they carry, or lit in
        // both with the same colour. Red to blue repaints the key, and red to unlit clears it.
        if (lit == painted_.lit[k] && (!lit || frame.colours[k] == painted_.colours[k]))
            continue;
        const int control = model::previewKeyControl(key);
        if (lit)
            keyView_.showKeyColour(control, frame.colours[k]);
        else
            keyView_.clearKeyColour(control);
    }
    painted_ = frame;
    keyViewClear_ = false;
}

void LightingPreviewPainter::forgetPaintedFrame() {
    painted_ = {};
    keyViewClear_ = true;
}

bool LightingPreviewPainter::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        const QEvent::Type type = event->type();
        // These events can change the answer of the visibility test in update(), so it runs again
        // with the settings it already has. The event itself is not consumed and still reaches the
        // window.
        if (type == QEvent::Show || type == QEvent::Hide || type == QEvent::WindowStateChange)
            update(preview_.settings());
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qv71t::ui
