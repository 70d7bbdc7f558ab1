// Everything the doctor looks at on this machine (or in the stand-in tree that
// QV71T_DEVICE_TREE names): the hidraw nodes, the installed rules, the session
// and the shipped rule file. Shared by `qv71tctl doctor` and the configurator's
// "no access" window, so both explain the same findings.
#pragma once

#include "cli/doctor.h"

#include <filesystem>

namespace qv71t::cli {

// `shippedRule` is the rule file installed with the program's data.
DoctorFindings readDoctorFindings(const std::filesystem::path& shippedRule);

} // namespace qv71t::cli
