#include "ui/dialogs/macro_fields.h"

#include "model/macro.h"

#include <QRegularExpression>
#include <climits>

namespace qv71t::ui {

QString nextAutomaticName(const QString& prefix, const QStringList& names, int& counter) {
    // Each name blocks at most as many candidates as it has characters, so
    // this ends long before the counter could overflow.
    while (counter < INT_MAX) {
        ++counter;
        const QString candidate = prefix + QString::number(counter);
        const bool taken = std::any_of(names.begin(), names.end(), [&](const QString& name) {
            return name.startsWith(candidate, Qt::CaseInsensitive);
        });
        if (!taken)
            return candidate;
    }
    counter = 0;
    return prefix;
}

namespace {

// Sign and digits only: the number, or nothing for any other text.
// Overflowing numbers come back as the extreme of their sign.
std::optional<qint64> decimal(const QString& text) {
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?)(\\d+)\\s*$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const bool negative = m.captured(1) == QLatin1String("-");
    bool ok = false;
    const qint64 magnitude = m.captured(2).toLongLong(&ok);
    if (!ok)
        return negative ? LLONG_MIN : LLONG_MAX;
    return negative ? -magnitude : magnitude;
}

} // namespace

int cyclesFromText(const QString& text) {
    const std::optional<qint64> n = decimal(text);
    if (!n || *n <= 0)
        return 1;
    return *n >= 256 ? 255 : static_cast<int>(*n);
}

PauseCell pauseFromText(const QString& text) {
    const std::optional<qint64> typed = decimal(text);
    PauseCell cell;
    if (!typed) {
        cell.unreadable = true;
        return cell;
    }
    const qint64 n = *typed;
    if (n < 0 || n > model::MAX_ACTION_DELAY_MS) {
        cell.tooLong = true;
        cell.pauseMs = model::MAX_ACTION_DELAY_MS;
    } else {
        cell.pauseMs = static_cast<std::int32_t>(n);
    }
    cell.pauseMs -= cell.pauseMs % 10;
    return cell;
}

} // namespace qv71t::ui
