// "Serve lighting to OpenRGB clients": the entry in both menus, the setting
// it keeps, a taken port, and the clients hearing the keyboard come and go.
#include "common/text_keys.h"
#include "openrgb/sdk_protocol.h"
#include "settings/openrgb_settings.h"
#include "settings/settings_store.h"
#include "tests/ui_main/main_window_rig.h"
#include "ui/main/lighting_part.h"
#include "ui/main/lighting_queue.h"
#include "ui/main/openrgb_part.h"
#include "ui/main/side_functions.h"
#include "ui/main/side_functions_part.h"
#include "ui/main/tray_icon.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>

namespace qv71t::ui::test {
namespace {

// A port nobody listens on now.
quint16 freePort() {
    QTcpServer probe;
    // Port 0 lets the system choose a free port. The probe closes when the function returns, which
    // releases the port for the server under test.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Searches by object name because the caption follows the language. Returns null when the menu has
// no such entry.
QAction* entryIn(QMenu& menu) {
    for (QAction* action : menu.actions())
        if (action->objectName() == QLatin1String("MENU_OPENRGB"))
            return action;
    return nullptr;
}

struct OpenRgbRig {
    explicit OpenRgbRig(std::optional<bool> enabled = std::nullopt, quint16 port = freePort()) {
        settings::SettingsStore& appKey = rig.shell->appKey();
        // The part is already constructed here, as members are built before this body runs. The
        // port and the switch still take effect, because the server starts in the processEvents()
        // below.
        appKey.setNumber(u"OpenRGB", u"port", port);
        // Without a value the setting is left unwritten, which lets a test see the default.
        if (enabled)
            settings::writeOpenRgbEnabled(appKey, *enabled);
        rig.window().addPart(lighting); // reads the lighting at every sync
        rig.window().addPart(side);
        part.addToTray(rig.configurator->tray());
        rig.window().addPart(part);
        QCoreApplication::processEvents(); // the start waits for the event loop
    }
    // The window goes before the parts it calls.
    ~OpenRgbRig() { rig.configurator.reset(); }
    // Declared first because the members below are initialised from it. It would therefore be
    // destroyed last, which is why the destructor resets the configurator by hand.
    MainWindowRig rig;
    LightingPart lighting;
    SideFunctionsPart side{rig.shell->paths()};
    int refreshes = 0;
    OpenRgbPart part{rig.window().texts(), rig.shell->appKey(), [this](int) { ++refreshes; }};
};

TEST(OpenRgbEntry, BothMenusShowItAndItTurnsTheServerOnAndOffAndKeepsTheChoice) {
    OpenRgbRig r;
    QAction* inTray = entryIn(r.rig.configurator->tray().menu());
    ASSERT_NE(inTray, nullptr);
    ASSERT_NE(r.side.functions(), nullptr);
    // Compares the pointers: with one shared action the check mark in the two menus cannot differ.
    EXPECT_EQ(entryIn(r.side.functions()->menu()), inTray) << "one entry, one check mark";
    EXPECT_EQ(inTray->text(), QStringLiteral("Serve lighting to OpenRGB clients"));
    EXPECT_EQ(inTray->text(), r.rig.window().texts().text(text_key::MENU_OPENRGB));
    EXPECT_FALSE(inTray->isChecked()) << "off by default";
    EXPECT_FALSE(r.part.server()->isListening());

    inTray->trigger();
    EXPECT_TRUE(inTray->isChecked());
    ASSERT_TRUE(r.part.server()->isListening());
    // Read back from the store and not from the part, which proves that the choice was written
    // down.
    EXPECT_TRUE(settings::readOpenRgbSettings(r.rig.shell->appKey()).enabled);
    QTcpSocket client;
    client.connectToHost(QStringLiteral("127.0.0.1"), r.part.server()->port());
    EXPECT_TRUE(client.waitForConnected(5000));

    inTray->trigger();
    EXPECT_FALSE(inTray->isChecked());
    EXPECT_FALSE(r.part.server()->isListening());
    EXPECT_FALSE(settings::readOpenRgbSettings(r.rig.shell->appKey()).enabled);
}

TEST(OpenRgbEntry, ATakenPortIsSaidAndTheProgramGoesOnWithoutTheServer) {
    QTcpServer other; // OpenRGB's own server, say
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, 0));
    // The setting says on and the port is held by `other`, which stays alive throughout, so the
    // start inside this constructor has to fail.
    OpenRgbRig r(true, other.serverPort());
    EXPECT_TRUE(r.rig.prompt.informed(std::string(text_key::OPENRGB_PORT_TAKEN)));
    EXPECT_FALSE(r.part.server()->isListening());
    EXPECT_FALSE(r.part.action().isChecked());
    r.rig.startAndWaitForSync();
    EXPECT_TRUE(r.rig.window().isConnected()) << "the window works on";
}

// Reads one packet header from `socket`: its packet id.
std::optional<std::uint32_t> nextPacketId(QTcpSocket& socket) {
    QElapsedTimer safety;
    safety.start();
    while (socket.bytesAvailable() < 16 && safety.elapsed() < 20000)
        QTest::qWait(5);
    if (socket.bytesAvailable() < 16)
        return std::nullopt;
    const QByteArray header = socket.read(16);
    openrgb::PacketHeader parsed;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(header.data());
    if (openrgb::parseHeader(std::span<const std::uint8_t, 16>(bytes, 16), parsed) !=
        openrgb::HeaderError::None)
        return std::nullopt;
    // Takes the payload off the socket too, so that the next call begins at a header. A payload of
    // 4 bytes makes 20 bytes read in all.
    socket.read(parsed.payloadSize);
    return parsed.packetId;
}

TEST(OpenRgbEntry, ClientsHearTheKeyboardGoAndComeBack) {
    OpenRgbRig r(true);
    ASSERT_TRUE(r.part.server()->isListening());
    QSignalSpy read(&r.rig.window().lightingQueue(), &LightingQueue::lightingRead);
    r.rig.startAndWaitForSync();
    // wait() notices just the signals that come after it is called. The lighting may have been
    // read during the sync already, so the count is looked at first.
    ASSERT_TRUE(read.count() > 0 || read.wait(20000));
    ASSERT_TRUE(r.part.target()->present());

    QTcpSocket client;
    client.connectToHost(QStringLiteral("127.0.0.1"), r.part.server()->port());
    ASSERT_TRUE(client.waitForConnected(5000));
    // The payload is the number 5 as four bytes, lowest first: the protocol version the client
    // offers. The server answers with the same packet id, and reading that answer leaves the
    // stream clear for the notices below.
    const std::vector<std::uint8_t> hello = openrgb::serialisePacket(
        0, openrgb::PACKET_PROTOCOL_VERSION, std::vector<std::uint8_t>{5, 0, 0, 0});
    client.write(reinterpret_cast<const char*>(hello.data()), static_cast<qint64>(hello.size()));
    ASSERT_EQ(nextPacketId(client), std::optional<std::uint32_t>(openrgb::PACKET_PROTOCOL_VERSION));

    r.rig.keyboard.unplug();
    // Waiting for the packet also runs the event loop in which the program notices the unplugging,
    // so present() is checked afterwards.
    EXPECT_EQ(nextPacketId(client),
              std::optional<std::uint32_t>(openrgb::PACKET_DEVICE_LIST_UPDATED));
    EXPECT_FALSE(r.part.target()->present());
    r.rig.keyboard.replug();
    EXPECT_EQ(nextPacketId(client),
              std::optional<std::uint32_t>(openrgb::PACKET_DEVICE_LIST_UPDATED));
    EXPECT_TRUE(r.part.target()->present());
}

} // namespace
} // namespace qv71t::ui::test
