/*
 * Keeps one checkable action in step with the autostart entry on disk. A toggle by the user goes
 * to choose(), which writes or removes the entry and then reads the state back through
 * showState(). Each menu that carries the action triggers the same read just before it opens, so
 * no copy of the state is kept here.
 */
#include "ui/main/autostart_part.h"

#include "common/text_keys.h"
#include "settings/autostart.h"
#include "settings/text_table.h"
#include "ui/main/main_window.h"
#include "ui/main/side_functions.h"
#include "ui/main/tray_icon.h"
#include "ui/main/ui_log.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>

namespace qv71t::ui {

AutostartPart::AutostartPart(const settings::TextTable& texts, QString configHome, QString exePath)
    : texts_(texts), configHome_(std::move(configHome)), exePath_(std::move(exePath)),
      action_(new QAction(this)) {
    action_->setObjectName(QStringLiteral("MENU_AUTOSTART"));
    action_->setCheckable(true);
    connect(action_, &QAction::toggled, this, &AutostartPart::choose);
    retranslate();
    // Runs after the connect above, yet writes nothing: showState() blocks the action's signals
    // while it sets the mark.
    showState();
}

AutostartPart::~AutostartPart() = default;

void AutostartPart::addToTray(CTrayIcon& tray) {
    // Above the separator that stands over Exit.
    QMenu& menu = tray.menu();
    QAction* before = tray.action(TRAY_COMMAND_EXIT);
    const QList<QAction*> items = menu.actions();
    const qsizetype exitAt = items.indexOf(before);
    // Above 0 rules out both Exit missing (-1) and Exit first (0), where no item precedes it. With
    // a separator at 4 and Exit at 5, the entry goes in before item 4.
    if (exitAt > 0 && items.at(exitAt - 1)->isSeparator()) {
        before = items.at(exitAt - 1);
    }
    menu.insertAction(before, action_);
    follow(menu);
}

void AutostartPart::attach(CVantorDlg& window) {
    if (auto* side = window.findChild<SideFunctions*>()) {
        QMenu& menu = side->menu();
        menu.addSeparator();
        menu.addAction(action_);
        follow(menu);
    }
}

void AutostartPart::retranslate() {
    action_->setText(texts_.text(text_key::MENU_AUTOSTART));
}

void AutostartPart::follow(QMenu& menu) {
    connect(&menu, &QMenu::aboutToShow, this, &AutostartPart::showState);
}

void AutostartPart::showState() {
    // Without the blocker a changed mark would emit toggled, and choose() would write to disk for
    // a mere refresh.
    const QSignalBlocker quiet(action_);
    action_->setChecked(settings::autostartEnabled(configHome_));
}

void AutostartPart::choose(bool on) {
    if (!settings::setAutostart(on, configHome_, exePath_)) {
        qCWarning(lcUi, "the autostart entry %s could not be %s",
                  qPrintable(settings::autostartEntryPath(configHome_)),
                  on ? "written" : "removed");
    }
    showState(); // the mark tells what is on disk, also after a failure
}

} // namespace qv71t::ui
