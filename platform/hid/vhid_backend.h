// HID backend over the virtual HID transport: every "*.sock" file of a folder
// is one interface (a Unix stream socket that carries whole reports).
//
// Paths look like "vhid#vid_0c45&pid_7903&mi_01&col01#/run/vhid/kbd-command.sock":
// the markers come from the interface's hello line, so the matching rules run
// unchanged. Presence is a stat() of the socket file.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>

#include "device/hid_backend.h"
#include "platform/vhid/vhid_wire.h"

namespace qv71t::platform {

class VhidBackend final : public device::HidBackend {
public:
    explicit VhidBackend(std::filesystem::path folder);

    // A folder that does not exist (yet) lists no interfaces; a folder that
    // cannot be read fails.
    std::optional<std::vector<std::string>> enumeratePaths() override;
    std::unique_ptr<device::HidConnection> open(const std::string& path, const device::OpenMode& mode) override;
    bool isPresent(const std::string& path) override;
    std::unique_ptr<device::HidChangeWatcher> watchChanges() override;

    const std::filesystem::path& folder() const { return folder_; }

    // The socket file named by a path ("" when the path is not one of ours).
    static std::string socketFileOf(const std::string& path);
    // "vhid#<markers>#<socket file>" from an interface's hello information.
    static std::string pathFor(const vhid::HelloInfo& hello, const std::string& socketFile);

private:
    struct CachedHello {
        std::uint64_t inode = 0;
        std::int64_t changeTime = 0;
        vhid::HelloInfo hello;
    };

    std::filesystem::path folder_;
    // Hello lines of sockets already seen, so that a scan does not reconnect
    // to unchanged sockets every time. Keyed by socket file.
    std::mutex cacheMutex_;
    std::map<std::string, CachedHello> helloCache_;
};

} // namespace qv71t::platform
