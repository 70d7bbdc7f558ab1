// The main window's unapplied edits: the undo history, the pending marks and
// the question at quitting.
#include "common/text_keys.h"
#include "model/profile_compare.h"
#include "ui/main/edit_tracker.h"
#include "ui/main/main_window.h"
#include "ui/main/pending_marks.h"

namespace qv71t::ui {

void CVantorDlg::setUpEditTracking() {
    std::array<QWidget*, kPendingProfileButtons> profiles{};
    for (int profile = 0; profile < kPendingProfileButtons; ++profile) {
        profiles[static_cast<std::size_t>(profile)] =
            button(QStringLiteral("FUNC_PROFILE%1").arg(profile + 1));
    }
    pendingMarks_ = new PendingMarks(*this, profiles, *button(QStringLiteral("CONTROL2_APPLY")));
    edits_ = new EditTracker(services_.sync, services_.texts, *this);
    // The key dialog keeps its own copy of the macros while open; a locked
    // keyboard takes no edits.
    edits_->setAllowed([this] {
        return configurationLoaded_ && !services_.keyDialog.isOpen() &&
               shownProfile_ < kShownProfileLocked;
    });
    connect(edits_, &EditTracker::configurationChanged, this, &CVantorDlg::showStepTaken);
}

void CVantorDlg::keyDataChanged() {
    if (edits_ == nullptr) {
        return;
    }
    edits_->takeChanges();
    refreshPending();
}

bool CVantorDlg::hasPendingEdits() const {
    return configurationLoaded_ && !services_.sync.pendingDifferences().same();
}

void CVantorDlg::refreshPending() {
    if (pendingMarks_ == nullptr) {
        return;
    }
    if (!configurationLoaded_) {
        pendingMarks_->show({}, false);
        emit pendingEditsShown(false);
        return;
    }
    const model::WorkingConfig working = services_.sync.workingConfigCopy();
    const model::ConfigurationDifferences differences = services_.sync.pendingDifferences();
    pendingMarks_->show(model::profilesWithPendingEdits(differences, working), !differences.same());
    emit pendingEditsShown(!differences.same());
}

void CVantorDlg::showStepTaken() {
    refreshKeyButtons();
    // Back at what the keyboard holds, nothing is left to apply.
    setApplyEnabled(hasPendingEdits());
    applyEnabledChanged();
}

void CVantorDlg::showAgain() {
    showNormal();
    raise();
    activateWindow();
}

void CVantorDlg::requestQuit() {
    if (!hasPendingEdits()) {
        emit quitConfirmed();
        return;
    }
    const settings::TextTable& texts = services_.texts;
    const ThreeWayQuestion question{{std::string(text_key::QUIT_PENDING_PROMPT),
                                     texts.text(text_key::QUIT_PENDING_PROMPT).toStdString(),
                                     false},
                                    texts.text(text_key::QUIT_PENDING_APPLY).toStdString(),
                                    texts.text(text_key::QUIT_PENDING_DISCARD).toStdString(),
                                    texts.text(text_key::QUIT_PENDING_CANCEL).toStdString()};
    switch (services_.prompt.askThreeWay(question)) {
    case ThreeWayAnswer::First:
        // The program ends once the keyboard took the edits; a failed Apply
        // keeps it running with the failure shown.
        quitAfterApply_ = true;
        runApply(false);
        break;
    case ThreeWayAnswer::Second:
        emit quitConfirmed();
        break;
    case ThreeWayAnswer::Cancel:
        showAgain();
        break;
    }
}

} // namespace qv71t::ui
