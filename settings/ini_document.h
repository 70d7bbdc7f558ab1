// In-memory form of one INI file with the private-profile rules the program
// relies on: "[section]" headers and "key=value" lines, section and key names
// compared without regard to case, names and values trimmed of blanks, one
// pair of surrounding quotes removed from a value, the first match wins.
//
// The document keeps the file's bytes line by line, so that a write changes
// only the line it concerns: comments, blank lines, other encodings' bytes and
// the line-ending style survive untouched.
#pragma once

#include "settings/ini_section.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <vector>

namespace qv71t::settings {

class IniDocument {
public:
    IniDocument() = default;

    // Any bytes are accepted; a UTF-8 byte order mark at the start is kept
    // aside and written back by `bytes`.
    static IniDocument parse(const QByteArray& bytes);

    // The value of `key` in `section`, or nothing when either is missing.
    [[nodiscard]] std::optional<QString> value(QStringView section, QStringView key) const;

    // The same answer as parse(bytes).value(section, key), found in one pass
    // that decodes only the lines it must: the read path of every lookup.
    static std::optional<QString> find(QByteArrayView bytes, QStringView section, QStringView key);

    // Every entry of `section` in one pass over `bytes`: each lookup of the
    // result answers as find(bytes, section, key) would.
    static IniSection readSection(QByteArrayView bytes, QStringView section);
    // The same over the parsed document: lookups answer as value() would.
    [[nodiscard]] IniSection section(QStringView name) const;

    // Sets `key` in `section` to `value`: replaces the first matching line,
    // or adds the key at the end of the section, or adds the section at the
    // end of the document. Line breaks in `value` are replaced by blanks so
    // that a value never spills into a line of its own.
    void setValue(QStringView section, QStringView key, QStringView value);

    [[nodiscard]] QByteArray bytes() const;

    // Names of the sections, and of the keys of `section`, in file order
    // (repeats included).
    [[nodiscard]] QStringList sections() const;
    [[nodiscard]] QStringList keys(QStringView section) const;

private:
    struct Line {
        QByteArray text;   // without the line break
        QByteArray ending; // "\n", "\r\n" or empty for the last line
    };

    // Position of the header line of `section`, or nothing.
    [[nodiscard]] std::optional<std::size_t> findSection(QStringView section) const;
    // Position of the line holding `key` in the section whose header is at
    // `header`, or nothing.
    [[nodiscard]] std::optional<std::size_t> findKey(std::size_t header, QStringView key) const;
    [[nodiscard]] std::size_t sectionEnd(std::size_t header) const;
    [[nodiscard]] QByteArray newLineEnding() const;

    bool hasBom_ = false;
    std::vector<Line> lines_;
};

} // namespace qv71t::settings
