// The lighting panel of the main window: the lighting view check box, the
// effect list, brightness and speed sliders, direction pictures, colour
// buttons, four-colour choice, per-key scheme tools (LightingSchemeTools) and
// the RGB fields. A change shows at once and goes to the keyboard through the
// lighting queue, on the device worker; a write the keyboard did not take
// shows the keyboard's value again with a note. While the lighting view is on
// and the window is visible, LightingPreviewPainter animates the effect on the
// key view.
//
// The controls are children of the host window, placed from the skin's layout
// entries and named after them ("CONTROL_LightSlider", "COLOR_R", ...).
#pragma once

#include "model/lighting/lighting_model.h"
#include "model/lighting/lighting_preview.h"
#include "ui/main/lighting_preview_painter.h"
#include "ui/main/lighting_scheme_tools.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QComboBox;
class QLineEdit;
class QWidget;

namespace qv71t::settings {
class TextTable;
}

namespace qv71t::ui {

class CBitmapSlider;
class CSkinColorBtn;
class ColorStatic;
class LightingQueue;
class PictureControl;

struct LightingPanelSkin {
    QString mainIni; // the main window's skin INI ("BUTTONINFO" entries)
    QString skinDir; // folder of the panel's pictures ("dengup.bmp", "0.bmp", ...)
};

class LightingPanel : public QObject {
    Q_OBJECT
public:
    // Switches to the keyboard's active profile before the lighting view turns
    // on (it may ask about unapplied key changes) and then calls `done` on the
    // user-interface thread with false when refused. It may run the switch on
    // a worker and answer later.
    using ProfileSwitch = std::function<void(std::function<void(bool switched)> done)>;

    static constexpr int kPreviewIntervalMs = LightingPreviewPainter::kIntervalMs;

    // `queue` carries the model's writes to the keyboard.
    LightingPanel(QWidget& host, model::LightingModel& lighting, LightingQueue& queue,
                  const settings::TextTable& texts, model::KeyColourView& keyView,
                  LightingPanelSkin skin, ProfileSwitch switchToActiveProfile);
    ~LightingPanel() override;

    // Captions and effect names in the language in force.
    void retranslate();
    // After every lighting read: every control from the model's state. An
    // active profile outside 0-2 is the keyboard's locked state, in which the
    // panel hides and nothing can be changed; lockedStateShown tells the
    // window, whose note says so.
    void refresh(int activeProfile);
    // The keyboard came or went: the preview runs only while it is there.
    void setKeyboardPresent(bool present);

    bool lightingViewOn() const { return lighting_.state().lightingView; }
    bool locked() const { return locked_; }
    // Check box click: on first switches to the active profile; off always works.
    void toggleLightingView();
    // The profile switch answered: the view turns on when it was done.
    void finishTurningOn(bool switched);
    // Turns the view off without a click (another profile was chosen).
    void turnLightingViewOff();

    // The preview: running when the window is visible, the view is on, the
    // keyboard is there and the effect moves. tick() is one timer tick.
    bool previewRunning() const { return preview_->running(); }
    void previewTick() { preview_->tick(); }
    const model::LightingPreview& preview() const { return preview_->preview(); }

signals:
    void lightingViewChanged(bool on);
    // After every refresh: whether the panel is in the locked state.
    void lockedStateShown(bool locked);

private:
    struct Groups {
        std::vector<QWidget*> speed, direction, colourA, colourB, fourColour, rgb;
    };

    void createControls();
    void placeControls();
    void connectControls();
    QImage picture(const QString& name) const;

    // Runs one field change and shows it; the queue writes it.
    // `held`: a step of a drag after its first, written when the drag ends.
    void writeField(const std::function<int()>& change, bool held = false);
    // The keyboard did not take a write: its values are shown again.
    void onWriteFailed();
    void showWriteFailed(bool failed);
    void showViewOffHint(); // while the view is off and the panel not locked

    void onModeActivated(int position);
    void onSliderMoved(int controlId, int position);
    void onColourChosen(const QColor& colour);
    void onRgbEdited(QLineEdit* field);
    void onRgbEntered();

    void showControls();   // after every change: the controls from the state
    void showModeGroups(); // the groups of the selected mode
    void hideAllGroups();
    void showSliders();
    void showDirection();
    void showColours();
    void showFourColour();
    void rebuildModeList();

    void updatePreview(); // settings from the model, start or stop the timer
    bool previewWanted() const;

    QWidget& host_;
    model::LightingModel& lighting_;
    LightingQueue& queue_;
    const settings::TextTable& texts_;
    model::KeyColourView& keyView_;
    LightingPanelSkin skin_;
    ProfileSwitch switchToActiveProfile_;
    QHash<QString, QImage> pictures_;

    ColorStatic* lightingCaption_ = nullptr;
    PictureControl* lightingCheck_ = nullptr;
    QComboBox* modeList_ = nullptr;
    ColorStatic* brightnessCaption_ = nullptr;
    CBitmapSlider* brightnessSlider_ = nullptr;
    ColorStatic* speedCaption_ = nullptr;
    CBitmapSlider* speedSlider_ = nullptr;
    ColorStatic* directionCaption_ = nullptr;
    PictureControl* directionFirst_ = nullptr;
    PictureControl* directionSecond_ = nullptr;
    ColorStatic* colourACaption_ = nullptr;
    CSkinColorBtn* colourA_ = nullptr;
    PictureControl* multicolourA_ = nullptr;
    ColorStatic* multicolourACaption_ = nullptr;
    ColorStatic* colourBCaption_ = nullptr;
    CSkinColorBtn* colourB_ = nullptr;
    PictureControl* multicolourB_ = nullptr;
    ColorStatic* multicolourBCaption_ = nullptr;
    PictureControl* fourColour_[4] = {};
    LightingSchemeTools* schemeTools_ = nullptr;
    ColorStatic* rgbCaption_ = nullptr;
    QLineEdit* rgb_[3] = {};
    ColorStatic* writeFailedNote_ = nullptr;
    ColorStatic* viewOffHint_ = nullptr;
    Groups groups_;

    bool locked_ = false;
    bool keyboardPresent_ = true;
    bool updatingRgb_ = false;
    bool dragStepSent_ = false; // the running slider drag wrote its first step
    bool switching_ = false;    // a profile switch for the view is under way

    LightingPreviewPainter* preview_ = nullptr;
};

} // namespace qv71t::ui
