// The effect list's keys: every effect is written to the keyboard as soon as
// it is chosen, so a closed list must not choose one on a mere arrow press (as
// a combo box does). The navigation keys open the list with the highlight
// moved instead; Enter (or a click) chooses, Esc leaves the effect as it was.
#pragma once

#include <QObject>

class QComboBox;

namespace qv71t::ui {

class ModeListKeys final : public QObject {
    Q_OBJECT
public:
    // Watches `list`, which owns this filter.
    explicit ModeListKeys(QComboBox& list);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox& list_;
};

// The row a navigation key moves the highlight to from `row` in a list of
// `count` rows; -1 when the key is no navigation key. Pure, for the tests.
int highlightAfterKey(int key, int row, int count);

} // namespace qv71t::ui
