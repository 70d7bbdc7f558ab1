// F1 (and the Help key) anywhere in a window runs the program's help action,
// also when a control of the window has the focus and does not use the key.
#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace qv71t::ui {

class HelpKey final : public QObject {
    Q_OBJECT
public:
    // Watches `window`, which owns this filter.
    HelpKey(QWidget& window, std::function<void()> help);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> help_;
};

} // namespace qv71t::ui
