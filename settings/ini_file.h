// Private-profile (INI) access: every INI read and write of the program goes
// through these functions. Files are UTF-8 (a byte order mark is accepted).
// Each lookup looks at the file again, so a change is seen at once; a file
// that has not changed is parsed once (settings/ini_cache.h).
#pragma once

#include "settings/ini_section.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace qv71t::settings {

// INI files are small (a language file has about 12 KB); anything larger is
// not one of ours and is not read into memory.
inline constexpr qint64 kMaxIniBytes = 16 * 1024 * 1024;

enum class IniRead {
    Ok,
    Missing, // no such file: reads give their defaults, a write creates it
    Refused, // not a regular file, larger than the bound, or unreadable
};

// The bytes of the INI file at `path`, if it is a regular file of at most
// `maxBytes` bytes; `error` says why when it is Refused (a named pipe is
// refused without waiting for a writer).
IniRead readIniBytes(const QString& path, qint64 maxBytes, QByteArray& bytes,
                     QString* error = nullptr);

// Size of the ordinary value buffer in characters, terminator included: a
// value keeps at most kValueBufferChars - 1 characters.
inline constexpr qsizetype kValueBufferChars = 260;
// Buffer size passed by CIniFile::getString.
inline constexpr qsizetype kGetStringBufferChars = 2047;

// Keeps at most `bufferChars - 1` UTF-16 characters of `text` (never half of
// a surrogate pair), as a value copied into a buffer of that size would.
QString truncateToBuffer(const QString& text, qsizetype bufferChars);

// Reads `key` of `section` from the INI file at `path`. A missing file,
// section or key gives `defaultValue`. The result holds at most
// `bufferChars - 1` characters.
QString readProfileString(const QString& path, QStringView section, QStringView key,
                          const QString& defaultValue, qsizetype bufferChars = kValueBufferChars);

// Reads an integer the way the profile functions do: leading blanks, an
// optional sign and decimal digits; a missing key gives `defaultValue`, a
// value that does not start with a number gives 0.
int readProfileInt(const QString& path, QStringView section, QStringView key, int defaultValue);

// The integer readProfileInt takes from a value that is present.
int leadingProfileInt(const QString& value);

// Reads every entry of `section` in one reading of the file, for readers of
// many keys: section.profileString(key, d, n) and section.profileInt(key, d)
// give what readProfileString and readProfileInt give. A missing or
// unreadable file gives a section that does not exist.
IniSection readProfileSection(const QString& path, QStringView section);

// Writes `value` to `key` of `section`, creating the file, the section and the
// key as needed. The file is replaced as a whole (never half-written), and
// only when its bytes change: a value it already holds costs a read, not a
// write with its sync to disk. Returns false when the file could not be read
// or written; `error` then says why.
bool writeProfileString(const QString& path, QStringView section, QStringView key,
                        QStringView value, QString* error = nullptr);

// Remembers one INI path. Dialogs embed one to read their skin INI.
class CIniFile {
public:
    CIniFile() = default;
    explicit CIniFile(const QString& path);
    virtual ~CIniFile();
    CIniFile(const CIniFile&) = default;
    CIniFile& operator=(const CIniFile&) = default;
    CIniFile(CIniFile&&) = default;
    CIniFile& operator=(CIniFile&&) = default;

    // Keeps at most 259 characters of `path`.
    void setFile(const QString& path);
    [[nodiscard]] const QString& path() const { return path_; }
    [[nodiscard]] bool isEmpty() const { return path_.isEmpty(); }

    // The value (at most 2046 characters), or nothing when it reads as empty.
    // A `defaultValue` of nothing makes a missing key read as empty.
    [[nodiscard]] std::optional<QString>
    getString(QStringView section, QStringView key,
              const std::optional<QString>& defaultValue) const;

    bool writeString(QStringView section, QStringView key, QStringView value) const;

private:
    QString path_;
};

} // namespace qv71t::settings
