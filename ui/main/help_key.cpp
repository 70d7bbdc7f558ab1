#include "ui/main/help_key.h"

#include <QKeyEvent>
#include <QWidget>
#include <utility>

namespace qv71t::ui {

HelpKey::HelpKey(QWidget& window, std::function<void()> help)
    : QObject(&window), help_(std::move(help)) {
    window.installEventFilter(this);
}

bool HelpKey::eventFilter(QObject*, QEvent* event) {
    // A key the focused control leaves unused comes up to the window.
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool helpKey = key->key() == Qt::Key_F1 || key->key() == Qt::Key_Help;
    if (!helpKey || key->modifiers() != Qt::NoModifier || !help_) {
        return false;
    }
    help_();
    return true;
}

} // namespace qv71t::ui
