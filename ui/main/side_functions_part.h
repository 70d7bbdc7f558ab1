// The side functions and the face's headings as a part of the main window:
// report rate, key-marking switch, Default, the backup/restore menu, help,
// the web links, minimize, close and the about box, wired to the window's
// services when the window attaches the part.
#pragma once

#include "ui/dialogs/desktop_seams.h"
#include "ui/main/main_window_parts.h"
#include "ui/main/side_functions.h"

#include <QPointer>
#include <QString>
#include <memory>

namespace qv71t::ui {

class MainHeadings;

class SideFunctionsPart final : public MainWindowPart {
public:
    // `helpDir`: the folder of the help page.
    explicit SideFunctionsPart(QString helpDir);
    ~SideFunctionsPart() override;

    void attach(CVantorDlg& window) override;
    void retranslate() override;
    void profileSynced() override;
    void profileShown(int profile) override;
    void timer(int timerId) override;
    void deviceLost() override;
    void closeDialogs() override;

    // The about box, for the tray's "About".
    void showAbout();
    SideFunctions* functions() const { return side_; }

private:
    void showKeyboardRate();

    QString helpDir_;
    CVantorDlg* window_ = nullptr;
    QtFileChooser files_;
    DesktopUrlOpener urls_;
    ThreadPoolRunner runner_;
    QPointer<SideFunctions> side_; // a child of the window, which deletes it
    std::unique_ptr<MainHeadings> headings_;
};

} // namespace qv71t::ui
