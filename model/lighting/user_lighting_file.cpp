/*
 * Reads and writes the per-profile lighting files, keeping nothing in memory between calls but the
 * path. A read loads the file, picks out one section and decodes it, with a default for whatever
 * is missing or malformed. A write goes through changeDocument(), which loads and parses the whole
 * file, changes the wanted values and replaces the file in one step. The parse and format
 * functions define the text form of colours and key entries that both directions share.
 */
#include "model/lighting/user_lighting_file.h"

#include "platform/atomic_file.h"
#include "settings/ini_document.h"
#include "settings/ini_file.h"

#include <QByteArray>
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace qv71t::model {
namespace {

constexpr std::u16string_view kPresentSection = u"PRESENTMODE";
constexpr std::u16string_view kNameSection = u"MODENAME";

// The view shares the characters of the text and does not own them, which suits the section name
// constants above.
QStringView view(std::u16string_view text) {
    return QStringView(text.data(), static_cast<qsizetype>(text.size()));
}

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Splits "a,b,c" into exactly `count` decimal numbers; false on anything else.
bool parseNumbers(std::string_view text, std::span<long> out) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t comma = text.find(',');
        const bool last = i + 1 == out.size();
        // A comma must follow each number except the last. For three numbers, "1,2" fails at the
        // second part and "1,2,3,4" fails at the third.
        if (last != (comma == std::string_view::npos))
            return false;
        std::string_view part = trim(text.substr(0, comma));
        // std::from_chars takes a minus sign but no plus sign, so a plus is dropped first.
        if (!part.empty() && part.front() == '+')
            part.remove_prefix(1);
        long value = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // The whole part must be used up, so "12x" and an empty part are refused, as is a number
        // too large for long. On failure, earlier elements of `out` may already have been written.
        if (part.empty() || ec != std::errc() || end != part.data() + part.size())
            return false;
        out[i] = value;
        if (!last)
            text.remove_prefix(comma + 1);
    }
    return true;
}

std::uint8_t clampByte(long value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0L, 255L));
}

// The profile functions' integer reading: blanks, optional sign, digits; else 0.
int leadingInt(const QString& text) {
    const std::string s = text.trimmed().toStdString();
    std::string_view digits = s;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    long value = 0;
    // The result is ignored on purpose: without digits, or with more than long can hold, value
    // stays 0. Text after the digits is skipped, so "12abc" gives 12.
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Keeps the value well within int before the cast: 2000000 becomes 1000000.
    value = std::clamp(value, -1000000L, 1000000L);
    return static_cast<int>(negative ? -value : value);
}

// The file's bytes; empty when it does not exist. False, with one line on
// stderr, when it is refused: such a file reads as missing and is not changed.
bool fileBytes(const QString& path, QByteArray& bytes) {
    QString error;
    // A missing file counts as success with no bytes, which lets the first write create it. Only a
    // refused file returns false.
    if (readUserLightingBytes(path, bytes, &error) != settings::IniRead::Refused)
        return true;
    std::fprintf(stderr, "qv71t: lighting file not used: %s\n", qPrintable(error));
    return false;
}

// One section of the file, read in one pass: a scheme is a hundred lookups.
settings::IniSection readSection(const QString& path, QStringView section) {
    QByteArray bytes;
    if (!fileBytes(path, bytes))
        bytes.clear(); // unreadable reads as missing
    return settings::IniDocument::readSection(bytes, section);
}

// The one path by which this code changes a file. `change` gets the parsed document and may set
// several values, which then cost a single file write. The replacement is atomic, so a failed
// write leaves the old file in place.
template <typename Change> bool changeDocument(const QString& path, Change change) {
    QByteArray bytes;
    if (!fileBytes(path, bytes))
        return false; // never replace a file we could not read
    settings::IniDocument document = settings::IniDocument::parse(bytes);
    change(document);
    const QByteArray out = document.bytes();
    const auto* data = reinterpret_cast<const std::uint8_t*>(out.constData());
    // The path is handed over as UTF-16, so that characters outside ASCII do not pass through an
    // 8-bit encoding on the Qt side.
    return platform::writeFileAtomically(std::filesystem::path(path.toStdU16String()),
                                         std::span(data, static_cast<std::size_t>(out.size())));
}

QString slotKey(int slot) {
    return QString::number(slot);
}

std::array<QString, kUserSchemeSlots> slotNamesFromSection(const settings::IniSection& section) {
    std::array<QString, kUserSchemeSlots> names;
    for (int slot = 0; slot < kUserSchemeSlots; ++slot) {
        // The length limit is the one that writeSlotName() cuts to, so a stored name is not
        // shortened further when read back.
        names[static_cast<std::size_t>(slot)] =
            section.profileString(slotKey(slot), QStringLiteral("0"), settings::kValueBufferChars);
    }
    return names;
}

// Key entries and colours are decoded from the whole value, as written.
UserScheme schemeFromSection(const settings::IniSection& section) {
    UserScheme scheme;
    scheme.tools.tool = leadingInt(section.value(u"tool").value_or(QStringLiteral("0")));
    auto colourOf = [&](QStringView key) {
        const QString text = section.value(key).value_or(QStringLiteral("0,0,0"));
        return parseRgb(text.toStdString()).value_or(Rgb{});
    };
    scheme.tools.baseColour = colourOf(u"jcolor");
    scheme.tools.paintColour = colourOf(u"color");

    auto readEntry = [&](int position) {
        const std::optional<QString> text = section.value(QString::number(position));
        KeyEntry entry;
        if (text)
            entry = parseKeyEntry(text->toStdString()).value_or(KeyEntry{});
        scheme.keys[static_cast<std::size_t>(position)] = entry;
    };
    for (const KeyPosition& key : keyPositionTable())
        readEntry(key.position());
    // Fn has a grid position but no row in the key position table, so the loop above does not
    // reach it.
    readEntry(kFnPosition);
    return scheme;
}

} // namespace

std::optional<KeyEntry> parseKeyEntry(std::string_view text) {
    long numbers[4] = {};
    if (!parseNumbers(text, numbers))
        return std::nullopt;
    // Out-of-range parts are pulled in, not refused: "300,-5,10,2" gives the colour 255, 0, 10
    // with followsBase true.
    return KeyEntry{{clampByte(numbers[0]), clampByte(numbers[1]), clampByte(numbers[2])},
                    numbers[3] != 0};
}

std::string formatKeyEntry(const KeyEntry& entry) {
    // std::to_string widens each byte to int and so writes digits, not a character. The text gives
    // the same entry back through parseKeyEntry().
    return std::to_string(entry.colour.red) + ',' + std::to_string(entry.colour.green) + ',' +
           std::to_string(entry.colour.blue) + ',' + (entry.followsBase ? '1' : '0');
}

std::optional<Rgb> parseRgb(std::string_view text) {
    // Exactly three numbers are accepted, so the four-number text of a key entry is not taken for
    // a colour.
    long numbers[3] = {};
    if (!parseNumbers(text, numbers))
        return std::nullopt;
    return Rgb{clampByte(numbers[0]), clampByte(numbers[1]), clampByte(numbers[2])};
}

std::string formatRgb(Rgb colour) {
    return std::to_string(colour.red) + ',' + std::to_string(colour.green) + ',' +
           std::to_string(colour.blue);
}

settings::IniRead readUserLightingBytes(const QString& path, QByteArray& bytes, QString* error) {
    const settings::IniRead read =
        settings::readIniBytes(path, kMaxUserLightingFileBytes, bytes, error);
    // The text is only extended when the caller asked for it; the message from the INI reader
    // stays in front, with the bound after it.
    if (read == settings::IniRead::Refused && error != nullptr) {
        *error = QStringLiteral("%1 (a lighting file holds at most %2 bytes)")
                     .arg(*error)
                     .arg(kMaxUserLightingFileBytes);
    }
    return read;
}

QString userLightingFilePath(const QString& prefix, int profile) {
    // No separator is added: prefix "a" and profile 2 give "a2.userd".
    return prefix + QString::number(profile) + QStringLiteral(".userd");
}

QString schemeSectionName(int slot) {
    return QStringLiteral("Mode") + QString::number(slot);
}

int UserLightingFile::selectedSlot() const {
    const int slot = readSection(path_, view(kPresentSection)).profileInt(u"mode", 0);
    // The file may hold any number, while callers use the slot as an index from 0 to 9; a stored
    // 12 therefore reads as 0.
    return slot >= 0 && slot < kUserSchemeSlots ? slot : 0;
}

// Uses the same decoder as slotNames(), so a document already parsed and a file read from disk
// give the same names.
std::array<QString, kUserSchemeSlots> slotNamesFromDocument(const settings::IniDocument& document) {
    return slotNamesFromSection(document.section(view(kNameSection)));
}

UserScheme schemeFromDocument(const settings::IniDocument& document, int slot) {
    return schemeFromSection(document.section(schemeSectionName(slot)));
}

std::array<QString, kUserSchemeSlots> UserLightingFile::slotNames() const {
    return slotNamesFromSection(readSection(path_, view(kNameSection)));
}

UserScheme UserLightingFile::readScheme(int slot) const {
    return schemeFromSection(readSection(path_, schemeSectionName(slot)));
}

bool UserLightingFile::writeSelectedSlot(int slot) const {
    // The slot is stored as given; the range check takes place in selectedSlot() when it is read.
    return changeDocument(path_, [&](settings::IniDocument& document) {
        document.setValue(view(kPresentSection), u"mode", QString::number(slot));
    });
}

bool UserLightingFile::writeSlotName(int slot, const QString& name) const {
    // Cut to what slotNames() reads back, so that the file stays within its bound.
    const QString kept = settings::truncateToBuffer(name, settings::kValueBufferChars);
    return changeDocument(path_, [&](settings::IniDocument& document) {
        document.setValue(view(kNameSection), slotKey(slot), kept);
    });
}

bool UserLightingFile::writeTools(int slot, const SchemeTools& tools) const {
    const QString section = schemeSectionName(slot);
    // All three values are set in one document, so the file cannot end up with a new tool and old
    // colours.
    return changeDocument(path_, [&](settings::IniDocument& document) {
        document.setValue(section, u"tool", QString::number(tools.tool));
        document.setValue(section, u"jcolor", QString::fromStdString(formatRgb(tools.baseColour)));
        document.setValue(section, u"color", QString::fromStdString(formatRgb(tools.paintColour)));
    });
}

bool UserLightingFile::writeKeyEntry(int slot, int position, const KeyEntry& entry) const {
    // The pair lives on the stack and the span only refers to it, which is enough because the
    // write is finished before this returns.
    const std::pair<int, KeyEntry> one{position, entry};
    return writeKeyEntries(slot, std::span(&one, 1));
}

bool UserLightingFile::writeKeyEntries(int slot,
                                       std::span<const std::pair<int, KeyEntry>> entries) const {
    const QString section = schemeSectionName(slot);
    // The entries are applied in order to one parsed document and reach the disk together or not
    // at all. An empty span still rewrites the file, with no entry changed.
    return changeDocument(path_, [&](settings::IniDocument& document) {
        for (const auto& [position, entry] : entries) {
            document.setValue(section, QString::number(position),
                              QString::fromStdString(formatKeyEntry(entry)));
        }
    });
}

} // namespace qv71t::model
