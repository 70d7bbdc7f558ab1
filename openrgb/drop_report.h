// What the log says of the clients the server disconnected. The first
// kNamedDrops are each named with their reason; beyond them, one line a
// period at most counts the rest, so a program that connects in a loop (each
// connection refused as one too many) cannot fill the log. A quiet period
// lets the next drops be named again.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>

namespace qv71t::openrgb {

class DropReport final : public QObject {
    Q_OBJECT
public:
    using Sink = std::function<void(const QString& line)>;
    static constexpr int kNamedDrops = 10;

    explicit DropReport(Sink sink, std::chrono::milliseconds period = std::chrono::minutes(1),
                        QObject* parent = nullptr);

    // A client was disconnected for `why` ("too many clients").
    void dropped(const QString& why);
    // The period ended (its timer; tests call it directly): the drops not
    // named in it are counted in one line.
    void endPeriod();

private:
    Sink sink_;
    QTimer period_;
    int named_ = 0;      // in this period and the busy ones before it
    int unreported_ = 0; // beyond them, in this period
    QString latest_;
};

} // namespace qv71t::openrgb
