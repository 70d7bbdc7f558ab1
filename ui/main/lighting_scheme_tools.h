// The lighting panel's per-key scheme tools (shown with the user-scheme
// effect): the paint colour, the base colour, the two tools (paint with the
// colour, paint with the base colour) and the list of the ten named schemes.
// Changes go through the lighting queue; the colours a tool change sends
// reach the keyboard on the device worker.
#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <vector>

class QComboBox;
class QWidget;

namespace qv71t::model {
class LightingModel;
}
namespace qv71t::settings {
class TextTable;
}

namespace qv71t::ui {

class CSkinColorBtn;
class ColorStatic;
class LightingQueue;
class PictureControl;

class LightingSchemeTools final : public QObject {
    Q_OBJECT
public:
    // The controls are children of `host`, named after their layout entries;
    // `pictures` holds the tool pictures ("user1up.bmp", ...).
    LightingSchemeTools(QWidget& host, model::LightingModel& lighting, LightingQueue& queue,
                        const settings::TextTable& texts, const QHash<QString, QImage>& pictures);

    // The controls shown together with the user-scheme effect.
    [[nodiscard]] const std::vector<QWidget*>& widgets() const { return widgets_; }
    void retranslate();
    // The ten names of the shown profile's scheme file (none without user schemes).
    void rebuildList();
    // Colours, tools and the selected scheme from the model's state.
    void show();

signals:
    // A tool was used: `result` as the model gives it (negative: not done).
    void changed(int result);
    // Another scheme was chosen: the key view now shows its colours.
    void schemeChosen();

private:
    void report(int result);

    model::LightingModel& lighting_;
    LightingQueue& queue_;
    const settings::TextTable& texts_;
    const QHash<QString, QImage>& pictures_;
    ColorStatic* paintColourCaption_ = nullptr;
    CSkinColorBtn* paintColour_ = nullptr;
    ColorStatic* baseColourCaption_ = nullptr;
    CSkinColorBtn* baseColour_ = nullptr;
    ColorStatic* toolCaption_ = nullptr;
    PictureControl* tools_[2] = {};
    QComboBox* schemeList_ = nullptr;
    std::vector<QWidget*> widgets_;
};

} // namespace qv71t::ui
