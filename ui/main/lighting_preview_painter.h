// The lighting panel's preview: animates the selected effect on the key view
// while it is wanted (the lighting view is on, the keyboard is there) and the
// window shows. A 50 ms timer steps the effect; each step repaints only the
// keys whose colour changed.
#pragma once

#include "model/lighting/key_colour_view.h"
#include "model/lighting/lighting_preview.h"

#include <QObject>
#include <functional>

class QTimer;
class QWidget;

namespace qv71t::ui {

class LightingPreviewPainter final : public QObject {
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 50;

    // `wanted` says whether the panel wants a preview now; the painter adds
    // whether `window` is visible and not minimized.
    LightingPreviewPainter(QWidget& window, model::KeyColourView& keyView,
                           std::function<bool()> wanted, QObject* parent);

    // New settings (or the same): paints the frame and starts or stops the timer.
    void update(const model::PreviewSettings& settings);
    [[nodiscard]] bool running() const;
    // One timer tick.
    void tick();
    [[nodiscard]] const model::LightingPreview& preview() const { return preview_; }
    // The key view was cleared or repainted by someone else: the next frame
    // paints every key.
    void forgetPaintedFrame();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void paintFrame(const model::PreviewFrame& frame);

    QWidget& window_;
    model::KeyColourView& keyView_;
    std::function<bool()> wanted_;
    model::LightingPreview preview_;
    QTimer* timer_ = nullptr;
    bool stepping_ = false;
    // What the key view shows of the preview, so a step repaints only changes.
    bool keyViewClear_ = true;
    model::PreviewFrame painted_;
};

} // namespace qv71t::ui
