// The main window's buttons that are neither keys nor lighting controls:
// report rate, key-marking switch, Default, the backup/restore menu, help,
// the web links, minimize, close and the about box.
//
// The controller finds its buttons by their layout names among the window's
// children, so it works on any window that places them.
#pragma once

#include "model/key_table.h"
#include "ui/dialogs/about_box.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QLabel;

namespace qv71t {
class UserPrompt;
}
namespace qv71t::model {
class ProfileSync;
}
namespace qv71t::settings {
class TextTable;
}

namespace qv71t::ui {

class CPngButton;
class DeviceWorker;
class FileChooser;
class UrlOpener;

inline constexpr int kReportRateCount = 4;

// The keyboard's report rate, through the lighting model. Both calls return
// at once; `done` runs later on the user-interface thread.
struct ReportRatePort {
    // Writes rate 0-3 and reads the keyboard's rate back: done(rate) with the
    // rate the keyboard has (when the read fails: the written rate after a
    // good write, the one before after a failed write).
    std::function<void(int rate, std::function<void(int rate)> done)> write;
    // Reads the keyboard's rate: done(rate), nothing when it cannot be read.
    std::function<void(std::function<void(std::optional<int> rate)> done)> read;
};

// What the controller needs from the rest of the main window.
struct SideFunctionHooks {
    std::function<void(bool markingOn)> markingModeChanged; // redraw the keys
    std::function<bool()> lightingViewOn;
    // Default with the lighting view on: the default effect and record, and
    // the template scheme file for the shown profile, written to the keyboard.
    std::function<void()> applyLightingDefaults;
    std::function<std::vector<model::KeyId>()> pictureKeys; // the keys of the key view
    std::function<void()> keysChanged;                      // key data replaced: refresh the view
    std::function<void()> requestExit;
    std::function<void()> openUpdateDialog;
    // The keyboard did not take a write: the window says so (the control
    // already shows the keyboard's value again).
    std::function<void()> writeRefused;
};

struct SideFunctionServices {
    model::ProfileSync& sync;
    const settings::TextTable& texts;
    UserPrompt& prompt;
    FileChooser& files;
    UrlOpener& urls;
    DeviceWorker& worker;
};

class SideFunctions final : public QObject {
    Q_OBJECT
public:
    // `window` holds the buttons; `helpDir` the help page; `link` the skin's
    // web address.
    SideFunctions(QWidget& window, SideFunctionServices services, ReportRatePort rate,
                  SideFunctionHooks hooks, QString helpDir, QString link);
    ~SideFunctions() override;

    void applyLanguage(int index);

    // Report rate.
    void showReportRate(int rate); // checks exactly one button; other values change nothing
    int shownReportRate() const;   // -1 while none is checked
    void onReportRate(int rate);

    // Key-marking switch.
    bool markingMode() const { return markingMode_; }
    void onSwitch();
    void resetMarkingMode(); // every profile change

    void onDefault();
    void onRestore();
    void onBackup();
    void onHelp();
    void onLink();
    void openSocialPage(int which); // 0, 1
    void onMinimize();
    void onClose();

    // At most one modeless about box.
    void showAbout();
    void closeAbout(); // the keyboard went away
    CAboutDlg* aboutBox() const { return about_; }

    QMenu& menu() { return menu_; }
    QAction* restoreAction() const { return restoreAction_; }
    QAction* backupAction() const { return backupAction_; }
    QAction* updateAction() const { return updateAction_; }
    bool isBusy() const { return busy_; }

signals:
    // Default, Restore or Backup has ended (tests wait for it).
    void workFinished();

private:
    CPngButton* button(const char* name) const;
    QString text(const char* key) const;
    void tell(const char* key, const QString& argument = QString());
    void setBusy(bool busy);
    void showSwitchCaption();
    void openWeb(const QString& address);
    // Hands `url` to the desktop; says so, with the address, when nothing opened it.
    void openAddress(const QUrl& url);

    QWidget& window_;
    SideFunctionServices services_;
    ReportRatePort rate_;
    SideFunctionHooks hooks_;
    QString helpDir_;
    QString link_;
    int languageIndex_ = 0;
    bool markingMode_ = false;
    bool busy_ = false;
    std::array<CPngButton*, kReportRateCount> rateButtons_{};
    QMenu menu_;
    QAction* restoreAction_;
    QAction* backupAction_;
    QAction* updateAction_;
    QPointer<CAboutDlg> about_;
};

// The web address of the link buttons: the skin's "Link" value, or the
// maker's page when the skin has none (missing or blank). A value that is
// there is kept as it is: the buttons refuse it unless it is a web address.
QString skinWebLink(const std::optional<QString>& skinValue);

// Switches the keyboard to `index` and reads back the profile it has (-1 when
// it cannot be read): a failed write is not shown as a switch.
int switchAndReadProfile(model::ProfileSync& sync, int index);

} // namespace qv71t::ui
