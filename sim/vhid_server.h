// Serves a simulated keyboard over the virtual HID transport: one Unix socket
// per interface in a folder ("qv71t-command.sock", "qv71t-notification.sock"),
// each with any number of connections.
//
// Replies go to the connection that wrote the request, or, as the kernel's
// hidraw hands every input report to every reader, to every connection of the
// command interface (delayed replies are held back by their delay);
// notifications go to every connection of the notification interface. An unplug removes the socket
// files and closes every connection; a replug creates the files again. A socket file only appears
// once it accepts connections (it is bound under a temporary name and renamed).
//
// One thread runs all socket I/O; it is started by start() and joined by stop()
// or the destructor, which also remove the socket files.
#pragma once

#include "sim/sim_keyboard.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace qv71t::sim {

// Who receives the reply to an output report.
enum class ReplyDelivery {
    ToWriter, // the connection that wrote the request
    ToAll,    // every connection of the command interface open when it is sent
};

class VhidServer {
public:
    // `name` prefixes the socket file names (several keyboards in one folder).
    VhidServer(SimKeyboard& keyboard, std::filesystem::path folder, std::string name = "qv71t",
               ReplyDelivery delivery = ReplyDelivery::ToWriter);
    ~VhidServer();
    VhidServer(const VhidServer&) = delete;
    VhidServer& operator=(const VhidServer&) = delete;

    // Creates the socket files (when the keyboard is plugged) and starts the
    // I/O thread. False with a message when the folder or a socket cannot be used.
    bool start(std::string* error = nullptr);
    void stop();

    std::filesystem::path commandSocketPath() const;
    std::filesystem::path notificationSocketPath() const;
    // Open host connections of both interfaces (for tests).
    std::size_t connectionCount() const;
    // Waits until plug changes and notifications requested so far are carried
    // out on the I/O thread (socket files created or removed, reports queued).
    void flush();

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace qv71t::sim
