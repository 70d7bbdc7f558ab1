// The entries of one INI section, read in one pass over the file, for readers
// that look up many keys of one section: each lookup then costs a hash probe
// instead of another scan of the file. Lookups follow the rules of single
// reads (IniDocument::find): names compared without regard to case, the first
// matching section and the first matching key win, values trimmed and
// unquoted.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>
#include <cstddef>
#include <optional>
#include <vector>

namespace qv71t::settings {

class IniSection {
public:
    struct Entry {
        QString key;   // as written, trimmed
        QString value; // trimmed and unquoted, not shortened

        friend bool operator==(const Entry&, const Entry&) = default;
    };

    // A section that is not in the file: every lookup gives nothing.
    IniSection() = default;

    [[nodiscard]] bool exists() const { return exists_; }

    // The value of the first entry named `key`, or nothing.
    [[nodiscard]] std::optional<QString> value(QStringView key) const;

    // What readProfileString and readProfileInt give for `key` of this
    // section: the value or `defaultValue`, at most `bufferChars - 1`
    // characters; the leading number or `defaultValue`.
    [[nodiscard]] QString profileString(QStringView key, const QString& defaultValue,
                                        qsizetype bufferChars) const;
    [[nodiscard]] int profileInt(QStringView key, int defaultValue) const;

    // Every entry in file order, repeated keys included.
    [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }

private:
    friend class IniDocument;

    void markFound() { exists_ = true; }
    void add(QString key, QString value);

    bool exists_ = false;
    std::vector<Entry> entries_;
    // Plain ASCII keys, lower-cased, to the position of their first entry.
    QHash<QByteArray, std::size_t> firstAsciiKey_;
    // Positions of entries whose key is not plain ASCII: such a key may still
    // match an ASCII name without regard to case (KELVIN SIGN and "k").
    std::vector<std::size_t> otherKeys_;
};

} // namespace qv71t::settings
