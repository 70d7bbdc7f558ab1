/*
 * Drives a CReportCtrl with synthetic mouse and key events as well as with direct calls, then
 * reads the result back through its query methods. Each test starts from a shown, empty two-column
 * list and usually fills it with addRows, whose texts and data values come from the loop index, so
 * a moved or deleted row can still be recognised. Clicks are aimed by asking the list and its
 * style for a cell's or check box's position. The editing tests depend on order: an edit must be
 * started before the cell editor or the edit position is examined, and ended before the stored
 * text is.
 */
#include "ui/toolkit/combo_box_4_list_ctrl.h"
#include "ui/toolkit/report_ctrl.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>

namespace qv71t::ui {
namespace {

class ReportCtrlTest : public ::testing::Test {
protected:
    CReportCtrl list;

    void SetUp() override {
        // The two columns take 300 of the 400 pixels, which leaves cells of both within reach of
        // the simulated clicks.
        list.resize(400, 300);
        list.insertColumn(0, QStringLiteral("Name"), Qt::AlignLeft, 150);
        list.insertColumn(1, QStringLiteral("Value"), Qt::AlignLeft, 150);
        list.show();
    }

    // Appends below the rows already present, but the numbering restarts at zero on every call.
    // With n = 3 the last row reads "row2" and "20" and carries the data 102; a second call adds
    // another "row0".
    void addRows(int n) {
        for (int i = 0; i < n; ++i) {
            const int row = list.insertItem(list.rowCount(), QStringLiteral("row%1").arg(i));
            list.setItemText(row, 1, QString::number(i * 10));
            list.setItemData(row, static_cast<quint32>(100 + i));
        }
    }

    // Left press + release at a point of the viewport.
    void clickAt(QPoint pos, Qt::MouseButton button = Qt::LeftButton) {
        // Item views receive mouse input on their viewport, and the rectangles used for aiming are
        // in viewport coordinates too.
        QWidget* viewport = list.viewport();
        const QPointF local(pos);
        QMouseEvent press(QEvent::MouseButtonPress, local, viewport->mapToGlobal(local), button,
                          button, Qt::NoModifier);
        QApplication::sendEvent(viewport, &press);
        // The button has already left the pressed set when a release arrives, hence NoButton where
        // the press passes the button itself.
        QMouseEvent release(QEvent::MouseButtonRelease, local, viewport->mapToGlobal(local), button,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &release);
    }

    // Rebuilds enough of the style option to let the current style say where it draws the
    // indicator, so the click does not rely on fixed pixel offsets. Check boxes are looked for in
    // column 0.
    QPoint checkBoxOf(int row) {
        const QModelIndex index = list.model()->index(row, 0);
        QStyleOptionViewItem option;
        option.initFrom(&list);
        option.rect = list.visualRect(index);
        // Without this feature flag the style reserves no room for a check box, and the centre
        // would not be a usable click target.
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        return list.style()
            ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &list)
            .center();
    }

    QPoint cellCentre(int row, int column) { return list.cellRect(row, column).center(); }

    std::vector<int> checkedRows() {
        std::vector<int> rows;
        // Passing the last hit resumes the search after it, and a negative result ends the walk,
        // so the rows come out in ascending order.
        for (int r = list.findItem(RowState::Checked); r >= 0;
             r = list.findItem(RowState::Checked, r))
            rows.push_back(r);
        return rows;
    }
};

TEST_F(ReportCtrlTest, SingleCheckStyleNeverHasTwoCheckedRows) {
    list.setCheckStyle(CheckStyle::Single);
    addRows(5);
    clickAt(checkBoxOf(1));
    EXPECT_EQ(checkedRows(), std::vector<int>{1});
    clickAt(checkBoxOf(3));
    EXPECT_EQ(checkedRows(), std::vector<int>{3});
    // A click on the box also selects and focuses its row, and the selection follows from row 1 to
    // row 3 instead of growing.
    EXPECT_TRUE(list.hasState(3, RowState::Selected | RowState::Focused));
    EXPECT_EQ(list.countItems(RowState::Selected), 1);

    clickAt(checkBoxOf(3)); // clearing the checked row leaves none
    EXPECT_TRUE(checkedRows().empty());

    // The one-row rule holds for calls from the program as well: checking row 4 clears row 0.
    list.setItemStates(0, RowState::Checked);
    list.setItemStates(4, RowState::Checked);
    EXPECT_EQ(checkedRows(), std::vector<int>{4});
}

// No check style is set at first, so the opening part also pins the default: boxes toggle
// independently, and the callback reports each toggled row once.
TEST_F(ReportCtrlTest, IndependentAndReadOnlyCheckStyles) {
    addRows(3);
    std::vector<int> changed;
    list.setCheckChangedCallback([&](int row, CReportCtrl&) { changed.push_back(row); });
    clickAt(checkBoxOf(0));
    clickAt(checkBoxOf(2));
    EXPECT_EQ(checkedRows(), (std::vector<int>{0, 2}));
    EXPECT_EQ(changed, (std::vector<int>{0, 2}));

    list.setCheckStyle(CheckStyle::ReadOnly);
    // Row 1 is unchecked and row 0 checked, so the two clicks try both directions, and neither may
    // change anything.
    clickAt(checkBoxOf(1));
    clickAt(checkBoxOf(0));
    EXPECT_EQ(checkedRows(), (std::vector<int>{0, 2}));
    list.setItemStates(1, RowState::Checked); // the program may still set them
    EXPECT_EQ(checkedRows(), (std::vector<int>{0, 1, 2}));
}

TEST_F(ReportCtrlTest, MoveItemClampsAndKeepsEverythingOfTheRow) {
    addRows(5);
    // A target past the end is clamped to the last index. Row 4 of five is already there, so it
    // stays and 4 is returned.
    EXPECT_EQ(list.moveItem(4, 0x7FFFFFFF), 4);
    EXPECT_EQ(list.itemText(4, 0), QStringLiteral("row4"));

    list.setItemTextColour(4, 1, QColor(255, 0, 0));
    // Column -1 colours the whole row; column 0 is read back after the move.
    list.setItemBackColour(4, -1, QColor(0, 0, 80));
    list.setItemStates(4, RowState::Selected | RowState::Focused);
    EXPECT_EQ(list.moveItem(4, 0), 0);
    EXPECT_EQ(list.itemText(0, 0), QStringLiteral("row4"));
    EXPECT_EQ(list.itemText(0, 1), QStringLiteral("40"));
    EXPECT_EQ(list.getItemData(0), 104u);
    EXPECT_EQ(list.itemTextColour(0, 1), QColor(255, 0, 0));
    EXPECT_EQ(list.itemBackColour(0, 0), QColor(0, 0, 80));
    // The old row 0 now sits at index 1 and must still have the default colour: colours travel
    // with their row and do not spill onto its neighbour.
    EXPECT_EQ(list.itemTextColour(1, 1), list.palette().color(QPalette::Text));
    EXPECT_TRUE(list.hasState(0, RowState::Selected | RowState::Focused));
    EXPECT_EQ(list.itemText(1, 0), QStringLiteral("row0"));

    EXPECT_EQ(list.moveItem(0, 2), 2);
    EXPECT_EQ(list.moveItem(2, -5), 0);
    EXPECT_EQ(list.moveItem(0, 0x7FFFFFFF), 4);
    EXPECT_EQ(list.itemText(4, 0), QStringLiteral("row4"));
    // Only the target is clamped. A source row that does not exist makes the move fail with -1.
    EXPECT_EQ(list.moveItem(9, 0), -1);
}

TEST_F(ReportCtrlTest, ColoursForAllRowsAndBackToDefault) {
    addRows(3);
    list.setItemTextColour(-1, -1, QColor(1, 2, 3));
    EXPECT_EQ(list.itemTextColour(2, 1), QColor(1, 2, 3));
    // An invalid QColor removes the override, so row 2 falls back to the palette while row 1 keeps
    // the colour set for all rows.
    list.setItemTextColour(2, -1, QColor());
    EXPECT_EQ(list.itemTextColour(2, 1), list.palette().color(QPalette::Text));
    EXPECT_EQ(list.itemTextColour(1, 1), QColor(1, 2, 3));
}

TEST_F(ReportCtrlTest, DeleteWithNeighbourSelectsTheNextOrThePreviousRow) {
    addRows(3);
    // Row 2 is the last one and has no successor, so the selection and focus go to row 1.
    ASSERT_TRUE(list.deleteItem(2, true));
    EXPECT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.findItem(RowState::Selected), 1);
    EXPECT_TRUE(list.hasState(1, RowState::Focused));

    // The list now reads row0, row1, row0. Deleting index 0 moves row1 up into its place, and that
    // following row is the one selected.
    addRows(1);
    ASSERT_TRUE(list.deleteItem(0, true));
    EXPECT_EQ(list.findItem(RowState::Selected), 0);
    EXPECT_EQ(list.itemText(0, 0), QStringLiteral("row1"));
    EXPECT_EQ(list.countItems(RowState::Selected), 1);
    EXPECT_EQ(list.countItems(RowState::All), 2);
    EXPECT_FALSE(list.deleteItem(5, true));
}

TEST_F(ReportCtrlTest, FirstClickSelectsAndSecondClickEdits) {
    list.setCheckStyle(CheckStyle::None);
    list.setEditable(true);
    addRows(3);
    clickAt(cellCentre(1, 1));
    EXPECT_TRUE(list.hasState(1, RowState::Selected));
    EXPECT_EQ(list.editRow(), -1);

    clickAt(cellCentre(1, 1));
    EXPECT_EQ(list.editRow(), 1);
    EXPECT_EQ(list.editColumn(), 1);
    ASSERT_NE(list.cellEditor(), nullptr);
    EXPECT_TRUE(list.cellEditor()->isVisible());
    EXPECT_EQ(list.cellEditor()->text(), QStringLiteral("10"));
    EXPECT_EQ(list.cellEditor()->maxLength(), 100);

    list.cellEditor()->setText(QStringLiteral("77"));
    // Return must store the text, end the edit and hide the editor. The editor object has to
    // outlive the edit, because it is queried again afterwards.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(list.cellEditor(), &enter);
    EXPECT_EQ(list.editRow(), -1);
    EXPECT_EQ(list.itemText(1, 1), QStringLiteral("77"));
    EXPECT_FALSE(list.cellEditor()->isVisible());
}

TEST_F(ReportCtrlTest, EscapeDropsTheEditAndRowOperationsAcceptIt) {
    list.setEditable(true);
    addRows(3);
    ASSERT_TRUE(list.startEdit(0, 0));
    list.cellEditor()->setText(QStringLiteral("dropped"));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(list.cellEditor(), &escape);
    EXPECT_EQ(list.itemText(0, 0), QStringLiteral("row0"));

    ASSERT_TRUE(list.startEdit(2, 1));
    list.cellEditor()->setText(QStringLiteral("kept"));
    // The insertion pushes the edited row from index 2 to 3. The text must be stored before the
    // rows shift, or it would land in the wrong row.
    list.insertItem(0, QStringLiteral("new")); // ends the edit, accepting it
    EXPECT_EQ(list.editRow(), -1);
    EXPECT_EQ(list.itemText(3, 1), QStringLiteral("kept"));

    EXPECT_FALSE(list.startEdit(0, 5));
    list.setEditable(false);
    EXPECT_FALSE(list.startEdit(0, 0));
}

TEST_F(ReportCtrlTest, BeginCallbackCanTakeOverWithAComboOverTheCell) {
    list.setEditable(true);
    addRows(2);
    CComboBox4ListCtrl* combo = nullptr;
    bool endCalled = false;
    list.setEditCallbacks(
        [&](CReportCtrl& l, int row, int column, CellEditStyle&) {
            // Parenting the combo to the viewport makes the cellRect coordinates valid for it and
            // leaves its deletion to Qt.
            combo = new CComboBox4ListCtrl(l.viewport());
            combo->addItems({QStringLiteral("a"), QStringLiteral("b")});
            combo->setGeometry(l.cellRect(row, column));
            combo->setStoredMessage(QEvent::KeyPress, Qt::Key_Return);
            combo->show();
            // Returning false keeps the list from making its own editor, yet startEdit still
            // succeeds and the edit position is set.
            return false;
        },
        [&](CReportCtrl& l, bool accept, bool& result) {
            endCalled = true;
            // The cell is taken from the list, so the edit position must still be set while this
            // callback runs.
            if (accept && combo && l.editRow() >= 0)
                l.setItemText(l.editRow(), l.editColumn(), combo->currentText());
            result = true;
            return false;
        });
    ASSERT_TRUE(list.startEdit(1, 0));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(list.editRow(), 1);
    EXPECT_EQ(list.cellEditor(), nullptr); // the list's own editor was never made

    QSignalSpy posted(combo, &CComboBox4ListCtrl::storedMessagePosted);
    // Preselecting the cell's value is not the user's choice: the edit goes on.
    combo->setCurrentIndex(0);
    combo->setCurrentIndex(1);
    combo->setCurrentIndex(0);
    EXPECT_EQ(posted.count(), 0);
    EXPECT_EQ(list.editRow(), 1);
    // The user picks "b" with the keyboard.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(posted.count(), 1);
    EXPECT_TRUE(list.endEdit(true));
    EXPECT_TRUE(endCalled);
    EXPECT_EQ(list.editRow(), -1);
}

TEST_F(ReportCtrlTest, HeaderClickSortsAscendingThenDescending) {
    list.setCheckStyle(CheckStyle::None);
    list.insertItem(0, QStringLiteral("b"));
    list.insertItem(1, QStringLiteral("c"));
    list.insertItem(2, QStringLiteral("a"));
    // Emitting the header's signal stands in for a real click. The order b, c, a becomes a, b, c
    // and, on the second click, c, b, a.
    emit list.header()->sectionClicked(0);
    EXPECT_EQ(list.itemText(0, 0), QStringLiteral("a"));
    EXPECT_EQ(list.itemText(2, 0), QStringLiteral("c"));
    emit list.header()->sectionClicked(0);
    EXPECT_EQ(list.itemText(0, 0), QStringLiteral("c"));
    EXPECT_EQ(list.header()->sortIndicatorOrder(), Qt::DescendingOrder);

    list.setSortable(false);
    // Were sorting still active, this click would turn the order round again and bring "a" to the
    // top.
    emit list.header()->sectionClicked(0);
    EXPECT_EQ(list.itemText(0, 0), QStringLiteral("c"));
}

TEST_F(ReportCtrlTest, EditingFlagIsUpWhileTheListSelectsItself) {
    addRows(3);
    bool editing = false;
    std::vector<bool> seen;
    list.setEditingFlag(&editing);
    // The lambda runs directly inside deleteItem, so it records the flag's value at the very
    // moment the selection changes.
    QObject::connect(list.selectionModel(), &QItemSelectionModel::selectionChanged,
                     [&] { seen.push_back(editing); });
    list.deleteItem(2, true);
    // With no recorded change the loop below would pass without checking anything.
    ASSERT_FALSE(seen.empty());
    for (bool flag : seen)
        EXPECT_TRUE(flag);
    EXPECT_FALSE(editing);
}

} // namespace
} // namespace qv71t::ui
