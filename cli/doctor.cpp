#include "cli/doctor.h"

#include "cli/doctor_session_advice.h"
#include "device/interface_matching.h"

#include <cstdio>

namespace qv71t::cli {
namespace {

using device::InterfaceAccess;

std::string ids(const platform::HidrawNode& node) {
    char text[16];
    std::snprintf(text, sizeof text, "%04x:%04x", static_cast<unsigned>(node.vendorId),
                  static_cast<unsigned>(node.productId));
    return text;
}

const char* accessText(InterfaceAccess access) {
    switch (access) {
    case InterfaceAccess::Granted:
        return "can be opened";
    case InterfaceAccess::Denied:
        return "NOT accessible to this user (permission denied)";
    case InterfaceAccess::Gone:
        return "gone while checking";
    case InterfaceAccess::Unknown:
        break;
    }
    return "cannot be opened (not a permission problem)";
}

// Quotes a path for a shell command line when it needs it.
std::string shellWord(const std::string& text) {
    if (text.find_first_not_of(
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+:@") ==
        std::string::npos) {
        return text;
    }
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

enum class RuleOwner { Root, ThisUser, Others, Unknown };

// Who could have changed the shipped rule before it is installed as root.
RuleOwner ruleOwner(const DoctorFindings& findings) {
    if (!findings.shippedRuleOwnership) {
        return RuleOwner::Unknown;
    }
    const FileOwnership& file = *findings.shippedRuleOwnership;
    const bool othersMayWrite = (file.mode & 022u) != 0;
    if (othersMayWrite || (file.owner != 0 && file.owner != findings.user)) {
        return RuleOwner::Others;
    }
    return file.owner == 0 ? RuleOwner::Root : RuleOwner::ThisUser;
}

std::string ownershipText(const FileOwnership& file) {
    char text[48];
    std::snprintf(text, sizeof text, "owner uid %u, mode %04o", static_cast<unsigned>(file.owner),
                  static_cast<unsigned>(file.mode & 07777u));
    return text;
}

} // namespace

DoctorReport diagnose(const DoctorFindings& findings) {
    DoctorReport report;
    std::string& out = report.text;
    std::vector<const platform::HidrawNode*> keyboard;
    for (const auto& node : findings.nodes) {
        if (device::isKeyboardIdPair(node.vendorId, node.productId)) {
            keyboard.push_back(&node);
        }
    }

    out += "Keyboard interfaces (USB ids 0c45:7903 or 320f:505b):\n";
    bool denied = false;
    bool toolInterfaceSeen = false; // an interface the tools open, not the typing one
    bool allOpen = true;
    for (const auto* node : keyboard) {
        out += "  " + node->node + "  " + ids(*node);
        if (node->interfaceNumber) {
            out += "  interface " + std::to_string(*node->interfaceNumber);
        }
        if (node->bootKeyboard) {
            // What is typed: the tools never open it, and the rule leaves it to root.
            out += node->access == InterfaceAccess::Granted
                       ? "  typing interface, can be opened (not needed)\n"
                       : "  typing interface, left to root on purpose (not needed)\n";
            continue;
        }
        out += "  " + std::string(accessText(node->access)) + "\n";
        toolInterfaceSeen = true;
        denied = denied || node->access == InterfaceAccess::Denied;
        allOpen = allOpen && node->access == InterfaceAccess::Granted;
    }
    if (keyboard.empty()) {
        out += "  none: the system shows no interface of the keyboard.\n";
    }
    out += "Access rule: ";
    out += findings.accessRule ? "installed (" + findings.accessRule->string() + ")\n"
                               : std::string("NOT installed\n");
    out += "Session: " + describeSession(findings.session) + "\n";

    report.usable = toolInterfaceSeen && allOpen;
    std::vector<std::string> fixes;
    std::string ruleNote;
    const RuleOwner owner = ruleOwner(findings);
    if (!findings.accessRule && owner == RuleOwner::Others) {
        ruleNote = "The rule file " + findings.shippedRule.string() +
                   " can be changed by other users (" +
                   ownershipText(*findings.shippedRuleOwnership) +
                   "), so it is not offered for installing as root: install the package's rule,\n"
                   "or copy the file, read it and install the copy.\n";
    } else if (!findings.accessRule) {
        if (owner == RuleOwner::ThisUser) {
            ruleNote = "The rule file " + findings.shippedRule.string() +
                       " is this user's own file, not root's: read it before installing it.\n";
        }
        fixes.push_back("sudo install -m 0644 " + shellWord(findings.shippedRule.string()) +
                        " /etc/udev/rules.d/");
        fixes.push_back("sudo udevadm control --reload-rules");
    }
    if (denied || !findings.accessRule) {
        fixes.push_back("sudo udevadm trigger --subsystem-match=hidraw --action=change");
    }

    out += "\n";
    if (report.usable) {
        out += "The keyboard can be used.\n";
        if (!findings.accessRule) {
            out += "Without the access rule it works only for this user; to let the user at the "
                   "seat use it:\n";
        }
    } else if (!toolInterfaceSeen) {
        out +=
            keyboard.empty()
                ? "No keyboard: plug it in (a USB port of this machine, not a hub without power).\n"
                : "The system shows only the keyboard's typing interface: replug the keyboard and\n"
                  "run this check again.\n";
        if (!findings.accessRule) {
            out +=
                "Install the access rule now, so that the keyboard can be used once plugged in:\n";
        }
    } else if (denied) {
        out += "The keyboard is plugged in, but this user may not open it: only root may open\n"
               "hidraw nodes unless a udev rule gives access. The rule gives it to the user\n"
               "logged in at the machine's seat (not over ssh).\n";
        out += findings.accessRule
                   ? "The rule is installed; apply it to the plugged-in keyboard (or replug it):\n"
                   : "Install the rule and apply it:\n";
    } else {
        out += "The keyboard is plugged in, but an interface cannot be opened for another reason;\n"
               "replug the keyboard and run this check again.\n";
    }
    out += ruleNote;
    for (const auto& fix : fixes) {
        if (report.usable && findings.accessRule) {
            break;
        }
        out += "  " + fix + "\n";
        report.commands.push_back(fix);
    }
    appendLateRuleAdvice(findings, report);
    appendSessionAdvice(findings, report);
    return report;
}

} // namespace qv71t::cli
