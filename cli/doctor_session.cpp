/*
 * Gathers the facts about the session this process runs in and sorts them into one kind, which
 * decides whether the seat rule can help. readSessionFacts collects from the environment and from
 * files below the root, leaving defaults where something cannot be read; sessionKind then weighs
 * the facts in a fixed order. describeSession words the result, and sessionKindName gives its
 * fixed name for data output.
 */
#include "cli/doctor_session.h"

#include "cli/doctor_phrases.h"
#include "platform/file_read.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>

namespace qv71t::cli {
namespace {

// logind's session files and /proc/self/cgroup are a few hundred bytes.
constexpr std::uint64_t kMaxFactFileBytes = 64 * 1024;

// An unreadable file gives nullopt, which callers treat as a missing fact and not as an error.
std::optional<std::string> readSmallFile(const std::filesystem::path& path) {
    const platform::FileBytes file = platform::readFileBytes(path, kMaxFactFileBytes);
    if (!file.ok()) {
        return std::nullopt;
    }
    return std::string(file.bytes.begin(), file.bytes.end());
}

// KEY=value lines, as logind writes its session files.
std::map<std::string, std::string> keyValues(const std::string& text) {
    std::map<std::string, std::string> values;
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        // Splits at the first equals sign, so a value may contain more of them.
        const auto equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos) {
            continue;
        }
        // A repeated key keeps its last value.
        values[std::string(line.substr(0, equals))] = std::string(line.substr(equals + 1));
    }
    return values;
}

// A session id names a file: letters and digits only, nothing that leaves the folder.
bool plausibleSessionId(const std::string& id) {
    // The size limit and the letters-and-digits test rule out "/" and "..", so the id can be
    // appended to the sessions folder as a plain file name.
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0;
    });
}

// "0::/user.slice/user-1000.slice/session-4.scope" holds session 4.
std::string sessionIdFromCgroup(const std::string& cgroup) {
    const std::string_view prefix = "/session-";
    const std::string_view suffix = ".scope";
    const auto start = cgroup.find(prefix);
    if (start == std::string::npos) {
        return {};
    }
    // Skips the prefix, so the search for ".scope" starts at the id and the example yields "4".
    const auto idStart = start + prefix.size();
    const auto end = cgroup.find(suffix, idStart);
    if (end == std::string::npos) {
        return {};
    }
    return cgroup.substr(idStart, end - idStart);
}

// A variable that is set but empty counts as not set.
bool isSet(const EnvironmentLookup& environment, const char* name) {
    const auto value = environment(name);
    return value && !value->empty();
}

// Removes whitespace at the end only, such as a file's closing newline.
std::string trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())) != 0) {
        text.pop_back();
    }
    return text;
}

std::string containerName(const std::filesystem::path& root, const EnvironmentLookup& environment) {
    // systemd-nspawn and others say so in the variable and in this file.
    if (auto value = environment("container"); value && !value->empty()) {
        return *value;
    }
    if (auto text = readSmallFile(root / "run/systemd/container")) {
        if (std::string name = trimmed(*text); !name.empty()) {
            return name;
        }
    }
    // These marker files show the kind of container by merely existing, so their content is not
    // read; the error code keeps a failed check from throwing.
    std::error_code error;
    if (std::filesystem::exists(root / ".dockerenv", error)) {
        return "docker";
    }
    if (std::filesystem::exists(root / "run/.containerenv", error)) {
        return "podman";
    }
    return {};
}

} // namespace

SessionFacts readSessionFacts(const std::filesystem::path& root,
                              const EnvironmentLookup& environment) {
    SessionFacts facts;
    facts.sshVariables = isSet(environment, "SSH_CONNECTION") || isSet(environment, "SSH_TTY");
    facts.container = containerName(root, environment);
    std::error_code error;
    facts.logindRunning = std::filesystem::is_directory(root / "run/systemd/seats", error);

    // The variable comes first; the cgroup is consulted only when the variable is missing or not a
    // plausible id.
    std::string id = environment("XDG_SESSION_ID").value_or("");
    if (!plausibleSessionId(id)) {
        id = sessionIdFromCgroup(readSmallFile(root / "proc/self/cgroup").value_or(""));
    }
    // Checked again because the id may now come from the cgroup text.
    if (!plausibleSessionId(id)) {
        return facts;
    }
    const auto text = readSmallFile(root / "run/systemd/sessions" / id);
    if (!text) {
        // The id is not stored yet, so a session without a readable file is classed as no session
        // at all.
        return facts;
    }
    auto values = keyValues(*text);
    facts.id = id;
    facts.seat = values["SEAT"];
    facts.type = values["TYPE"];
    facts.remoteHost = values["REMOTE_HOST"];
    facts.remote = values["REMOTE"] == "1";
    // A missing ACTIVE line counts as active. The count must come first, because indexing the map
    // would create the key.
    facts.active = values.count("ACTIVE") == 0 || values["ACTIVE"] == "1";
    return facts;
}

// The order matters. A container outranks everything, since the host's udev decides there even if
// session files are visible inside; without logind the session fields mean nothing.
SessionKind sessionKind(const SessionFacts& facts) {
    if (!facts.container.empty()) {
        return SessionKind::Container;
    }
    if (!facts.logindRunning) {
        return SessionKind::NoLogind;
    }
    if (facts.id.empty()) {
        return facts.sshVariables ? SessionKind::Remote : SessionKind::NoSession;
    }
    if (facts.remote) {
        return SessionKind::Remote;
    }
    // A session at a seat stays local even if SSH variables are set; they matter only when there
    // is no seat or no session.
    if (facts.seat.empty()) {
        return facts.sshVariables ? SessionKind::Remote : SessionKind::NoSeat;
    }
    return facts.active ? SessionKind::LocalSeat : SessionKind::InactiveSeat;
}

// These names are written to the JSON output, so changing one changes what its readers see; they
// are never translated.
const char* sessionKindName(SessionKind kind) {
    switch (kind) {
    case SessionKind::LocalSeat:
        return "local-seat";
    case SessionKind::InactiveSeat:
        return "inactive-seat";
    case SessionKind::Remote:
        return "remote";
    case SessionKind::NoSeat:
        return "no-seat";
    case SessionKind::NoSession:
        return "no-session";
    case SessionKind::Container:
        return "container";
    case SessionKind::NoLogind:
        return "no-logind";
    }
    return "unknown";
}

std::string describeSession(const SessionFacts& facts, const TextLookup& texts) {
    // The separators travel with the values: id "4" and type "x11" give "local session 4 at seat0,
    // x11", and empty ones leave no stray space or comma.
    const std::string id = facts.id.empty() ? std::string() : " " + facts.id;
    const std::string type = facts.type.empty() ? std::string() : ", " + facts.type;
    switch (sessionKind(facts)) {
    case SessionKind::LocalSeat:
        return say(texts, doctor_phrase::SESSION_LOCAL, {id, facts.seat, type});
    case SessionKind::InactiveSeat:
        return say(texts, doctor_phrase::SESSION_INACTIVE, {id, facts.seat});
    case SessionKind::Remote:
        return facts.remoteHost.empty()
                   ? say(texts, doctor_phrase::SESSION_SSH, {id})
                   : say(texts, doctor_phrase::SESSION_REMOTE, {id, facts.remoteHost});
    case SessionKind::NoSeat:
        return say(texts, doctor_phrase::SESSION_NO_SEAT, {id});
    case SessionKind::NoSession:
        return say(texts, doctor_phrase::SESSION_NONE);
    case SessionKind::Container:
        return say(texts, doctor_phrase::SESSION_CONTAINER, {facts.container});
    case SessionKind::NoLogind:
        return say(texts, doctor_phrase::SESSION_NO_LOGIND);
    }
    return {};
}

} // namespace qv71t::cli
