/*
 * Turns the user's choices in the scheme controls into changes of the lighting model and shows the
 * model's state in them again. Colour, tool and scheme choices run through
 * LightingQueue::change(), while a rename goes straight to the model. Each handler ends in
 * report(), which refreshes the controls and passes the model's result on. rebuildList() has to
 * fill the list before show() can select a scheme in it.
 */
#include "ui/main/lighting_scheme_tools.h"

#include "model/lighting/lighting_model.h"
#include "settings/text_table.h"
#include "ui/main/field_combo_box.h"
#include "ui/main/lighting_panel_widgets.h"
#include "ui/main/lighting_queue.h"
#include "ui/main/picture_control.h"
#include "ui/toolkit/skin_color_btn.h"

#include <QComboBox>
#include <QLineEdit>

namespace qv71t::ui {

using namespace lighting_widgets;

LightingSchemeTools::LightingSchemeTools(QWidget& host, model::LightingModel& lighting,
                                         LightingQueue& queue, const settings::TextTable& texts,
                                         const QHash<QString, QImage>& pictures)
    : QObject(&host), lighting_(lighting), queue_(queue), texts_(texts), pictures_(pictures) {
    paintColourCaption_ = makeCaption(host, "CONTROL_USERysStatic");
    paintColour_ = make<CSkinColorBtn>(host, "CONTROL_USERysButton");
    baseColourCaption_ = makeCaption(host, "CONTROL_USERjsStatic");
    baseColour_ = make<CSkinColorBtn>(host, "CONTROL_USERjsButton");
    toolCaption_ = makeCaption(host, "CONTROL_USERgjStatic");
    tools_[0] = make<PictureControl>(host, "CONTROL_USERgjStaPic1");
    tools_[1] = make<PictureControl>(host, "CONTROL_USERgjStaPic2");
    schemeList_ = make<FieldComboBox>(host, "CONTROL_umCombo");
    // Needed before lineEdit() is used below: a combo box that is not editable has none.
    schemeList_->setEditable(true);
    // Otherwise Enter in the edit field could add an item, and list indexes would no longer match
    // scheme slots.
    schemeList_->setInsertPolicy(QComboBox::NoInsert);
    schemeList_->setStyleSheet(fieldStyle());
    for (CSkinColorBtn* button : {paintColour_, baseColour_})
        button->setColumns(kPaletteColumns);
    widgets_ = {paintColourCaption_, paintColour_, baseColourCaption_, baseColour_,
                toolCaption_,        tools_[0],    tools_[1],          schemeList_};

    // The paint colour, the tool and the names live in the scheme file; the
    // base colour and another scheme also send key colours.
    connect(paintColour_, &CSkinColorBtn::colourChosen, this, [this](const QColor& c) {
        report(queue_.change([this, c] { return lighting_.setPaintColour(toRgb(c)); }));
    });
    connect(baseColour_, &CSkinColorBtn::colourChosen, this, [this](const QColor& c) {
        report(queue_.change([this, c] { return lighting_.setBaseColour(toRgb(c)); }));
    });
    // The button's index is the tool number itself, the same one show() compares with the state.
    for (int i = 0; i < 2; ++i)
        connect(tools_[i], &QAbstractButton::clicked, this,
                [this, i] { report(queue_.change([this, i] { return lighting_.setTool(i); })); });
    // `activated` comes only from the user's choice, so setCurrentIndex() in show() and
    // rebuildList() does not select a slot again.
    connect(schemeList_, &QComboBox::activated, this, [this](int slot) {
        const int result = queue_.change([this, slot] { return lighting_.selectUserSlot(slot); });
        emit schemeChosen();
        report(result);
    });
    // `textEdited` is not sent for text set by code, so the setItemText() below does not call this
    // handler again.
    connect(schemeList_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        const int slot = schemeList_->currentIndex();
        if (slot < 0)
            return;
        QLineEdit* edit = schemeList_->lineEdit();
        // Changing the current item's text rewrites the edit field and moves the cursor to its
        // end. Without restoring it, typing after the second of five letters would continue after
        // the last one.
        const int cursor = edit->cursorPosition();
        schemeList_->setItemText(slot, text);
        edit->setCursorPosition(cursor);
        report(lighting_.renameUserSlot(slot, text));
    });
}

void LightingSchemeTools::retranslate() {
    paintColourCaption_->setText(texts_.lightText(u"Color"));
    baseColourCaption_->setText(texts_.lightText(u"JColor"));
    toolCaption_->setText(texts_.lightText(u"Tool"));
    const QString other = texts_.lightText(u"Other");
    for (CSkinColorBtn* button : {paintColour_, baseColour_})
        button->enableOtherButton(other);
}

// Clearing and filling move the current index, so signals stay blocked until the model's slot is
// selected. Without user schemes the list stays empty, which show() checks for.
void LightingSchemeTools::rebuildList() {
    const QSignalBlocker block(schemeList_);
    schemeList_->clear();
    if (!lighting_.supportsUserSchemes())
        return;
    for (const QString& name : lighting_.schemeNames())
        schemeList_->addItem(name);
    schemeList_->setCurrentIndex(lighting_.state().userSlot);
}

void LightingSchemeTools::show() {
    const model::LightingPanelState& s = lighting_.state();
    paintColour_->setColour(toQColor(s.paintColour));
    baseColour_->setColour(toQColor(s.baseColour));
    // Just the chosen tool gets its "down" picture: tool 1 gives user1up.bmp and user2down.bmp. A
    // name not found in pictures_ yields a null image.
    const QString first =
        s.tool == 0 ? QStringLiteral("user1down.bmp") : QStringLiteral("user1up.bmp");
    const QString second =
        s.tool == 1 ? QStringLiteral("user2down.bmp") : QStringLiteral("user2up.bmp");
    tools_[0]->setPicture(first, pictures_.value(first));
    tools_[1]->setPicture(second, pictures_.value(second));
    if (schemeList_->count() > 0 && schemeList_->currentIndex() != s.userSlot) {
        const QSignalBlocker block(schemeList_);
        schemeList_->setCurrentIndex(s.userSlot);
    }
}

// Refreshes after a refused change too, so a control the user has moved returns to the model's
// value.
void LightingSchemeTools::report(int result) {
    show();
    emit changed(result);
}

} // namespace qv71t::ui
