/*
 * Carries calls made on another thread over to the main window. An operation wraps its arguments
 * in a function object and hands it to post, which queues it, so the caller returns before the
 * window has changed. Work that runs while no window is attached is dropped.
 */
#include "ui/main/main_profile_view.h"

#include "ui/main/main_window.h"

#include <QMetaObject>

namespace qv71t::ui {

void MainProfileView::post(std::function<void(CVantorDlg&)> work) {
    // Queued to this object, which lives on the user-interface thread; the
    // window pointer is only read there.
    QMetaObject::invokeMethod(
        this,
        [this, work = std::move(work)] {
            if (window_) {
                work(*window_);
            }
        },
        Qt::QueuedConnection);
}

void MainProfileView::showFixedModeNotice(bool shown) {
    post([shown](CVantorDlg& window) { window.showFixedModeNotice(shown); });
}

void MainProfileView::refreshKeyPictures() {
    post([](CVantorDlg& window) { window.refreshKeyButtons(); });
}

// The flag is stored before the work is queued, so a caller asking hasUnappliedChanges right
// afterwards already gets the new value.
void MainProfileView::setApplyEnabled(bool enabled) {
    applyEnabled_ = enabled;
    post([](CVantorDlg& window) { window.applyEnabledChanged(); });
}

void MainProfileView::setBusy(bool busy) {
    post([busy](CVantorDlg& window) { window.setBusy(busy); });
}

void MainProfileView::profileManagerShowProfile(int profile) {
    post([profile](CVantorDlg& window) {
        window.forEachPart(
            [profile](MainWindowPart& part) { part.profileManagerShowProfile(profile); });
    });
}

void MainProfileView::rebuildProfileMenu() {
    post([](CVantorDlg& window) {
        window.forEachPart([](MainWindowPart& part) { part.rebuildProfileMenu(); });
    });
}

// The queued lambda holds its own copy of the path, because the caller's reference may be gone
// when it runs.
void MainProfileView::dataFolderCreated(const std::filesystem::path& folder) {
    post([folder](CVantorDlg& window) {
        window.forEachPart([&folder](MainWindowPart& part) { part.dataFolderCreated(folder); });
    });
}

} // namespace qv71t::ui
