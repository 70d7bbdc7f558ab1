/*
 * Carries one short request from a second copy of the program to the running one over a local
 * socket. The server side works by signals: it accepts a client, waits for a full line, emits the
 * request and then answers. The client side uses blocking waits, so it needs no running event
 * loop.
 */
#include "app/instance_channel.h"

#include "app/app_log.h"

#include <QDir>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

namespace qv71t::app {
namespace {

// Both valid requests are 5 bytes long with their newline, so this leaves room to spare while
// limiting what a client may send without ending its line.
constexpr qint64 kMaxLineBytes = 16;
// A client that connects and says nothing is dropped after this long.
constexpr int kClientSilenceMs = 2000;
const QByteArray kAnswer("done\n");

} // namespace

QByteArray requestLine(InstanceRequest request) {
    return request == InstanceRequest::Open ? QByteArray("open\n") : QByteArray("kill\n");
}

// The match is exact, newline and letter case included: "Open\n" and "open\r\n" both yield
// nothing.
std::optional<InstanceRequest> parseRequestLine(const QByteArray& line) {
    if (line == "open\n") {
        return InstanceRequest::Open;
    }
    if (line == "kill\n") {
        return InstanceRequest::Kill;
    }
    return std::nullopt;
}

QString instanceRuntimeDir() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QString instanceLockPath(const QString& runtimeDir) {
    return QDir(runtimeDir).filePath(QString::fromLatin1(kInstanceName) + QStringLiteral(".lock"));
}

QString instanceSocketPath(const QString& runtimeDir) {
    return QDir(runtimeDir).filePath(QString::fromLatin1(kInstanceName) + QStringLiteral(".sock"));
}

InstanceServer::InstanceServer(QObject* parent) : QObject(parent) {
    // The runtime folder is private to the user already; the option keeps
    // the socket itself closed to others as well.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &InstanceServer::acceptConnections);
}

InstanceServer::~InstanceServer() = default;

bool InstanceServer::listen(const QString& socketPath) {
    // A leftover socket file would make listen fail because the address is in use. The removal
    // does not ask whether a copy still listens there, hence the need for the lock.
    QLocalServer::removeServer(socketPath);
    if (!server_.listen(socketPath)) {
        qCWarning(lcApp) << "cannot listen at" << socketPath << server_.errorString();
        return false;
    }
    qCInfo(lcApp) << "instance: listening";
    return true;
}

void InstanceServer::close() {
    server_.close();
}

void InstanceServer::acceptConnections() {
    // Several clients may be waiting by the time the signal is handled, so the loop takes them
    // all.
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // The socket is the timer's context, so the timer lapses if the socket is deleted first.
        QTimer::singleShot(kClientSilenceMs, socket, [socket] { socket->disconnectFromServer(); });
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A request can arrive in pieces: "op" waits for the next signal, but 17 bytes without
            // a newline end the connection.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > kMaxLineBytes) {
                    socket->disconnectFromServer();
                }
                return;
            }
            const std::optional<InstanceRequest> request =
                parseRequestLine(socket->readLine(kMaxLineBytes + 1));
            if (!request) {
                qCWarning(lcApp) << "instance: ignored a malformed request";
                socket->disconnectFromServer();
                return;
            }
            qCInfo(lcApp) << "instance: received"
                          << (*request == InstanceRequest::Open ? "open" : "kill");
            // The slots run inside the emit, and if they process events the client's socket may be
            // deleted meanwhile. The guard is then null and no answer is written.
            QPointer<QLocalSocket> guard(socket);
            emit requestReceived(*request);
            if (guard) {
                guard->write(kAnswer);
                guard->flush();
                guard->disconnectFromServer();
            }
        });
    }
}

bool sendToRunningInstance(const QString& socketPath, InstanceRequest request, int connectTimeoutMs,
                           int answerTimeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(connectTimeoutMs)) {
        return false;
    }
    socket.write(requestLine(request));
    socket.flush();
    socket.waitForBytesWritten(connectTimeoutMs);
    // The running copy has the request; its answer only says it is done.
    while (!socket.canReadLine() && socket.waitForReadyRead(answerTimeoutMs)) {
    }
    return true;
}

} // namespace qv71t::app
