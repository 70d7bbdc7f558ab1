/*
 * Hooks the posting of the stored key to activated, which Qt emits for user picks only.
 */
#include "ui/toolkit/combo_box_4_list_ctrl.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace qv71t::ui {

CComboBox4ListCtrl::CComboBox4ListCtrl(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::activated, this, &CComboBox4ListCtrl::postStoredMessage);
}

void CComboBox4ListCtrl::setStoredMessage(QEvent::Type type, int key) {
    storedType_ = type;
    storedKey_ = key;
}

void CComboBox4ListCtrl::postStoredMessage() {
    if (storedKey_ == 0)
        return;
    // Posted rather than sent, so the key is handled after this signal's handlers return; the
    // event queue then owns the event.
    QCoreApplication::postEvent(this, new QKeyEvent(storedType_, storedKey_, Qt::NoModifier));
    emit storedMessagePosted();
}

} // namespace qv71t::ui
