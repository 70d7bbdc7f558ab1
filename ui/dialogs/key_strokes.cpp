/*
 * Turns Qt key events into KeyStroke values and decides what capture and recording make of them.
 * KeyCapture yields at most one key per event; MacroRecorder yields the actions to add, and
 * insertRecordedAction places one such action in the macro's rows. Recording keeps state between
 * events: start has to come first, and handle needs the row count as it stands after the earlier
 * insertions.
 */
#include "ui/dialogs/key_strokes.h"

#include "model/scan_codes.h"

#include <QKeyEvent>
#include <algorithm>

namespace qv71t::ui {

KeyStroke keyStrokeOf(const QKeyEvent& event) {
    KeyStroke stroke;
    stroke.id = model::keyIdFromNativeScanCode(event.nativeScanCode());
    stroke.press = event.type() == QEvent::KeyPress;
    stroke.autoRepeat = event.isAutoRepeat();
    stroke.timestampMs = event.timestamp();
    return stroke;
}

CaptureOutcome KeyCapture::handle(const KeyStroke& k, bool keyboardKeyChosen) {
    if (k.id == 0 || model::isMediaKeyId(k.id))
        return {}; // the system keeps these
    CaptureOutcome out;
    out.swallow = true;
    bool take = k.press && !k.autoRepeat;
    if (k.id == model::kPrintScreenKeyId) {
        // Some systems deliver only its release: that release stands for the press.
        if (k.press) {
            printScreenDown_ = true;
        } else {
            // After a press that was seen, the release is ignored; without one the flag is still
            // false and the release is taken.
            take = !printScreenDown_;
            printScreenDown_ = false;
        }
    }
    // In mouse mode an ordinary key is swallowed all the same, but not captured.
    if (take && (keyboardKeyChosen || model::isSystemKeyId(k.id)))
        out.captured = k.id;
    return out;
}

std::int32_t clampPause(std::int64_t pauseMs) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(pauseMs, 0, model::MAX_ACTION_DELAY_MS));
}

void MacroRecorder::start(std::uint64_t nowMs) {
    // The first measured pause counts from here, so nowMs has to be on the clock of the event time
    // stamps.
    lastEventMs_ = nowMs;
    down_.clear();
    dropped_.clear();
}

std::int32_t MacroRecorder::pauseUntil(std::uint64_t nowMs, bool measuredPauses) const {
    if (!measuredPauses)
        return kFixedRecordPauseMs;
    // Time stamps of events from different sources may run backwards a little.
    if (nowMs < lastEventMs_)
        return 0;
    // The gap is capped before the cast to signed, so a huge one cannot turn negative.
    return clampPause(
        static_cast<std::int64_t>(std::min<std::uint64_t>(nowMs - lastEventMs_, INT32_MAX)));
}

RecordOutcome MacroRecorder::handle(const KeyStroke& k, bool measuredPauses, std::size_t rowCount) {
    if (k.id == 0 || model::isMediaKeyId(k.id))
        return {};
    RecordOutcome out;
    out.swallow = true;
    if (k.autoRepeat || (k.press && (down_.contains(k.id) || dropped_.contains(k.id))))
        return out; // a held key repeats: recorded once
    // Room for the actions this event adds plus the releases still owed.
    auto fits = [&](std::size_t adding) {
        return rowCount + down_.size() + adding <= model::MAX_MACRO_ACTIONS;
    };
    const auto dir = [](bool press) { return press ? model::MACRO_PRESS : model::MACRO_RELEASE; };

    if (k.press) {
        // A press needs room for itself and its own release. If the cap were 10, 7 rows with one
        // key down give 7 + 1 + 2 = 10 and fit; with 8 rows the press is dropped.
        if (!fits(2)) {
            dropped_.insert(k.id);
            return out;
        }
        down_.insert(k.id);
        out.actions.push_back({pauseUntil(k.timestampMs, measuredPauses), k.id, dir(true)});
    } else if (down_.erase(k.id) != 0) {
        out.actions.push_back({pauseUntil(k.timestampMs, measuredPauses), k.id, dir(false)});
    } else if (dropped_.erase(k.id) != 0) {
        // lastEventMs_ stays as it was, so the next measured pause also covers the time of the
        // dropped key.
        return out;
    } else if (model::isSpecialCaptureKey(k.id) && fits(2)) {
        // Only the release arrived: the press is put in front of it.
        const std::int32_t pressPause =
            measuredPauses ? kSynthesisedPressPauseMs : kFixedRecordPauseMs;
        out.actions.push_back({pressPause, k.id, dir(true)});
        out.actions.push_back({pauseUntil(k.timestampMs, measuredPauses), k.id, dir(false)});
    } else {
        return out; // the release of a key pressed before recording started
    }
    lastEventMs_ = k.timestampMs;
    return out;
}

int insertRecordedAction(std::vector<model::MacroAction>& rows, int selectedRow,
                         const RecordedAction& action) {
    if (rows.size() >= model::MAX_MACRO_ACTIONS)
        return -1;
    const std::size_t at = (selectedRow < 0 || static_cast<std::size_t>(selectedRow) >= rows.size())
                               ? rows.size()
                               : static_cast<std::size_t>(selectedRow) + 1;
    model::MacroAction row;
    row.keyId = action.keyId;
    row.direction = action.direction;
    if (at > 0) {
        // A row's delay is the wait after it, while a recorded pause comes before its action.
        // Inserting B with pause 120 after A with delay 30 leaves A with 120 and B with 30.
        row.delayMs = rows[at - 1].delayMs;
        rows[at - 1].delayMs = clampPause(action.pauseMs);
    }
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), row);
    return static_cast<int>(at);
}

} // namespace qv71t::ui
