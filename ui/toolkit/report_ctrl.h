// Report-style list of the skinned dialogs: full-row selection, check marks
// in four styles, per-cell colours, row moving, header sorting and in-place
// cell editing with callbacks through which a dialog can put its own editor
// (for example a CComboBox4ListCtrl) over the cell.
#pragma once

#include <QColor>
#include <QEvent>
#include <QFlags>
#include <QString>
#include <QTreeWidget>
#include <functional>

class QLineEdit;

namespace qv71t::ui {

// Row states of countItems / findItem / hasState / setItemStates. A row
// matches a combination when it has every state named in it; All matches
// every row.
enum class RowState {
    All = 1,
    Selected = 2,
    NotSelected = 4,
    Checked = 8,
    NotChecked = 16,
    Focused = 32,
};
Q_DECLARE_FLAGS(RowStates, RowState)
Q_DECLARE_OPERATORS_FOR_FLAGS(RowStates)

enum class CheckStyle {
    None,
    Independent,
    Single,   // checking one row clears all others
    ReadOnly, // the user cannot change check marks
};

// What the begin-edit callback may change about the list's own cell editor.
struct CellEditStyle {
    bool numbersOnly = false;
    int maxLength = 100;
};

class CReportCtrl : public QTreeWidget {
    Q_OBJECT
public:
    // Returns false when the callback has taken the edit over (placed its own
    // editor); true lets the list open its own editor with `style`.
    using BeginEdit =
        std::function<bool(CReportCtrl& list, int row, int column, CellEditStyle& style)>;
    // Returns false when the callback has handled the end of the edit; its
    // `result` is then the result of endEdit. True lets the list finish with
    // its own editor.
    using EndEdit = std::function<bool(CReportCtrl& list, bool accept, bool& result)>;
    using CheckChanged = std::function<void(int row, CReportCtrl& list)>;

    explicit CReportCtrl(QWidget* parent = nullptr);
    ~CReportCtrl() override;

    // Columns and rows. Every operation that changes rows or cells first ends
    // a running cell edit, accepting it.
    int insertColumn(int index, const QString& header, Qt::Alignment format = Qt::AlignLeft,
                     int width = 100);
    int insertItem(int index, const QString& firstText);
    int rowCount() const { return topLevelItemCount(); }
    bool setItemText(int row, int column, const QString& text);
    QString itemText(int row, int column) const;
    bool setItemData(int row, quint32 value);
    quint32 getItemData(int row) const;
    bool deleteItem(int row, bool selectNeighbour);
    void deleteAllItems();

    int countItems(RowStates states) const;
    int findItem(RowStates states, int after = -1) const;
    bool hasState(int row, RowStates states) const;
    bool setItemStates(int row, RowStates states);
    bool isChecked(int row) const;

    // Row or column -1 means all; an invalid colour restores the default.
    void setItemTextColour(int row, int column, const QColor& colour, bool redraw = true);
    void setItemBackColour(int row, int column, const QColor& colour, bool redraw = true);
    QColor itemTextColour(int row, int column) const;
    QColor itemBackColour(int row, int column) const;

    // Re-creates the row at `toIndex` (clamped to the rows) with all its texts,
    // colours, item value and states; returns its new index or -1.
    int moveItem(int row, int toIndex);

    void setGridLines(bool on);
    void setCheckStyle(CheckStyle style);
    void setEditable(bool on);
    // A header click sorts by its column, ascending then descending.
    void setSortable(bool on) { sortable_ = on; }

    void setEditCallbacks(BeginEdit begin, EndEdit end);
    void setCheckChangedCallback(CheckChanged callback);
    // An owner's flag that the list holds true while it changes the selection
    // itself, so the owner can tell those changes from the user's.
    void setEditingFlag(bool* flag) { editingFlag_ = flag; }

    bool startEdit(int row, int column);
    bool endEdit(bool accept);
    int editRow() const { return editRow_; }
    int editColumn() const { return editColumn_; }
    QLineEdit* cellEditor() const { return cellEditor_; }
    // Rectangle of a cell in viewport coordinates (for editors placed over it).
    QRect cellRect(int row, int column) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class FlagGuard;
    QTreeWidgetItem* row(int index) const;
    void handleClick(QMouseEvent* event, bool doubleClick);
    bool hitsCheckIndicator(const QModelIndex& index, const QPoint& pos) const;
    void setCheckedRaw(int row, bool checked);
    void applyCheck(int row, bool checked);
    void selectOnly(int row);
    void onHeaderClicked(int column);
    void finishRunningEdit();
    void setCellColour(int row, int column, int role, const QColor& colour);

    CheckStyle checkStyle_ = CheckStyle::Independent;
    bool editable_ = false;
    bool sortable_ = true;
    bool gridLines_ = false;
    int editRow_ = -1;
    int editColumn_ = -1;
    bool ending_ = false;
    bool* editingFlag_ = nullptr;
    BeginEdit beginEdit_;
    EndEdit endEdit_;
    CheckChanged checkChanged_;
    QLineEdit* cellEditor_ = nullptr;
    int lastSortColumn_ = -1;
    bool lastSortAscending_ = false;
};

} // namespace qv71t::ui
