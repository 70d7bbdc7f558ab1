/*
 * Connects a simulated keyboard to a vhid::DeviceServer. Reports written by a connection go into
 * the keyboard, and its replies, notifications and plug changes go out through the server. The
 * position of each interface in the spec list, fixed in the constructor, routes both directions.
 * start() registers the keyboard listeners and then starts the server; stop() undoes this in the
 * reverse sense, listeners first. The public class only forwards to Impl.
 */
#include "sim/vhid_server.h"

#include "platform/vhid/vhid_device_server.h"
#include "sim/sim_interfaces.h"

namespace qv71t::sim {

namespace vhid = platform::vhid;

class VhidServer::Impl {
public:
    Impl(SimKeyboard& keyboard, std::filesystem::path folder, const std::string& name,
         ReplyDelivery delivery)
        : keyboard_(keyboard), delivery_(delivery) {
        std::vector<vhid::InterfaceSpec> specs;
        if (keyboard.hasCommandInterface()) {
            // The index is the place in specs, and the server uses the same number in its
            // callback. With both interfaces the command is 0 and the notification 1; with
            // notifications alone that one is 0, so neither number may be hard-coded.
            commandIndex_ = specs.size();
            specs.push_back({name + "-command.sock", helloInfo(keyboard, SimInterface::Command)});
        }
        if (keyboard.hasNotificationInterface()) {
            notificationIndex_ = specs.size();
            specs.push_back(
                {name + "-notification.sock", helloInfo(keyboard, SimInterface::Notification)});
        }
        // The callback keeps a plain this, so Impl must stay at one address for as long as the
        // server can deliver reports.
        server_ = std::make_unique<vhid::DeviceServer>(
            std::move(folder), std::move(specs),
            [this](std::size_t index, vhid::ConnectionId from, std::vector<std::uint8_t> report) {
                onFrame(index, from, report);
            });
    }

    ~Impl() { stop(); }

    bool start(std::string* error) {
        // Listeners first, so that a plug change during start is not lost.
        plugListener_ =
            keyboard_.addPlugListener([this](bool plugged) { server_->setPresent(plugged); });
        notificationListener_ =
            keyboard_.addNotificationListener([this](std::span<const std::uint8_t> report) {
                if (notificationIndex_) {
                    server_->broadcast(*notificationIndex_, {report.begin(), report.end()});
                }
            });
        if (!server_->start(keyboard_.isPlugged(), error)) {
            // A failed start leaves no listener behind, so the keyboard no longer calls into this
            // object.
            removeListeners();
            return false;
        }
        return true;
    }

    void stop() {
        removeListeners(); // after this no listener posts to the server
        server_->stop();
    }

    vhid::DeviceServer& server() { return *server_; }
    std::optional<std::size_t> commandIndex() const { return commandIndex_; }
    std::optional<std::size_t> notificationIndex() const { return notificationIndex_; }

private:
    void onFrame(std::size_t index, vhid::ConnectionId from,
                 const std::vector<std::uint8_t>& report) {
        // An empty commandIndex_ compares unequal to every index, so a keyboard without a command
        // interface also returns here.
        if (index != commandIndex_) {
            return; // the consumer collection has no output report
        }
        const SimReply reply = keyboard_.handleOutputReport(report);
        if (reply.report) {
            const std::span<const std::uint8_t> bytes = reply.bytes();
            if (delivery_ == ReplyDelivery::ToAll) {
                server_->broadcast(index, {bytes.begin(), bytes.end()}, reply.delay);
            } else {
                server_->sendTo(from, {bytes.begin(), bytes.end()}, reply.delay);
            }
        }
    }

    void removeListeners() {
        // Zero means not registered. Clearing the id makes a second call do nothing, which happens
        // when stop() is followed by the destructor.
        if (plugListener_ != 0) {
            keyboard_.removeListener(plugListener_);
            plugListener_ = 0;
        }
        if (notificationListener_ != 0) {
            keyboard_.removeListener(notificationListener_);
            notificationListener_ = 0;
        }
    }

    SimKeyboard& keyboard_;
    const ReplyDelivery delivery_;
    std::optional<std::size_t> commandIndex_;
    std::optional<std::size_t> notificationIndex_;
    std::unique_ptr<vhid::DeviceServer> server_;
    int plugListener_ = 0;
    int notificationListener_ = 0;
};

VhidServer::VhidServer(SimKeyboard& keyboard, std::filesystem::path folder, std::string name,
                       ReplyDelivery delivery)
    : impl_(std::make_unique<Impl>(keyboard, std::move(folder), name, delivery)) {}

VhidServer::~VhidServer() = default;

bool VhidServer::start(std::string* error) {
    return impl_->start(error);
}

void VhidServer::stop() {
    impl_->stop();
}

std::filesystem::path VhidServer::commandSocketPath() const {
    // Without a command interface there is no index to ask the server about, and the caller gets
    // an empty path.
    const auto index = impl_->commandIndex();
    return index ? impl_->server().socketPath(*index) : std::filesystem::path{};
}

std::filesystem::path VhidServer::notificationSocketPath() const {
    const auto index = impl_->notificationIndex();
    return index ? impl_->server().socketPath(*index) : std::filesystem::path{};
}

std::size_t VhidServer::connectionCount() const {
    return impl_->server().connectionCount();
}

void VhidServer::flush() {
    impl_->server().flush();
}

} // namespace qv71t::sim
