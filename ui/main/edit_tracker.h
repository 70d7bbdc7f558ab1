// Undo and redo of the main window's edits of the working configuration.
//
// The tracker watches the working configuration itself rather than each
// editor: whenever the window hears that key data changed, takeChanges()
// compares what the configuration holds with what it held at the last look.
// A change made by an edit (key dialog OK, Clear, a key's Default, a macro
// commit, reset to defaults) becomes one step named for the menu ("A → N"); a
// replacement of the whole configuration (a sync from the keyboard, a
// restored file) drops the steps when it changed anything. Apply leaves the
// working configuration as it is and the steps with it. The picture marks of
// marking mode belong to the lighting and are never a step, nor undone.
#pragma once

#include "model/edit_history.h"
#include "model/profile_sync.h"
#include "settings/text_table.h"

#include <QObject>
#include <cstdint>
#include <functional>

class QAction;
class QWidget;

namespace qv71t::ui {

class EditTracker final : public QObject {
    Q_OBJECT
public:
    // The Undo and Redo actions answer their shortcuts (Ctrl+Z; Ctrl+Shift+Z
    // and Ctrl+Y) anywhere in `window`.
    EditTracker(model::ProfileSync& sync, const settings::TextTable& texts, QWidget& window);

    // Undo and redo are refused while this says no (the key dialog is open
    // and holds its own copy of the macros, or nothing is loaded).
    void setAllowed(std::function<bool()> allowed) { allowed_ = std::move(allowed); }

    void takeChanges();
    bool undo();
    bool redo();

    [[nodiscard]] const model::EditHistory& history() const { return history_; }
    [[nodiscard]] QAction* undoAction() const { return undo_; }
    [[nodiscard]] QAction* redoAction() const { return redo_; }
    // The language changed: the entries' names again.
    void retranslate() { showActions(); }

signals:
    // Undo or redo changed the working configuration: show it again.
    void configurationChanged();

private:
    bool step(bool forward);
    void showActions();

    model::ProfileSync& sync_;
    const settings::TextTable& texts_;
    model::EditHistory history_;
    model::ProfileImage seen_ = model::emptyProfileImage();
    std::uint64_t seenReplacements_ = 0;
    std::function<bool()> allowed_;
    QAction* undo_ = nullptr;
    QAction* redo_ = nullptr;
};

} // namespace qv71t::ui
