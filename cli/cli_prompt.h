// The user-message seam for a program without windows: messages are kept for
// the command to report (as its error line or a warning), and questions are
// answered No, since nobody is there to ask.
#pragma once

#include "common/user_prompt.h"

#include <string_view>
#include <vector>

namespace qv71t::cli {

class CollectingPrompt final : public UserPrompt {
public:
    void inform(const UserMessage& message) override { messages_.push_back(message); }
    bool askYesNo(const UserMessage& message) override {
        messages_.push_back(message);
        return false;
    }

    const std::vector<UserMessage>& messages() const { return messages_; }
    // The first message with this text key, or nullptr.
    const UserMessage* find(std::string_view textKey) const {
        for (const UserMessage& message : messages_) {
            if (message.textKey == textKey)
                return &message;
        }
        return nullptr;
    }
    void clear() { messages_.clear(); }

private:
    std::vector<UserMessage> messages_;
};

} // namespace qv71t::cli
