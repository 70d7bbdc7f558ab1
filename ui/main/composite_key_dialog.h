// The key-assignment dialog as the main window opens it: the window's key
// clicks go to the dialog, and the dialog's changes come back to the window's
// key view and Apply button.
#pragma once

#include "settings/app_paths.h"
#include "ui/dialogs/composite_dialog.h"
#include "ui/dialogs/desktop_actions.h"
#include "ui/dialogs/keyboard_grab.h"
#include "ui/main/main_window_parts.h"

#include <QPointer>

namespace qv71t::ui {

class CVantorDlg;

class CompositeKeyDialog final : public KeyDialogOpener, public CompositeHost {
public:
    explicit CompositeKeyDialog(const settings::AppPaths& paths);
    ~CompositeKeyDialog() override;

    // Creates the dialog over `window`, with the window's services. Key clicks
    // before this open nothing.
    void attach(CVantorDlg& window);
    CompositeDialog* dialog() const { return dialog_.data(); }

    // KeyDialogOpener
    void openForKey(int controlId, int slot, int profile) override;
    [[nodiscard]] bool isOpen() const override;
    void closeIfOpen() override;
    void retranslate() override;

    // CompositeHost
    int shownProfile() const override;
    model::KeyId keyIdOfButton(int controlId) const override;
    QRect keyButtonScreenRect(int controlId) const override;
    QString keyHeading(int controlId) const override;
    void showKeyButtonOpen(int controlId, bool open) override;
    void keyAssignmentsChanged() override;

private:
    QString skinIni_;
    QString skinDir_;
    QString helpDir_;
    QPointer<CVantorDlg> window_;
    SystemDesktopActions desktop_;
    WindowSystemKeyboardGrab grab_;
    // A child of the main window, which deletes it.
    QPointer<CompositeDialog> dialog_;
};

} // namespace qv71t::ui
