// Label with its own text colour, drawn on a transparent background so the
// skin picture shows through.
#pragma once

#include <QColor>
#include <QLabel>

namespace qv71t::ui {

class ColorStatic : public QLabel {
    Q_OBJECT
public:
    explicit ColorStatic(QWidget* parent = nullptr);

    // Each repaints at once.
    void setTextColour(const QColor& colour);
    void setFontHeight(int pixels);
    QColor textColour() const { return textColour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor textColour_ = QColor(255, 255, 255);
};

} // namespace qv71t::ui
