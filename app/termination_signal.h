// Turns SIGTERM (the session ending, `kill`) into a Qt signal on the
// user-interface thread, so that it runs the orderly exit like any other exit
// command. One instance per process.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace qv71t::app {

class TerminationSignal final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignal(QObject* parent = nullptr);
    ~TerminationSignal() override; // restores the default action

    [[nodiscard]] bool isWatching() const { return notifier_ != nullptr; }

signals:
    void terminationRequested();

private:
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace qv71t::app
