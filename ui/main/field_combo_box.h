// The lighting panel's drop-down fields (the effect, the user scheme): a
// combo box in the panel's field style that draws its drop-down arrow, shows
// its list in the same style with room for every row, and marks the current
// entry in the list. A click on the arrow opens the list, an editable one's
// (the scheme, whose name is typed in the field) too.
#pragma once

#include <QComboBox>

namespace qv71t::ui {

class FieldComboBox final : public QComboBox {
    Q_OBJECT
public:
    explicit FieldComboBox(QWidget* parent = nullptr);

    // The arrow's place in the field (widget coordinates).
    [[nodiscard]] QRect arrowRect() const;
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void markCurrent();
    int marked_ = -1;
};

} // namespace qv71t::ui
