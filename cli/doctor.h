// `qv71tctl doctor`: can this user use the keyboard, and if not, what fixes it.
// The findings come from the system (or a stand-in folder); the explanation is
// a pure function of them, so every case is tested without a keyboard.
#pragma once

#include "cli/doctor_rule_files.h"
#include "cli/doctor_session.h"
#include "common/text_lookup.h"
#include "platform/hid/hidraw_nodes.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qv71t::cli {

// Who may change a file: its owner's user id and its permission bits.
struct FileOwnership {
    std::uint32_t owner = 0;
    std::uint32_t mode = 0;
};

// Profiles by application: the focus source the configurator uses in this
// session and what it lacks, by the names the JSON gives ("KWin script",
// "gnome-extension-off"). Empty when not looked at.
struct FocusFindings {
    std::string source; // "KWin script", "GNOME Shell extension", ..., "none"
    std::string
        missing; // "none", "no-display", "compositor-tells-nothing", "gnome-extension-off", ...
    std::string gnomeExtension; // the Shell extension's UUID, under GNOME Shell
};

struct DoctorFindings {
    std::vector<platform::HidrawNode> nodes; // every hidraw node shown, the keyboard's or not
    // The installed udev rule that gives access to the keyboard, if any.
    std::optional<std::filesystem::path> accessRule;
    // The rule file shipped with the program, to install when none is.
    std::filesystem::path shippedRule;
    // Its owner and mode (unknown when it could not be looked at) and this
    // user's id: a file that other users can change is not offered for
    // installing as root.
    std::optional<FileOwnership> shippedRuleOwnership;
    std::uint32_t user = 0;
    // Who asks, and from which kind of session: the seat rule reaches only some.
    SessionFacts session;
    std::string userName;
    // Every installed rule file that names the keyboard, in udev's order.
    std::vector<KeyboardRuleFile> ruleFiles;
    // The configurator's OpenRGB server as its settings have it.
    bool openRgbEnabled = false;
    std::uint16_t openRgbPort = 6742;
    FocusFindings focus;
};

struct DoctorReport {
    std::string text; // the explanation, ending with the commands that fix what is missing
    bool usable = false;
    std::vector<std::string> commands; // the commands of `text`, in its order
};

// `texts` gives the explanation's sentences in the user's language; without it
// they are English. Commands, paths and rule lines are never translated.
DoctorReport diagnose(const DoctorFindings& findings, const TextLookup& texts = {});

} // namespace qv71t::cli
