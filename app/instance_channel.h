// The channel by which a second copy of the program hands "open" or "kill" to
// the running one: a local socket in the user's private runtime folder, open
// to the same user only. One request per connection: the client writes
// "open\n" or "kill\n"; the running copy handles it and answers "done\n".
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <optional>

namespace qv71t::app {

inline constexpr char kInstanceName[] = "PL62J09B-QV71T";

enum class InstanceRequest { Open, Kill };

QByteArray requestLine(InstanceRequest request);
// The request of one received line, or nothing for anything else.
std::optional<InstanceRequest> parseRequestLine(const QByteArray& line);

// The user's private runtime folder (XDG_RUNTIME_DIR, or Qt's per-user
// fallback), where the instance lock and the socket live.
QString instanceRuntimeDir();
QString instanceLockPath(const QString& runtimeDir);
QString instanceSocketPath(const QString& runtimeDir);

class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    // Listens at `socketPath`, replacing a socket left by a copy that ended
    // without cleaning up. Call only while holding the instance lock.
    bool listen(const QString& socketPath);
    void close();
    [[nodiscard]] bool isListening() const { return server_.isListening(); }

signals:
    // Emitted on the user-interface thread; the answer goes back to the
    // sender once the connected slots have returned.
    void requestReceived(qv71t::app::InstanceRequest request);

private:
    void acceptConnections();

    QLocalServer server_;
};

// Hands `request` to the running copy listening at `socketPath`. Returns true
// when a running copy took it (whether or not it answered in time), false when
// none could be reached within `connectTimeoutMs`.
bool sendToRunningInstance(const QString& socketPath, InstanceRequest request,
                           int connectTimeoutMs = 1000, int answerTimeoutMs = 10000);

} // namespace qv71t::app
