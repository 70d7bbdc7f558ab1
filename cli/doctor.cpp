/*
 * Turns the findings about the keyboard's hidraw nodes, the udev rule, the session and the focus
 * source into one report: a text, a verdict and a list of commands. diagnose lists the interfaces
 * first and gathers flags on the way, derives the verdict from those flags, and then writes the
 * sentences and fixes that belong to it. The other functions here choose words, classify the
 * shipped rule file or add the focus lines. The parts append to the same text, so the order of the
 * calls is the order the user reads. The commands are only offered as strings; none is run here.
 */
#include "cli/doctor.h"

#include "cli/doctor_phrases.h"
#include "cli/doctor_session_advice.h"
#include "cli/shell_word.h"
#include "device/interface_matching.h"
#include "settings/openrgb_settings.h"

#include <cstdio>

namespace qv71t::cli {
namespace {

using device::InterfaceAccess;

// Both ids in lower-case hex with leading zeros: 0x0c45 and 0x7903 give "0c45:7903". Two 16-bit
// ids need nine characters and the terminator, which fits the buffer.
std::string ids(const platform::HidrawNode& node) {
    char text[16];
    std::snprintf(text, sizeof text, "%04x:%04x", static_cast<unsigned>(node.vendorId),
                  static_cast<unsigned>(node.productId));
    return text;
}

std::string accessText(const TextLookup& texts, InterfaceAccess access) {
    switch (access) {
    case InterfaceAccess::Granted:
        return say(texts, doctor_phrase::ACCESS_GRANTED);
    case InterfaceAccess::Denied:
        return say(texts, doctor_phrase::ACCESS_DENIED);
    case InterfaceAccess::Gone:
        return say(texts, doctor_phrase::ACCESS_GONE);
    // Unknown leaves the switch and shares the last return with a value outside the enumerators.
    // An enumerator added without a case would therefore be described as "not a permission
    // problem".
    case InterfaceAccess::Unknown:
        break;
    }
    return say(texts, doctor_phrase::ACCESS_OTHER);
}

// ThisUser keeps the install command on offer but adds a note to read the file first; Others
// replaces the command with an explanation.
enum class RuleOwner { Root, ThisUser, Others, Unknown };

// Who could have changed the shipped rule before it is installed as root.
RuleOwner ruleOwner(const DoctorFindings& findings) {
    if (!findings.shippedRuleOwnership) {
        return RuleOwner::Unknown;
    }
    const FileOwnership& file = *findings.shippedRuleOwnership;
    // 022 covers the write bits of the group and of everybody else. Mode 0664 gives 020, so the
    // file counts as Others even when root or this user owns it; mode 0644 gives 0, and the owner
    // decides.
    const bool othersMayWrite = (file.mode & 022u) != 0;
    if (othersMayWrite || (file.owner != 0 && file.owner != findings.user)) {
        return RuleOwner::Others;
    }
    // Only root and this user are left as owners here. Root is tested first, so a root-owned file
    // gets no own-file note when root itself runs the check.
    return file.owner == 0 ? RuleOwner::Root : RuleOwner::ThisUser;
}

} // namespace

namespace {

// The names are matched exactly, case included; a name not in the table, "none" among them, gives
// the phrase for no source. The result refers to a namespace constant, so it stays valid after the
// return.
const DoctorPhrase& focusSourcePhrase(const std::string& source) {
    static constexpr std::pair<std::string_view, const DoctorPhrase*> kSources[] = {
        {"KWin script", &doctor_phrase::FOCUS_SOURCE_KWIN},
        {"GNOME Shell extension", &doctor_phrase::FOCUS_SOURCE_GNOME},
        {"wlroots foreign toplevels", &doctor_phrase::FOCUS_SOURCE_WLR},
        {"X11", &doctor_phrase::FOCUS_SOURCE_X11},
        {"XWayland windows only", &doctor_phrase::FOCUS_SOURCE_XWAYLAND},
    };
    for (const auto& [name, phrase] : kSources) {
        if (name == source) {
            return *phrase;
        }
    }
    return doctor_phrase::FOCUS_SOURCE_NONE;
}

// The focus source and what it lacks; the command that enables the GNOME
// Shell extension is the user's own (no root), so it is no access fix.
void appendFocusFindings(const FocusFindings& focus, const TextLookup& texts,
                         DoctorReport& report) {
    if (focus.source.empty()) {
        return;
    }
    std::string& out = report.text;
    // The inner call words the source in the user's language, and the outer one puts that into the
    // "%s" of the focus sentence.
    out += "\n" + say(texts, doctor_phrase::FOCUS, {say(texts, focusSourcePhrase(focus.source))}) +
           "\n";
    if (focus.missing == "no-display") {
        out += "  " + say(texts, doctor_phrase::FOCUS_NO_DISPLAY) + "\n";
    } else if (focus.missing == "compositor-tells-nothing") {
        out += "  " + say(texts, doctor_phrase::FOCUS_COMPOSITOR) + "\n";
    } else if (focus.missing == "gnome-extension-missing") {
        out += "  " + say(texts, doctor_phrase::FOCUS_GNOME_MISSING, {focus.gnomeExtension}) + "\n";
    } else if (focus.missing == "gnome-extension-off") {
        out += "  " + say(texts, doctor_phrase::FOCUS_GNOME_OFF) + "\n";
        // Goes into the text only, not into report.commands. The extension's name passes through
        // shellWord like the rule's path in diagnose.
        out += "    gnome-extensions enable " + shellWord(focus.gnomeExtension) + "\n";
    } else if (focus.missing == "gnome-extension-needs-login") {
        out += "  " + say(texts, doctor_phrase::FOCUS_GNOME_LOGIN, {focus.gnomeExtension}) + "\n";
    } else if (focus.missing == "gnome-extension-failed") {
        out += "  " + say(texts, doctor_phrase::FOCUS_GNOME_FAILED, {focus.gnomeExtension}) + "\n";
    }
}

} // namespace

DoctorReport diagnose(const DoctorFindings& findings, const TextLookup& texts) {
    DoctorReport report;
    std::string& out = report.text;
    // Points into findings.nodes, which stays unchanged during the call; nodes of other devices
    // are dropped here.
    std::vector<const platform::HidrawNode*> keyboard;
    for (const auto& node : findings.nodes) {
        if (device::isKeyboardIdPair(node.vendorId, node.productId)) {
            keyboard.push_back(&node);
        }
    }

    out += say(texts, doctor_phrase::INTERFACES) + "\n";
    bool denied = false;
    bool toolInterfaceSeen = false; // an interface the tools open, not the typing one
    // Starts true and is only ever lowered, so it stays true when no tool interface is listed.
    // That is why the verdict also asks for toolInterfaceSeen.
    bool allOpen = true;
    for (const auto* node : keyboard) {
        out += "  " + node->node + "  " + ids(*node);
        if (node->interfaceNumber) {
            out += "  " + say(texts, doctor_phrase::INTERFACE_NUMBER,
                              {static_cast<std::int64_t>(*node->interfaceNumber)});
        }
        if (node->bootKeyboard) {
            // What is typed: the tools never open it, and the rule leaves it to root.
            out +=
                "  " +
                say(texts, node->access == InterfaceAccess::Granted ? doctor_phrase::TYPING_OPEN
                                                                    : doctor_phrase::TYPING_ROOT) +
                "\n";
            // Leaves before the flags are touched: a typing interface that only root may open must
            // not make the keyboard count as denied.
            continue;
        }
        out += "  " + accessText(texts, node->access) + "\n";
        toolInterfaceSeen = true;
        denied = denied || node->access == InterfaceAccess::Denied;
        allOpen = allOpen && node->access == InterfaceAccess::Granted;
    }
    if (keyboard.empty()) {
        out += "  " + say(texts, doctor_phrase::NO_INTERFACE) + "\n";
    }
    out += (findings.accessRule
                ? say(texts, doctor_phrase::RULE_INSTALLED, {findings.accessRule->string()})
                : say(texts, doctor_phrase::RULE_MISSING)) +
           "\n";
    out += say(texts, doctor_phrase::SESSION, {describeSession(findings.session, texts)}) + "\n";
    out += (findings.openRgbEnabled
                ? say(texts, doctor_phrase::OPENRGB_ON,
                      {settings::openRgbAddress(findings.openRgbPort).toStdString()})
                : say(texts, doctor_phrase::OPENRGB_OFF)) +
           "\n";

    // One tool interface granted and one gone is not usable; a granted one beside a denied typing
    // interface is.
    report.usable = toolInterfaceSeen && allOpen;
    std::vector<std::string> fixes;
    std::string ruleNote;
    const RuleOwner owner = ruleOwner(findings);
    if (!findings.accessRule && owner == RuleOwner::Others) {
        const FileOwnership& file = *findings.shippedRuleOwnership;
        // The mask keeps the permission bits with setuid, setgid and sticky and drops a file type:
        // 0100664 is reported as 0664.
        ruleNote = say(texts, doctor_phrase::RULE_OTHERS_MAY_CHANGE,
                       {findings.shippedRule.string(), static_cast<std::int64_t>(file.owner),
                        static_cast<std::int64_t>(file.mode & 07777u)}) +
                   "\n";
    } else if (!findings.accessRule) {
        if (owner == RuleOwner::ThisUser) {
            ruleNote =
                say(texts, doctor_phrase::RULE_OWN_FILE, {findings.shippedRule.string()}) + "\n";
        }
        const std::string shipped = findings.shippedRule.string();
        // A path that cannot stand on one command line gets a sentence in place of the install and
        // reload commands.
        if (fitsOneCommandLine(shipped)) {
            // The order matters to whoever runs them: the file has to be in place before udev
            // reloads its rules, and the reload has to precede the trigger added below.
            fixes.push_back("sudo install -m 0644 " + shellWord(shipped) + " /etc/udev/rules.d/");
            fixes.push_back("sudo udevadm control --reload-rules");
        } else {
            ruleNote += say(texts, doctor_phrase::NAME_NOT_FOR_COMMAND, {shipped}) + "\n";
        }
    }
    // Rules act on events, so a keyboard already plugged in needs a new "change" event to get its
    // access. With the rule installed and an interface denied, this is the only fix of this list.
    if (denied || !findings.accessRule) {
        fixes.push_back("sudo udevadm trigger --subsystem-match=hidraw --action=change");
    }

    out += "\n";
    if (report.usable) {
        out += say(texts, doctor_phrase::USABLE) + "\n";
        if (!findings.accessRule) {
            out += say(texts, doctor_phrase::USABLE_WITHOUT_RULE) + "\n";
        }
    } else if (!toolInterfaceSeen) {
        out +=
            say(texts, keyboard.empty() ? doctor_phrase::NO_KEYBOARD : doctor_phrase::ONLY_TYPING) +
            "\n";
        if (!findings.accessRule) {
            out += say(texts, doctor_phrase::INSTALL_RULE_NOW) + "\n";
        }
    } else if (denied) {
        out += say(texts, doctor_phrase::DENIED) + "\n";
        out += say(texts, findings.accessRule ? doctor_phrase::DENIED_APPLY_RULE
                                              : doctor_phrase::DENIED_INSTALL_RULE) +
               "\n";
    } else {
        out += say(texts, doctor_phrase::OTHER_FAILURE) + "\n";
    }
    // Stands between the verdict and the commands, so that a warning about the rule file is read
    // before the line that installs it.
    out += ruleNote;
    for (const auto& fix : fixes) {
        if (report.usable && findings.accessRule) {
            break;
        }
        out += "  " + fix + "\n";
        // Text and list are filled in the same step, which keeps both in the same order.
        report.commands.push_back(fix);
    }
    appendLateRuleAdvice(findings, texts, report);
    appendSessionAdvice(findings, texts, report);
    appendFocusFindings(findings.focus, texts, report);
    return report;
}

} // namespace qv71t::cli
