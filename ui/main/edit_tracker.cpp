/*
 * Turns the differences between two looks at the working configuration into undo steps, and moves
 * back and forth through them. takeChanges() copies the configuration, compares it with seen_, the
 * copy from the last look, and hands both to the history. step() takes such a look first, lets the
 * history change the live configuration, then renews seen_ so that its own change does not count
 * as an edit. Both paths carry the current marks over.
 */
#include "ui/main/edit_tracker.h"

#include "common/text_format.h"
#include "common/text_keys.h"
#include "ui/main/edit_step_name.h"

#include <QAction>
#include <QWidget>
#include <vector>

namespace qv71t::ui {

namespace {

// The picture marks of every slot, kept across an undo or redo.
std::vector<std::uint32_t> marksOf(const model::ProfileImage& config) {
    std::vector<std::uint32_t> marks;
    marks.reserve(model::kProfileSlotCount);
    for (const model::AssignmentTable& table : config.tables)
        for (const model::KeyAssignment& slot : table)
            marks.push_back(slot.mark);
    return marks;
}

// Walks tables and slots in the order marksOf() read them. The two loops must stay alike, and at()
// throws on a list that is too short.
void putMarks(model::ProfileImage& config, const std::vector<std::uint32_t>& marks) {
    std::size_t at = 0;
    for (model::AssignmentTable& table : config.tables)
        for (model::KeyAssignment& slot : table)
            slot.mark = marks.at(at++);
}

} // namespace

EditTracker::EditTracker(model::ProfileSync& sync, const settings::TextTable& texts,
                         QWidget& window)
    : QObject(&window), sync_(sync), texts_(texts), undo_(new QAction(&window)),
      redo_(new QAction(&window)) {
    undo_->setObjectName(QStringLiteral("MENU_UNDO"));
    redo_->setObjectName(QStringLiteral("MENU_REDO"));
    undo_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    redo_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    for (QAction* action : {undo_, redo_}) {
        action->setShortcutContext(Qt::WindowShortcut);
        // An action answers its shortcut through a widget it was added to, so the keys work
        // without any menu holding it.
        window.addAction(action);
    }
    connect(undo_, &QAction::triggered, this, [this] { undo(); });
    connect(redo_, &QAction::triggered, this, [this] { redo(); });
    showActions();
}

void EditTracker::takeChanges() {
    std::uint64_t replacements = 0;
    model::ProfileImage now = sync_.workingConfigCopy(&replacements);
    // A changed count means the whole configuration was replaced since the last look, so the
    // difference is no single edit and gets no name.
    if (replacements != seenReplacements_) {
        history_.replaced(seen_, now);
    } else {
        // A mark toggled since the last look is no part of the step.
        model::ProfileImage before = seen_;
        putMarks(before, marksOf(now));
        if (!(before.tables == now.tables && before.slotStrings == now.slotStrings &&
              before.macros == now.macros))
            history_.record(editStepName(before, now, texts_.asLookup()), before, now);
    }
    // Moves the copy away, so this has to follow the last use of it above.
    seen_ = std::move(now);
    seenReplacements_ = replacements;
    showActions();
}

bool EditTracker::undo() {
    return step(false);
}

bool EditTracker::redo() {
    return step(true);
}

bool EditTracker::step(bool forward) {
    if (allowed_ && !allowed_())
        return false;
    takeChanges(); // an edit not seen yet is the newest step
    bool stepped = false;
    sync_.withWorkingConfig([&](model::WorkingConfig& config) {
        // Read before the step, since the history may write older marks along with the
        // assignments.
        const std::vector<std::uint32_t> marks = marksOf(config);
        stepped = forward ? history_.redo(config) : history_.undo(config);
        putMarks(config, marks);
        return 0;
    });
    if (!stepped)
        return false;
    // Without this the next look would compare with the state before the step and record the undo
    // itself as a new edit.
    seen_ = sync_.workingConfigCopy(&seenReplacements_);
    showActions();
    emit configurationChanged();
    return true;
}

void EditTracker::showActions() {
    const auto entry = [this](std::string_view plainKey, std::string_view namedKey,
                              const std::string& name) {
        if (name.empty())
            return texts_.text(plainKey);
        return QString::fromStdString(
            formatText(texts_.text(namedKey).toStdString(), {std::string_view(name)}));
    };
    undo_->setText(entry(text_key::MENU_UNDO, text_key::MENU_UNDO_STEP, history_.undoName()));
    redo_->setText(entry(text_key::MENU_REDO, text_key::MENU_REDO_STEP, history_.redoName()));
    undo_->setEnabled(history_.canUndo());
    redo_->setEnabled(history_.canRedo());
}

} // namespace qv71t::ui
