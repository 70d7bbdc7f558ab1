// The OpenRGB SDK server: listens on the loopback addresses only (127.0.0.1
// and ::1), one SdkConnection per client. It never waits: a client is read as
// its bytes come and written without blocking, so a slow or hostile client
// stalls neither the others nor the thread the server lives on.
//
// A client loses its connection (and nothing else happens) for a malformed
// header, a payload size over the limit, a malformed update, a packet that
// stays unfinished for `stallMs`, or more unread answers than
// `maxUnsentBytes`. Beyond `maxClients` a new connection is closed at once.
#pragma once

#include "openrgb/lighting_target.h"

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace qv71t::openrgb {

struct SdkServerLimits {
    int maxClients = 32;
    int stallMs = 5000;
    qint64 maxUnsentBytes = 1 << 20;
};

class SdkServer final : public QObject {
    Q_OBJECT
public:
    explicit SdkServer(LightingTarget& target, SdkServerLimits limits = {},
                       QObject* parent = nullptr);
    ~SdkServer() override;

    // Starts listening; `port` 0 takes a free one (see port()). False when
    // 127.0.0.1 could not be bound (errorText() says why; the port is taken,
    // typically). ::1 is served too where the machine has it.
    bool listen(quint16 port);
    // Closes the listeners and every client.
    void close();
    [[nodiscard]] bool isListening() const;
    [[nodiscard]] quint16 port() const;
    [[nodiscard]] QString errorText() const { return error_; }
    [[nodiscard]] int clientCount() const { return static_cast<int>(clients_.size()); }

    // The keyboard came or went: every client that knows packet 100 gets it.
    void deviceListChanged();

signals:
    void clientCountChanged(int count);
    // A client lost its connection for misbehaving; `why` for the log.
    void clientDropped(const QString& why);

private:
    struct Client;
    void accept(QTcpServer& listener);
    void readFrom(QTcpSocket* socket);
    void drop(QTcpSocket* socket, const QString& why);
    void forget(QTcpSocket* socket);

    LightingTarget& target_;
    SdkServerLimits limits_;
    std::vector<std::unique_ptr<QTcpServer>> listeners_;
    std::map<QTcpSocket*, std::unique_ptr<Client>> clients_;
    QString error_;
};

} // namespace qv71t::openrgb
