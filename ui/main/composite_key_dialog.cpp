/*
 * Passes calls both ways between the main window and the one dialog that edits a key. attach() has
 * to come first: it keeps the window and creates the dialog, which receives this object as its
 * host. Both are held in QPointers, which turn null once their object is destroyed, so the methods
 * that use them test them first and otherwise do nothing or return a neutral value.
 */
#include "ui/main/composite_key_dialog.h"

#include "model/lighting/key_positions.h"
#include "ui/main/key_view.h"
#include "ui/main/main_window.h"

namespace qv71t::ui {

CompositeKeyDialog::CompositeKeyDialog(const settings::AppPaths& paths)
    : skinIni_(paths.compositeIni), skinDir_(paths.compositeSkinDir), helpDir_(paths.helpDir) {}

CompositeKeyDialog::~CompositeKeyDialog() {
    // Normally the main window has deleted the dialog already.
    delete dialog_.data();
}

void CompositeKeyDialog::attach(CVantorDlg& window) {
    window_ = &window;
    dialog_ = new CompositeDialog(CompositeServices{window.sync(), window.texts(),
                                                    window.profileStore(), window.prompt(),
                                                    desktop_, grab_, skinIni_, skinDir_, helpDir_},
                                  *this, &window);
}

void CompositeKeyDialog::openForKey(int controlId, int slot, int profile) {
    // The sign is tested before the cast below: a slot of -1 turned into std::size_t would become
    // a huge index.
    if (!dialog_ || slot < 0)
        return;
    dialog_->showForSlot(controlId, static_cast<std::size_t>(slot), profile);
}

bool CompositeKeyDialog::isOpen() const {
    return dialog_ && dialog_->isOpen();
}

void CompositeKeyDialog::closeIfOpen() {
    if (dialog_)
        dialog_->closeIfOpen();
}

void CompositeKeyDialog::retranslate() {
    if (dialog_ && dialog_->isOpen())
        dialog_->applyLanguage();
}

int CompositeKeyDialog::shownProfile() const {
    return window_ ? window_->shownProfileIndex() : -1;
}

model::KeyId CompositeKeyDialog::keyIdOfButton(int controlId) const {
    // A control that stands for no key has no position, and its id is given as 0.
    const model::KeyPosition* key = model::keyPositionByControl(controlId);
    return key ? model::rowToKeyId(key->slot) : 0;
}

QRect CompositeKeyDialog::keyButtonScreenRect(int controlId) const {
    if (window_ == nullptr)
        return {};
    const CPngButton* button = window_->keyButton(controlId);
    if (button == nullptr)
        return {};
    // Only the corner needs mapping to screen coordinates; the size is the button's own.
    return QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
}

void CompositeKeyDialog::showKeyButtonOpen(int controlId, bool open) {
    if (window_ == nullptr)
        return;
    window_->setCompositeDialogOpen(open);
    window_->keyView().showKeyOpen(controlId, open);
}

void CompositeKeyDialog::keyAssignmentsChanged() {
    if (window_ == nullptr)
        return;
    window_->refreshKeyTooltips();
    window_->setApplyEnabled(true);
}

} // namespace qv71t::ui
