// Key events as the key-capture page and the macro recorder see them, and the
// decisions both take on them. No widgets: the dialog feeds events in and acts
// on the outcome, so the rules can be tested with made-up events.
#pragma once

#include "model/key_table.h"
#include "model/macro.h"

#include <cstdint>
#include <set>
#include <vector>

class QKeyEvent;

namespace qv71t::ui {

struct KeyStroke {
    model::KeyId id = 0; // 0: no key of the keyboard
    bool press = true;
    bool autoRepeat = false;
    std::uint64_t timestampMs = 0; // the event's own time stamp
};

// Key id from the native scan code; direction, auto-repeat and time stamp from the event.
KeyStroke keyStrokeOf(const QKeyEvent& event);

// Key capture of the single-key page.
struct CaptureOutcome {
    bool swallow = false;      // the event goes no further
    model::KeyId captured = 0; // the key now shown in the key field; 0 for none
};

class KeyCapture {
public:
    // `keyboardKeyChosen`: the page is in keyboard-key mode (not mouse mode).
    CaptureOutcome handle(const KeyStroke& stroke, bool keyboardKeyChosen);
    void reset() { printScreenDown_ = false; }

private:
    bool printScreenDown_ = false;
};

// An action the recorder adds; the pause is the time since the previous
// recorded event (or the fixed pause).
struct RecordedAction {
    std::int32_t pauseMs = 0;
    model::KeyId keyId = 0;
    std::uint16_t direction = model::MACRO_PRESS;
    friend bool operator==(const RecordedAction&, const RecordedAction&) = default;
};

inline constexpr std::int32_t kFixedRecordPauseMs = 50;
// Pause given to the press that is put in front of a release whose press
// the system never delivered.
inline constexpr std::int32_t kSynthesisedPressPauseMs = 2;

struct RecordOutcome {
    bool swallow = false;
    std::vector<RecordedAction> actions; // in order
};

// The macro recorder's rules: auto-repeats dropped, measured or fixed pauses
// clamped to what the keyboard stores, a press recorded only when its release
// still fits under the action cap, a lone release of a key whose press the
// system swallows (Print Screen) completed by a press.
class MacroRecorder {
public:
    void start(std::uint64_t nowMs);
    // `rowCount`: rows the macro holds now. `measuredPauses`: the record-delay option.
    RecordOutcome handle(const KeyStroke& stroke, bool measuredPauses, std::size_t rowCount);
    bool isDown(model::KeyId id) const { return down_.contains(id); }

private:
    std::int32_t pauseUntil(std::uint64_t nowMs, bool measuredPauses) const;

    std::uint64_t lastEventMs_ = 0;
    std::set<model::KeyId> down_;    // recorded presses still waiting for their release
    std::set<model::KeyId> dropped_; // presses dropped at the cap: their release goes too
};

// The longest pause an action can hold (the keyboard keeps 12 bits of 10 ms;
// the editor's own limit is lower).
std::int32_t clampPause(std::int64_t pauseMs);

// Inserts `action` after row `selectedRow` (at the end when it is -1 or past
// the end). The row before hands its old pause to the new row and takes the
// new pause; a new first row has pause 0. Returns the new row's index, -1 when
// the list is full.
int insertRecordedAction(std::vector<model::MacroAction>& rows, int selectedRow,
                         const RecordedAction& action);

} // namespace qv71t::ui
