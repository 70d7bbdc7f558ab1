// The configurator's window until the skinned main window takes its place: it
// shows whether the keyboard is connected, which model it is, its active
// profile and its macro memory.
#pragma once

#include <QLabel>
#include <QWidget>

namespace qv71t::ui {

struct KeyboardStatus {
    bool connected = false;
    int keyCount = 0;
    int macroCapacity = 0;
    int activeProfile = -1; // -1 unknown, 3 or more: the keyboard's fixed mode
};

class StatusWindow final : public QWidget {
    Q_OBJECT

public:
    explicit StatusWindow(const QString& caption, QWidget* parent = nullptr);

    void showStatus(const KeyboardStatus& status);

private:
    QLabel* headline_;
    QLabel* details_;
};

} // namespace qv71t::ui
