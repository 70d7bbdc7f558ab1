// UserPrompt shown as message boxes over the main window (user-interface
// thread only). Tests replace it with a recording prompt.
#pragma once

#include "common/user_prompt.h"

class QMessageBox;

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <string_view>
#include <utility>

namespace qv71t::ui {

class MessageBoxPrompt final : public UserPrompt {
public:
    // The language text of a key, in the language in force when a box opens.
    using TextLookup = std::function<QString(std::string_view key)>;

    // `text` gives the boxes' title (the program's name) and the names of
    // their OK, Yes and No buttons; without it the desktop's and Qt's stand.
    explicit MessageBoxPrompt(TextLookup text = {}) : text_(std::move(text)) {}

    void setParentWindow(QWidget* parent) { parent_ = parent; }
    void inform(const UserMessage& message) override;
    bool askYesNo(const UserMessage& message) override;
    ThreeWayAnswer askThreeWay(const ThreeWayQuestion& question) override;

private:
    void prepare(QMessageBox& box, const UserMessage& message) const;

    TextLookup text_;
    QPointer<QWidget> parent_;
};

} // namespace qv71t::ui
