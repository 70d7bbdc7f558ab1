// The parts of the doctor's explanation that depend on the session and on the
// installed rule files: a rule file too late for "uaccess", and for sessions
// the tag does not reach, the rule that gives the keyboard to a group.
#pragma once

#include "cli/doctor.h"

#include <string>

namespace qv71t::cli {

// The group the group-based rule gives the keyboard's nodes to.
inline constexpr const char* kKeyboardGroup = "qv71t";
inline constexpr const char* kGroupRulePath = "/etc/udev/rules.d/70-qv71t-keyboard-group.rules";

// The group-based rule, a line each (the typing interface stays with root).
std::string groupRuleText();

// Appends the advice to `report.text` and its commands to `report.commands`.
// `texts` as for diagnose().
void appendLateRuleAdvice(const DoctorFindings& findings, const TextLookup& texts,
                          DoctorReport& report);
void appendSessionAdvice(const DoctorFindings& findings, const TextLookup& texts,
                         DoctorReport& report);

} // namespace qv71t::cli
