/*
 * Reaches the running configurator over D-Bus. findRunningConfigurator hands out a link only when
 * the service name is registered on the bus; the link then turns each request into a blocking
 * call. Replies go through answerOf, which leaves the Answer empty on success and otherwise copies
 * the bus error into it.
 */
#include "cli/configurator_link.h"

#include "bus/keyboard_bus_state.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

namespace qv71t::cli {

namespace {

// A switch waits for the keyboard, which may first wait for another program's turn.
constexpr int kCallTimeoutMs = 30000;

class BusConfiguratorLink final : public ConfiguratorLink {
public:
    explicit BusConfiguratorLink(QDBusConnection connection) : connection_(std::move(connection)) {}

    Answer setActiveProfile(int profile) override {
        QDBusMessage call =
            method(QString::fromLatin1(bus::kInterfaceName), QStringLiteral("SetActiveProfile"));
        call << profile;
        return answerOf(connection_.call(call, QDBus::Block, kCallTimeoutMs));
    }

    // Asks for "Connected" first, so that a missing keyboard is reported as an error of its own
    // and not as a profile number. Each property call overwrites `answer`. The two calls have
    // separate timeouts, so this can block for up to 60 seconds.
    std::optional<int> activeProfile(Answer& answer) override {
        const std::optional<QVariant> connected = property(QStringLiteral("Connected"), answer);
        if (!connected)
            return std::nullopt;
        if (!connected->toBool()) {
            // Made up locally in the form of a bus error, so the caller handles it like one that
            // came from the bus.
            answer = {std::string(bus::kInterfaceName) + ".Error.NotConnected",
                      "no keyboard is connected"};
            return std::nullopt;
        }
        const std::optional<QVariant> active = property(QStringLiteral("ActiveProfile"), answer);
        if (!active)
            return std::nullopt;
        return active->toInt();
    }

private:
    QDBusMessage method(const QString& interface, const QString& name) const {
        return QDBusMessage::createMethodCall(QString::fromLatin1(bus::kServiceName),
                                              QString::fromLatin1(bus::kObjectPath), interface,
                                              name);
    }

    std::optional<QVariant> property(const QString& name, Answer& answer) {
        QDBusMessage call =
            method(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << QString::fromLatin1(bus::kInterfaceName) << name;
        const QDBusMessage reply = connection_.call(call, QDBus::Block, kCallTimeoutMs);
        answer = answerOf(reply);
        if (!answer.ok() || reply.arguments().isEmpty())
            return std::nullopt;
        // Properties.Get returns its value wrapped in a D-Bus variant, which has to be unwrapped
        // before toBool or toInt can work on it.
        return reply.arguments().first().value<QDBusVariant>().variant();
    }

    static Answer answerOf(const QDBusMessage& reply) {
        // Qt also reports a timeout or a lost connection as an error message, so those end up here
        // too.
        if (reply.type() == QDBusMessage::ErrorMessage)
            return {reply.errorName().toStdString(), reply.errorMessage().toStdString()};
        return {};
    }

    QDBusConnection connection_;
};

} // namespace

std::unique_ptr<ConfiguratorLink> findRunningConfigurator(QDBusConnection bus) {
    if (!bus.isConnected() || bus.interface() == nullptr)
        return nullptr;
    // If the query itself fails, value() is a default-constructed false, and the configurator
    // counts as not running.
    if (!bus.interface()->isServiceRegistered(QString::fromLatin1(bus::kServiceName)).value())
        return nullptr;
    return std::make_unique<BusConfiguratorLink>(bus);
}

} // namespace qv71t::cli
