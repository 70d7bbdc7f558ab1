/*
 * Turns a tree widget into a flat list of rows with check marks, cell colours, header sorting and
 * editing in place. An edit runs from startEdit to endEdit, and editRow_ and editColumn_ name its
 * cell meanwhile; an editRow_ of -1 means that no edit runs. These are plain indexes, so calls
 * that insert, delete, move or sort rows finish the edit first. Selection changes made by the
 * list's own code run under a FlagGuard on the owner's flag. Mouse presses go through handleClick,
 * which chooses between flipping a check mark and starting an edit.
 */
#include "ui/toolkit/report_ctrl.h"

#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <vector>

namespace qv71t::ui {

namespace {
// Role of the number an owner attaches to a row; it is kept in column 0 whatever the number of
// columns.
constexpr int kItemValueRole = Qt::UserRole + 1;
}

// Holds the owner's editing flag up while the list changes the selection itself.
class CReportCtrl::FlagGuard {
public:
    explicit FlagGuard(bool* flag) : flag_(flag) {
        if (flag_) {
            // The old value is put back rather than false, so guards can nest: deleteItem calls
            // selectOnly, and setItemStates may reach owner callbacks that select rows, without
            // the inner guard lowering the flag too early.
            previous_ = *flag_;
            *flag_ = true;
        }
    }
    ~FlagGuard() {
        if (flag_)
            *flag_ = previous_;
    }
    FlagGuard(const FlagGuard&) = delete;
    FlagGuard& operator=(const FlagGuard&) = delete;

private:
    bool* flag_;
    bool previous_ = false;
};

CReportCtrl::CReportCtrl(QWidget* parent) : QTreeWidget(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Qt's own edit triggers stay off because startEdit runs the editing with its own line edit or
    // one of the owner's.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setColumnCount(0);
    header()->setSectionsClickable(true);
    // Without stretching, the last column keeps the width given to insertColumn.
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, &CReportCtrl::onHeaderClicked);
}

CReportCtrl::~CReportCtrl() = default;

// Gives null for an index out of range. Other methods rely on this and pass -1 for "no row"
// without checking it first.
QTreeWidgetItem* CReportCtrl::row(int index) const {
    if (index < 0 || index >= topLevelItemCount())
        return nullptr;
    return topLevelItem(index);
}

// Inserts a column by adding one at the right end and copying texts, colours and widths one place
// along. The index is clamped: 99 in a list of three columns appends the new one at 3, and that
// real position is returned.
int CReportCtrl::insertColumn(int index, const QString& headerText, Qt::Alignment format,
                              int width) {
    finishRunningEdit();
    const int count = columnCount();
    const int at = std::clamp(index, 0, count);
    QTreeWidgetItem* headerItem = this->headerItem();
    setColumnCount(count + 1);
    // Shift the header texts right of the new column.
    for (int c = count; c > at; --c) {
        // Running from right to left reads each column before it is overwritten. Inserting at 1
        // into three columns copies 2 to 3, then 1 to 2, and leaves 1 free for the new column.
        headerItem->setText(c, headerItem->text(c - 1));
        headerItem->setData(c, Qt::TextAlignmentRole,
                            headerItem->data(c - 1, Qt::TextAlignmentRole));
        setColumnWidth(c, columnWidth(c - 1));
        // The row's number and check mark are not moved along, since they belong to the row and
        // are read from column 0.
        for (int r = 0; r < topLevelItemCount(); ++r) {
            QTreeWidgetItem* item = topLevelItem(r);
            item->setText(c, item->text(c - 1));
            item->setData(c, Qt::ForegroundRole, item->data(c - 1, Qt::ForegroundRole));
            item->setData(c, Qt::BackgroundRole, item->data(c - 1, Qt::BackgroundRole));
        }
    }
    headerItem->setText(at, headerText);
    headerItem->setData(at, Qt::TextAlignmentRole, QVariant::fromValue(format | Qt::AlignVCenter));
    setColumnWidth(at, width);
    // The new column starts with the default colours in every row.
    for (int r = 0; r < topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = topLevelItem(r);
        item->setText(at, QString());
        item->setData(at, Qt::ForegroundRole, QVariant());
        item->setData(at, Qt::BackgroundRole, QVariant());
        item->setData(at, Qt::TextAlignmentRole, QVariant::fromValue(format | Qt::AlignVCenter));
    }
    return at;
}

int CReportCtrl::insertItem(int index, const QString& firstText) {
    finishRunningEdit();
    const int at = std::clamp(index, 0, topLevelItemCount());
    auto* item = new QTreeWidgetItem();
    // The item is not user-checkable, so Qt's delegate does not toggle the box by itself;
    // handleClick does that and can apply the check style.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setText(0, firstText);
    item->setData(0, kItemValueRole, QVariant::fromValue<quint32>(0));
    // New rows take their alignment from the header, where insertColumn stored each column's
    // format.
    for (int c = 0; c < columnCount(); ++c)
        item->setData(c, Qt::TextAlignmentRole, headerItem()->data(c, Qt::TextAlignmentRole));
    if (checkStyle_ != CheckStyle::None)
        item->setData(0, Qt::CheckStateRole, Qt::Unchecked);
    insertTopLevelItem(at, item);
    return at;
}

bool CReportCtrl::setItemText(int index, int column, const QString& text) {
    // Ending the edit first matters when it runs on this same cell: its text would otherwise be
    // written later, over the one set here.
    finishRunningEdit();
    QTreeWidgetItem* item = row(index);
    if (!item || column < 0 || column >= columnCount())
        return false;
    item->setText(column, text);
    return true;
}

QString CReportCtrl::itemText(int index, int column) const {
    const QTreeWidgetItem* item = row(index);
    return item ? item->text(column) : QString();
}

bool CReportCtrl::setItemData(int index, quint32 value) {
    QTreeWidgetItem* item = row(index);
    if (!item)
        return false;
    item->setData(0, kItemValueRole, QVariant::fromValue(value));
    return true;
}

// Gives 0 for a missing row as well as for a row whose number was never set, so 0 cannot tell the
// two apart.
quint32 CReportCtrl::getItemData(int index) const {
    const QTreeWidgetItem* item = row(index);
    return item ? item->data(0, kItemValueRole).value<quint32>() : 0;
}

void CReportCtrl::selectOnly(int index) {
    FlagGuard guard(editingFlag_);
    QTreeWidgetItem* item = row(index);
    // The old selection goes even when `index` names no row, so selectOnly(-1) simply clears it.
    clearSelection();
    if (!item)
        return;
    // NoUpdate moves the focus alone; the selection is set explicitly on the next line.
    setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    item->setSelected(true);
}

bool CReportCtrl::deleteItem(int index, bool selectNeighbour) {
    finishRunningEdit();
    QTreeWidgetItem* item = row(index);
    if (!item)
        return false;
    // The neighbour is chosen while the old indexes still hold. Deleting row 0 of three selects
    // row 1, which then becomes row 0; deleting row 2, the last, selects row 1. A single row has
    // no neighbour, so nothing is selected.
    if (selectNeighbour && topLevelItemCount() > 1)
        selectOnly(index + 1 < topLevelItemCount() ? index + 1 : index - 1);
    FlagGuard guard(editingFlag_);
    // Taking the item out of the tree hands its ownership to the caller, so it must be deleted
    // here.
    delete takeTopLevelItem(index);
    return true;
}

void CReportCtrl::deleteAllItems() {
    finishRunningEdit();
    FlagGuard guard(editingFlag_);
    clear();
}

bool CReportCtrl::isChecked(int index) const {
    const QTreeWidgetItem* item = row(index);
    return item && item->data(0, Qt::CheckStateRole).toInt() == Qt::Checked;
}

// Tests a row against a filter: each condition named in `states` must hold, and conditions not
// named are ignored.
bool CReportCtrl::hasState(int index, RowStates states) const {
    const QTreeWidgetItem* item = row(index);
    if (!item)
        return false;
    if (states == RowState::All)
        return true;
    const bool selected = item->isSelected();
    const bool checked = isChecked(index);
    if (states.testFlag(RowState::Selected) && !selected)
        return false;
    if (states.testFlag(RowState::NotSelected) && selected)
        return false;
    if (states.testFlag(RowState::Checked) && !checked)
        return false;
    if (states.testFlag(RowState::NotChecked) && checked)
        return false;
    if (states.testFlag(RowState::Focused) && currentItem() != item)
        return false;
    return true;
}

int CReportCtrl::countItems(RowStates states) const {
    int count = 0;
    for (int r = 0; r < topLevelItemCount(); ++r)
        if (hasState(r, states))
            ++count;
    return count;
}

int CReportCtrl::findItem(RowStates states, int after) const {
    // `after` is the last row already seen, so -1 starts at the top, and passing each result back
    // in walks through the matches until -1 comes back.
    for (int r = std::max(0, after + 1); r < topLevelItemCount(); ++r)
        if (hasState(r, states))
            return r;
    return -1;
}

void CReportCtrl::setCheckedRaw(int index, bool checked) {
    if (QTreeWidgetItem* item = row(index))
        item->setData(0, Qt::CheckStateRole, checked ? Qt::Checked : Qt::Unchecked);
}

// Sets a mark and tells the owner. In single style the other marks are cleared first, each with
// its own callback: with row 2 checked, checking row 5 reports 2 and then 5.
void CReportCtrl::applyCheck(int index, bool checked) {
    if (checked && checkStyle_ == CheckStyle::Single) {
        for (int r = 0; r < topLevelItemCount(); ++r) {
            if (r != index && isChecked(r)) {
                setCheckedRaw(r, false);
                if (checkChanged_)
                    checkChanged_(r, *this);
            }
        }
    }
    setCheckedRaw(index, checked);
    if (checkChanged_)
        checkChanged_(index, *this);
}

bool CReportCtrl::setItemStates(int index, RowStates states) {
    QTreeWidgetItem* item = row(index);
    if (!item)
        return false;
    FlagGuard guard(editingFlag_);
    if (states.testFlag(RowState::Focused))
        setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    // Selected wins when both it and NotSelected are given, and with neither the selection is left
    // alone. The check flags below follow the same pattern.
    if (states.testFlag(RowState::Selected))
        item->setSelected(true);
    else if (states.testFlag(RowState::NotSelected))
        item->setSelected(false);
    if (checkStyle_ != CheckStyle::None) {
        // A row already in the wanted state is skipped, so the owner's callback runs for real
        // changes and not for repeated calls.
        if (states.testFlag(RowState::Checked) && !isChecked(index))
            applyCheck(index, true);
        else if (states.testFlag(RowState::NotChecked) && isChecked(index))
            applyCheck(index, false);
    }
    return true;
}

// A negative row or column means all of them. An invalid colour removes the stored one, and the
// cell falls back to the palette.
void CReportCtrl::setCellColour(int index, int column, int role, const QColor& colour) {
    const int firstRow = index < 0 ? 0 : index;
    const int lastRow = index < 0 ? topLevelItemCount() - 1 : index;
    const int firstColumn = column < 0 ? 0 : column;
    const int lastColumn = column < 0 ? columnCount() - 1 : column;
    for (int r = firstRow; r <= lastRow; ++r) {
        QTreeWidgetItem* item = row(r);
        if (!item)
            continue;
        for (int c = firstColumn; c <= lastColumn && c < columnCount(); ++c)
            item->setData(c, role, colour.isValid() ? QVariant(colour) : QVariant());
    }
}

void CReportCtrl::setItemTextColour(int index, int column, const QColor& colour, bool redraw) {
    finishRunningEdit();
    setCellColour(index, column, Qt::ForegroundRole, colour);
    if (redraw)
        viewport()->update();
}

void CReportCtrl::setItemBackColour(int index, int column, const QColor& colour, bool redraw) {
    finishRunningEdit();
    setCellColour(index, column, Qt::BackgroundRole, colour);
    if (redraw)
        viewport()->update();
}

QColor CReportCtrl::itemTextColour(int index, int column) const {
    const QTreeWidgetItem* item = row(index);
    const QVariant value = item ? item->data(column, Qt::ForegroundRole) : QVariant();
    return value.isValid() ? value.value<QColor>() : palette().color(QPalette::Text);
}

QColor CReportCtrl::itemBackColour(int index, int column) const {
    const QTreeWidgetItem* item = row(index);
    const QVariant value = item ? item->data(column, Qt::BackgroundRole) : QVariant();
    return value.isValid() ? value.value<QColor>() : palette().color(QPalette::Base);
}

// `toIndex` is the place the row has afterwards, not the gap it is dropped into: moving A to 2 in
// A B C D gives B C A D. Returns that place after clamping, or -1 when there is no such row.
int CReportCtrl::moveItem(int index, int toIndex) {
    finishRunningEdit();
    QTreeWidgetItem* item = row(index);
    if (!item)
        return -1;
    const int target = std::clamp(toIndex, 0, topLevelItemCount() - 1);
    if (target == index)
        return index;
    // Taking an item out of the tree loses its selection and focus, so both are noted here and
    // restored after the insertion.
    const bool selected = item->isSelected();
    const bool focused = currentItem() == item;
    FlagGuard guard(editingFlag_);
    takeTopLevelItem(index);
    insertTopLevelItem(target, item);
    if (focused)
        setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    item->setSelected(selected);
    return target;
}

void CReportCtrl::setGridLines(bool on) {
    gridLines_ = on;
    viewport()->update();
}

void CReportCtrl::setCheckStyle(CheckStyle style) {
    checkStyle_ = style;
    for (int r = 0; r < topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = topLevelItem(r);
        if (checkStyle_ == CheckStyle::None)
            item->setData(0, Qt::CheckStateRole, QVariant());
        else if (!item->data(0, Qt::CheckStateRole).isValid())
            item->setData(0, Qt::CheckStateRole, Qt::Unchecked);
    }
}

void CReportCtrl::setEditable(bool on) {
    // Ends the edit while editing is still allowed, and keeps the text typed so far.
    if (!on)
        finishRunningEdit();
    editable_ = on;
}

void CReportCtrl::setEditCallbacks(BeginEdit begin, EndEdit end) {
    beginEdit_ = std::move(begin);
    endEdit_ = std::move(end);
}

void CReportCtrl::setCheckChangedCallback(CheckChanged callback) {
    checkChanged_ = std::move(callback);
}

QRect CReportCtrl::cellRect(int index, int column) const {
    const QTreeWidgetItem* item = row(index);
    if (!item || column < 0 || column >= columnCount())
        return {};
    return visualRect(indexFromItem(item, column));
}

// Ends a running edit and keeps its text. Called from inside the owner's end callback it does
// nothing, because endEdit refuses to nest; that callback can therefore use setItemText and the
// like.
void CReportCtrl::finishRunningEdit() {
    if (editRow_ >= 0)
        endEdit(true);
}

// Starts editing a cell and returns true when an edit runs there afterwards, including one that
// was already running. An edit in another cell is finished first, with its text kept.
bool CReportCtrl::startEdit(int index, int column) {
    if (!editable_ || !row(index) || column < 0 || column >= columnCount())
        return false;
    if (editRow_ == index && editColumn_ == column)
        return true;
    finishRunningEdit();
    editRow_ = index;
    editColumn_ = column;
    selectOnly(index);
    scrollToItem(row(index));

    CellEditStyle style;
    // A begin callback that returns false has put its own editor over the cell. editRow_ stays
    // set, so Enter, Esc and finishRunningEdit still end that edit through endEdit.
    if (beginEdit_ && !beginEdit_(*this, index, column, style))
        return true; // the owner placed its own editor

    if (!cellEditor_) {
        // One line edit serves all cells. Its parent is the viewport because cellRect gives
        // viewport coordinates.
        cellEditor_ = new QLineEdit(viewport());
        cellEditor_->setFrame(true);
        cellEditor_->installEventFilter(this);
    }
    QTreeWidgetItem* item = row(index);
    QRect area = cellRect(index, column);
    // Leaves 16 pixels free so that the cell's icon stays visible beside the editor.
    if (!item->icon(column).isNull())
        area.setLeft(area.left() + 16);
    cellEditor_->setGeometry(area);
    cellEditor_->setAlignment(Qt::Alignment(item->data(column, Qt::TextAlignmentRole).toInt()) |
                              Qt::AlignVCenter);
    cellEditor_->setValidator(style.numbersOnly ? new QIntValidator(cellEditor_) : nullptr);
    cellEditor_->setMaxLength(style.maxLength);
    cellEditor_->setText(item->text(column));
    cellEditor_->selectAll();
    cellEditor_->show();
    cellEditor_->setFocus(Qt::OtherFocusReason);
    return true;
}

// Ends the edit, writing the text when `accept` is true and dropping it otherwise. The result is
// true for a cancelled edit too; it is false when no edit was running. An owner whose end callback
// returns false has handled everything itself and supplies the result.
bool CReportCtrl::endEdit(bool accept) {
    // Hiding the editor or moving the focus can send a focus-out event that leads back here; the
    // flag stops that second pass.
    if (ending_)
        return false;
    ending_ = true;
    bool result = false;
    if (endEdit_ && !endEdit_(*this, accept, result)) {
        editRow_ = -1;
        editColumn_ = -1;
        ending_ = false;
        return result;
    }
    if (editRow_ >= 0) {
        const int editedRow = editRow_;
        const int editedColumn = editColumn_;
        // Cleared before the editor is hidden, so that the event filter sees no running edit when
        // the focus leaves.
        editRow_ = -1;
        editColumn_ = -1;
        // With an owner's editor the list's own line edit is absent or hidden, and no text is
        // copied from it.
        if (cellEditor_ && cellEditor_->isVisible()) {
            const QString text = cellEditor_->text();
            if (accept) {
                if (QTreeWidgetItem* item = row(editedRow);
                    item && item->text(editedColumn) != text)
                    item->setText(editedColumn, text);
            }
            cellEditor_->hide();
            setFocus(Qt::OtherFocusReason);
        }
        result = true;
    }
    ending_ = false;
    return result;
}

bool CReportCtrl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == cellEditor_) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                endEdit(true);
                // Swallowing the key keeps it from travelling on to a dialog, where Enter could
                // press the default button and Esc close the window.
                return true;
            }
            if (key == Qt::Key_Escape) {
                endEdit(false);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && editRow_ >= 0 && cellEditor_->isVisible()) {
            // Clicking or tabbing away from the editor keeps the text, as Enter does.
            endEdit(true);
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}

void CReportCtrl::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc end an edit that an owner's editor runs over a cell.
    if (editRow_ >= 0 && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        endEdit(true);
        return;
    }
    if (editRow_ >= 0 && event->key() == Qt::Key_Escape) {
        endEdit(false);
        return;
    }
    // Without an edit, Esc belongs to the window (it closes a dialog); the
    // list would take it as a letter to search for.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

// Asks the style where it draws the box, so the clickable spot follows the look in use. Only
// column 0 has a box.
bool CReportCtrl::hitsCheckIndicator(const QModelIndex& index, const QPoint& pos) const {
    if (!index.isValid() || index.column() != 0 || checkStyle_ == CheckStyle::None)
        return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.index = index;
    const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    // A little slack around the small box, as a list view's state icon has.
    return box.adjusted(-2, -2, 2, 2).contains(pos);
}

void CReportCtrl::handleClick(QMouseEvent* event, bool doubleClick) {
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const int clickedRow = index.isValid() ? indexOfTopLevelItem(itemFromIndex(index)) : -1;
    // Noted before the edit is finished, so that a click which ends one edit does not start the
    // next.
    const bool editWasRunning = editRow_ >= 0;
    finishRunningEdit();
    QTreeWidgetItem* item = row(clickedRow);
    // Must be read before the base class handles the press, which itself selects and focuses the
    // row. The first click on a row thus only selects it, and a later one can start an edit.
    const bool wasSelectedAndFocused = item && item->isSelected() && currentItem() == item;
    const bool oldChecked = isChecked(clickedRow);

    if (doubleClick)
        QTreeWidget::mouseDoubleClickEvent(event);
    else
        QTreeWidget::mousePressEvent(event);

    // The list's own handling of a click on the check box: flip the mark.
    if (event->button() == Qt::LeftButton && item && hitsCheckIndicator(index, pos))
        setCheckedRaw(clickedRow, !oldChecked);

    // Compares with the mark from before the click, so whichever code changed it, the rules of the
    // check style are applied once, here.
    const bool checkChanged =
        item && checkStyle_ != CheckStyle::None && isChecked(clickedRow) != oldChecked;
    if (checkChanged) {
        if (checkStyle_ == CheckStyle::ReadOnly) {
            // The mark is put back without a callback, and no edit starts from this click.
            setCheckedRaw(clickedRow, oldChecked);
            return;
        }
        // Single style: a newly checked row clears every other; a cleared row
        // stays cleared, so at most one row is ever checked.
        applyCheck(clickedRow, !oldChecked);
        selectOnly(clickedRow);
    }

    if (event->button() == Qt::LeftButton && editable_ && !checkChanged && !editWasRunning &&
        wasSelectedAndFocused && index.isValid())
        startEdit(clickedRow, index.column());
}

void CReportCtrl::mousePressEvent(QMouseEvent* event) {
    handleClick(event, false);
}

void CReportCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
    handleClick(event, true);
}

void CReportCtrl::onHeaderClicked(int column) {
    if (!sortable_)
        return;
    finishRunningEdit();
    // A second click on the same column reverses the order: ascending, then descending, then
    // ascending again. Another column starts ascending.
    const bool ascending = !(column == lastSortColumn_ && lastSortAscending_);
    sortItems(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    lastSortColumn_ = column;
    lastSortAscending_ = ascending;
}

void CReportCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    // The row is painted first so that the grid lies on top of the cell backgrounds.
    QTreeWidget::drawRow(painter, option, index);
    if (!gridLines_)
        return;
    painter->save();
    painter->setPen(palette().color(QPalette::Mid));
    const QRect r = option.rect;
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    // Starts left of the view by the scrolled distance. With columns of 100 and 60 pixels and an
    // offset of 30, the lines fall at 69 and 129.
    int x = -header()->offset();
    for (int c = 0; c < columnCount(); ++c) {
        // Steps through the columns as they appear on screen, so the lines still fit when the
        // header's sections have been reordered.
        x += header()->sectionSize(header()->logicalIndex(c));
        painter->drawLine(x - 1, r.top(), x - 1, r.bottom());
    }
    painter->restore();
}

} // namespace qv71t::ui
