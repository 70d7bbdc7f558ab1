#include "cli/doctor_system.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace qv71t::cli {

void readSessionAndRuleFiles(DoctorFindings& findings, const std::filesystem::path& root,
                             const std::vector<std::filesystem::path>& ruleFolders,
                             const EnvironmentLookup& environment) {
    findings.session = readSessionFacts(root, environment);
    findings.ruleFiles = keyboardRuleFiles(ruleFolders, {{0x0C45, 0x7903}, {0x320F, 0x505B}});
    // The account's name, not $USER: under sudo or su the variable may name another.
    if (const passwd* account = ::getpwuid(::getuid()); account != nullptr) {
        // An account without a passwd entry leaves userName as it was.
        findings.userName = account->pw_name;
    }
}

std::optional<std::string> processEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable gives nullopt, one set to nothing gives an empty string.
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

} // namespace qv71t::cli
