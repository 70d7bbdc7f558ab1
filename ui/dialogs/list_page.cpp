/*
 * Pairs a drop-down list with its caption, both owned by the dialog. Texts and layout arrive after
 * construction, through setTexts and place. Only a pick by the user emits chosen, because it hangs
 * on the combo box's activated signal, which select and selectFirst do not trigger.
 */
#include "ui/dialogs/list_page.h"

#include "ui/dialogs/composite_look.h"
#include "ui/toolkit/color_static.h"
#include "ui/toolkit/placement.h"

#include <QComboBox>

namespace qv71t::ui {

ListPage::ListPage(QWidget& dialog, const char* listKey, const char* captionKey,
                   std::uint32_t entryCount, int visibleEntries)
    : QObject(&dialog), entryCount_(entryCount) {
    list_ = new QComboBox(&dialog);
    // The name doubles as the layout key: place reads it back to find the list's position.
    list_->setObjectName(QString::fromLatin1(listKey));
    list_->setMaxVisibleItems(visibleEntries);
    caption_ = addCompositeCaption(dialog, captionKey);
    connect(list_, &QComboBox::activated, this, &ListPage::chosen);
}

void ListPage::place(const QString& skinIni) {
    placeControl(*list_, skinIni, kCompositeSection, list_->objectName());
    list_->setFont(compositeFont(12));
    placeControl(*caption_, skinIni, kCompositeSection, caption_->objectName());
}

void ListPage::setTexts(const QStringList& entries, const QString& caption) {
    setListTexts(*list_, entries);
    caption_->setText(caption);
}

void ListPage::select(std::uint32_t storedValue) {
    // With 10 entries, 9 selects row 9 and 10 selects row 0.
    list_->setCurrentIndex(storedValue < entryCount_ ? static_cast<int>(storedValue) : 0);
}

void ListPage::selectFirst() {
    list_->setCurrentIndex(0);
}

int ListPage::currentIndex() const {
    return list_->currentIndex();
}

void ListPage::setShown(bool shown, bool captionShown) {
    list_->setVisible(shown);
    caption_->setVisible(shown && captionShown);
}

void ListPage::focus() {
    list_->setFocus(Qt::OtherFocusReason);
}

} // namespace qv71t::ui
