// The macro page's small rules on typed text: automatic macro names, the
// cycles field and the pause cell.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace qv71t::ui {

// The next automatic name: `prefix` followed by the counter, the counter
// first raised until no name of `names` begins with the candidate (letter
// case ignored). `counter` keeps the number used.
QString nextAutomaticName(const QString& prefix, const QStringList& names, int& counter);

// The cycles field: below 1 or not a number gives 1, above 255 gives 255.
int cyclesFromText(const QString& text);

struct PauseCell {
    std::int32_t pauseMs = 0; // a multiple of 10, at most the editor's maximum
    bool tooLong = false; // the typed value was above the maximum (negative values count as such)
    bool unreadable = false; // no number at all ("abc", empty): the pause stays as it was
};
// A pause typed into the action list: the decimal number (an unreadable text
// is refused, pauseMs 0); values above the maximum become the maximum; then
// rounded down to 10 ms.
PauseCell pauseFromText(const QString& text);

} // namespace qv71t::ui
