// A page of the key dialog that chooses one entry of a fixed list: the
// multimedia page and the keyboard-function page.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>

class QComboBox;
class QWidget;

namespace qv71t::ui {

class ColorStatic;

class ListPage : public QObject {
    Q_OBJECT
public:
    // The list and its caption are named after their layout keys; the list
    // has `entryCount` entries and shows `visibleEntries` of them when it drops down.
    ListPage(QWidget& dialog, const char* listKey, const char* captionKey, std::uint32_t entryCount,
             int visibleEntries);

    void place(const QString& skinIni);
    // The entries' and the caption's texts; the selection stays.
    void setTexts(const QStringList& entries, const QString& caption);
    // The stored entry; a value from a file may lie outside the list: the first entry then.
    void select(std::uint32_t storedValue);
    void selectFirst();
    int currentIndex() const;
    // The caption shows only with the list, and not in the macro editor.
    void setShown(bool shown, bool captionShown);
    void focus();

signals:
    // The user picked an entry.
    void chosen();

private:
    std::uint32_t entryCount_;
    QComboBox* list_;
    ColorStatic* caption_;
};

} // namespace qv71t::ui
