// The one seam through which core code talks to the user.
//
// Core operations that must tell the user something (a message box in the
// configurator) or ask a Yes/No question call this interface. The configurator
// shows dialogs, the command-line tool prints to stderr, tests record the calls.
#pragma once

#include <string>

namespace qv71t {

struct UserMessage {
    std::string textKey; // language text key, e.g. "PROFILE_FORMAT_ERROR"; empty for built-in texts
    std::string text;    // the final text shown to the user (already looked up and formatted)
    bool topmost = false;
};

// The answers of a question with three buttons, e.g. quitting with unapplied
// edits: Apply (`first`), Discard (`second`) or Cancel.
enum class ThreeWayAnswer { First, Second, Cancel };

struct ThreeWayQuestion {
    UserMessage message;
    std::string first; // button captions, already looked up
    std::string second;
    std::string cancel;
};

class UserPrompt {
public:
    virtual ~UserPrompt() = default;
    virtual void inform(const UserMessage& message) = 0;
    // Yes/No question with No preselected; returns true for Yes.
    virtual bool askYesNo(const UserMessage& message) = 0;
    // Three-button question with Cancel preselected. Nobody to ask: Cancel,
    // which changes nothing.
    virtual ThreeWayAnswer askThreeWay(const ThreeWayQuestion& /*question*/) {
        return ThreeWayAnswer::Cancel;
    }
};

// Answers every question with a fixed answer and drops messages; for callers
// that have nobody to ask.
class SilentPrompt final : public UserPrompt {
public:
    explicit SilentPrompt(bool answer = false) : answer_(answer) {}
    void inform(const UserMessage&) override {}
    bool askYesNo(const UserMessage&) override { return answer_; }

private:
    bool answer_;
};

} // namespace qv71t
