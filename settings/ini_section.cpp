/*
 * Stores the entries of one section in file order and answers lookups by name without regard to
 * case. Plain ASCII keys are indexed by a lower-cased hash, and the positions of other keys are
 * kept in a list, so a lookup must combine both to find the earliest match. The profile lookups
 * add the default, the cut and the number parsing from ini_file.
 */
#include "settings/ini_section.h"

#include "settings/ini_file.h"

namespace qv71t::settings {
namespace {

bool isPlainAscii(QStringView text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            return false;
        }
    }
    return true;
}

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

void IniSection::add(QString key, QString value) {
    // Taken before the push, so it is the index the new entry will have.
    const std::size_t position = entries_.size();
    if (isPlainAscii(key)) {
        // Only the first entry of a key is reachable.
        const QByteArray folded = key.toLatin1().toLower();
        if (!firstAsciiKey_.contains(folded)) {
            firstAsciiKey_.insert(folded, position);
        }
    } else {
        // Appended in file order, so the list stays ascending; value() relies on that to stop
        // early.
        otherKeys_.push_back(position);
    }
    entries_.push_back({std::move(key), std::move(value)});
}

std::optional<QString> IniSection::value(QStringView key) const {
    if (!isPlainAscii(key)) {
        // Rare: compare against every entry, as a single read does.
        for (const Entry& entry : entries_) {
            if (sameName(entry.key, key)) {
                return entry.value;
            }
        }
        return std::nullopt;
    }
    std::optional<std::size_t> first;
    if (const auto found = firstAsciiKey_.constFind(key.toLatin1().toLower());
        found != firstAsciiKey_.cend()) {
        first = *found;
    }
    // An earlier non-ASCII key may still win. With KELVIN SIGN at position 0 and "k" at 1, looking
    // up "k" gets 1 from the hash, then 0 from here.
    for (const std::size_t position : otherKeys_) {
        if (first && position > *first) {
            break;
        }
        if (sameName(entries_[position].key, key)) {
            first = position;
            break;
        }
    }
    if (!first) {
        return std::nullopt;
    }
    return entries_[*first].value;
}

QString IniSection::profileString(QStringView key, const QString& defaultValue,
                                  qsizetype bufferChars) const {
    return truncateToBuffer(value(key).value_or(defaultValue), bufferChars);
}

int IniSection::profileInt(QStringView key, int defaultValue) const {
    const std::optional<QString> text = value(key);
    return text ? leadingProfileInt(*text) : defaultValue;
}

} // namespace qv71t::settings
