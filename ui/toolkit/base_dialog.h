// Borderless dialog whose face is one skin picture and whose outline is cut
// out of a second, mask picture. The user moves it by dragging any point of
// the face that no control covers.
//
// Skin INI, section "SCREEN": "Main" = face picture, "Mask" = outline picture
// (default: the face itself), both relative to the skin folder. In the mask,
// pure white pixels lie outside the window.
#pragma once

#include "settings/ini_file.h"
#include "ui/toolkit/png_button.h"

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QString>
#include <optional>
#include <vector>

namespace qv71t::ui {

class CPngButton;
class ColorStatic;

// Controls of a skinned dialog, named after their layout keys (tests find
// them by that name); the dialog places them from its skin INI.
CPngButton* addSkinButton(QWidget& dialog, const QString& layoutKey);
ColorStatic* addSkinCaption(QWidget& dialog, const QString& layoutKey, const QColor& colour);

class CBaseDialog : public QDialog {
    Q_OBJECT
public:
    // `skinIniPath` is the dialog's skin INI; `skinDir` the folder of its
    // pictures. Nothing is read until `initialiseSkin`.
    CBaseDialog(QWidget* parent, QString skinIniPath, QString skinDir);
    ~CBaseDialog() override;

    // Loads the face and the outline, sizes the window to the face and cuts
    // its shape. Returns false when a picture cannot be loaded (a missing skin
    // INI also ends here: "Main" is then empty); `skinError` says why. The
    // window keeps its previous look in that case.
    bool initialiseSkin();
    // Drops the face. Derived dialogs call it just before they end.
    void releaseSkin();

    bool isLoadingSkin() const { return loadingSkin_; }
    const QImage& background() const { return background_; }
    const QRegion& outline() const { return outline_; }
    const QString& skinError() const { return skinError_; }
    const QString& skinIniPath() const { return skinIniPath_; }
    const QString& skinDir() const { return skinDir_; }
    const settings::CIniFile& iniFile() const { return iniFile_; }

    void accept() override;

    // Whether this window may place itself on the screen (not under Wayland,
    // whose compositor places windows). The window system's name is
    // QGuiApplication::platformName() unless a test sets another.
    bool placesItself() const;
    void setPlatformName(const QString& name) { platformName_ = name; }

protected:
    // A button named after its layout key, with the skin's button captions.
    CPngButton* makeButton(const QString& layoutKey);
    // The button pictures "<set>_normal.jpg", "<set>_over.jpg" and
    // "<set>_down.jpg" of the skin folder, for the window's pixel ratio; the
    // pressed one also serves disabled and selected buttons. Nothing when one
    // of them cannot be read.
    std::optional<ButtonImages> loadButtonSet(const QString& set) const;
    // Keyboard access to `order`: Tab and Shift+Tab walk it in this order, a
    // skin button (which takes no focus by itself) takes it and is named by its
    // caption for assistive technology, and the first control holds the focus
    // while the window is not shown yet. Called again after a language change,
    // it renames the buttons.
    void orderKeyboardFocus(const std::vector<QWidget*>& order);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage background_;
    QRegion outline_;
    bool loadingSkin_ = false;
    QString skinIniPath_;
    QString skinDir_;
    settings::CIniFile iniFile_;
    QString skinError_;
    QString platformName_;
    // Manual move when the window system offers no move loop of its own.
    bool manualDrag_ = false;
    QPoint dragOffset_;
};

} // namespace qv71t::ui
