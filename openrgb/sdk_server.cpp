/*
 * Accepts loopback connections and carries bytes between each socket and its SdkConnection, driven
 * by Qt signals. accept files a Client under its socket in clients_, readFrom feeds received
 * chunks to the connection, and the sender given to that connection writes the answers back. The
 * map decides who is still a client, so the callbacks look the socket up before they act. A
 * misbehaving client leaves through drop, which reports why; a peer that hangs up only changes the
 * count.
 */
#include "openrgb/sdk_server.h"

#include "openrgb/sdk_connection.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <array>

namespace qv71t::openrgb {
namespace {

constexpr qint64 kReadChunk = 16 * 1024;

QString dropText(DropReason reason) {
    switch (reason) {
    case DropReason::BadHeader:
        return QStringLiteral("a packet without the ORGB header");
    case DropReason::TooLarge:
        return QStringLiteral("a packet size over the limit");
    case DropReason::BadPayload:
        return QStringLiteral("a malformed packet");
    case DropReason::None:
        break;
    }
    return {};
}

} // namespace

// The sender merely sets overflowed, because it can run inside a call into connection, and
// dropping the client there would destroy the object still executing. readFrom and
// deviceListChanged test the flag once that call has returned.
struct SdkServer::Client {
    Client(LightingTarget& target, SdkConnection::Sender send)
        : connection(target, std::move(send)) {}
    SdkConnection connection;
    QTimer stall; // runs while a packet is unfinished
    bool overflowed = false;
};

SdkServer::SdkServer(LightingTarget& target, SdkServerLimits limits, QObject* parent)
    : QObject(parent), target_(target), limits_(limits) {}

SdkServer::~SdkServer() {
    close();
}

bool SdkServer::listen(quint16 port) {
    close();
    error_.clear();
    auto ipv4 = std::make_unique<QTcpServer>();
    if (!ipv4->listen(QHostAddress(QHostAddress::LocalHost), port)) {
        error_ = ipv4->errorString();
        return false;
    }
    // With port 0 the system picks the number, so the real one is read back and ::1 is asked for
    // the same.
    const quint16 bound = ipv4->serverPort();
    listeners_.push_back(std::move(ipv4));
    // ::1 on the same port, where the machine has IPv6; its absence is no failure.
    auto ipv6 = std::make_unique<QTcpServer>();
    if (ipv6->listen(QHostAddress(QHostAddress::LocalHostIPv6), bound))
        listeners_.push_back(std::move(ipv6));
    for (const std::unique_ptr<QTcpServer>& listener : listeners_) {
        listener->setMaxPendingConnections(limits_.maxClients);
        QTcpServer* raw = listener.get();
        connect(raw, &QTcpServer::newConnection, this, [this, raw] { accept(*raw); });
    }
    return true;
}

void SdkServer::close() {
    for (const std::unique_ptr<QTcpServer>& listener : listeners_)
        listener->close();
    listeners_.clear();
    const bool hadClients = !clients_.empty();
    while (!clients_.empty())
        forget(clients_.begin()->first);
    if (hadClients)
        emit clientCountChanged(0);
}

bool SdkServer::isListening() const {
    // The IPv4 listener is added first, and ::1 only after it, so front() is the one on 127.0.0.1.
    return !listeners_.empty() && listeners_.front()->isListening();
}

quint16 SdkServer::port() const {
    return isListening() ? listeners_.front()->serverPort() : 0;
}

void SdkServer::deviceListChanged() {
    // Collected first and dropped afterwards, because drop erases from clients_ and would
    // invalidate the loop's iterator.
    std::vector<QTcpSocket*> overflowed;
    for (auto& [socket, client] : clients_) {
        client->connection.deviceListChanged();
        if (client->overflowed)
            overflowed.push_back(socket);
    }
    for (QTcpSocket* socket : overflowed)
        drop(socket, QStringLiteral("answers it does not read"));
}

void SdkServer::accept(QTcpServer& listener) {
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket* socket = listener.nextPendingConnection()) {
        if (static_cast<int>(clients_.size()) >= limits_.maxClients) {
            socket->abort();
            socket->deleteLater();
            emit clientDropped(QStringLiteral("too many clients"));
            continue;
        }
        // Caps what Qt buffers for this socket; further bytes wait in the system, and TCP slows
        // the sender down.
        socket->setReadBufferSize(kReadChunk);
        auto client =
            std::make_unique<Client>(target_, [this, socket](std::vector<std::uint8_t> packet) {
                auto it = clients_.find(socket);
                if (it == clients_.end() || it->second->overflowed)
                    return;
                socket->write(reinterpret_cast<const char*>(packet.data()),
                              static_cast<qint64>(packet.size()));
                // write only queues, so this measures what has not gone out yet. Exactly
                // maxUnsentBytes is still allowed; once over it, later packets are discarded.
                if (socket->bytesToWrite() > limits_.maxUnsentBytes)
                    it->second->overflowed = true;
            });
        client->stall.setSingleShot(true);
        client->stall.setInterval(limits_.stallMs);
        connect(&client->stall, &QTimer::timeout, this,
                [this, socket] { drop(socket, QStringLiteral("a packet left unfinished")); });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (clients_.count(socket) != 0) {
                forget(socket);
                emit clientCountChanged(clientCount());
            }
        });
        clients_.emplace(socket, std::move(client));
        emit clientCountChanged(clientCount());
    }
}

void SdkServer::readFrom(QTcpSocket* socket) {
    auto it = clients_.find(socket);
    if (it == clients_.end())
        return;
    Client& client = *it->second;
    std::array<std::uint8_t, kReadChunk> chunk{};
    while (socket->bytesAvailable() > 0) {
        const qint64 got = socket->read(reinterpret_cast<char*>(chunk.data()), kReadChunk);
        if (got <= 0)
            break;
        const DropReason reason =
            client.connection.receive(std::span(chunk.data(), static_cast<std::size_t>(got)));
        if (reason != DropReason::None) {
            // drop destroys the Client, so client and it dangle afterwards and the function has to
            // return at once.
            drop(socket, dropText(reason));
            return;
        }
        if (client.overflowed) {
            drop(socket, QStringLiteral("answers it does not read"));
            return;
        }
    }
    // Judged after the loop has taken what was available, so a packet completed within this call
    // does not start the timer.
    if (!client.connection.midPacket())
        client.stall.stop();
    else if (!client.stall.isActive())
        client.stall.start(); // from the packet's first bytes, not restarted by more
}

void SdkServer::drop(QTcpSocket* socket, const QString& why) {
    if (clients_.count(socket) == 0)
        return;
    // Forgotten before the signals go out, so clientCount() already leaves it out: dropping one of
    // three clients reports 2.
    forget(socket);
    emit clientDropped(why);
    emit clientCountChanged(clientCount());
}

void SdkServer::forget(QTcpSocket* socket) {
    clients_.erase(socket);
    // Must precede abort, whose disconnected signal would otherwise come back to this server.
    // deleteLater follows because the call may come from one of the socket's own signals.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

} // namespace qv71t::openrgb
