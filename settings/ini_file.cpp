/*
 * Reads and writes values in INI files. Lookups ask the shared IniCache for a section and let
 * IniSection choose between value and default, then cut strings to a buffer size or parse a
 * leading integer. A write goes past the cache: under one process-wide lock it reads the raw
 * bytes, edits them through IniDocument, and replaces the file only if the bytes differ. CIniFile
 * holds a path and forwards to these functions.
 */
#include "settings/ini_file.h"

#include "platform/atomic_file.h"
#include "platform/file_read.h"
#include "settings/ini_cache.h"
#include "settings/ini_document.h"

#include <QFileInfo>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <mutex>
#include <span>

namespace qv71t::settings {
namespace {

// Serialises the read-modify-replace of writes within this process, so two
// threads writing different keys of one file do not lose either write.
std::mutex& writeMutex() {
    // One mutex serves every path, so writes to different files also wait for each other.
    static std::mutex mutex;
    return mutex;
}

} // namespace

IniRead readIniBytes(const QString& path, qint64 maxBytes, QByteArray& bytes, QString* error) {
    // Cleared first, so Missing and Refused both leave it empty; writeProfileString then starts a
    // missing file from an empty document.
    bytes.clear();
    const platform::FileBytes file = platform::readFileBytes(
        std::filesystem::path(path.toStdU16String()), static_cast<std::uint64_t>(maxBytes));
    // Tested before the general failure check, because a missing file is no error to a writer;
    // `error` stays untouched here.
    if (file.failure == platform::ReadFailure::Missing) {
        return IniRead::Missing;
    }
    if (!file.ok()) {
        if (error != nullptr) {
            *error = file.failure == platform::ReadFailure::TooLarge
                         ? QStringLiteral("%1 is too large for an INI file (more than %2 bytes)")
                               .arg(path)
                               .arg(maxBytes)
                         : QString::fromStdString(file.error);
        }
        return IniRead::Refused;
    }
    // Makes a deep copy, since `file` and its buffer end with this function.
    bytes = QByteArray(reinterpret_cast<const char*>(file.bytes.data()),
                       static_cast<qsizetype>(file.bytes.size()));
    return IniRead::Ok;
}

// One place of the buffer is kept for the terminator: size 260 keeps 259 characters, and size 1 or
// less keeps none.
QString truncateToBuffer(const QString& text, qsizetype bufferChars) {
    if (bufferChars <= 1) {
        return {};
    }
    const qsizetype keep = bufferChars - 1;
    if (text.size() <= keep) {
        return text;
    }
    qsizetype cut = keep;
    // A high surrogate in the last kept place has lost its partner to the cut, so it goes too:
    // with size 260 the result then has 258 characters.
    if (text.at(cut - 1).isHighSurrogate()) {
        --cut;
    }
    return text.left(cut);
}

QString readProfileString(const QString& path, QStringView section, QStringView key,
                          const QString& defaultValue, qsizetype bufferChars) {
    // Filled inside the callback with a string of its own, so nothing refers to `found`
    // afterwards.
    QString value;
    IniCache::shared().visitSection(path, section, [&](const IniSection& found) {
        value = found.profileString(key, defaultValue, bufferChars);
    });
    return value;
}

int readProfileInt(const QString& path, QStringView section, QStringView key, int defaultValue) {
    int value = defaultValue;
    IniCache::shared().visitSection(path, section, [&](const IniSection& found) {
        value = found.profileInt(key, defaultValue);
    });
    return value;
}

// Out-of-range numbers stop at the nearest int limit: "99999999999" gives 2147483647 and
// "-99999999999" gives -2147483648. Text after the digits is ignored, so "12px" gives 12, and "px"
// gives 0.
int leadingProfileInt(const QString& value) {
    const QString text = value.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    std::int64_t number = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        number = number * 10 + (text[i].unicode() - u'0');
        // Checked after each digit, so `number` is at most 2147483647 before the next
        // multiplication and cannot overflow 64 bits. The negative side is allowed one more, as
        // its limit is 2147483648.
        if (number > std::numeric_limits<std::int32_t>::max()) {
            number = std::int64_t{std::numeric_limits<std::int32_t>::max()} + (negative ? 1 : 0);
            break;
        }
    }
    return static_cast<int>(negative ? -number : number);
}

IniSection readProfileSection(const QString& path, QStringView section) {
    return IniCache::shared().section(path, section);
}

bool writeProfileString(const QString& path, QStringView section, QStringView key,
                        QStringView value, QString* error) {
    if (path.isEmpty()) {
        if (error != nullptr) {
            *error = QStringLiteral("no INI file given");
        }
        return false;
    }
    // Held from the read to the replacement; otherwise a second writer could start from the same
    // old bytes and undo this change.
    const std::scoped_lock lock(writeMutex());
    QByteArray bytes;
    // Only Refused stops the write: going on with the empty bytes would replace an existing but
    // unreadable file with a single entry.
    if (readIniBytes(path, kMaxIniBytes, bytes, error) == IniRead::Refused) {
        return false;
    }
    IniDocument doc = IniDocument::parse(bytes);
    doc.setValue(section, key, value);
    const QByteArray out = doc.bytes();
    if (out == bytes && !bytes.isEmpty()) {
        return true; // already there: no replacement, no sync
    }
    IniCache::shared().forget(path);
    const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(out.constData()),
                                             static_cast<std::size_t>(out.size()));
    std::string why;
    if (!platform::writeFileAtomically(QFileInfo(path).filesystemAbsoluteFilePath(), view, &why)) {
        if (error != nullptr) {
            *error = QString::fromStdString(why);
        }
        return false;
    }
    return true;
}

CIniFile::CIniFile(const QString& path) {
    setFile(path);
}

CIniFile::~CIniFile() = default;

void CIniFile::setFile(const QString& path) {
    path_ = truncateToBuffer(path, kValueBufferChars);
}

std::optional<QString> CIniFile::getString(QStringView section, QStringView key,
                                           const std::optional<QString>& defaultValue) const {
    QString value = readProfileString(path_, section, key, defaultValue.value_or(QString()),
                                      kGetStringBufferChars);
    // A key present with an empty value also ends here, even when a default was given, because the
    // default stands in only for a missing key.
    if (value.isEmpty()) {
        return std::nullopt;
    }
    return value;
}

bool CIniFile::writeString(QStringView section, QStringView key, QStringView value) const {
    return writeProfileString(path_, section, key, value);
}

} // namespace qv71t::settings
