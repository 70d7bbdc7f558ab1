// What every command receives: the checked invocation, the output streams and
// the services it may use. Commands print their result to `out`, one error line
// to `err`, and return an exit status (cli/exit_codes.h).
#pragma once

#include "cli/arguments.h"
#include "cli/doctor.h"
#include "common/text_lookup.h"
#include "model/lighting/lighting_model.h"

#include <QJsonObject>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace qv71t::cli {

class ConfiguratorLink;
class OpenKeyboard;

struct CommandContext {
    const Invocation& invocation;
    std::ostream& out;
    std::ostream& err;
    // Finds and opens the keyboard once; nullptr with the reason in `why`.
    std::function<std::unique_ptr<OpenKeyboard>(std::string& why)> openKeyboard;
    TextLookup texts;
    // The per-user data folder (working copy file) and the lighting files; the
    // folder is made and seeded, as the configurator does, on first use.
    std::function<std::filesystem::path()> dataFolder;
    std::function<model::LightingPaths()> lightingPaths;
    // What `doctor` explains: the system's interfaces and the access rule.
    std::function<DoctorFindings()> doctorFindings;
    // The running configurator, which commands go through unless --direct
    // asks otherwise; nullptr when none runs.
    std::function<std::unique_ptr<ConfiguratorLink>()> configurator;

    // The configurator to go through, or nullptr: none runs, or --direct.
    std::unique_ptr<ConfiguratorLink> runningConfigurator() const;

    // One error line on stderr ("qv71tctl: <message>", control characters
    // escaped); returns `status`.
    int fail(const std::string& message, int status) const;
    // The result: `json` with --json, else `text` with its control characters
    // (but its line ends) escaped.
    void print(const QJsonObject& json, const std::string& text) const;
    // The language text of `key` with one argument, or `fallback` when the
    // language files do not have it.
    std::string text(std::string_view key, std::string_view fallback) const;
};

} // namespace qv71t::cli
