/*
 * An event filter on the combo box turns a navigation key into an opened popup with a moved
 * highlight, while a pure function picks the row and its -1 lets the key through.
 */
#include "ui/main/mode_list_keys.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <algorithm>

namespace qv71t::ui {

int highlightAfterKey(int key, int row, int count) {
    // Also keeps the clamp below from getting an upper bound of -1, under its lower one.
    if (count <= 0) {
        return -1;
    }
    const int last = count - 1;
    const int from = std::clamp(row, 0, last);
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        return std::max(from - 1, 0);
    case Qt::Key_Down:
    case Qt::Key_Right:
        // With no current row, -1 is clamped to 0, so adding one would skip the first row.
        return row < 0 ? 0 : std::min(from + 1, last);
    case Qt::Key_PageUp:
    case Qt::Key_Home:
        return 0;
    case Qt::Key_PageDown:
    case Qt::Key_End:
        return last;
    default:
        return -1;
    }
}

ModeListKeys::ModeListKeys(QComboBox& list) : QObject(&list), list_(list) {
    list_.installEventFilter(this);
}

bool ModeListKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &list_ || event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Alt+Down and F4 open the list as they always do; with the list open its
    // own view has the keys.
    if ((key->modifiers() & Qt::AltModifier) != 0 || list_.view()->isVisible()) {
        return false;
    }
    const int row = highlightAfterKey(key->key(), list_.currentIndex(), list_.count());
    if (row < 0) {
        return false;
    }
    list_.showPopup();
    // Must follow showPopup(), which highlights the box's current row; the box's own index stays
    // unchanged.
    list_.view()->setCurrentIndex(
        list_.model()->index(row, list_.modelColumn(), list_.rootModelIndex()));
    return true;
}

} // namespace qv71t::ui
