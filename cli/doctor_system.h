// The doctor's findings about the session and the rule files, read from the
// system or from a stand-in folder (QV71T_DEVICE_TREE): there the session
// facts come from the folder's run/systemd and proc/self files, the rule
// files from its rules.d.
#pragma once

#include "cli/doctor.h"

namespace qv71t::cli {

// Fills `findings.session`, `.ruleFiles` and `.userName`. `root` is "/" on the
// system; `ruleFolders` are udev's folders, most specific first.
void readSessionAndRuleFiles(DoctorFindings& findings, const std::filesystem::path& root,
                             const std::vector<std::filesystem::path>& ruleFolders,
                             const EnvironmentLookup& environment);

// The process's own environment.
std::optional<std::string> processEnvironment(const char* name);

} // namespace qv71t::cli
