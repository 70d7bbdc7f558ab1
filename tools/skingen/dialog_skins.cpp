// Skins of the composite key dialog, the profile manager and the update dialog.
#include "skin_files.h"
#include "skin_model.h"

#include <QLinearGradient>

namespace qv71t::skingen {

namespace {

QRect R(int x, int y, int w, int h) {
    return QRect(x, y, w, h);
}

// The title badge; the dialog draws the title's words from its language
// texts beside it.
void drawTitleBadge(QPainter& p, QPointF at, const QString& icon) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF badge(at.x(), at.y(), 30, 30);
    QLinearGradient g(badge.topLeft(), badge.bottomRight());
    g.setColorAt(0, QColor(255, 150, 20));
    g.setColorAt(1, QColor(235, 90, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(badge, 7, 7);
    drawIcon(p, badge.adjusted(7, 7, -7, -7), icon, QColor(20, 22, 28));
    p.restore();
}

// --- Composite key dialog ----------------------------------------------------

enum class Page { Key, Macro, Macro2, Media, Function };

DialogSkin compositeSkin(Page page) {
    DialogSkin skin;
    skin.size = QSize(760, 600);
    skin.screen = {{QStringLiteral("Main"), QStringLiteral("composite_bg.jpg")},
                   {QStringLiteral("Mask"), QStringLiteral("composite_mask.bmp")}};
    auto& c = skin.controls;
    c.push_back({QStringLiteral("CONTROL_TITLE"), R(20, 14, 370, 36), Kind::Artwork});
    c.push_back({QStringLiteral("KEY_SETTING"), R(400, 22, 340, 22)});
    c.push_back({QStringLiteral("CONTROL_KEY"), R(20, 60, 150, 34), Kind::Push});
    c.push_back({QStringLiteral("CONTROL_MACRO"), R(176, 60, 150, 34), Kind::Push});
    c.push_back({QStringLiteral("CONTROL_MEDIA"), R(332, 60, 150, 34), Kind::Push});
    c.push_back({QStringLiteral("CONTROL_FUNCTION"), R(488, 60, 150, 34), Kind::Push});
    c.push_back({QStringLiteral("CONTROL_MASK"), R(20, 102, 720, 424), Kind::Artwork});
    // Clear and the on-screen keyboard serve every page: beside the page buttons.
    c.push_back(
        {QStringLiteral("CONTROL_CLEAR"), R(648, 60, 42, 34), Kind::Icon, QStringLiteral("clear")});
    c.push_back({QStringLiteral("CONTROL_OSK"), R(698, 60, 42, 34), Kind::Icon,
                 QStringLiteral("keyboard")});
    // Single-key page.
    c.push_back({QStringLiteral("TISHI_SINGLE_STATIC"), R(44, 122, 660, 22)});
    c.push_back({QStringLiteral("FUNC_KEY_RADIO_KB"), R(44, 162, 20, 20)});
    c.push_back({QStringLiteral("FUNC_KEY_RADIO_KB_STATIC"), R(70, 162, 300, 20)});
    c.push_back({QStringLiteral("FUNC_KEY_INPUT"), R(44, 192, 420, 48)});
    c.push_back({QStringLiteral("FUNC_KEY_RADIO_MOU"), R(44, 264, 20, 20)});
    c.push_back({QStringLiteral("FUNC_KEY_RADIO_MOU_STATIC"), R(70, 264, 300, 20)});
    c.push_back({QStringLiteral("FUNC_KEY_COMBO_MOU"), R(44, 292, 320, 30)});
    // Macro page.
    c.push_back({QStringLiteral("MARCO_NAME_SETTING"), R(44, 120, 300, 22)});
    c.push_back({QStringLiteral("FUNC_MACRO_LIST"), R(44, 146, 300, 30)});
    c.push_back({QStringLiteral("FUNC_MACRO_ADD"), R(352, 146, 30, 30), Kind::Icon,
                 QStringLiteral("plus")});
    c.push_back({QStringLiteral("FUNC_MACRO_DELETE"), R(388, 146, 30, 30), Kind::Icon,
                 QStringLiteral("minus")});
    c.push_back({QStringLiteral("FUNC_MACRO_LIST2"), R(44, 186, 500, 320)});
    c.push_back({QStringLiteral("FUNC_MACRO_RECORD"), R(560, 186, 156, 36), Kind::Push});
    c.push_back({QStringLiteral("FUNC_MACRO_RECORD_DELAY"), R(560, 234, 20, 20)});
    c.push_back({QStringLiteral("FUNC_MACRO_RECORD_DELAY2"), R(586, 234, 130, 20)});
    c.push_back({QStringLiteral("FUNC_MACRO_CYCLES_PROMPT"), R(560, 266, 156, 20)});
    c.push_back({QStringLiteral("FUNC_MACRO_CYCLES"), R(560, 290, 80, 28)});
    c.push_back({QStringLiteral("FUNC_MACRO_UP_TOP"), R(560, 334, 36, 32), Kind::Icon,
                 QStringLiteral("top")});
    c.push_back(
        {QStringLiteral("FUNC_MACRO_UP"), R(600, 334, 36, 32), Kind::Icon, QStringLiteral("up")});
    c.push_back({QStringLiteral("FUNC_MACRO_DOWN"), R(640, 334, 36, 32), Kind::Icon,
                 QStringLiteral("down")});
    c.push_back({QStringLiteral("FUNC_MACRO_DOWN_BOTTOM"), R(680, 334, 36, 32), Kind::Icon,
                 QStringLiteral("bottom")});
    c.push_back({QStringLiteral("FUNC_MACRO_DELETE2"), R(560, 374, 76, 32), Kind::Icon,
                 QStringLiteral("trash")});
    c.push_back({QStringLiteral("FUNC_MACRO_CLEAR"), R(640, 374, 76, 32), Kind::Icon,
                 QStringLiteral("clear")});
    // A step typed in by hand, after the selected one.
    c.push_back({QStringLiteral("FUNC_MACRO_INSERT"), R(560, 414, 156, 32), Kind::Push});
    // Multimedia and function pages.
    c.push_back({QStringLiteral("MEDIA_SETTING_TISHI"), R(44, 122, 660, 22)});
    c.push_back({QStringLiteral("FUNC_MEDIA_SELECT"), R(44, 152, 340, 30)});
    c.push_back({QStringLiteral("FUNCTION_KEY_SETTING_TISHI"), R(44, 122, 660, 22)});
    c.push_back({QStringLiteral("FUNC_FUNCTION_SELECT"), R(44, 152, 340, 30)});
    // Bottom row; the Apply entry is offered for dialogs that place it.
    c.push_back({QStringLiteral("CONTROL_APPLY"), R(404, 542, 104, 36), Kind::Push});
    c.push_back({QStringLiteral("CONTROL_OK"), R(520, 542, 104, 36), Kind::Push});
    c.push_back({QStringLiteral("CONTROL_CANCEL"), R(636, 542, 104, 36), Kind::Push});

    // Wells of the page's own fields, drawn into the page artwork (the mask
    // button covers the page and the fields draw over it).
    std::vector<QRect> wells;
    auto well = [&](const char* name) {
        for (const Control& control : c)
            if (control.name == QLatin1String(name))
                wells.push_back(control.rect);
    };
    switch (page) {
    case Page::Key:
        well("FUNC_KEY_INPUT");
        well("FUNC_KEY_COMBO_MOU");
        break;
    case Page::Macro:
    case Page::Macro2:
        well("FUNC_MACRO_LIST");
        well("FUNC_MACRO_LIST2");
        well("FUNC_MACRO_CYCLES");
        break;
    case Page::Media:
        well("FUNC_MEDIA_SELECT");
        break;
    case Page::Function:
        well("FUNC_FUNCTION_SELECT");
        break;
    }
    // Each page's pictures show only its own buttons: the page artwork is cut
    // from the same pictures, and another page's buttons must not show in it.
    const bool macroPage = page == Page::Macro || page == Page::Macro2;
    for (Control& control : c) {
        const bool macroOnly = control.name.startsWith(QLatin1String("FUNC_MACRO_"));
        if (macroOnly && !macroPage)
            control.kind = Kind::Plain;
    }
    const bool editor = page == Page::Macro2;
    skin.artwork = [wells, editor](QPainter& p, const Control& control, State) {
        // Like the card below, the badge stays inside the button that shows it.
        if (control.name == QLatin1String("CONTROL_TITLE")) {
            drawTitleBadge(p, QRectF(control.rect).topLeft() + QPointF(0, 2),
                           editor ? QStringLiteral("macro") : QStringLiteral("key"));
            return;
        }
        // The card's outline stays inside the button that shows it (see renderPicture).
        drawCard(p, QRectF(control.rect).adjusted(0, 0, -1, -1), 12);
        for (const QRect& w : wells)
            drawWell(p, QRectF(w).translated(-1, -1));
    };
    return skin;
}

void addComposite(SkinFiles& files, const QString& prefix, Page page, bool withDisabled) {
    const DialogSkin skin = compositeSkin(page);
    addPictureWithDoubleSize(files, prefix + QStringLiteral("_normal.jpg"), skin,
                             {State::Normal, State::Normal, State::Normal});
    addPictureWithDoubleSize(files, prefix + QStringLiteral("_over.jpg"), skin,
                             {State::Over, State::Over, State::Over});
    addPictureWithDoubleSize(files, prefix + QStringLiteral("_down.jpg"), skin,
                             {State::Down, State::Down, State::Down});
    if (withDisabled)
        addPictureWithDoubleSize(files, prefix + QStringLiteral("_disable.jpg"), skin,
                                 {State::Disabled, State::Disabled, State::Disabled});
}

} // namespace

void addCompositeSkin(SkinFiles& files) {
    const DialogSkin face = compositeSkin(Page::Key);
    files.texts[QStringLiteral("Composite.ini")] = renderIni(face);
    // The page buttons the macro editor hides are not part of the background:
    // where they are hidden, the background shows, not a blank button.
    DialogSkin background = face;
    std::erase_if(background.controls, [](const Control& control) {
        return control.name == QLatin1String("CONTROL_KEY") ||
               control.name == QLatin1String("CONTROL_MEDIA") ||
               control.name == QLatin1String("CONTROL_FUNCTION");
    });
    addPictureWithDoubleSize(files, QStringLiteral("composite_bg.jpg"), background, {});
    files.pictures[QStringLiteral("composite_mask.bmp")] = renderMask(face);
    addComposite(files, QStringLiteral("key"), Page::Key, false);
    addComposite(files, QStringLiteral("macro"), Page::Macro, true);
    addComposite(files, QStringLiteral("macro2"), Page::Macro2, true);
    addComposite(files, QStringLiteral("media"), Page::Media, false);
    addComposite(files, QStringLiteral("function"), Page::Function, false);
}

// --- Profile manager -----------------------------------------------------------

void addProfileSkin(SkinFiles& files) {
    DialogSkin skin;
    skin.size = QSize(600, 400);
    skin.screen = {{QStringLiteral("Main"), QStringLiteral("Profile_bg.jpg")},
                   {QStringLiteral("Mask"), QStringLiteral("Profile_mask.bmp")}};
    auto& c = skin.controls;
    // The dialog draws the title and every button caption from its language texts.
    c.push_back({QStringLiteral("CONTROL_TITLE"), R(62, 14, 500, 34)});
    c.push_back({QStringLiteral("PROGRAM_LIST"), R(20, 64, 560, 262), Kind::Field});
    c.push_back({QStringLiteral("FUNC_ADD"), R(20, 344, 96, 36), Kind::Push});
    c.push_back({QStringLiteral("FUNC_LOAD"), R(124, 344, 96, 36), Kind::Push});
    c.push_back({QStringLiteral("FUNC_DELETE"), R(228, 344, 96, 36), Kind::Push});
    c.push_back({QStringLiteral("CONTROL2_APPLY"), R(352, 344, 72, 36), Kind::Push});
    c.push_back({QStringLiteral("CONTROL_OK"), R(430, 344, 72, 36), Kind::Push});
    c.push_back({QStringLiteral("CONTROL_CANCEL"), R(508, 344, 72, 36), Kind::Push});
    skin.face = [](QPainter& p) { drawTitleBadge(p, {20, 16}, QStringLiteral("profile")); };
    files.texts[QStringLiteral("Profile.ini")] = renderIni(skin);
    files.pictures[QStringLiteral("Profile_mask.bmp")] = renderMask(skin);
    addPictureWithDoubleSize(files, QStringLiteral("Profile_bg.jpg"), skin, {});
    addPictureWithDoubleSize(files, QStringLiteral("Profile_normal.jpg"), skin, {});
    addPictureWithDoubleSize(files, QStringLiteral("Profile_over.jpg"), skin,
                             {State::Over, State::Over, State::Over});
    addPictureWithDoubleSize(files, QStringLiteral("Profile_down.jpg"), skin,
                             {State::Down, State::Down, State::Down});
}

// --- Profiles by application ---------------------------------------------------

void addAppProfilesSkin(SkinFiles& files) {
    DialogSkin skin;
    skin.size = QSize(600, 488);
    skin.screen = {{QStringLiteral("Main"), QStringLiteral("AppProfiles_bg.jpg")},
                   {QStringLiteral("Mask"), QStringLiteral("AppProfiles_mask.bmp")}};
    auto& c = skin.controls;
    // The dialog draws the title, the labels and every button caption from
    // its language texts.
    c.push_back({QStringLiteral("CONTROL_TITLE"), R(62, 14, 500, 34)});
    c.push_back({QStringLiteral("APP_ENABLED"), R(20, 60, 560, 24)});
    c.push_back({QStringLiteral("APP_RULE_LIST"), R(20, 92, 560, 180), Kind::Field});
    c.push_back({QStringLiteral("APP_CLASS_EDIT"), R(20, 284, 262, 34)});
    c.push_back({QStringLiteral("APP_PROFILE_COMBO"), R(290, 284, 110, 34)});
    c.push_back({QStringLiteral("FUNC_ADD"), R(408, 283, 84, 36), Kind::Push});
    c.push_back({QStringLiteral("FUNC_DELETE"), R(496, 283, 84, 36), Kind::Push});
    c.push_back({QStringLiteral("FUNC_PICK"), R(20, 330, 180, 36), Kind::Push});
    c.push_back({QStringLiteral("APP_FALLBACK_LABEL"), R(208, 331, 184, 34)});
    c.push_back({QStringLiteral("APP_FALLBACK_COMBO"), R(400, 331, 180, 34)});
    c.push_back({QStringLiteral("APP_NOTE"), R(20, 374, 560, 58)});
    c.push_back({QStringLiteral("CONTROL_OK"), R(392, 438, 90, 36), Kind::Push});
    c.push_back({QStringLiteral("CONTROL_CANCEL"), R(490, 438, 90, 36), Kind::Push});
    skin.face = [](QPainter& p) { drawTitleBadge(p, {20, 16}, QStringLiteral("profile")); };
    files.texts[QStringLiteral("AppProfiles.ini")] = renderIni(skin);
    files.pictures[QStringLiteral("AppProfiles_mask.bmp")] = renderMask(skin);
    addPictureWithDoubleSize(files, QStringLiteral("AppProfiles_bg.jpg"), skin, {});
    addPictureWithDoubleSize(files, QStringLiteral("AppProfiles_normal.jpg"), skin, {});
    addPictureWithDoubleSize(files, QStringLiteral("AppProfiles_over.jpg"), skin,
                             {State::Over, State::Over, State::Over});
    addPictureWithDoubleSize(files, QStringLiteral("AppProfiles_down.jpg"), skin,
                             {State::Down, State::Down, State::Down});
}

// --- Update dialog -------------------------------------------------------------

void addUpdateSkin(SkinFiles& files) {
    DialogSkin skin;
    skin.size = QSize(560, 270);
    skin.screen = {{QStringLiteral("Main"), QStringLiteral("update_bg.jpg")},
                   {QStringLiteral("Mask"), QStringLiteral("update_mask.bmp")}};
    auto& c = skin.controls;
    // The dialog draws the title, the explanation and every button caption
    // from its language texts.
    c.push_back({QStringLiteral("CONTROL_TITLE"), R(62, 14, 470, 34)});
    c.push_back({QStringLiteral("CONTROL_UPStatic"), R(24, 70, 400, 30), Kind::Field});
    c.push_back({QStringLiteral("CONTROL_OPENButton"), R(436, 69, 100, 32), Kind::Push});
    c.push_back({QStringLiteral("CONTROL_UPText"), R(24, 114, 512, 80)});
    c.push_back({QStringLiteral("CONTROL_UPCombox"), R(24, 140, 300, 26)});
    c.push_back({QStringLiteral("CONTROL_BACKUPButton"), R(24, 208, 120, 40), Kind::Push});
    c.push_back({QStringLiteral("CONTROL_UPButton"), R(296, 208, 120, 40), Kind::Push});
    c.push_back({QStringLiteral("CONTROL_CUPButton"), R(424, 208, 112, 40), Kind::Push});
    skin.face = [](QPainter& p) { drawTitleBadge(p, {20, 16}, QStringLiteral("update")); };
    files.texts[QStringLiteral("UpdateDlg.ini")] = renderIni(skin);
    files.pictures[QStringLiteral("update_mask.bmp")] = renderMask(skin);
    addPictureWithDoubleSize(files, QStringLiteral("update_bg.jpg"), skin, {});
    addPictureWithDoubleSize(files, QStringLiteral("update_normal.jpg"), skin, {});
    addPictureWithDoubleSize(files, QStringLiteral("update_over.jpg"), skin,
                             {State::Over, State::Over, State::Over});
}

} // namespace qv71t::skingen
