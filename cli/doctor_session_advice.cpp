/*
 * Adds up to two sections to a doctor report: how to bring a late uaccess rule forward, and how to
 * give the keyboard to a group where seat access does not reach. Both read the findings, write
 * prose to the text, and pass commands through one helper that keeps the text and the command list
 * in step. The session section also reads `report.usable`, so that has to be settled before the
 * call.
 */
#include "cli/doctor_session_advice.h"

#include "cli/doctor_phrases.h"
#include "cli/shell_word.h"

#include <algorithm>

namespace qv71t::cli {
namespace {

// `what` is a pointer to member, so one search serves both the uaccess and the group flag. `late`
// has to equal the file's `tooLate`; a caller that accepts either has to ask twice.
bool anyRule(const DoctorFindings& findings, bool KeyboardRuleFile::*what, bool late) {
    return std::any_of(
        findings.ruleFiles.begin(), findings.ruleFiles.end(),
        [&](const KeyboardRuleFile& rule) { return rule.*what && rule.tooLate == late; });
}

// "99-my-keyboard.rules" → "70-my-keyboard.rules": the same file, read before the seat rules.
std::string earlyName(const std::string& name) {
    // Leading digits go only when a dash follows them: "99-a.rules" gives "70-a.rules", while
    // "99a.rules" gives "70-99a.rules". A name of digits alone is kept whole as well.
    const auto rest = name.find_first_not_of("0123456789");
    const std::string stem =
        rest != std::string::npos && name[rest] == '-' ? name.substr(rest + 1) : name;
    return "70-" + stem;
}

// Indented as the other commands; the lines of a here-document stay at the
// start of the line, where the shell looks for its end word.
void addCommand(DoctorReport& report, const std::string& command) {
    report.text += "  " + command + "\n";
    report.commands.push_back(command);
}

} // namespace

// Order matters here: the jumps to the end label must stand before the grants. ATTRS matches on
// one line must all hold for the same parent device, so the interface attributes and the vendor
// and product ids, which belong to different parents, are on separate lines.
std::string groupRuleText() {
    const std::string end = "GOTO=\"qv71t_keyboard_group_end\"";
    const std::string grant = "GROUP=\"" + std::string(kKeyboardGroup) + "\", MODE=\"0660\"";
    return "ACTION==\"remove\", " + end + "\n" + "SUBSYSTEM!=\"hidraw\", " + end + "\n" +
           "ATTRS{bInterfaceClass}==\"03\", ATTRS{bInterfaceSubClass}==\"01\", "
           "ATTRS{bInterfaceProtocol}==\"01\", " +
           end + "\n" + "KERNEL==\"hidraw*\", ATTRS{idVendor}==\"0c45\", " +
           "ATTRS{idProduct}==\"7903\", " + grant + "\n" +
           "KERNEL==\"hidraw*\", ATTRS{idVendor}==\"320f\", ATTRS{idProduct}==\"505b\", " + grant +
           "\n" + "LABEL=\"qv71t_keyboard_group_end\"\n";
}

void appendLateRuleAdvice(const DoctorFindings& findings, const TextLookup& texts,
                          DoctorReport& report) {
    // One file that sets the tag in time is enough; the late ones are then reported without a
    // rename.
    const bool timelyRule = anyRule(findings, &KeyboardRuleFile::uaccess, false);
    for (const auto& rule : findings.ruleFiles) {
        if (!rule.tooLate) {
            continue;
        }
        report.text +=
            "\n" + say(texts, doctor_phrase::LATE_RULE, {rule.path.string(), kSeatLateRuleName}) +
            "\n";
        if (timelyRule) {
            report.text += say(texts, doctor_phrase::LATE_RULE_NOT_NEEDED) + "\n";
            continue;
        }
        report.text += say(texts, doctor_phrase::LATE_RULE_RENAME, {kSeatLateRuleName}) + "\n";
        const auto renamed = rule.path.parent_path() / earlyName(rule.path.filename().string());
        // A path that does not fit one command line is named in a sentence instead, and the loop
        // goes on to the next file.
        if (!fitsOneCommandLine(rule.path.string())) {
            report.text +=
                say(texts, doctor_phrase::NAME_NOT_FOR_COMMAND, {rule.path.string()}) + "\n";
            continue;
        }
        // With -n, mv leaves a file that already has the new name as it is.
        addCommand(report, "sudo mv -n " + shellWord(rule.path.string()) + " " +
                               shellWord(renamed.string()));
        addCommand(report, "sudo udevadm control --reload-rules");
    }
}

void appendSessionAdvice(const DoctorFindings& findings, const TextLookup& texts,
                         DoctorReport& report) {
    const SessionKind kind = sessionKind(findings.session);
    if (report.usable || kind == SessionKind::LocalSeat) {
        return;
    }
    if (kind == SessionKind::InactiveSeat) {
        report.text +=
            "\n" + say(texts, doctor_phrase::INACTIVE_SEAT, {findings.session.seat}) + "\n";
        return;
    }
    report.text += "\n" + say(texts, doctor_phrase::GROUP_RULE, {kKeyboardGroup}) + "\n";
    if (kind == SessionKind::Container) {
        report.text += say(texts, doctor_phrase::CONTAINER_NOTE, {kKeyboardGroup}) + "\n";
    }
    // With -f an existing group counts as success, so the commands can be run again.
    addCommand(report, "sudo groupadd -f --system " + std::string(kKeyboardGroup));
    // Without a known name the user's own shell expands $USER before sudo starts, so it does not
    // become root.
    if (findings.userName.empty()) {
        addCommand(report, "sudo usermod -aG " + std::string(kKeyboardGroup) + " \"$USER\"");
    } else if (fitsOneCommandLine(findings.userName)) {
        addCommand(report, "sudo usermod -aG " + std::string(kKeyboardGroup) + " " +
                               shellWord(findings.userName));
    } else {
        report.text += say(texts, doctor_phrase::NAME_NOT_FOR_COMMAND, {findings.userName}) + "\n";
    }
    // Unlike the uaccess tag, a GROUP works from a late file too, so either kind makes writing
    // another rule unnecessary.
    if (!anyRule(findings, &KeyboardRuleFile::group, false) &&
        !anyRule(findings, &KeyboardRuleFile::group, true)) {
        // The quoted end word stops the shell from expanding anything in the rule. The rule text
        // ends with a newline, which puts EOF on its own line.
        addCommand(report, "sudo tee " + std::string(kGroupRulePath) + " >/dev/null <<'EOF'\n" +
                               groupRuleText() + "EOF");
        addCommand(report, "sudo udevadm control --reload-rules");
    }
    // Reloaded rules act only on new events, so nodes that already exist need this one.
    addCommand(report, "sudo udevadm trigger --subsystem-match=hidraw --action=change");
    report.text += (kind == SessionKind::NoSession
                        ? say(texts, doctor_phrase::LOG_IN_AGAIN_SERVICE, {kKeyboardGroup})
                        : say(texts, doctor_phrase::LOG_IN_AGAIN)) +
                   "\n";
}

} // namespace qv71t::cli
