// The main window as the profile operations see it. ProfileSync calls it from
// the device worker thread; this object keeps the flags it reads (atomics) and
// brings every change of the window onto the user-interface thread.
#pragma once

#include "model/profile_sync.h"

#include <QObject>
#include <QPointer>
#include <atomic>

namespace qv71t::ui {

class CVantorDlg;

class MainProfileView final : public QObject, public model::ProfileView {
    Q_OBJECT
public:
    explicit MainProfileView(QObject* parent = nullptr) : QObject(parent) {}

    // The window that shows the changes; until then only the flags change.
    void attach(CVantorDlg* window) { window_ = window; }

    // ProfileView (any thread)
    void showFixedModeNotice(bool shown) override;
    void refreshKeyPictures() override;
    void setApplyEnabled(bool enabled) override;
    void setBusy(bool busy) override;
    bool hasUnappliedChanges() const override { return applyEnabled_.load(); }
    bool compositeDialogOpen() const override { return compositeOpen_.load(); }
    bool profileManagerOpen() const override { return profileManagerOpen_.load(); }
    void profileManagerShowProfile(int profile) override;
    void rebuildProfileMenu() override;
    void dataFolderCreated(const std::filesystem::path& folder) override;

    // Kept by the window (user-interface thread).
    void setCompositeOpen(bool open) { compositeOpen_ = open; }
    void setProfileManagerOpen(bool open) { profileManagerOpen_ = open; }

private:
    void post(std::function<void(CVantorDlg&)> work);

    QPointer<CVantorDlg> window_;
    std::atomic<bool> applyEnabled_{false};
    std::atomic<bool> compositeOpen_{false};
    std::atomic<bool> profileManagerOpen_{false};
};

} // namespace qv71t::ui
