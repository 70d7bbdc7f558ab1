// The sentences of the doctor's explanation. Each is a language text (a
// format, "%s" and "%d" as the language files use them) with its English
// words beside it: qv71tctl has no language files and speaks English; the
// configurator passes its text table and speaks the user's language. Commands
// and paths are arguments, never part of a text, so they stay untranslated.
#pragma once

#include "common/text_format.h"
#include "common/text_lookup.h"

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace qv71t::cli {

// Both views refer to memory they do not own. The constants below use string literals, which live
// as long as the program; a phrase built from a temporary string would dangle.
struct DoctorPhrase {
    std::string_view key;     // in section "TEXT" of the language files
    std::string_view english; // shown without a lookup, or when the key is missing
};

namespace doctor_phrase {
// The ids are part of the words here, while the filter is device::isKeyboardIdPair. If the
// accepted pairs change, this text and its translations have to follow.
inline constexpr DoctorPhrase INTERFACES{"DOCTOR_INTERFACES",
                                         "Keyboard interfaces (USB ids 0c45:7903 or 320f:505b):"};
// Takes the number as a 64-bit integer, and is left out of the line when the node has no interface
// number.
inline constexpr DoctorPhrase INTERFACE_NUMBER{"DOCTOR_INTERFACE_NUMBER", "interface %d"};
inline constexpr DoctorPhrase ACCESS_GRANTED{"DOCTOR_ACCESS_GRANTED", "can be opened"};
inline constexpr DoctorPhrase ACCESS_DENIED{"DOCTOR_ACCESS_DENIED",
                                            "NOT accessible to this user (permission denied)"};
// Makes the verdict unusable without counting as denied, so alone it leads to the advice to
// replug.
inline constexpr DoctorPhrase ACCESS_GONE{"DOCTOR_ACCESS_GONE", "gone while checking"};
// Chosen for each access state other than granted, denied and gone.
inline constexpr DoctorPhrase ACCESS_OTHER{"DOCTOR_ACCESS_OTHER",
                                           "cannot be opened (not a permission problem)"};
// The two typing texts differ only in whether the node could be opened: granted gives this one,
// each other state the next. Neither affects the verdict.
inline constexpr DoctorPhrase TYPING_OPEN{"DOCTOR_TYPING_OPEN",
                                          "typing interface, can be opened (not needed)"};
inline constexpr DoctorPhrase TYPING_ROOT{"DOCTOR_TYPING_ROOT",
                                          "typing interface, left to root on purpose (not needed)"};
// Stands in the interface list when no node has the keyboard's ids; the advice to plug it in comes
// later, from NO_KEYBOARD.
inline constexpr DoctorPhrase NO_INTERFACE{"DOCTOR_NO_INTERFACE",
                                           "none: the system shows no interface of the keyboard."};
// "%s" is the path of the installed rule file. This line or the next is written in each report,
// whatever the verdict.
inline constexpr DoctorPhrase RULE_INSTALLED{"DOCTOR_RULE_INSTALLED",
                                             "Access rule: installed (%s)"};
inline constexpr DoctorPhrase RULE_MISSING{"DOCTOR_RULE_MISSING", "Access rule: NOT installed"};
// "%s" is a whole description from describeSession, already in the user's language, not a session
// id.
inline constexpr DoctorPhrase SESSION{"DOCTOR_SESSION", "Session: %s"};
// "%s" is the address built from the configured port. It tells what the settings say, not whether
// a server answers.
inline constexpr DoctorPhrase OPENRGB_ON{"DOCTOR_OPENRGB_ON",
                                         "OpenRGB server: on, at %s while the configurator runs"};
inline constexpr DoctorPhrase OPENRGB_OFF{"DOCTOR_OPENRGB_OFF", "OpenRGB server: off"};
// Takes the path, the owner's uid and the mode, in this order. "%04o" prints octal with four
// digits, so a file of uid 1000 with mode 0664 reads "owner uid 1000, mode 0664".
inline constexpr DoctorPhrase RULE_OTHERS_MAY_CHANGE{
    "DOCTOR_RULE_OTHERS_MAY_CHANGE",
    "The rule file %s can be changed by other users (owner uid %u, mode %04o), so it is not "
    "offered for installing as root: install the package's rule, or copy the file, read it and "
    "install the copy."};
// Used when the file belongs to the user who runs the check and nobody else may write it, e.g.
// owner 1000, user 1000, mode 0644. The install command is still offered after it.
inline constexpr DoctorPhrase RULE_OWN_FILE{
    "DOCTOR_RULE_OWN_FILE",
    "The rule file %s is this user's own file, not root's: read it before installing it."};
// Needs at least one interface besides the typing one, and each of those granted.
inline constexpr DoctorPhrase USABLE{"DOCTOR_USABLE", "The keyboard can be used."};
// Follows USABLE when no rule is installed, for instance when root runs the check: root can open
// the nodes, the user at the seat perhaps not.
inline constexpr DoctorPhrase USABLE_WITHOUT_RULE{
    "DOCTOR_USABLE_WITHOUT_RULE",
    "Without the access rule it works only for this user; to let the user at the seat use it:"};
// For an empty interface list. A keyboard of which only the typing interface is shown gets
// ONLY_TYPING instead, since plugging it in is not what is missing.
inline constexpr DoctorPhrase NO_KEYBOARD{
    "DOCTOR_NO_KEYBOARD",
    "No keyboard: plug it in (a USB port of this machine, not a hub without power)."};
inline constexpr DoctorPhrase ONLY_TYPING{"DOCTOR_ONLY_TYPING",
                                          "The system shows only the keyboard's typing interface: "
                                          "replug the keyboard and run this check again."};
// Added to either of the two texts above when the rule is missing too, so that both problems are
// dealt with in one go.
inline constexpr DoctorPhrase INSTALL_RULE_NOW{
    "DOCTOR_INSTALL_RULE_NOW",
    "Install the access rule now, so that the keyboard can be used once plugged in:"};
// One denied tool interface is enough for this text, even if the others can be opened.
inline constexpr DoctorPhrase DENIED{
    "DOCTOR_DENIED",
    "The keyboard is plugged in, but this user may not open it: only root may open hidraw nodes "
    "unless a udev rule gives access. The rule gives it to the user logged in at the machine's "
    "seat (not over ssh)."};
// Introduces the udevadm trigger command: the rule is already there, so nothing has to be copied
// or reloaded.
inline constexpr DoctorPhrase DENIED_APPLY_RULE{
    "DOCTOR_DENIED_APPLY_RULE",
    "The rule is installed; apply it to the plugged-in keyboard (or replug it):"};
// The counterpart without an installed rule. A note about the rule file may come between this line
// and the commands.
inline constexpr DoctorPhrase DENIED_INSTALL_RULE{"DOCTOR_DENIED_INSTALL_RULE",
                                                  "Install the rule and apply it:"};
// Reached when no tool interface is denied but at least one is gone or failed otherwise. A udev
// rule would not help there, so the advice is to replug.
inline constexpr DoctorPhrase OTHER_FAILURE{
    "DOCTOR_OTHER_FAILURE", "The keyboard is plugged in, but an interface cannot be opened for "
                            "another reason; replug the keyboard and run this check again."};
// Takes two file names: first the late rule, then the file it has to precede. udev reads rule
// files in the order of their names, so a tag set after the file that acts on it has no effect.
inline constexpr DoctorPhrase LATE_RULE{
    "DOCTOR_LATE_RULE",
    "The rule file %s sorts after %s, where udev gives the devices tagged \"uaccess\" to the "
    "seat's user: its tag comes too late and gives no access."};
inline constexpr DoctorPhrase LATE_RULE_NOT_NEEDED{
    "DOCTOR_LATE_RULE_NOT_NEEDED",
    "An earlier rule file already tags the keyboard; this one can go."};
inline constexpr DoctorPhrase LATE_RULE_RENAME{"DOCTOR_LATE_RULE_RENAME",
                                               "Rename it so that it sorts before %s:"};
// Replaces a command rather than adding to it. diagnose uses it for the shipped rule's path when
// fitsOneCommandLine refuses that path.
inline constexpr DoctorPhrase NAME_NOT_FOR_COMMAND{
    "DOCTOR_NAME_NOT_FOR_COMMAND",
    "%s holds a line break or another control character, which a command line cannot carry "
    "as it is, so no command is offered for it."};
inline constexpr DoctorPhrase INACTIVE_SEAT{
    "DOCTOR_INACTIVE_SEAT", "This session is not the one in front at %s: switch to it (or log in "
                            "there) and the seat's access follows."};
// "%s" is the group's name. Access by group does not depend on a seat, which is why it also
// reaches sessions the "uaccess" tag does not.
inline constexpr DoctorPhrase GROUP_RULE{
    "DOCTOR_GROUP_RULE",
    "This session is not the active local session at a seat, so the seat rule does not reach "
    "it. A rule that gives the keyboard to the group \"%s\" works for every session of its "
    "members:"};
// "%s" is the group for --group-add, while hidrawN is left for the reader to fill in: the number
// is given out by the kernel and can change when the keyboard is replugged.
inline constexpr DoctorPhrase CONTAINER_NOTE{
    "DOCTOR_CONTAINER_NOTE",
    "(Run these on the host, then pass the keyboard's hidraw nodes and the group to the "
    "container, e.g. --device /dev/hidrawN --group-add %s.)"};
// A running process keeps the groups it was started with, so the new membership shows only after a
// fresh login.
inline constexpr DoctorPhrase LOG_IN_AGAIN{"DOCTOR_LOG_IN_AGAIN",
                                           "Then log in again: a new group applies to new logins."};
inline constexpr DoctorPhrase LOG_IN_AGAIN_SERVICE{
    "DOCTOR_LOG_IN_AGAIN_SERVICE",
    "Then log in again: a new group applies to new logins (a service gets it with "
    "SupplementaryGroups=%s in its unit)."};
// What kind of session runs the doctor ("%s" after "session" is " " and its id, or nothing).
inline constexpr DoctorPhrase SESSION_LOCAL{
    "DOCTOR_SESSION_LOCAL", "local session%s at %s%s: the rule's \"uaccess\" tag applies"};
inline constexpr DoctorPhrase SESSION_INACTIVE{
    "DOCTOR_SESSION_INACTIVE",
    "session%s at %s, not the active one: the \"uaccess\" tag follows the session in front"};
// Has no place for a host; SESSION_REMOTE takes one as its second argument.
inline constexpr DoctorPhrase SESSION_SSH{
    "DOCTOR_SESSION_SSH", "remote login%s (SSH): the \"uaccess\" tag does not apply"};
inline constexpr DoctorPhrase SESSION_REMOTE{
    "DOCTOR_SESSION_REMOTE", "remote login%s from %s: the \"uaccess\" tag does not apply"};
inline constexpr DoctorPhrase SESSION_NO_SEAT{
    "DOCTOR_SESSION_NO_SEAT", "session%s without a seat: the \"uaccess\" tag does not apply"};
inline constexpr DoctorPhrase SESSION_NONE{
    "DOCTOR_SESSION_NONE", "no login session (a service or a process started outside a login): "
                           "the \"uaccess\" tag does not apply"};
// "%s" stands in the brackets for the container. The udev rules that count are the host's, so a
// rule file added inside the container would not change the access.
inline constexpr DoctorPhrase SESSION_CONTAINER{
    "DOCTOR_SESSION_CONTAINER",
    "inside a container (%s): the host's udev rules decide, the \"uaccess\" tag does not apply"};
inline constexpr DoctorPhrase SESSION_NO_LOGIND{
    "DOCTOR_SESSION_NO_LOGIND",
    "no seat manager (systemd-logind) runs here: the \"uaccess\" tag does not apply"};
// Profiles by application: which way the focused window is learnt ("%s" is
// one of the FOCUS_SOURCE_ names), and what it lacks.
inline constexpr DoctorPhrase FOCUS{"DOCTOR_FOCUS", "Profiles by application: focus from %s"};
// The English words repeat the name that focusSourcePhrase compares with, but the two are
// separate: changing this text does not change what is matched.
inline constexpr DoctorPhrase FOCUS_SOURCE_KWIN{"DOCTOR_FOCUS_SOURCE_KWIN", "KWin script"};
inline constexpr DoctorPhrase FOCUS_SOURCE_GNOME{"DOCTOR_FOCUS_SOURCE_GNOME",
                                                 "GNOME Shell extension"};
inline constexpr DoctorPhrase FOCUS_SOURCE_WLR{"DOCTOR_FOCUS_SOURCE_WLR",
                                               "wlroots foreign toplevels"};
inline constexpr DoctorPhrase FOCUS_SOURCE_X11{"DOCTOR_FOCUS_SOURCE_X11", "X11"};
inline constexpr DoctorPhrase FOCUS_SOURCE_XWAYLAND{"DOCTOR_FOCUS_SOURCE_XWAYLAND",
                                                    "XWayland windows only"};
// Also the answer for a source name that the table in focusSourcePhrase does not hold.
inline constexpr DoctorPhrase FOCUS_SOURCE_NONE{"DOCTOR_FOCUS_SOURCE_NONE", "none"};
inline constexpr DoctorPhrase FOCUS_NO_DISPLAY{
    "DOCTOR_FOCUS_NO_DISPLAY",
    "No display: run this check in the desktop session to see how the focus is followed."};
inline constexpr DoctorPhrase FOCUS_COMPOSITOR{
    "DOCTOR_FOCUS_COMPOSITOR",
    "This Wayland compositor tells no other program which window has the focus: only X11 "
    "programs' windows are followed. KDE Plasma, GNOME Shell (with the program's extension) and "
    "wlroots compositors tell every window."};
inline constexpr DoctorPhrase FOCUS_GNOME_MISSING{
    "DOCTOR_FOCUS_GNOME_MISSING",
    "The program's GNOME Shell extension %s is not installed: reinstall the package."};
// Ends with a colon because the enable command follows on the next line; the extension's name is
// in that command, so the text takes no argument.
inline constexpr DoctorPhrase FOCUS_GNOME_OFF{
    "DOCTOR_FOCUS_GNOME_OFF",
    "The program's GNOME Shell extension is installed but off; enable it (or in the "
    "program's Profiles by application window):"};
// Kept apart from FOCUS_GNOME_OFF because the enable command comes too early here: the user has to
// log out and in first, so no command is printed.
inline constexpr DoctorPhrase FOCUS_GNOME_LOGIN{
    "DOCTOR_FOCUS_GNOME_LOGIN",
    "The program's GNOME Shell extension %s was installed after this login: log out and in "
    "again, then enable it."};
inline constexpr DoctorPhrase FOCUS_GNOME_FAILED{
    "DOCTOR_FOCUS_GNOME_FAILED",
    "The program's GNOME Shell extension %s is in error or does not fit this Shell version."};
} // namespace doctor_phrase

// Every phrase above, for the check that the language files carry them all.
std::span<const DoctorPhrase> doctorPhrases();

// The phrase in the language of `texts` (English without one), its
// conversions filled from `args`.
std::string say(const TextLookup& texts, const DoctorPhrase& phrase,
                std::initializer_list<FormatArg> args = {});

} // namespace qv71t::cli
