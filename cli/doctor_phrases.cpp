/*
 * Holds the phrase list behind doctorPhrases and the one function that turns a phrase into a
 * finished sentence.
 */
#include "cli/doctor_phrases.h"

#include <array>

namespace qv71t::cli {
namespace {

using namespace doctor_phrase;

// The entries are copies, but their string views point to literals, so nothing is allocated.
// to_array takes the size from the entries; no count has to be kept.
constexpr auto kPhrases = std::to_array<DoctorPhrase>({
    INTERFACES,
    INTERFACE_NUMBER,
    ACCESS_GRANTED,
    ACCESS_DENIED,
    ACCESS_GONE,
    ACCESS_OTHER,
    TYPING_OPEN,
    TYPING_ROOT,
    NO_INTERFACE,
    RULE_INSTALLED,
    RULE_MISSING,
    SESSION,
    RULE_OTHERS_MAY_CHANGE,
    RULE_OWN_FILE,
    USABLE,
    USABLE_WITHOUT_RULE,
    NO_KEYBOARD,
    ONLY_TYPING,
    INSTALL_RULE_NOW,
    DENIED,
    DENIED_APPLY_RULE,
    DENIED_INSTALL_RULE,
    OTHER_FAILURE,
    LATE_RULE,
    LATE_RULE_NOT_NEEDED,
    LATE_RULE_RENAME,
    NAME_NOT_FOR_COMMAND,
    INACTIVE_SEAT,
    GROUP_RULE,
    CONTAINER_NOTE,
    LOG_IN_AGAIN,
    LOG_IN_AGAIN_SERVICE,
    SESSION_LOCAL,
    SESSION_INACTIVE,
    SESSION_SSH,
    SESSION_REMOTE,
    SESSION_NO_SEAT,
    SESSION_NONE,
    SESSION_CONTAINER,
    SESSION_NO_LOGIND,
    FOCUS,
    FOCUS_SOURCE_KWIN,
    FOCUS_SOURCE_GNOME,
    FOCUS_SOURCE_WLR,
    FOCUS_SOURCE_X11,
    FOCUS_SOURCE_XWAYLAND,
    FOCUS_SOURCE_NONE,
    FOCUS_NO_DISPLAY,
    FOCUS_COMPOSITOR,
    FOCUS_GNOME_MISSING,
    FOCUS_GNOME_OFF,
    FOCUS_GNOME_LOGIN,
    FOCUS_GNOME_FAILED,
});

} // namespace

// The span refers to a constant with static lifetime, so callers may keep it.
std::span<const DoctorPhrase> doctorPhrases() {
    return kPhrases;
}

// The text is looked up first and filled afterwards. A translation receives the same arguments as
// the English words, so its conversions have to match them.
std::string say(const TextLookup& texts, const DoctorPhrase& phrase,
                std::initializer_list<FormatArg> args) {
    return formatText(textOr(texts, phrase.key, phrase.english), args);
}

} // namespace qv71t::cli
