/*
 * Gives the window's controls accessible names, and some of them tooltips. nameControls() walks a
 * fixed table, finds each control by its object name, and prefers the words of the caption label
 * to the language file's text. Controls told apart by a number are named by the loops after the
 * table. Captions are read from the labels as they stand, so the labels need their texts in the
 * language in force before this runs.
 */
#include "ui/main/control_names.h"

#include "settings/text_table.h"
#include "ui/toolkit/png_button.h"

#include <QLabel>
#include <QWidget>
#include <array>

namespace qv71t::ui {
namespace {

// Chooses the lookup for a name: Light goes through lightText(), Text through text().
enum class Section { Text, Light };

// One row of the table. CONTROL_LightSlider, for example, takes the words of the label
// CONTROL_LightStatic; if that label is missing or blank, it is named by the light text "Light".
// Tooltips are looked up with text() whatever the section says.
struct Named {
    const char* control;
    const char* caption; // the caption beside it, or null
    Section section;     // where `name` is
    const char* name;    // the name when there is no caption or it is empty
    const char* tooltip; // a text key of section TEXT, or null: the name is enough
};

// Pictures without words first, then controls named by their captions.
constexpr std::array kNamed{
    Named{"CONTROL_DengStaPic", "CONTROL_DengStatic", Section::Light, "Deng",
          "MAIN_LIGHTING_SWITCH_PROMPT"},
    Named{"CONTROL_USERgjStaPic1", nullptr, Section::Text, "MAIN_TOOL_BRUSH_PROMPT",
          "MAIN_TOOL_BRUSH_PROMPT"},
    Named{"CONTROL_USERgjStaPic2", nullptr, Section::Text, "MAIN_TOOL_BUCKET_PROMPT",
          "MAIN_TOOL_BUCKET_PROMPT"},
    Named{"FLIP_1", nullptr, Section::Text, "MAIN_FLIP_SWITCH_PROMPT", "MAIN_FLIP_SWITCH_PROMPT"},
    Named{"FLIP_2", nullptr, Section::Text, "MAIN_FLIP_SWITCH_PROMPT", "MAIN_FLIP_SWITCH_PROMPT"},
    Named{"LOCK_CAPS", nullptr, Section::Text, "ACC_LAMP_CAPS", nullptr},
    Named{"LOCK_NUM", nullptr, Section::Text, "ACC_LAMP_NUM", nullptr},
    Named{"LOCK_SCROLL", nullptr, Section::Text, "ACC_LAMP_SCROLL", nullptr},
    Named{"LOCK_AB", nullptr, Section::Text, "ACC_LAMP_AB", nullptr},
    // The version field shows no caption of its own.
    Named{"MOLVEN_VER", nullptr, Section::Text, "ACC_VERSION_FIELD", nullptr},
    Named{"CONTROL_XGcombox", nullptr, Section::Text, "ACC_EFFECT_LIST", nullptr},
    Named{"CONTROL_umCombo", nullptr, Section::Text, "ACC_SCHEME_LIST", nullptr},
    Named{"COLOR_R", nullptr, Section::Text, "ACC_RED", nullptr},
    Named{"COLOR_G", nullptr, Section::Text, "ACC_GREEN", nullptr},
    Named{"COLOR_B", nullptr, Section::Text, "ACC_BLUE", nullptr},
    Named{"CONTROL_LightSlider", "CONTROL_LightStatic", Section::Light, "Light", nullptr},
    Named{"CONTROL_SpeedSlider", "CONTROL_SpeedStatic", Section::Light, "Speed", nullptr},
    Named{"CONTROL_FYYSButton", "CONTROL_FYYSStatic", Section::Light, "Color", nullptr},
    Named{"CONTROL_HXysButton", "CONTROL_HXysStatic", Section::Light, "JColor", nullptr},
    Named{"CONTROL_USERysButton", "CONTROL_USERysStatic", Section::Light, "Color", nullptr},
    Named{"CONTROL_USERjsButton", "CONTROL_USERjsStatic", Section::Light, "JColor", nullptr},
    Named{"CONTROL_FYSJSStaPic", "CONTROL_FYSJSStatic", Section::Light, "DC", nullptr},
    Named{"CONTROL_HXsjsStaPic", "CONTROL_HXsjsStatic", Section::Light, "DC", nullptr},
};

QString lookUp(const settings::TextTable& texts, Section section, const char* key) {
    const QString name = QString::fromLatin1(key);
    return section == Section::Light ? texts.lightText(name) : texts.text(name);
}

// Sets the name on every call, but an empty tooltip leaves the control's present one alone. A
// CPngButton is given its tooltip through its own setTooltip(), other widgets through Qt's
// setToolTip().
void name(QWidget& control, const QString& text, const QString& tooltip) {
    control.setAccessibleName(text);
    if (tooltip.isEmpty()) {
        return;
    }
    if (auto* button = qobject_cast<CPngButton*>(&control)) {
        button->setTooltip(tooltip, true);
    } else {
        control.setToolTip(tooltip);
    }
}

// A null caption, a missing label and a label with nothing but spaces all give an empty string, so
// callers need a single test before they fall back to another text.
QString captionText(QWidget& window, const char* caption) {
    if (caption == nullptr) {
        return QString();
    }
    const auto* label = window.findChild<QLabel*>(QString::fromLatin1(caption));
    return label != nullptr ? label->text().trimmed() : QString();
}

} // namespace

// Can be called again after a change of language: each name is set afresh and replaces the earlier
// one.
void nameControls(QWidget& window, const settings::TextTable& texts) {
    for (const Named& entry : kNamed) {
        // The search goes through all descendants, so controls inside panels are found too. One
        // that does not exist is skipped and the rest are still named.
        auto* control = window.findChild<QWidget*>(QString::fromLatin1(entry.control));
        if (control == nullptr) {
            continue;
        }
        QString text = captionText(window, entry.caption);
        if (text.isEmpty()) {
            text = lookUp(texts, entry.section, entry.name);
        }
        name(*control, text,
             entry.tooltip != nullptr ? texts.text(QString::fromLatin1(entry.tooltip)) : QString());
    }
    // The report rates: their numbers are in the picture.
    const QString rate = texts.lightText(u"Usb");
    // The position ties a rate to its button: index 2 looks for FUNC_REPORT3 and names it with
    // 500. Reordering the numbers would make the names disagree with the buttons.
    const std::array<int, 4> rates{125, 250, 500, 1000};
    for (std::size_t i = 0; i < rates.size(); ++i) {
        if (auto* button = window.findChild<QWidget*>(QStringLiteral("FUNC_REPORT%1").arg(i + 1))) {
            button->setAccessibleName(settings::formatText(texts.text(u"ACC_REPORT_RATE"),
                                                           {rate, QString::number(rates[i])}));
        }
    }
    // The direction pictures and the four colours by their caption and number.
    const QString direction = captionText(window, "CONTROL_BLFXStatic").isEmpty()
                                  ? texts.lightText(u"FX")
                                  : captionText(window, "CONTROL_BLFXStatic");
    // Both pictures share the same direction words, so the number is what tells them apart for a
    // listener.
    for (const auto& [control, number] :
         {std::pair{"CONTROL_BLFXLStaPic", 1}, std::pair{"CONTROL_BLFXRStaPic", 2}}) {
        if (auto* picture = window.findChild<QWidget*>(QString::fromLatin1(control))) {
            picture->setAccessibleName(settings::formatText(texts.text(u"ACC_DIRECTION"),
                                                            {direction, QString::number(number)}));
        }
    }
    // The order gives the spoken number, counted from 1: CONTROL_LVPIC at index 2 is named with 3.
    const std::array<const char*, 4> fourColours{"CONTROL_HONGPIC", "CONTROL_HUANGPIC",
                                                 "CONTROL_LVPIC", "CONTROL_LANPIC"};
    for (std::size_t i = 0; i < fourColours.size(); ++i) {
        if (auto* picture = window.findChild<QWidget*>(QString::fromLatin1(fourColours[i]))) {
            picture->setAccessibleName(
                settings::formatText(texts.text(u"ACC_FOUR_COLOUR"), {QString::number(i + 1)}));
        }
    }
}

} // namespace qv71t::ui
