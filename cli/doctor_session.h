// Which kind of session runs the doctor. udev's "uaccess" tag gives the
// keyboard to the user of the active local session at a seat (logind); an SSH
// login, a service, a container or a system without logind gets nothing from
// it and needs a rule that gives the keyboard to a group instead.
#pragma once

#include "common/text_lookup.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace qv71t::cli {

enum class SessionKind {
    LocalSeat,    // the active session at a seat: the uaccess tag applies
    InactiveSeat, // at a seat, but another session is in front
    Remote,       // an SSH login (logind's Remote, or the SSH variables)
    NoSeat,       // a logind session without a seat (su, cron, a user service)
    NoSession,    // no logind session at all (a system service, a plain process)
    Container,    // inside a container: the host's udev decides
    NoLogind,     // no logind on this system: nothing hands out seat access
};

struct SessionFacts {
    std::string id;         // logind session id; empty when none was found
    std::string seat;       // "seat0"; empty for a session without a seat
    std::string type;       // "x11", "wayland", "tty", ...
    std::string remoteHost; // where a remote session comes from, when logind knows
    bool remote = false;
    bool active = true;
    bool sshVariables = false; // SSH_CONNECTION or SSH_TTY set
    std::string container;     // the container manager's name when inside one
    bool logindRunning = true;
};

using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// The facts of this process's session, read below `root` ("/" on the system,
// a stand-in folder in tests): run/systemd/sessions/<id> (the id from
// XDG_SESSION_ID, else from proc/self/cgroup), run/systemd/seats, and the
// container markers; plus the SSH and container variables of `environment`.
SessionFacts readSessionFacts(const std::filesystem::path& root,
                              const EnvironmentLookup& environment);

SessionKind sessionKind(const SessionFacts& facts);
// The kind's name in `doctor --json`: "local-seat", "remote", ...
const char* sessionKindName(SessionKind kind);
// One line for the explanation: what this session is and whether the tag
// applies, in the language of `texts` (English without one).
std::string describeSession(const SessionFacts& facts, const TextLookup& texts = {});

} // namespace qv71t::cli
