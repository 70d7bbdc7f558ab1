// HID backend over the virtual HID transport: every "*.sock" file of a folder
// is one interface (a Unix stream socket that carries whole reports).
//
// Paths look like "vhid#vid_0c45&pid_7903&mi_01&col01#/run/vhid/kbd-command.sock":
// the markers come from the interface's hello line, so the matching rules run
// unchanged. Presence is a stat() of the socket file.
#pragma once

#include "device/hid_backend.h"
#include "platform/vhid/vhid_wire.h"

#include <filesystem>
#include <map>
#include <mutex>

namespace qv71t::platform {

class VhidBackend final : public device::HidBackend {
public:
    explicit VhidBackend(std::filesystem::path folder);

    // A folder that does not exist (yet) lists no interfaces; a folder that
    // cannot be read fails. A folder that another user owns or may write to
    // lists nothing, and sockets of another user are left out: anyone could
    // plant a keyboard there. Sockets are greeted together; one that accepted
    // but sent no usable hello is left out until its file changes.
    std::optional<std::vector<std::string>> enumeratePaths() override;
    std::unique_ptr<device::HidConnection> open(const std::string& path,
                                                const device::OpenMode& mode) override;
    bool isPresent(const std::string& path) override;
    std::unique_ptr<device::HidChangeWatcher> watchChanges() override;
    std::string refusal() const override { return lastProblem(); }

    const std::filesystem::path& folder() const { return folder_; }
    // Why the last listing refused the folder or a socket ("" when it did not).
    // Each new reason is also written once to stderr.
    std::string lastProblem() const;
    // Why `folder` may not be used ("" when it may); `missing` when it does not exist.
    static std::string folderProblem(const std::filesystem::path& folder, bool& missing);

    // The socket file named by a path ("" when the path is not one of ours).
    static std::string socketFileOf(const std::string& path);
    // "vhid#<markers>#<socket file>" from an interface's hello information.
    static std::string pathFor(const vhid::HelloInfo& hello, const std::string& socketFile);

private:
    struct CachedHello {
        std::uint64_t inode = 0;
        std::int64_t changeTime = 0;
        vhid::HelloInfo hello;
        bool silent = false; // accepted but sent no usable hello
    };

    void noteProblem(std::string problem); // caller holds cacheMutex_

    std::filesystem::path folder_;
    // Hello lines of sockets already seen, so that a scan does not reconnect
    // to unchanged sockets every time. Keyed by socket file.
    mutable std::mutex cacheMutex_;
    std::map<std::string, CachedHello> helloCache_;
    std::string problem_;
};

} // namespace qv71t::platform
