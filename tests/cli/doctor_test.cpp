// The explanation of `qv71tctl doctor` for each state of the system.
#include "cli/doctor.h"

#include <gtest/gtest.h>

namespace qv71t::cli {
namespace {

using device::InterfaceAccess;
using platform::HidrawNode;

// The last field is false, so a node made here never counts as the typing interface, even with
// interface number 0.
HidrawNode node(const char* path, std::uint16_t vendor, std::uint16_t product,
                std::uint32_t interface, InterfaceAccess access) {
    return HidrawNode{path, vendor, product, interface, access, false};
}

// The keyboard's boot-keyboard interface, which carries what is typed.
HidrawNode typing(const char* path, InterfaceAccess access) {
    // The flag, not the number 0, sets it apart: the table also has an interface 0 without the
    // flag, which is treated as an ordinary one.
    return HidrawNode{path, 0x0C45, 0x7903, 0, access, true};
}

// Where an installed rule is found. Together with the shipped copy below, it lets a case tell
// "installed" from "could be installed from here".
const std::filesystem::path kRule = "/usr/lib/udev/rules.d/70-qv71t-keyboard.rules";
const std::filesystem::path kShipped = "/usr/share/qv71t-keyboard/70-qv71t-keyboard.rules";

// An exact substring test; the absent lists rely on it too, so a short entry such as "sudo" rules
// out any command that contains it.
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(Doctor, EachStateGetsItsVerdictAndOnlyTheFixesItNeeds) {
    // Another maker's device that is refused as well. Its path is listed as absent, so it must
    // neither be shown nor taken for the missing keyboard.
    const HidrawNode mouse = node("/dev/hidraw0", 0x046D, 0xC077, 0, InterfaceAccess::Denied);
    struct Case {
        const char* name;
        std::vector<HidrawNode> nodes;
        bool ruleInstalled;
        bool usable;
        std::vector<std::string> present;
        // Parts that must not appear. They keep a fix that does not belong to the state, such as a
        // second install, out of the advice.
        std::vector<std::string> absent;
    };
    // Being usable and having the rule installed are separate questions: one case can open the
    // keyboard and is still told to install the rule. The typing interface never makes the
    // keyboard usable, even when it can be opened. An Unknown access must not lead to sudo advice,
    // since rights are not the cause there.
    const Case cases[] = {
        {"no keyboard, rule installed",
         {mouse},
         true,
         false,
         {"none: the system shows no interface", "No keyboard: plug it in"},
         {"sudo", "/dev/hidraw0"}},
        {"no keyboard, no rule",
         {},
         false,
         false,
         {"No keyboard", "NOT installed",
          "sudo install -m 0644 " + kShipped.string() + " /etc/udev/rules.d/",
          "sudo udevadm control --reload-rules"},
         {}},
        {"plugged in, no access, no rule",
         {mouse, node("/dev/hidraw3", 0x0C45, 0x7903, 0, InterfaceAccess::Granted),
          node("/dev/hidraw4", 0x0C45, 0x7903, 1, InterfaceAccess::Denied)},
         false,
         false,
         {"/dev/hidraw4  0c45:7903  interface 1  NOT accessible to this user", "may not open it",
          "sudo install -m 0644", "sudo udevadm trigger --subsystem-match=hidraw --action=change"},
         {"/dev/hidraw0"}},
        {"plugged in, no access, rule installed",
         {node("/dev/hidraw5", 0x320F, 0x505B, 1, InterfaceAccess::Denied)},
         true,
         false,
         {"320f:505b", "installed (" + kRule.string() + ")", "apply it to the plugged-in keyboard",
          "sudo udevadm trigger --subsystem-match=hidraw --action=change"},
         {"sudo install", "--reload-rules"}},
        {"all fine: the rule leaves the typing interface to root",
         {typing("/dev/hidraw3", InterfaceAccess::Denied),
          node("/dev/hidraw4", 0x0C45, 0x7903, 1, InterfaceAccess::Granted)},
         true,
         true,
         {"The keyboard can be used.", "/dev/hidraw4  0c45:7903  interface 1  can be opened",
          "/dev/hidraw3  0c45:7903  interface 0  typing interface, left to root on purpose"},
         {"sudo", "NOT", "may not open it"}},
        {"only the typing interface is shown",
         {typing("/dev/hidraw3", InterfaceAccess::Granted)},
         true,
         false,
         {"typing interface, can be opened", "shows only the keyboard's typing interface"},
         {"sudo", "No keyboard", "The keyboard can be used."}},
        {"usable as this user, but no rule for the seat",
         {node("/dev/hidraw4", 0x0C45, 0x7903, 1, InterfaceAccess::Granted)},
         false,
         true,
         {"The keyboard can be used.", "sudo install -m 0644"},
         {}},
        {"an interface fails for another reason",
         {node("/dev/hidraw4", 0x0C45, 0x7903, 1, InterfaceAccess::Unknown)},
         true,
         false,
         {"not a permission problem", "replug the keyboard"},
         {"sudo"}},
    };
    for (const Case& c : cases) {
        DoctorFindings findings;
        findings.nodes = c.nodes;
        // Without this the access rule stays unset, which is how the doctor is told that no rule
        // is installed.
        if (c.ruleInstalled) {
            findings.accessRule = kRule;
        }
        findings.shippedRule = kShipped;
        // A seat session is needed here: other kinds get the group commands, and their "sudo"
        // would break the cases that expect none.
        findings.session.id = "2"; // the user at the seat, whom the shipped rule serves
        findings.session.seat = "seat0";
        const DoctorReport report = diagnose(findings);
        EXPECT_EQ(report.usable, c.usable) << c.name << "\n" << report.text;
        for (const auto& part : c.present) {
            EXPECT_TRUE(has(report.text, part)) << c.name << ": missing \"" << part << "\"\n"
                                                << report.text;
        }
        for (const auto& part : c.absent) {
            EXPECT_FALSE(has(report.text, part)) << c.name << ": unexpected \"" << part << "\"\n"
                                                 << report.text;
        }
    }
}

TEST(Doctor, ARulePathWithSpacesIsQuotedForTheShell) {
    DoctorFindings findings;
    // Holds both a space and a single quote. Inside single quotes the shell has no escape, so the
    // quote is written as '\'': close, an escaped quote, open again. "it's" thus becomes
    // 'it'\''s'.
    findings.shippedRule = "/opt/my keyboard/it's.rules";
    const DoctorReport report = diagnose(findings);
    EXPECT_TRUE(has(report.text,
                    "sudo install -m 0644 '/opt/my keyboard/it'\\''s.rules' /etc/udev/rules.d/"))
        << report.text;
}

// The install command copies the file into root's rule folder, so whoever can change the file
// decides what root installs. It is offered when the owner is root or this user and neither group
// nor others may write.
TEST(Doctor, ARuleFileOtherUsersCanChangeIsNotOfferedForInstallingAsRoot) {
    constexpr std::uint32_t kUser = 1000;
    struct Case {
        const char* name;
        std::optional<FileOwnership> ownership;
        bool installOffered;
        const char* note; // "" for none
    };
    // The modes are octal as stat gives them: 0100000 marks a regular file and the rest are the
    // permissions, so 0100664 is printed as 0664. Uid 1001 is refused even with 0644, because the
    // owner can still write. An ownership that was not looked at does not hold back the offer.
    const Case cases[] = {
        {"root's, 0644", FileOwnership{0, 0100644}, true, ""},
        {"not looked at", std::nullopt, true, ""},
        {"this user's, 0644", FileOwnership{kUser, 0100644}, true, "is this user's own file"},
        {"this user's, group-writable", FileOwnership{kUser, 0100664}, false,
         "can be changed by other users (owner uid 1000, mode 0664)"},
        {"root's, world-writable", FileOwnership{0, 0100666}, false,
         "can be changed by other users (owner uid 0, mode 0666)"},
        {"another user's, 0644", FileOwnership{1001, 0100644}, false,
         "can be changed by other users (owner uid 1001, mode 0644)"},
    };
    for (const Case& c : cases) {
        DoctorFindings findings;
        findings.nodes = {node("/dev/hidraw3", 0x0C45, 0x7903, 1, InterfaceAccess::Denied)};
        findings.shippedRule = kShipped;
        findings.shippedRuleOwnership = c.ownership;
        // The owner is compared with this uid; it turns 1000 into "this user" and leaves 1001 a
        // stranger.
        findings.user = kUser;
        const std::string text = diagnose(findings).text;
        EXPECT_EQ(has(text, "sudo install -m 0644 " + kShipped.string()), c.installOffered)
            << c.name << "\n"
            << text;
        // An empty note means that no remark about the file may appear, which is checked through
        // the words such a remark begins with.
        if (*c.note != '\0') {
            EXPECT_TRUE(has(text, c.note)) << c.name << "\n" << text;
        } else {
            EXPECT_FALSE(has(text, "The rule file")) << c.name << "\n" << text;
        }
    }
}

} // namespace
} // namespace qv71t::cli
