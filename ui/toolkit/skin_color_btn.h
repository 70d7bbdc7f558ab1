// Colour button of the lighting panel: shows its colour as a swatch and opens
// a palette pop-up (a grid of colours with an optional "other" entry that
// opens the colour dialog).
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFrame>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace qv71t::ui {

// The palette pop-up. Separate so that tests and owners can drive it.
class ColourPalettePopup : public QFrame {
    Q_OBJECT
public:
    ColourPalettePopup(const QList<QColor>& colours, int columns, const QString& otherLabel,
                       const QColor& current, QWidget* parent);
    int columns() const { return columns_; }
    int colourCount() const { return static_cast<int>(colours_.size()); }
    QColor colourAt(int index) const { return colours_.value(index); }
    bool hasOther() const { return !otherLabel_.isEmpty(); }
    // Act as a click on cell `index` / on the "other" entry.
    void pick(int index);
    void pickOther();

signals:
    void colourPicked(const QColor& colour);
    void otherRequested();

private:
    QList<QColor> colours_;
    int columns_;
    QString otherLabel_;
};

class CSkinColorBtn : public QAbstractButton {
    Q_OBJECT
public:
    // Asks the user for a colour; nothing when cancelled. The default opens
    // QColorDialog.
    using ColourDialog =
        std::function<std::optional<QColor>(const QColor& initial, QWidget* parent)>;

    explicit CSkinColorBtn(QWidget* parent = nullptr);
    ~CSkinColorBtn() override;

    void setColour(const QColor& colour);
    // The colour chosen so far, or the automatic colour when none was chosen.
    QColor colour() const;
    bool hasChosenColour() const { return colour_.isValid(); }
    void setAutomaticColour(const QColor& colour);
    void setColumns(int columns);
    int columns() const { return columns_; }
    void setColourPalette(const QList<QColor>& colours);
    const QList<QColor>& colourPalette() const { return palette_; }
    // An empty label removes the "other" entry.
    void enableOtherButton(const QString& label);
    void setColourDialog(ColourDialog dialog);

    // Opens the palette pop-up below the button (what a click does).
    ColourPalettePopup* showPalette();
    ColourPalettePopup* popup() const { return popup_; }

    static QList<QColor> defaultPalette();

signals:
    void colourChosen(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Enter opens the palette as Space does.
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void choose(const QColor& colour);
    void askOther();

    QColor colour_;
    QColor automatic_ = QColor(0, 255, 0);
    int columns_ = 10;
    QList<QColor> palette_;
    QString otherLabel_;
    ColourDialog dialog_;
    ColourPalettePopup* popup_ = nullptr;
    bool hover_ = false;
};

} // namespace qv71t::ui
