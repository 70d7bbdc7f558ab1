// The server on real loopback sockets: hostile clients lose their connection
// and change nothing while a good client keeps working.
#include "openrgb/sdk_protocol.h"
#include "openrgb/sdk_server.h"
#include "tests/openrgb/recording_target.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <memory>

namespace qv71t::openrgb {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs the event loop until `done` holds; the limit only turns a hang into a failure.
template <typename Condition> bool spinUntil(Condition done) {
    QElapsedTimer safety;
    safety.start();
    // The condition is tested before events are processed, so one that already holds returns at
    // once. Sockets on this thread make progress while events run, which is why the tests wait
    // here and not in a plain sleep.
    while (!done()) {
        if (safety.elapsed() > 30000)
            return false;
        // The 10 ms bound the time spent on pending events, so a steady flow of them can't keep
        // the loop from testing the condition and the limit.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

class Client {
public:
    explicit Client(quint16 port,
                    const QHostAddress& host = QHostAddress(QHostAddress::LocalHost)) {
        socket_.connectToHost(host, port);
        // A refused connection ends the wait just as an accepted one does. The constructor fails
        // the test on a timeout alone, so a caller to whom it matters has to ask connected().
        EXPECT_TRUE(spinUntil([this] {
            return socket_.state() == QAbstractSocket::ConnectedState ||
                   socket_.state() == QAbstractSocket::UnconnectedState;
        }));
    }
    void send(const Bytes& bytes) {
        socket_.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<qint64>(bytes.size()));
        // Pushes out what the socket takes right away, without waiting for the next run of the
        // event loop.
        socket_.flush();
    }
    // Packet 0 and its answer: the server is there for this client.
    std::optional<std::uint32_t> controllerCount() {
        send(serialisePacket(0, PACKET_CONTROLLER_COUNT, {}));
        // The answer is 16 header bytes and a 4-byte count. The wait also ends when the server
        // closes the connection; otherwise a dropped client would sit out the full 30 seconds.
        if (!spinUntil([this] { return socket_.bytesAvailable() >= 20 || !connected(); }) ||
            !connected())
            return std::nullopt;
        const QByteArray answer = socket_.read(20);
        ByteReader in(std::span(reinterpret_cast<const std::uint8_t*>(answer.data()), 20));
        std::uint32_t count = 0;
        // The header is skipped unchecked, so the next 20 bytes have to be this answer. An unread
        // packet in front of it would be taken for the count.
        if (!in.skip(16) || !in.readU32(count))
            return std::nullopt;
        return count;
    }
    bool connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
    bool waitForClose() {
        return spinUntil([this] { return socket_.state() == QAbstractSocket::UnconnectedState; });
    }

private:
    QTcpSocket socket_;
};

struct Rig {
    explicit Rig(SdkServerLimits limits = {}) : server(target, limits) {
        // Port 0 lets the system pick a free port, so tests don't collide with each other or with
        // a running server. The port to connect to is then server.port().
        EXPECT_TRUE(server.listen(0)) << server.errorText().toStdString();
    }
    // The server works on this target, so the target is declared first: it is built before the
    // server and destroyed after it.
    test::RecordingTarget target;
    SdkServer server;
};

Bytes oversizedHeader() {
    // The id bytes 0x1A, 0x04 are 0x041A, or 1050, and the size is 0xFFFFFFFF. Apart from the
    // size, the header is well formed.
    return {'O', 'R', 'G', 'B', 0, 0, 0, 0, 0x1A, 0x04, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
}

TEST(SdkServer, HostileClientsLoseTheirConnectionWhileAGoodOneKeepsWorking) {
    SdkServerLimits limits;
    limits.stallMs = 200; // how long a packet may stay unfinished
    Rig rig(limits);
    Client good(rig.server.port());
    ASSERT_EQ(good.controllerCount(), std::optional<std::uint32_t>(1));

    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The full packet would be 16 + 434 = 450 bytes. The 40 kept are the header and 24 payload
    // bytes, a valid beginning that can't be refused for its content.
    Bytes halfPacket = serialisePacket(0, PACKET_UPDATE_LEDS, Bytes(434, 0));
    halfPacket.resize(40); // stops in the middle
    // The first two cases are refused for what their header says. The last two are correct as far
    // as they go, so the stall limit is what has to close them.
    const Case cases[] = {
        {"garbage", Bytes(300, 0xA5)},
        {"a 4 GiB size field", oversizedHeader()},
        {"a client that stops mid-packet", halfPacket},
        {"a client that stops mid-header", Bytes{'O', 'R', 'G'}},
    };
    for (const Case& c : cases) {
        Client hostile(rig.server.port());
        ASSERT_TRUE(hostile.connected()) << c.what;
        hostile.send(c.bytes);
        EXPECT_TRUE(hostile.waitForClose()) << c.what;
        // The good client has been idle for longer than stallMs after a stalled case and is still
        // served. The limit counts for an unfinished packet, not for silence between packets.
        EXPECT_EQ(good.controllerCount(), std::optional<std::uint32_t>(1)) << c.what;
    }
    EXPECT_EQ(rig.target.frames, 0);
    EXPECT_TRUE(rig.target.calls.empty());
    // Closing is handled in the event loop, so the count may lag behind what the client saw.
    EXPECT_TRUE(spinUntil([&rig] { return rig.server.clientCount() == 1; }));
}

TEST(SdkServer, AClientThatDoesNotReadItsAnswersIsDroppedNotWaitedFor) {
    SdkServerLimits limits;
    limits.maxUnsentBytes = 64 * 1024;
    Rig rig(limits);
    Client good(rig.server.port());
    QTcpSocket slow;
    slow.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    slow.setReadBufferSize(4096); // and Qt stops taking more from the kernel
    slow.connectToHost(QStringLiteral("127.0.0.1"), rig.server.port());
    ASSERT_TRUE(spinUntil([&] { return slow.state() == QAbstractSocket::ConnectedState; }));
    // The spy has to be in place before the first request, or an early drop would go unnoticed.
    QSignalSpy dropped(&rig.server, &SdkServer::clientDropped);
    // Each request asks for the whole controller (some kilobytes); none is read.
    const Bytes request = serialisePacket(0, PACKET_CONTROLLER_DATA, Bytes{5, 0, 0, 0});
    // Requests are written in batches, with events processed on every 50th round, so answers pile
    // up against the 64 KiB limit. 4000 is an upper bound; the loop stops at the first drop.
    for (int sent = 0; sent < 4000 && dropped.isEmpty(); ++sent) {
        slow.write(reinterpret_cast<const char*>(request.data()),
                   static_cast<qint64>(request.size()));
        if (sent % 50 == 0)
            QCoreApplication::processEvents();
    }
    // The drop may still be waiting in the event loop when the writing ends.
    ASSERT_TRUE(spinUntil([&] { return !dropped.isEmpty(); }));
    EXPECT_EQ(dropped.first().at(0).toString(), QStringLiteral("answers it does not read"));
    EXPECT_TRUE(spinUntil([&] { return rig.server.clientCount() == 1; }));
    EXPECT_EQ(good.controllerCount(), std::optional<std::uint32_t>(1));
}

TEST(SdkServer, BoundsTheNumberOfClients) {
    SdkServerLimits limits;
    limits.maxClients = 4;
    Rig rig(limits);
    Client good(rig.server.port());
    ASSERT_EQ(good.controllerCount(), std::optional<std::uint32_t>(1));
    std::vector<std::unique_ptr<Client>> idle;
    // Clients are held by pointer because a QTcpSocket can be neither copied nor moved. A client
    // over the limit may connect first and be closed afterwards, so the tally below waits for the
    // count to settle: the good client takes one of four places, three of the 20 stay and 17 are
    // closed.
    for (int i = 0; i < 20; ++i)
        idle.push_back(std::make_unique<Client>(rig.server.port()));
    EXPECT_TRUE(spinUntil([&] {
        return std::count_if(idle.begin(), idle.end(),
                             [](const auto& c) { return c->connected(); }) == limits.maxClients - 1;
    })) << "the clients beyond the limit are closed";
    EXPECT_EQ(rig.server.clientCount(), limits.maxClients);
    EXPECT_EQ(good.controllerCount(), std::optional<std::uint32_t>(1));
    // A place that frees up takes a new client again.
    idle.clear();
    // The freed places have to be seen by the server before the next client arrives, or that
    // client could still be counted as one too many.
    EXPECT_TRUE(spinUntil([&rig] { return rig.server.clientCount() == 1; }));
    Client late(rig.server.port());
    EXPECT_EQ(late.controllerCount(), std::optional<std::uint32_t>(1));
}

TEST(SdkServer, SaysWhyWhenThePortIsTaken) {
    Rig first;
    test::RecordingTarget target;
    SdkServer second(target);
    EXPECT_FALSE(second.listen(first.server.port()));
    EXPECT_FALSE(second.isListening());
    EXPECT_FALSE(second.errorText().isEmpty());
    // The failed attempt must not disturb the server that holds the port.
    Client client(first.server.port());
    EXPECT_EQ(client.controllerCount(), std::optional<std::uint32_t>(1));
}

TEST(SdkServer, TellsItsClientsWhenTheKeyboardComesAndGoes) {
    Rig rig;
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), rig.server.port());
    ASSERT_TRUE(spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
    // A client that has agreed on no version is treated as version 0 and is not told of list
    // changes, so the handshake has to come first.
    const Bytes hello = serialisePacket(0, PACKET_PROTOCOL_VERSION, Bytes{5, 0, 0, 0});
    socket.write(reinterpret_cast<const char*>(hello.data()), static_cast<qint64>(hello.size()));
    ASSERT_TRUE(spinUntil([&] { return socket.bytesAvailable() >= 20; }));
    // Takes the 20-byte version answer out of the way, so the next bytes to arrive are the notice.
    socket.read(20);
    // The flag is changed before the call, so a client that reacts to the notice already finds the
    // new list.
    rig.target.keyboardThere = false;
    rig.server.deviceListChanged();
    ASSERT_TRUE(spinUntil([&] { return socket.bytesAvailable() >= 16; }));
    const QByteArray packet = socket.read(16);
    ByteReader in(std::span(reinterpret_cast<const std::uint8_t*>(packet.data()), 16));
    std::uint32_t device = 0, id = 0, size = 0;
    ASSERT_TRUE(in.skip(4) && in.readU32(device) && in.readU32(id) && in.readU32(size));
    EXPECT_EQ(id, static_cast<std::uint32_t>(PACKET_DEVICE_LIST_UPDATED));
    EXPECT_EQ(size, 0u);
}

TEST(SdkServer, AnswersOnBothLoopbackAddresses) {
    Rig rig;
    Client ipv4(rig.server.port());
    EXPECT_EQ(ipv4.controllerCount(), std::optional<std::uint32_t>(1));
    // Binding to the IPv6 loopback shows whether this machine has one. If not, the test is skipped
    // at this point, after the IPv4 half has been checked.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHostIPv6, 0))
        GTEST_SKIP() << "this machine has no IPv6 loopback";
    Client ipv6(rig.server.port(), QHostAddress(QHostAddress::LocalHostIPv6));
    EXPECT_EQ(ipv6.controllerCount(), std::optional<std::uint32_t>(1));
}

TEST(SdkServer, ListensOnLoopbackOnly) {
    Rig rig;
    QHostAddress outside;
    // Takes the first IPv4 address that is not loopback. If there is none, outside stays null and
    // the test is skipped, since it could prove nothing.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol) {
            outside = address;
            break;
        }
    }
    if (outside.isNull())
        GTEST_SKIP() << "this machine has no address besides loopback";
    QTcpSocket socket;
    socket.connectToHost(outside, rig.server.port());
    // Waits for either outcome, so a wrongly accepted connection shows up in the check below and
    // not as a timeout.
    ASSERT_TRUE(spinUntil([&] {
        return socket.state() == QAbstractSocket::ConnectedState ||
               socket.state() == QAbstractSocket::UnconnectedState;
    }));
    EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState) << outside.toString().toStdString();
    EXPECT_EQ(rig.server.clientCount(), 0);
}

} // namespace
} // namespace qv71t::openrgb
