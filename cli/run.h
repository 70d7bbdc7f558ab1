// qv71tctl from its arguments to its exit status, without touching the process
// (no exit(), no global streams): main() passes the real ones in.
#pragma once

#include "cli/command_context.h"
#include "cli/configurator_link.h"
#include "cli/doctor.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace qv71t::cli {

struct CliServices {
    std::function<std::unique_ptr<OpenKeyboard>(std::string& why)> openKeyboard;
    TextLookup texts;
    std::function<std::filesystem::path()> dataFolder;
    std::function<model::LightingPaths()> lightingPaths;
    std::function<DoctorFindings()> doctorFindings;
    // The running configurator, or nullptr (none runs, or no session bus).
    std::function<std::unique_ptr<ConfiguratorLink>()> configurator;
};

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           const CliServices& services);

} // namespace qv71t::cli
