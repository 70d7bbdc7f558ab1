#include "ui/dialogs/composite_look.h"

#include "settings/layout_entry.h"
#include "ui/toolkit/base_dialog.h"
#include "ui/toolkit/color_static.h"

#include <QComboBox>

namespace qv71t::ui {

namespace {

// Native controls drawn to sit in the skin's dark wells.
const char kControlStyle[] = R"(
QLineEdit, QComboBox { background: #11141b; color: #e4e4e4; border: 1px solid #2a2f3a; border-radius: 6px;
                       padding: 2px 8px; selection-background-color: #ff7a18; }
QLineEdit:disabled, QComboBox:disabled { color: #6b707a; }
QComboBox QAbstractItemView { background: #171a22; color: #e4e4e4; selection-background-color: #ff7a18;
                              border: 1px solid #2a2f3a; }
QTreeWidget { background: #11141b; color: #e4e4e4; border: 1px solid #2a2f3a; border-radius: 6px;
              alternate-background-color: #151922; }
QTreeWidget::item { padding: 3px 2px; }
QTreeWidget::item:selected { background: #ff7a18; color: #101217; }
QHeaderView::section { background: #1c2029; color: #b8bcc6; border: none; border-right: 1px solid #2a2f3a;
                       padding: 4px 6px; }
QCheckBox { background: transparent; }
QCheckBox::indicator { width: 16px; height: 16px; border: 1px solid #59606d; border-radius: 4px;
                       background: #11141b; }
QCheckBox::indicator:checked { background: #ff7a18; border-color: #ff7a18; }
QLineEdit:focus, QComboBox:focus { border: 2px solid #ff8c1a; padding: 1px 7px; }
QTreeWidget:focus { border: 2px solid #ff8c1a; }
QCheckBox:focus { color: #ff8c1a; }
QCheckBox::indicator:focus { border: 2px solid #ff8c1a; }
)";

} // namespace

QString compositeControlStyle() {
    // The sheet is plain ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(kControlStyle);
}

QRect compositeEntryRect(const QString& skinIni, QStringView key) {
    const settings::LayoutEntry e = settings::readLayoutEntry(skinIni, kCompositeSection, key);
    return {e.x, e.y, e.w, e.h};
}

QFont compositeFont(double points) {
    QFont font(QStringLiteral("Arial Unicode MS"));
    // Set as a floating-point size because callers ask for fractions such as 7.5, 10.8 and 12.5
    // points.
    font.setPointSizeF(points);
    return font;
}

ColorStatic* addCompositeCaption(QWidget& dialog, const char* layoutKey) {
    ColorStatic* caption =
        addSkinCaption(dialog, QString::fromLatin1(layoutKey), QColor(228, 228, 228));
    // Applied after the caption is made, so this font replaces whatever addSkinCaption chose.
    caption->setFont(compositeFont(10.8));
    return caption;
}

void setListTexts(QComboBox& list, const QStringList& texts) {
    // A different count means the rows no longer correspond, so the list is rebuilt and the old
    // selection is lost. With 18 entries and 18 texts, only the words change, and row 5 stays
    // selected if it was.
    if (list.count() != texts.size()) {
        list.clear();
        list.addItems(texts);
        return;
    }
    for (int i = 0; i < texts.size(); ++i)
        list.setItemText(i, texts[i]);
}

} // namespace qv71t::ui
