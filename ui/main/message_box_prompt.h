// UserPrompt shown as message boxes over the main window (user-interface
// thread only). Tests replace it with a recording prompt.
#pragma once

#include "common/user_prompt.h"

#include <QPointer>
#include <QWidget>

namespace qv71t::ui {

class MessageBoxPrompt final : public UserPrompt {
public:
    void setParentWindow(QWidget* parent) { parent_ = parent; }
    void inform(const UserMessage& message) override;
    bool askYesNo(const UserMessage& message) override;
    ThreeWayAnswer askThreeWay(const ThreeWayQuestion& question) override;

private:
    QPointer<QWidget> parent_;
};

} // namespace qv71t::ui
