// The running configurator, as qv71tctl reaches it on the session bus. While
// it runs, the commands it can carry out go through it: its window shows what
// they change, and the keyboard has one program talking to it.
#pragma once

#include <QDBusConnection>
#include <memory>
#include <optional>
#include <string>

namespace qv71t::cli {

class ConfiguratorLink {
public:
    virtual ~ConfiguratorLink() = default;

    // How a call ended: `errorName` is empty on success, else the bus error's
    // name ("org.qv71t.Keyboard1.Error.NotConnected", ...) with its message.
    struct Answer {
        std::string errorName;
        std::string message;
        [[nodiscard]] bool ok() const { return errorName.empty(); }
    };

    // Makes `profile` (0-2) the keyboard's active one.
    virtual Answer setActiveProfile(int profile) = 0;
    // The keyboard's active profile as the configurator knows it (-1 unknown),
    // or nothing with the reason in `answer` (no keyboard connected, ...).
    virtual std::optional<int> activeProfile(Answer& answer) = 0;
};

// The configurator on `bus` (the user's session bus), or nullptr when it does
// not run there (no bus, or nobody holds its name).
std::unique_ptr<ConfiguratorLink> findRunningConfigurator(QDBusConnection bus);

} // namespace qv71t::cli
