// Drop-down list that dialogs put over a list cell while it is edited. It
// keeps one stored key event and posts it to itself whenever the user picks
// an entry, so that picking acts like pressing that key (the dialogs store
// Enter, which ends the cell edit). A selection the code makes (for example
// preselecting the cell's value) posts nothing.
#pragma once

#include <QComboBox>
#include <QEvent>

namespace qv71t::ui {

class CComboBox4ListCtrl : public QComboBox {
    Q_OBJECT
public:
    explicit CComboBox4ListCtrl(QWidget* parent = nullptr);

    // `type` is QEvent::KeyPress or QEvent::KeyRelease; `key` a Qt::Key.
    // A key of 0 stores nothing.
    void setStoredMessage(QEvent::Type type, int key);
    QEvent::Type storedType() const { return storedType_; }
    int storedKey() const { return storedKey_; }

signals:
    void storedMessagePosted();

private:
    void postStoredMessage();

    QEvent::Type storedType_ = QEvent::KeyPress;
    int storedKey_ = 0;
};

} // namespace qv71t::ui
