/*
 * Reads and edits INI text while keeping untouched lines as they were. The static functions find
 * and readSection scan raw bytes in one pass and decode only the lines that may matter. The other
 * methods work on the list of lines that parse builds, setValue changes and bytes joins again.
 * parseLine holds the rules for headers, entries and comments; the two scans repeat part of them
 * as quick byte checks, so a change to the rules has to be made in both places. Names are compared
 * without regard to case, and lookups use the first section of a name.
 */
#include "settings/ini_document.h"

namespace qv71t::settings {
namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// Other covers blank lines, comments and lines without '='. A document keeps them in its text but
// does not list them as keys or sections.
enum class LineKind { Other, Section, Entry };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    QString name;  // section or key name, trimmed
    QString value; // entry value, trimmed and unquoted
};

// Removes one pair of matching quotes, so blanks inside them survive the trimming done before. A
// value that is a single quote character stays, since its first and last character are the same
// one.
QString unquote(QString value) {
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == u'"' || first == u'\'') && value.back() == first) {
            return value.mid(1, value.size() - 2);
        }
    }
    return value;
}

ParsedLine parseLine(const QByteArray& raw) {
    const QString line = QString::fromUtf8(raw).trimmed();
    ParsedLine parsed;
    // Only a ';' at the start of a line makes a comment. After a value it belongs to the value,
    // and a line starting with '#' is an entry if it has a '='.
    if (line.isEmpty() || line.front() == u';') {
        return parsed;
    }
    if (line.front() == u'[') {
        const qsizetype close = line.indexOf(u']');
        parsed.kind = LineKind::Section;
        // Text after the bracket is ignored: in "[Main] x" the bracket is at 5, so 4 characters
        // are taken. Without a closing bracket the length -1 takes the rest, and "[Main" is also
        // named "Main".
        parsed.name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
        return parsed;
    }
    // The first '=' divides the line, so "a=b=c" is the key "a" with the value "b=c".
    const qsizetype equals = line.indexOf(u'=');
    if (equals < 0) {
        return parsed;
    }
    parsed.kind = LineKind::Entry;
    parsed.name = line.left(equals).trimmed();
    parsed.value = unquote(line.mid(equals + 1).trimmed());
    return parsed;
}

bool sameName(const QString& a, QStringView b) {
    return QStringView(a).compare(b, Qt::CaseInsensitive) == 0;
}

// A line break in a name or value would start a new line in the file, which could then be read as
// another entry or header. Each break character becomes one blank, so CR LF leaves two.
QByteArray singleLine(QStringView text) {
    QString flat = text.toString();
    flat.replace(u'\r', u' ');
    flat.replace(u'\n', u' ');
    return flat.toUtf8();
}

bool isAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isAscii(QByteArrayView bytes) {
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// Trims the blanks that QString::trimmed would trim, as long as they are
// ASCII. Returns false when an end of the result is a non-ASCII byte, whose
// character might be a blank too: the caller then decodes the text.
bool trimAscii(QByteArrayView& text) {
    while (!text.isEmpty() && isAsciiSpace(text.front())) {
        text = text.sliced(1);
    }
    while (!text.isEmpty() && isAsciiSpace(text.back())) {
        text.chop(1);
    }
    // A no-break space is such a character: it is C2 A0 in UTF-8, and QString::trimmed removes it,
    // while the loops above stop at it.
    return text.isEmpty() || (static_cast<unsigned char>(text.front()) < 0x80 &&
                              static_cast<unsigned char>(text.back()) < 0x80);
}

// Compares a name as written in the file with a wanted name, without regard
// to case; bytes are decoded only when either side is not plain ASCII.
bool nameMatches(QByteArrayView raw, QStringView wanted, const QByteArray& wantedAscii) {
    // A null wantedAscii means that the wanted name has other characters. The byte comparison
    // needs ASCII on both sides, because Unicode case folding can match across that border: the
    // Kelvin sign folds to "k".
    if (!wantedAscii.isNull() && trimAscii(raw) && isAscii(raw)) {
        return raw.size() == wantedAscii.size() &&
               qstrnicmp(raw.data(), wantedAscii.constData(),
                         static_cast<std::size_t>(raw.size())) == 0;
    }
    return sameName(QString::fromUtf8(raw).trimmed(), wanted);
}

QByteArray asciiOrNull(QStringView name) {
    for (const QChar c : name) {
        if (c.unicode() >= 0x80) {
            return {};
        }
    }
    return name.toLatin1();
}

} // namespace

// Follows the same rules as parse followed by value, but without building the list of lines, and
// stops at the first matching key. An empty result means that the section or the key is absent; a
// key with nothing after '=' gives an empty string.
std::optional<QString> IniDocument::find(QByteArrayView bytes, QStringView section,
                                         QStringView key) {
    if (bytes.startsWith(QByteArrayView(kUtf8Bom))) {
        bytes = bytes.sliced(kUtf8Bom.size());
    }
    const QByteArray keyAscii = asciiOrNull(key);
    bool inSection = false;
    while (!bytes.isEmpty()) {
        // In UTF-8 each byte of a multi-byte character is 0x80 or above, so searching the raw
        // bytes for a newline, or for '=' further down, cannot hit the middle of a character.
        const qsizetype newline = bytes.indexOf('\n');
        QByteArrayView line = newline < 0 ? bytes : bytes.first(newline);
        bytes = newline < 0 ? QByteArrayView() : bytes.sliced(newline + 1);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        QByteArrayView trimmed = line;
        if (!trimAscii(trimmed) || trimmed.startsWith('[')) {
            // A header (or a line whose blanks need decoding): the full rules.
            const ParsedLine parsed = parseLine(line.toByteArray());
            if (parsed.kind == LineKind::Section) {
                if (inSection) {
                    return std::nullopt; // only the first matching section counts
                }
                inSection = sameName(parsed.name, section);
                continue;
            }
            if (inSection && parsed.kind == LineKind::Entry && sameName(parsed.name, key)) {
                return parsed.value;
            }
            continue;
        }
        if (!inSection || trimmed.startsWith(';')) {
            continue;
        }
        const qsizetype equals = trimmed.indexOf('=');
        if (equals < 0 || !nameMatches(trimmed.first(equals), key, keyAscii)) {
            continue;
        }
        // The full line is parsed once more so that the value is decoded, trimmed and unquoted by
        // the common rules: Name = "a b" gives a b without the quotes.
        return parseLine(line.toByteArray()).value;
    }
    return std::nullopt;
}

IniSection IniDocument::readSection(QByteArrayView bytes, QStringView section) {
    if (bytes.startsWith(QByteArrayView(kUtf8Bom))) {
        bytes = bytes.sliced(kUtf8Bom.size());
    }
    IniSection result;
    bool inSection = false;
    while (!bytes.isEmpty()) {
        const qsizetype newline = bytes.indexOf('\n');
        QByteArrayView line = newline < 0 ? bytes : bytes.first(newline);
        bytes = newline < 0 ? QByteArrayView() : bytes.sliced(newline + 1);
        if (line.endsWith('\r')) {
            line.chop(1);
        }
        QByteArrayView trimmed = line;
        // False for a header and for a line that begins or ends with a non-ASCII byte. Both go to
        // parseLine, which alone can tell what the second kind is.
        const bool plain = trimAscii(trimmed) && !trimmed.startsWith('[');
        // Outside the section only headers matter; plain lines are skipped
        // undecoded, as find does.
        if (plain && (!inSection || trimmed.startsWith(';') || !trimmed.contains('='))) {
            continue;
        }
        ParsedLine parsed = parseLine(line.toByteArray());
        if (parsed.kind == LineKind::Section) {
            if (inSection) {
                break; // only the first matching section counts
            }
            inSection = sameName(parsed.name, section);
            if (inSection) {
                // Lets the caller tell a section without entries from one that is not in the file.
                result.markFound();
            }
            continue;
        }
        if (inSection && parsed.kind == LineKind::Entry) {
            // Repeated keys are all passed on, in file order.
            result.add(std::move(parsed.name), std::move(parsed.value));
        }
    }
    return result;
}

// Gives what readSection gives for raw bytes, but sees the changes made by setValue as well.
IniSection IniDocument::section(QStringView name) const {
    IniSection result;
    const auto header = findSection(name);
    if (!header) {
        return result;
    }
    result.markFound();
    const std::size_t end = sectionEnd(*header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        ParsedLine parsed = parseLine(lines_[i].text);
        if (parsed.kind == LineKind::Entry) {
            result.add(std::move(parsed.name), std::move(parsed.value));
        }
    }
    return result;
}

// The ending is stored apart from the text of each line, so that bytes can restore a file with
// mixed endings exactly. "a=1\r\nb=2" becomes "a=1" with "\r\n" and "b=2" with no ending. A final
// newline does not add an empty line after it.
IniDocument IniDocument::parse(const QByteArray& bytes) {
    IniDocument doc;
    qsizetype pos = 0;
    if (bytes.startsWith(kUtf8Bom)) {
        doc.hasBom_ = true;
        pos = kUtf8Bom.size();
    }
    while (pos < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', pos);
        Line line;
        if (newline < 0) {
            line.text = bytes.mid(pos);
            pos = bytes.size();
        } else {
            line.text = bytes.mid(pos, newline - pos);
            line.ending = "\n";
            if (line.text.endsWith('\r')) {
                line.text.chop(1);
                line.ending = "\r\n";
            }
            pos = newline + 1;
        }
        doc.lines_.push_back(std::move(line));
    }
    return doc;
}

// Lines are parsed anew on each search. No index is kept beside the text, so setValue has none to
// update when it inserts a line.
std::optional<std::size_t> IniDocument::findSection(QStringView section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const ParsedLine parsed = parseLine(lines_[i].text);
        if (parsed.kind == LineKind::Section && sameName(parsed.name, section)) {
            return i;
        }
    }
    return std::nullopt;
}

// Returns the index just past the section's last line: that of the next header, or the number of
// lines for the last section. With no lines in the section it is header + 1, which makes the
// callers' loops empty.
std::size_t IniDocument::sectionEnd(std::size_t header) const {
    std::size_t i = header + 1;
    while (i < lines_.size() && parseLine(lines_[i].text).kind != LineKind::Section) {
        ++i;
    }
    return i;
}

// The header argument must be the index of a section's header line, as findSection returns it. Of
// repeated keys the first is found, as in find.
std::optional<std::size_t> IniDocument::findKey(std::size_t header, QStringView key) const {
    const std::size_t end = sectionEnd(header);
    for (std::size_t i = header + 1; i < end; ++i) {
        const ParsedLine parsed = parseLine(lines_[i].text);
        if (parsed.kind == LineKind::Entry && sameName(parsed.name, key)) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<QString> IniDocument::value(QStringView section, QStringView key) const {
    const auto header = findSection(section);
    if (!header) {
        return std::nullopt;
    }
    const auto line = findKey(*header, key);
    if (!line) {
        return std::nullopt;
    }
    return parseLine(lines_[*line].text).value;
}

// Added lines take the first ending found, so a CR LF file keeps its style. An empty document, or
// a single line without an ending, gets "\n".
QByteArray IniDocument::newLineEnding() const {
    for (const Line& line : lines_) {
        if (!line.ending.isEmpty()) {
            return line.ending;
        }
    }
    return "\n";
}

// The value is written without added quotes, while reading strips outer blanks and one pair of
// quotes. A caller who needs those kept has to pass the value already quoted.
void IniDocument::setValue(QStringView section, QStringView key, QStringView value) {
    const QByteArray ending = newLineEnding();
    const QByteArray entry = singleLine(key) + '=' + singleLine(value);
    // Without an ending on the last line, an added line would run into it, as in "b=2[New]". This
    // happens before the search, so even changing an existing key gives the file a final line
    // ending.
    if (!lines_.empty() && lines_.back().ending.isEmpty()) {
        if (lines_.back().text.isEmpty()) {
            lines_.pop_back();
        } else {
            lines_.back().ending = ending;
        }
    }

    const auto header = findSection(section);
    if (!header) {
        lines_.push_back({'[' + singleLine(section) + ']', ending});
        lines_.push_back({entry, ending});
        return;
    }
    if (const auto existing = findKey(*header, key)) {
        // Only the text is replaced and the line's own ending stays. The key takes the caller's
        // spelling, and any blanks around the old '=' are gone.
        lines_[*existing].text = entry;
        return;
    }
    // New keys go after the section's last non-blank line, so a blank line
    // that separates it from the next section stays where it is.
    std::size_t insertAt = sectionEnd(*header);
    // With the header at 0, an entry at 1, a blank line at 2 and the next header at 3, the
    // position moves from 3 to 2. The lower limit keeps it behind the header when the section
    // holds only blank lines.
    while (insertAt > *header + 1 && lines_[insertAt - 1].text.trimmed().isEmpty()) {
        --insertAt;
    }
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insertAt), Line{entry, ending});
}

// Names come in file order, and a repeated section is listed each time, although lookups use only
// its first occurrence.
QStringList IniDocument::sections() const {
    QStringList names;
    for (const Line& line : lines_) {
        const ParsedLine parsed = parseLine(line.text);
        if (parsed.kind == LineKind::Section) {
            names << parsed.name;
        }
    }
    return names;
}

// An empty list can mean a missing section or one without entries. Repeated keys are listed each
// time.
QStringList IniDocument::keys(QStringView section) const {
    QStringList names;
    const auto header = findSection(section);
    if (!header) {
        return names;
    }
    const std::size_t end = sectionEnd(*header);
    for (std::size_t i = *header + 1; i < end; ++i) {
        const ParsedLine parsed = parseLine(lines_[i].text);
        if (parsed.kind == LineKind::Entry) {
            names << parsed.name;
        }
    }
    return names;
}

// Undoes parse: for a document that was not changed, the result equals the bytes it was read from,
// including the byte order mark.
QByteArray IniDocument::bytes() const {
    QByteArray out;
    if (hasBom_) {
        out += kUtf8Bom;
    }
    for (const Line& line : lines_) {
        out += line.text;
        out += line.ending;
    }
    return out;
}

} // namespace qv71t::settings
