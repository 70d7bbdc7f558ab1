// A prompt that records what it was told: the messages, and the questions,
// which get `answer`. For tests on one thread (the UI thread or the test's own).
#pragma once

#include "common/user_prompt.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace qv71t::test_support {

class RecordingPrompt final : public UserPrompt {
public:
    void inform(const UserMessage& m) override { messages.push_back(m); }
    bool askYesNo(const UserMessage& m) override {
        questions.push_back(m);
        if (onQuestion)
            onQuestion(m);
        return answer;
    }
    ThreeWayAnswer askThreeWay(const ThreeWayQuestion& q) override {
        threeWayQuestions.push_back(q);
        return threeWayAnswer;
    }
    // The language keys of the messages, in order.
    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (const UserMessage& m : messages)
            out.push_back(m.textKey);
        return out;
    }
    bool informed(const std::string& key) const {
        return std::any_of(messages.begin(), messages.end(),
                           [&](const UserMessage& m) { return m.textKey == key; });
    }

    std::vector<UserMessage> messages;
    std::vector<UserMessage> questions;
    bool answer = false;
    // Runs as each yes/no question is asked (what is on screen then).
    std::function<void(const UserMessage&)> onQuestion;
    std::vector<ThreeWayQuestion> threeWayQuestions;
    ThreeWayAnswer threeWayAnswer = ThreeWayAnswer::Cancel;
};

} // namespace qv71t::test_support
