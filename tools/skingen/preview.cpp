/*
 * Draws the main window offscreen and saves it as three PNG files, one for each look in Variant.
 * For each look writeMainPreviews makes a fresh dialog, loads its skin, lets buildWindow fill it
 * with child widgets and then grabs the result. The control names, kinds and legends come from
 * mainSkin(), while positions are looked up in Main.ini and pixels in the picture files of the
 * skin folder. The skin files must therefore exist before this runs, and a mismatch between the
 * model and those files becomes visible in the pictures.
 */
#include "preview.h"

#include "main_skin.h"
#include "ui/toolkit/base_dialog.h"
#include "ui/toolkit/bitmap_slider.h"
#include "ui/toolkit/color_static.h"
#include "ui/toolkit/colour_ref.h"
#include "ui/toolkit/keycap_legend.h"
#include "ui/toolkit/placement.h"
#include "ui/toolkit/png_button.h"
#include "ui/toolkit/skin_color_btn.h"
#include "ui/toolkit/skin_picture.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>

namespace qv71t::skingen {

namespace {

using ui::ButtonImages;
using ui::CPngButton;
using ui::KeycapText;

// Takes a bare file name and looks for it in the skin folder, so callers need no path handling.
QImage load(const QString& dir, const char* name) {
    return ui::loadPictureFile(ui::joinSkinPath(dir, QString::fromLatin1(name)));
}

// Built once, on the first call, and shared by reference afterwards. A control whose name is not
// in the map gets neither a text nor the text style in buildWindow.
const std::map<QString, QString>& captions() {
    static const std::map<QString, QString> texts{
        {QStringLiteral("FUNC_PROFILE1"), QStringLiteral("Profile 1")},
        {QStringLiteral("FUNC_PROFILE2"), QStringLiteral("Profile 2")},
        {QStringLiteral("FUNC_PROFILE3"), QStringLiteral("Profile 3")},
        {QStringLiteral("FUNC_SWITCH"), QStringLiteral("Key marking")},
        {QStringLiteral("FUNC_DEFAULT"), QStringLiteral("Default")},
        {QStringLiteral("FUNC_PROFILES"), QStringLiteral("Profiles")},
        {QStringLiteral("FUNC_MACRO"), QStringLiteral("Macros")},
        {QStringLiteral("CONTROL2_APPLY"), QStringLiteral("Apply")},
        {QStringLiteral("CONTROL_OK"), QStringLiteral("OK")},
        {QStringLiteral("CONTROL_CANCEL"), QStringLiteral("Cancel")},
        {QStringLiteral("MOLVEN_LINK"), QStringLiteral("www.example.com")},
    };
    return texts;
}

// Which look a whole preview shows. It is a property of the picture and not of one button: Over
// gives the hover look to all image buttons at once.
enum class Variant { Normal, Over, Selected };

// The widgets are created with the dialog as their parent and are not kept anywhere else; Qt
// deletes children together with their parent. Call it once per dialog, after the skin is loaded,
// because a second call would stack another set on top.
void buildWindow(ui::CBaseDialog& dialog, const QString& skinDir, Variant variant) {
    const QString ini = ui::joinSkinPath(skinDir, QStringLiteral("Main.ini"));
    const QImage normal = load(skinDir, "main_normal.jpg"), over = load(skinDir, "main_over.jpg"),
                 down = load(skinDir, "main_down.jpg"), disable = load(skinDir, "main_disable.jpg");
    // No mouse is simulated. For Over the hover picture simply takes the first place, where the
    // other variants have the normal one, so buttons at rest already look hovered. Keys and other
    // buttons differ only in the fourth picture: normal for keys, disable for the rest.
    const ButtonImages keys = variant == Variant::Over
                                  ? ButtonImages{over, over, down, normal, disable}
                                  : ButtonImages{normal, over, down, normal, disable};
    const ButtonImages buttons = variant == Variant::Over
                                     ? ButtonImages{over, over, down, disable, disable}
                                     : ButtonImages{normal, over, down, disable, disable};
    // Only names, kinds and labels are read from this model. Its rectangles are left alone, so a
    // wrong entry in Main.ini shows up as a misplaced button.
    const DialogSkin skin = mainSkin();
    ui::ButtonTextStyle style;
    style.on = true;
    style.pointSize = 10;
    style.face = QStringLiteral("Arial Unicode MS");
    // These values hold blue in the high byte and red in the low one: 0x0082FF is red 255, green
    // 130, blue 0, the same as colours::accent, and 0x049BFF is 255, 155, 4, the same as
    // colours::pressed.
    style.normal = ui::colourFromRef(0xFFFFFF);
    style.over = ui::colourFromRef(0x0082FF);
    style.down = ui::colourFromRef(0x049BFF);
    style.disabled = ui::colourFromRef(0x7F7F7F);
    style.selected = ui::colourFromRef(0xFF6400);

    for (const Control& control : skin.controls) {
        // These kinds have no button face to cut from the pictures. The lighting panel's own
        // widgets are added by hand after this loop.
        if (control.kind == Kind::Field || control.kind == Kind::Plain)
            continue;
        auto* button = new CPngButton(&dialog);
        const bool key = control.kind == Kind::Key;
        ui::placeButton(*button, ini, u"BUTTONINFO", control.name, key ? keys : buttons);
        if (key) {
            // The program prints each key's legend on its blank cap; the
            // preview prints the key position table's (US) legends.
            const KeycapText legend{control.label, {}, {}};
            // The legend is captured by value because the callback runs when the button is
            // painted, long after this loop pass and its local variable are gone.
            button->setDrawCallback([legend](CPngButton& b, QPainter& painter, bool) {
                const bool pressed = b.currentFace() == CPngButton::Face::Down;
                ui::drawKeycapText(painter, QRectF(1, 1, b.width() - 1, b.height() - 1), legend,
                                   QColor(214, 218, 226), ui::kDefaultKeyFont, pressed);
            });
        }
        if (const auto it = captions().find(control.name); it != captions().end()) {
            button->setText(it->second);
            button->setTextStyle(style);
        }
        if (variant == Variant::Selected) {
            // Keys with an assignment, the shown profile and report rate.
            const bool assigned = key && (control.name.endsWith(QLatin1String("01E")) ||
                                          control.name.endsWith(QLatin1String("011")) ||
                                          control.name.startsWith(QLatin1String("FUNC_G")) ||
                                          control.name.endsWith(QLatin1String("03B")));
            // The key test covers the whole list of name patterns, so a button that merely ends in
            // "011" is not selected. The profile and report rate buttons are matched by full name
            // instead.
            if (assigned || control.name == QLatin1String("FUNC_PROFILE1") ||
                control.name == QLatin1String("FUNC_REPORT4"))
                button->setSelected(true, true);
            // Lets the same picture show a disabled button as well.
            if (control.name == QLatin1String("CONTROL2_APPLY"))
                button->setEnabled(false);
        }
    }
    // A few of the lighting panel's own controls, as the window sets them up.
    auto picture = [&](const char* key, const char* file) {
        auto* label = new QLabel(&dialog);
        ui::placeControl(*label, ini, u"BUTTONINFO", QString::fromLatin1(key));
        // A QLabel does not stretch its pixmap by default, so a bitmap of the wrong size shows up
        // as such.
        label->setPixmap(QPixmap::fromImage(load(skinDir, file)));
    };
    auto caption = [&](const char* key, const QString& text) {
        auto* label = new ui::ColorStatic(&dialog);
        ui::placeControl(*label, ini, u"BUTTONINFO", QString::fromLatin1(key));
        label->setText(text);
        label->setTextColour(QColor(214, 218, 226));
        label->setFontHeight(13);
    };
    picture("CONTROL_DengStaPic", variant == Variant::Normal ? "dengup.bmp" : "dengdown.bmp");
    caption("CONTROL_DengStatic", QStringLiteral("Lighting view"));
    auto* modes = new QComboBox(&dialog);
    ui::placeControl(*modes, ini, u"BUTTONINFO", QStringLiteral("CONTROL_XGcombox"));
    modes->addItem(QStringLiteral("Wave"));
    // The transparent background lets the well painted in the window picture show through behind
    // the box.
    modes->setStyleSheet(
        QStringLiteral("QComboBox { background: transparent; color: #d6dae2; border: none;"
                       " padding-left: 10px; }"));
    caption("CONTROL_LightStatic", QStringLiteral("Brightness"));
    caption("CONTROL_SpeedStatic", QStringLiteral("Speed"));
    for (const auto& [key, value] :
         {std::pair{"CONTROL_LightSlider", 18}, std::pair{"CONTROL_SpeedSlider", 10}}) {
        auto* slider = new ui::CBitmapSlider(&dialog);
        ui::placeControl(*slider, ini, u"BUTTONINFO", QString::fromLatin1(key));
        // Both sliders use numbered bitmaps from one series, with the speed slider's starting 25
        // later: brightness 18 loads 18.bmp, speed 10 loads 35.bmp.
        const int pictureNumber =
            QString::fromLatin1(key).contains(QLatin1String("Speed")) ? 25 + value : value;
        slider->setPicture(
            load(skinDir, QStringLiteral("%1.bmp").arg(pictureNumber).toLatin1().constData()));
    }
    caption("CONTROL_BLFXStatic2", QStringLiteral("Direction"));
    picture("CONTROL_BLFXLStaPic2", "leftdown.bmp");
    picture("CONTROL_BLFXRStaPic2", "rightup.bmp");
    caption("CONTROL_HXysStatic", QStringLiteral("Colour"));
    auto* colour = new ui::CSkinColorBtn(&dialog);
    ui::placeControl(*colour, ini, u"BUTTONINFO", QStringLiteral("CONTROL_HXysButton"));
    colour->setColour(QColor(0, 200, 255));
    picture("CONTROL_HXsjsStaPic", variant == Variant::Selected ? "sjsdown.bmp" : "sjsup.bmp");
    caption("CONTROL_HXsjsStatic", QStringLiteral("Multicolour"));
    caption("CONTROL_USERysStatic", QStringLiteral("Paint colour"));
    caption("CONTROL_USERjsStatic", QStringLiteral("Base colour"));
    caption("CONTROL_USERgjStatic", QStringLiteral("Tool"));
    auto* paint = new ui::CSkinColorBtn(&dialog);
    ui::placeControl(*paint, ini, u"BUTTONINFO", QStringLiteral("CONTROL_USERysButton"));
    paint->setColour(QColor(255, 60, 140));
    auto* base = new ui::CSkinColorBtn(&dialog);
    ui::placeControl(*base, ini, u"BUTTONINFO", QStringLiteral("CONTROL_USERjsButton"));
    base->setColour(QColor(0, 40, 120));
    picture("CONTROL_USERgjStaPic1", "user1down.bmp");
    picture("CONTROL_USERgjStaPic2", "user2up.bmp");
    auto* network = new CPngButton(&dialog);
    ui::placeButton(*network, ini, u"BUTTONINFO", QStringLiteral("CONTROL_Network"), buttons);
    network->setPngImages(ui::joinSkinPath(skinDir, QStringLiteral("web_normal.png")),
                          ui::joinSkinPath(skinDir, QStringLiteral("web_over.png")),
                          ui::joinSkinPath(skinDir, QStringLiteral("web_down.png")),
                          ui::joinSkinPath(skinDir, QStringLiteral("web_other.png")));
    network->setPngShape(load(skinDir, "logo_mask.bmp"), true);
    const QImage arrows = load(skinDir, "Arrow.jpg");
    for (const auto& [place, source] :
         {std::pair{"LEFT_ARROW", "UP_ARROW_LEFT1"}, std::pair{"RIGHT_ARROW", "UP_ARROW_RIGHT1"}}) {
        auto* arrow = new CPngButton(&dialog);
        // Two lookups under different names: LEFT_ARROW in BUTTONINFO says where the button sits,
        // UP_ARROW_LEFT1 in BUTTONINFO2 says which part of Arrow.jpg it shows.
        ui::placeButtonTwoEntries(*arrow, ini, u"BUTTONINFO", QString::fromLatin1(place),
                                  u"BUTTONINFO2", QString::fromLatin1(source), arrows);
    }
    caption("CONTROL_UsbStatic", QStringLiteral("Report rate"));
    caption("CONTROL_RGBStatic", QStringLiteral("RGB"));
    picture("CONTROL_JDTStatic", "jdt4.bmp");
}

} // namespace

// Needs a running QApplication, since it creates widgets. The pointer `error` must not be null, as
// both failure paths write through it. Pictures saved before a failure stay on disk.
bool writeMainPreviews(const QString& skinDir, const QString& outDir, QString* error) {
    // The result is not looked at here; a folder that could not be made is reported by the save
    // below as "cannot write".
    QDir().mkpath(outDir);
    const std::pair<Variant, const char*> variants[] = {
        {Variant::Normal, "main_preview_normal.png"},
        {Variant::Over, "main_preview_over.png"},
        {Variant::Selected, "main_preview_selected.png"}};
    // The dialog lives for one pass only, so selected or disabled buttons of one variant cannot
    // carry over into the next.
    for (const auto& [variant, name] : variants) {
        ui::CBaseDialog dialog(nullptr, ui::joinSkinPath(skinDir, QStringLiteral("Main.ini")),
                               skinDir);
        if (!dialog.initialiseSkin()) {
            *error = dialog.skinError();
            return false;
        }
        buildWindow(dialog, skinDir, variant);
        // grab() paints the dialog and its children into a pixmap without showing a window, which
        // is also when the legend callbacks run.
        const QImage shot = dialog.grab().toImage();
        if (!shot.save(QDir(outDir).filePath(QString::fromLatin1(name)))) {
            *error = QStringLiteral("cannot write %1").arg(QString::fromLatin1(name));
            return false;
        }
    }
    return true;
}

} // namespace qv71t::skingen
