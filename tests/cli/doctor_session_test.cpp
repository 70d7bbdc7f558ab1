// The doctor for each kind of session and for the installed rule files: facts
// read from stand-in system folders, the explanation, and its JSON form.
#include "cli/doctor.h"
#include "cli/doctor_json.h"
#include "cli/doctor_session_advice.h"
#include "cli/doctor_system.h"
#include "cli/shell_word.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <map>

namespace qv71t::cli {
namespace {

using device::InterfaceAccess;
using platform::HidrawNode;

namespace fs = std::filesystem;

// An empty part is found in any text, so a caller whose expected text may be empty has to test for
// that first.
bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

void write(const fs::path& path, const std::string& text) {
    // The parent folders are made first because ofstream creates a file but no folders. Writing to
    // the same path again replaces the earlier text.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A stand-in system: logind's folders and files, container markers, rule folders.
class FakeSystem {
public:
    // EXPECT rather than ASSERT, since ASSERT returns from the function and cannot be used in a
    // constructor. The folder is removed together with the object, so paths taken from root() are
    // good only while it lives.
    FakeSystem() { EXPECT_TRUE(dir_.isValid()); }
    fs::path root() const { return dir_.path().toStdString(); }
    // The empty seats folder alone stands for a running logind. The "no logind" row below differs
    // by leaving it out, and session() does not create it, so a test with a session calls both.
    void logind() { fs::create_directories(root() / "run/systemd/seats"); }
    void session(const std::string& id, const std::string& text) {
        // The leading comment line makes the reader skip lines that are not KEY=value.
        write(root() / "run/systemd/sessions" / id, "# This is private data.\n" + text);
    }
    void file(const std::string& relative, const std::string& text) {
        // The path must not begin with a slash: joining an absolute path with operator/ drops the
        // root, and the file would be written to the real system.
        write(root() / relative, text);
    }
    EnvironmentLookup environment(std::map<std::string, std::string> variables) const {
        // The map is captured by value because the lambda outlives this call. A name that is not
        // in the map gives nullopt, so the variables of the process running the tests have no
        // influence.
        return [variables](const char* name) -> std::optional<std::string> {
            const auto found = variables.find(name);
            return found == variables.end() ? std::nullopt
                                            : std::optional<std::string>(found->second);
        };
    }

private:
    QTemporaryDir dir_;
};

const std::string kSeatSession =
    "UID=1000\nUSER=alice\nACTIVE=1\nSTATE=active\nREMOTE=0\nTYPE=wayland\nCLASS=user\n"
    "SEAT=seat0\nVTNR=2\n";
// There is no SEAT line here, and REMOTE is 1. The host named in it is expected again in the
// description and in the JSON.
const std::string kSshSession = "UID=1000\nUSER=alice\nACTIVE=1\nSTATE=active\nREMOTE=1\n"
                                "TYPE=tty\nCLASS=user\nREMOTE_HOST=192.0.2.7\nSERVICE=sshd\n";

// Each row sets up a system, reads the facts from it, and checks both the kind derived from them
// and a fragment of the description. The rows also pin which fact wins when several are present.
TEST(DoctorSession, EachKindOfSessionIsToldApartFromTheSystemsFacts) {
    struct Case {
        const char* name;
        std::function<void(FakeSystem&)> setUp;
        std::map<std::string, std::string> variables;
        SessionKind kind;
        std::string described;
    };
    const Case cases[] = {
        {"desktop at the seat",
         [](FakeSystem& s) {
             s.logind();
             s.session("2", kSeatSession);
         },
         {{"XDG_SESSION_ID", "2"}},
         SessionKind::LocalSeat,
         "local session 2 at seat0, wayland: the rule's \"uaccess\" tag applies"},
        {"the seat's session found through the cgroup when the variable is missing",
         [](FakeSystem& s) {
             // With no XDG_SESSION_ID the id comes from the last part of the cgroup path:
             // "session-7.scope" leads to the session file "7".
             s.logind();
             s.session("7", kSeatSession);
             s.file("proc/self/cgroup", "0::/user.slice/user-1000.slice/session-7.scope\n");
         },
         {},
         SessionKind::LocalSeat,
         "local session 7 at seat0"},
        {"a seat session in the background",
         [](FakeSystem& s) {
             s.logind();
             // The seat session already says ACTIVE=1, so the appended ACTIVE=0 counts only
             // because the later of two equal keys wins.
             s.session("3", kSeatSession + "ACTIVE=0\n");
         },
         {{"XDG_SESSION_ID", "3"}},
         SessionKind::InactiveSeat,
         "not the active one"},
        {"ssh login known to logind",
         [](FakeSystem& s) {
             s.logind();
             s.session("9", kSshSession);
         },
         {{"XDG_SESSION_ID", "9"}, {"SSH_CONNECTION", "192.0.2.7 50000 192.0.2.1 22"}},
         SessionKind::Remote,
         "remote login 9 from 192.0.2.7"},
        {"ssh without a logind session",
         [](FakeSystem& s) { s.logind(); },
         {{"SSH_TTY", "/dev/pts/3"}},
         SessionKind::Remote,
         "remote login (SSH)"},
        {"a logind session without a seat (su, cron)",
         [](FakeSystem& s) {
             // The session is known, local and active, but has no SEAT line. The id "c4" also
             // shows that ids need not be numbers.
             s.logind();
             s.session("c4", "UID=1000\nACTIVE=1\nREMOTE=0\nTYPE=unspecified\nCLASS=user\n");
         },
         {{"XDG_SESSION_ID", "c4"}},
         SessionKind::NoSeat,
         "session c4 without a seat"},
        {"a service: no session at all",
         [](FakeSystem& s) {
             // Here the cgroup path names a service and holds no session scope, so neither source
             // yields an id.
             s.logind();
             s.file("proc/self/cgroup", "0::/system.slice/qv71t.service\n");
         },
         {},
         SessionKind::NoSession,
         "no login session"},
        {"a session id that would leave the folder is not followed",
         [](FakeSystem& s) {
             s.logind();
             s.file("run/systemd/seat-session", kSeatSession);
         },
         {{"XDG_SESSION_ID", "../seat-session"}},
         SessionKind::NoSession,
         "no login session"},
        {"a docker container, even with the host's session variable",
         [](FakeSystem& s) {
             // The variable and the session file describe a perfectly good seat session, yet the
             // container marker has to win over them.
             s.logind();
             s.session("2", kSeatSession);
             s.file(".dockerenv", "");
         },
         {{"XDG_SESSION_ID", "2"}},
         SessionKind::Container,
         "inside a container (docker)"},
        {"a container that says so in its variable",
         [](FakeSystem& s) { s.logind(); },
         {{"container", "podman"}},
         SessionKind::Container,
         "inside a container (podman)"},
        {"systemd-nspawn's marker file",
         [](FakeSystem& s) { s.file("run/systemd/container", "systemd-nspawn\n"); },
         {},
         SessionKind::Container,
         "(systemd-nspawn)"},
        {"no logind",
         [](FakeSystem&) {},
         {{"XDG_SESSION_ID", "2"}},
         SessionKind::NoLogind,
         "no seat manager"},
    };
    for (const Case& c : cases) {
        // A new folder per row, so that a marker file such as .dockerenv cannot leak into the rows
        // after it.
        FakeSystem system;
        c.setUp(system);
        const SessionFacts facts = readSessionFacts(system.root(), system.environment(c.variables));
        EXPECT_EQ(sessionKind(facts), c.kind) << c.name;
        EXPECT_TRUE(has(describeSession(facts), c.described))
            << c.name << ": " << describeSession(facts);
    }
}

// Interface 1 of the keyboard, with the last flag false: it is not the typing interface. Being
// refused access here is what makes the doctor give advice.
HidrawNode deniedKeyboard() {
    return HidrawNode{"/dev/hidraw4", 0x0C45, 0x7903, 1, InterfaceAccess::Denied, false};
}

HidrawNode openKeyboard() {
    return HidrawNode{"/dev/hidraw4", 0x0C45, 0x7903, 1, InterfaceAccess::Granted, false};
}

// Builds the smallest facts that give the wanted kind. It starts from an ordinary session with an
// id and changes just what sets the kind apart, so it relies on the defaults of SessionFacts,
// namely active and with logind running.
SessionFacts factsOf(SessionKind kind) {
    SessionFacts facts;
    facts.id = "5";
    switch (kind) {
    case SessionKind::LocalSeat:
        facts.seat = "seat0";
        break;
    case SessionKind::InactiveSeat:
        facts.seat = "seat0";
        facts.active = false;
        break;
    case SessionKind::Remote:
        facts.remote = true;
        break;
    // An id without a seat is already this kind, so nothing is set.
    case SessionKind::NoSeat:
        break;
    case SessionKind::NoSession:
        facts.id.clear();
        break;
    case SessionKind::Container:
        facts.container = "docker";
        break;
    case SessionKind::NoLogind:
        facts.logindRunning = false;
        break;
    }
    // The way back through sessionKind() guards the table above: if the defaults or the order of
    // the checks change, this fails before a test draws conclusions from the wrong kind.
    EXPECT_EQ(sessionKind(facts), kind);
    return facts;
}

TEST(DoctorSession, SessionsTheSeatRuleDoesNotReachGetTheGroupRuleAndItsCommands) {
    struct Case {
        SessionKind kind;
        // Whether the three commands for the group rule are expected. They are for sessions which
        // the seat's "uaccess" tag does not reach; an inactive seat session is told to switch to
        // it instead.
        bool groupAdvice;
        std::vector<std::string> present;
    };
    const Case cases[] = {
        {SessionKind::LocalSeat, false, {"Session: local session 5 at seat0"}},
        {SessionKind::InactiveSeat, false, {"not the one in front at seat0: switch to it"}},
        {SessionKind::Remote, true, {"Session: remote login 5"}},
        {SessionKind::NoSeat, true, {"without a seat"}},
        {SessionKind::NoSession, true, {"SupplementaryGroups=qv71t"}},
        {SessionKind::Container,
         true,
         {"Run these on the host", "--device /dev/hidrawN --group-add qv71t"}},
        {SessionKind::NoLogind, true, {"no seat manager"}},
    };
    for (const Case& c : cases) {
        DoctorFindings findings;
        findings.nodes = {deniedKeyboard()};
        // An installed rule that comes in time is given in all rows, so the session kind alone
        // decides which advice appears. The flags after the path are uaccess, group and tooLate.
        findings.accessRule = "/usr/lib/udev/rules.d/70-qv71t-keyboard.rules";
        findings.ruleFiles = {{*findings.accessRule, true, false, false}};
        findings.session = factsOf(c.kind);
        findings.userName = "alice";
        const DoctorReport report = diagnose(findings);
        const std::string name = sessionKindName(c.kind);
        EXPECT_FALSE(report.usable) << name;
        for (const auto& part : c.present) {
            EXPECT_TRUE(has(report.text, part)) << name << ": missing " << part << "\n"
                                                << report.text;
        }
        // The quotes around 'EOF' keep the shell from expanding anything in the rule text. The
        // closing EOF is appended directly, so groupRuleText() has to end with a line break.
        const std::vector<std::string> groupCommands = {
            "sudo groupadd -f --system qv71t", "sudo usermod -aG qv71t alice",
            "sudo tee /etc/udev/rules.d/70-qv71t-keyboard-group.rules >/dev/null <<'EOF'\n" +
                groupRuleText() + "EOF"};
        for (const auto& command : groupCommands) {
            const bool listed = std::find(report.commands.begin(), report.commands.end(),
                                          command) != report.commands.end();
            EXPECT_EQ(listed, c.groupAdvice) << name << ": " << command;
            // The first 30 characters are enough to recognise a command and stay within its first
            // line: the here-document is cut to "sudo tee /etc/udev/rules.d/70-".
            EXPECT_EQ(has(report.text, command.substr(0, 30)), c.groupAdvice) << name;
        }
        // The here-document's end word starts its line, so that a pasted command ends.
        EXPECT_EQ(has(report.text, "\nEOF\n"), c.groupAdvice) << name;
        // Every command is in the text too, so that the two forms agree.
        for (const auto& command : report.commands) {
            // The search covers the first line of a command; for one without a line break find()
            // gives npos and the whole command is taken.
            EXPECT_TRUE(has(report.text, command.substr(0, command.find('\n'))))
                << name << ": " << command;
        }
    }
}

TEST(DoctorSession, TheGroupRuleLeavesTheTypingInterfaceToRootAndCoversBothIdPairs) {
    const std::string rule = groupRuleText();
    // Class 03, subclass 01 and protocol 01 mark a USB boot keyboard. The GOTO jumps to the end
    // label for that interface, past the lines that would give it to the group, so members of the
    // group cannot read what is typed.
    EXPECT_TRUE(has(rule, "ATTRS{bInterfaceClass}==\"03\", ATTRS{bInterfaceSubClass}==\"01\", "
                          "ATTRS{bInterfaceProtocol}==\"01\", GOTO=\"qv71t_keyboard_group_end\""));
    EXPECT_TRUE(has(rule, "ATTRS{idVendor}==\"0c45\", ATTRS{idProduct}==\"7903\", "
                          "GROUP=\"qv71t\", MODE=\"0660\""));
    EXPECT_TRUE(has(rule, "ATTRS{idVendor}==\"320f\", ATTRS{idProduct}==\"505b\", "
                          "GROUP=\"qv71t\", MODE=\"0660\""));
    // Mode 0660 gives read and write to the owner and the group; 0666 would open the device to
    // every user.
    EXPECT_FALSE(has(rule, "0666"));
    // The rule it describes is one the rule reader recognises as a group rule.
    FakeSystem system;
    system.file("etc/70-qv71t-keyboard-group.rules", rule);
    // Asked for one of the two id pairs only: a file that names several devices still counts when
    // one of them matches.
    const auto files = keyboardRuleFiles({system.root() / "etc"}, {{0x0C45, 0x7903}});
    // ASSERT, because the next lines index the first element.
    ASSERT_EQ(files.size(), 1U);
    EXPECT_TRUE(files[0].group);
    EXPECT_FALSE(files[0].uaccess);
}

TEST(DoctorSession, AKeyboardThatOpensNeedsNoAdviceInAnySession) {
    // These kinds get the group advice when access is denied, as tested above. Here the node
    // opens, and that must outweigh the session: no commands, and none mentioned in the text
    // either.
    for (SessionKind kind : {SessionKind::Remote, SessionKind::Container, SessionKind::NoSession}) {
        DoctorFindings findings;
        findings.nodes = {openKeyboard()};
        findings.accessRule = "/etc/udev/rules.d/70-qv71t-keyboard-group.rules";
        findings.session = factsOf(kind);
        const DoctorReport report = diagnose(findings);
        EXPECT_TRUE(report.usable);
        EXPECT_TRUE(report.commands.empty()) << report.text;
        EXPECT_FALSE(has(report.text, "sudo")) << report.text;
    }
}

// The line ends with a line break, so rows can append further lines to it, and putting "# " in
// front turns exactly this rule into a comment.
const std::string kUaccessLine =
    "KERNEL==\"hidraw*\", ATTRS{idVendor}==\"0c45\", ATTRS{idProduct}==\"7903\", "
    "TAG+=\"uaccess\"\n";

TEST(DoctorRuleFiles, RuleFilesAreReadInUdevsOrderAndALateUaccessTagIsNamed) {
    struct Case {
        const char* name;
        std::map<std::string, std::string> files; // path below the fake root → text
        std::vector<std::string> expected;        // "name uaccess/group late?" in order
    };
    // This line names the second id pair and kUaccessLine the first, so the rows exercise both
    // pairs passed to the reader.
    const std::string groupLine = "KERNEL==\"hidraw*\", ATTRS{idVendor}==\"320f\", "
                                  "ATTRS{idProduct}==\"505b\", GROUP=\"plugdev\", MODE=\"0660\"\n";
    // Late means sorting after "73-seat-late.rules" by file name. For "73-seat-later.rules" the
    // names agree up to "late", then "r" is compared with "." and is the greater, so it is late by
    // one character. A tag set there comes after the seat rules have already looked for it,
    // whereas a group and mode still take effect.
    const Case cases[] = {
        {"the shipped rule in time",
         {{"usr/70-qv71t-keyboard.rules", kUaccessLine}},
         {"70-qv71t-keyboard.rules uaccess"}},
        {"a hand-made rule after the seat rules",
         {{"etc/99-keyboard.rules", kUaccessLine}},
         {"99-keyboard.rules uaccess late"}},
        {"a name that sorts just after 73-seat-late.rules",
         {{"etc/73-seat-later.rules", kUaccessLine}},
         {"73-seat-later.rules uaccess late"}},
        {"a late group rule is fine: groups are not handed out by the seat",
         {{"etc/99-keyboard.rules", groupLine}},
         {"99-keyboard.rules group"}},
        {"a file in /etc hides the one of the same name below",
         {{"etc/99-keyboard.rules", groupLine}, {"usr/99-keyboard.rules", kUaccessLine}},
         {"99-keyboard.rules group"}},
        {"comments, other devices and other file kinds are not rules for the keyboard",
         {{"etc/60-other.rules", "# " + kUaccessLine +
                                     "ATTRS{idVendor}==\"046d\", ATTRS{idProduct}==\"c077\", "
                                     "TAG+=\"uaccess\"\n"},
          {"etc/99-keyboard.rules.disabled", kUaccessLine}},
         {}},
        {"order across folders follows the names",
         {{"usr/70-qv71t-keyboard.rules", kUaccessLine},
          {"etc/90-late.rules", kUaccessLine},
          {"etc/50-group.rules", groupLine}},
         {"50-group.rules group", "70-qv71t-keyboard.rules uaccess", "90-late.rules uaccess late"}},
    };
    for (const Case& c : cases) {
        FakeSystem system;
        for (const auto& [path, text] : c.files) {
            system.file(path, text);
        }
        // The order of the folders matters: on equal names the file in the first one hides the
        // other. Between different names the folder plays no part in the order.
        const auto files = keyboardRuleFiles({system.root() / "etc", system.root() / "usr"},
                                             {{0x0C45, 0x7903}, {0x320F, 0x505B}});
        std::vector<std::string> seen;
        for (const auto& file : files) {
            // The flags are put into one string in a fixed order, so "99-keyboard.rules uaccess
            // late" checks the name and all three flags at once.
            std::string line = file.path.filename().string();
            line += file.uaccess ? " uaccess" : "";
            line += file.group ? " group" : "";
            line += file.tooLate ? " late" : "";
            seen.push_back(line);
        }
        // Comparing the whole list also catches an extra file or a wrong order.
        EXPECT_EQ(seen, c.expected) << c.name;
    }
}

TEST(DoctorRuleFiles, ALateRuleIsNamedWithTheRenameThatMendsIt) {
    DoctorFindings findings;
    findings.nodes = {deniedKeyboard()};
    // At a local seat the "uaccess" tag would apply, so the late file name is the one thing in the
    // way.
    findings.session = factsOf(SessionKind::LocalSeat);
    findings.accessRule = "/etc/udev/rules.d/99-qv71t.rules";
    findings.ruleFiles = {{*findings.accessRule, true, false, true}};
    DoctorReport report = diagnose(findings);
    EXPECT_TRUE(has(report.text, "The rule file /etc/udev/rules.d/99-qv71t.rules sorts after "
                                 "73-seat-late.rules"))
        << report.text;
    // The rename replaces the leading number, 99 by 70, and keeps the rest of the name. The -n
    // option keeps mv from overwriting a file that already has the new name.
    EXPECT_TRUE(has(report.text, "  sudo mv -n /etc/udev/rules.d/99-qv71t.rules "
                                 "/etc/udev/rules.d/70-qv71t.rules\n"))
        << report.text;

    // With a rule in time besides it, the late one is only superfluous.
    findings.ruleFiles.insert(
        findings.ruleFiles.begin(),
        {"/usr/lib/udev/rules.d/70-qv71t-keyboard.rules", true, false, false});
    // The list now starts with the rule in time, in name order as keyboardRuleFiles() gives it.
    // accessRule still names the late file, so the changed advice comes from the list. Renaming
    // would gain nothing now, hence no mv.
    report = diagnose(findings);
    EXPECT_TRUE(has(report.text, "sorts after 73-seat-late.rules")) << report.text;
    EXPECT_TRUE(has(report.text, "this one can go")) << report.text;
    EXPECT_FALSE(has(report.text, "sudo mv")) << report.text;
}

// The words a POSIX shell makes of `arguments` (nothing is run but printf).
std::vector<std::string> shellWords(const std::string& arguments) {
    // printf repeats its format for each argument, so each word is followed by a zero byte. No
    // shell argument can contain that byte, which makes it a sure separator even for words with
    // spaces or line breaks.
    const std::string command = "printf '%s\\0' " + arguments;
    // popen() hands its string to a shell of its own, which starts a second one. The command is
    // therefore quoted once more to pass the outer shell as a single word.
    std::FILE* shell = ::popen(("sh -c " + shellWord(command)).c_str(), "r");
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded here
    // and the function left by hand.
    EXPECT_NE(shell, nullptr);
    if (shell == nullptr)
        return {};
    std::string out;
    char buffer[256];
    // The length goes to append() because the output holds zero bytes, at which a plain C string
    // would stop. A count of 0 ends the loop.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, shell))
        out.append(buffer, n);
    ::pclose(shell);
    std::vector<std::string> words;
    std::size_t start = 0;
    // For "mv\0-n\0" the zero bytes are found at 2 and 5, which gives "mv" and "-n"; the search
    // from 6 finds nothing and ends the loop.
    for (std::size_t end; (end = out.find('\0', start)) != std::string::npos; start = end + 1)
        words.push_back(out.substr(start, end - start));
    return words;
}

TEST(DoctorShellWords, EveryNameComesBackFromTheShellAsOneWord) {
    const QTemporaryDir dir;
    // Two of the names below try to create this file through command substitution. If the quoting
    // let a shell evaluate them, the file would exist after the loop.
    const std::string canary = dir.filePath("ran").toStdString();
    // The names cover what a shell treats specially: spaces, semicolons, variables, both forms of
    // substitution, a single quote, a backslash, a wildcard and a tab.
    const std::string names[] = {
        "plain-name_1.rules",
        "99-my kbd;touch ${HOME}$(id).rules",
        "$(touch " + canary + ")",
        "`touch " + canary + "`",
        "it's",
        "Domain Users\\alice",
        "*",
        "",
        "tab\there",
    };
    for (const std::string& name : names) {
        EXPECT_EQ(shellWords(shellWord(name)), std::vector<std::string>{name}) << name;
    }
    EXPECT_FALSE(fs::exists(canary));
    EXPECT_EQ(shellWord("/usr/lib/udev/rules.d/70-qv71t.rules"),
              "/usr/lib/udev/rules.d/70-qv71t.rules"); // plain names stay readable
    // Bytes above 0x7f are no obstacle as such: the accented letters in UTF-8 are accepted.
    for (const char* fits : {"a b", "\xc3\xa9t\xc3\xa9", "Domain Users\\alice"}) {
        EXPECT_TRUE(fitsOneCommandLine(fits)) << fits;
    }
    // Control characters are refused, including delete and the two-byte UTF-8 form of U+009B. That
    // literal is split because a hex escape takes as many hex digits as follow, and "31" would
    // become part of it. The tab shows that quoting and fitting are separate questions: it
    // survives the shell as one word but is refused here.
    for (const char* breaks : {"a\nb", "a\rb", "tab\there", "\x1b[31m", "a\x7f",
                               "\xc2\x9b"
                               "31m"}) {
        EXPECT_FALSE(fitsOneCommandLine(breaks)) << breaks;
    }
}

// Rule files and user names from the system reach the printed commands (and
// "Copy commands") as one shell word each; a name with a line break gets a
// plain sentence and no command.
TEST(DoctorShellWords, TheCommandsCarryEveryNameAsOneWord) {
    struct Case {
        std::string rule;
        std::string user;
        std::vector<std::vector<std::string>> commands; // the words after "sudo"
        std::string said;
    };
    const std::string late = "/etc/udev/rules.d/99-my kbd;touch ${HOME}$(id).rules";
    const std::string early = "/etc/udev/rules.d/70-my kbd;touch ${HOME}$(id).rules";
    // A line break takes away just the command that would carry the name. With it in the rule's
    // path the mv is gone and the usermod stays; with it in the user's name it is the other way
    // round.
    const Case cases[] = {
        {late,
         "Domain Users\\alice",
         {{"mv", "-n", late, early}, {"usermod", "-aG", "qv71t", "Domain Users\\alice"}},
         ""},
        {"/etc/udev/rules.d/99-a\nb.rules",
         "bob",
         {{"usermod", "-aG", "qv71t", "bob"}},
         "/etc/udev/rules.d/99-a\nb.rules holds a line break"},
        {"/etc/udev/rules.d/99-kbd.rules",
         "eve\nroot",
         {{"mv", "-n", "/etc/udev/rules.d/99-kbd.rules", "/etc/udev/rules.d/70-kbd.rules"}},
         "eve\nroot holds a line break"},
    };
    for (const Case& c : cases) {
        DoctorFindings findings;
        findings.nodes = {deniedKeyboard()};
        // A remote session brings the usermod command and the late rule the mv, so one report
        // holds both.
        findings.session = factsOf(SessionKind::Remote);
        findings.userName = c.user;
        findings.accessRule = c.rule;
        findings.ruleFiles = {{c.rule, true, false, true}};
        const DoctorReport report = diagnose(findings);
        std::vector<std::vector<std::string>> named;
        for (const std::string& command : report.commands) {
            // The other commands, such as the one that creates the group, carry no name from the
            // system and are left out of the comparison.
            if (command.find("mv -n") == std::string::npos &&
                command.find("usermod") == std::string::npos) {
                continue;
            }
            // rfind() with position 0 tests for a prefix. It has to hold before the next line cuts
            // off those five characters.
            ASSERT_EQ(command.rfind("sudo ", 0), 0u) << command;
            named.push_back(shellWords(command.substr(5)));
        }
        EXPECT_EQ(named, c.commands) << report.text;
        // Without this test the first row, which expects no sentence, would pass has() for
        // nothing.
        if (!c.said.empty()) {
            EXPECT_TRUE(has(report.text, c.said)) << report.text;
        }
        // Only the here-document of the group rule spans lines.
        for (const std::string& command : report.commands) {
            if (command.rfind("sudo tee ", 0) != 0) {
                EXPECT_EQ(command.find('\n'), std::string::npos) << command;
            }
        }
    }

    // The rule shipped beside the program, too.
    DoctorFindings findings;
    findings.shippedRule = "/opt/kbd\n/70-qv71t.rules";
    const DoctorReport report = diagnose(findings);
    EXPECT_TRUE(has(report.text, "/opt/kbd\n/70-qv71t.rules holds a line break")) << report.text;
    // No command may offer to install the rule, because its path could not be written on one line.
    for (const std::string& command : report.commands)
        EXPECT_FALSE(has(command, "install")) << command;
}

TEST(DoctorOpenRgb, SaysWhetherTheServerIsOnAndWhere) {
    for (bool on : {false, true}) {
        DoctorFindings findings;
        findings.openRgbEnabled = on;
        // The port is set in both rounds. With the server off the text leaves the address out,
        // while the JSON gives it either way.
        findings.openRgbPort = 7001;
        const DoctorReport report = diagnose(findings);
        EXPECT_EQ(has(report.text, "OpenRGB server: on, at 127.0.0.1:7001"), on) << report.text;
        EXPECT_EQ(has(report.text, "OpenRGB server: off"), !on) << report.text;
        const QJsonObject server = doctorJson(findings, report)["openRgbServer"].toObject();
        EXPECT_EQ(server["enabled"].toBool(), on);
        EXPECT_EQ(server["address"].toString(), "127.0.0.1:7001");
    }
}

TEST(DoctorJson, TheJsonHoldsTheSameFindingsAsTheText) {
    FakeSystem system;
    system.logind();
    system.session("9", kSshSession);
    system.file("rules.d/99-late.rules", kUaccessLine);
    DoctorFindings findings;
    // The first node has other ids and is refused as well, so it must be left out by its ids and
    // not by its access.
    findings.nodes = {HidrawNode{"/dev/hidraw0", 0x046D, 0xC077, 0, InterfaceAccess::Denied, false},
                      HidrawNode{"/dev/hidraw3", 0x0C45, 0x7903, 0, InterfaceAccess::Denied, true},
                      deniedKeyboard()};
    findings.shippedRule = "/usr/share/qv71t-keyboard/70-qv71t-keyboard.rules";
    readSessionAndRuleFiles(findings, system.root(), {system.root() / "rules.d"},
                            system.environment({{"XDG_SESSION_ID", "9"}}));
    // This has to follow the call above, which fills ruleFiles. at() throws on an empty list
    // instead of reading past its end.
    findings.accessRule = findings.ruleFiles.at(0).path;
    const DoctorReport report = diagnose(findings);
    const QJsonObject json = doctorJson(findings, report);

    EXPECT_FALSE(json["usable"].toBool());
    EXPECT_EQ(json["explanation"].toString().toStdString(), report.text);
    const QJsonObject session = json["session"].toObject();
    EXPECT_EQ(session["kind"].toString(), "remote");
    EXPECT_FALSE(session["uaccessApplies"].toBool());
    EXPECT_EQ(session["remoteHost"].toString(), "192.0.2.7");
    const QJsonArray interfaces = json["interfaces"].toArray();
    ASSERT_EQ(interfaces.size(), 2); // the mouse is not the keyboard
    EXPECT_TRUE(interfaces[0].toObject()["typing"].toBool());
    EXPECT_EQ(interfaces[1].toObject()["node"].toString(), "/dev/hidraw4");
    EXPECT_EQ(interfaces[1].toObject()["access"].toString(), "denied");
    EXPECT_EQ(interfaces[1].toObject()["interface"].toInt(), 1);
    const QJsonArray late = json["lateRuleFiles"].toArray();
    ASSERT_EQ(late.size(), 1);
    // The temporary folder has a different name on each run, so the end of the path is compared;
    // the next line then ties the full path to the text.
    EXPECT_TRUE(late[0].toString().endsWith("/rules.d/99-late.rules"));
    EXPECT_TRUE(has(report.text, late[0].toString().toStdString() + " sorts after"));
    const QJsonArray commands = json["commands"].toArray();
    ASSERT_EQ(static_cast<std::size_t>(commands.size()), report.commands.size());
    QStringList listed;
    for (const auto& command : commands) {
        listed << command.toString();
    }
    // The user's name is taken from the findings, since the test does not set it itself.
    EXPECT_TRUE(
        listed.contains(QString::fromStdString("sudo usermod -aG qv71t " + findings.userName)))
        << listed.join('\n').toStdString();
}

} // namespace
} // namespace qv71t::cli
