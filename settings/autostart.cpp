#include "settings/autostart.h"

#include "platform/atomic_file.h"
#include "platform/file_read.h"
#include "settings/app_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cstdint>
#include <span>
#include <string>

namespace qv71t::settings {
namespace {

// An autostart entry is a few lines; a bigger file is not ours to read.
constexpr std::uint64_t kMaxEntryBytes = 64 * 1024;

// One argument of an Exec line: quoted when it holds anything but plain
// characters, with the characters the desktop entry format reserves escaped.
QString execArgument(const QString& text) {
    static const QString plain =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+");
    bool needsQuotes = text.isEmpty();
    for (QChar c : text) {
        needsQuotes = needsQuotes || !plain.contains(c);
    }
    if (!needsQuotes) {
        return text;
    }
    QString quoted = QStringLiteral("\"");
    for (QChar c : text) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            quoted += u'\\';
        }
        quoted += c;
    }
    quoted += u'"';
    // A literal percent sign is written twice; in the key's value a backslash is doubled too,
    // and newline, tab and carriage return take the value's own escapes, so that the line
    // stays one line.
    quoted.replace(QStringLiteral("%"), QStringLiteral("%%"));
    quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    quoted.replace(QStringLiteral("\n"), QStringLiteral("\\n"));
    quoted.replace(QStringLiteral("\t"), QStringLiteral("\\t"));
    quoted.replace(QStringLiteral("\r"), QStringLiteral("\\r"));
    return quoted;
}

// The value escapes cover newline, tab and carriage return only: a path with
// any other control character cannot be written into the entry.
bool holdsUnwritableControl(const QString& text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool control = u < 0x20 || u == 0x7F || (u >= 0x80 && u <= 0x9F);
        if (control && u != u'\n' && u != u'\t' && u != u'\r') {
            return true;
        }
    }
    return false;
}

} // namespace

QString autostartEntryPath(const QString& configHome) {
    return QDir(configHome).filePath(QStringLiteral("autostart/org.qv71t.Keyboard.desktop"));
}

QString userConfigHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QByteArray autostartEntry(const QString& exePath) {
    if (exePath.isEmpty() || holdsUnwritableControl(exePath)) {
        return {};
    }
    QString text;
    text += QStringLiteral("[Desktop Entry]\n");
    text += QStringLiteral("Type=Application\n");
    text += QStringLiteral("Name=") + QString::fromLatin1(kProductName) + u'\n';
    text += QStringLiteral("Exec=") + execArgument(exePath) + QStringLiteral(" /Start\n");
    text += QStringLiteral("Icon=qv71t-keyboard\n");
    text += QStringLiteral("Terminal=false\n");
    text += QStringLiteral("NoDisplay=true\n");
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

bool autostartEnabled(const QString& configHome) {
    // A regular file only: a pipe at this path must not stall the start.
    const platform::FileBytes file = platform::readFileBytes(
        QFileInfo(autostartEntryPath(configHome)).filesystemAbsoluteFilePath(), kMaxEntryBytes);
    if (!file.ok()) {
        return false;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(file.bytes.data()),
                           static_cast<qsizetype>(file.bytes.size()));
    const QList<QByteArray> lines = bytes.split('\n');
    for (const QByteArray& raw : lines) {
        const QByteArray line = raw.trimmed();
        if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") {
            return false;
        }
    }
    return true;
}

bool setAutostart(bool enabled, const QString& configHome, const QString& exePath) {
    const QString path = autostartEntryPath(configHome);
    if (!enabled) {
        return !QFileInfo::exists(path) || QFile::remove(path);
    }
    const QByteArray bytes = autostartEntry(exePath);
    if (bytes.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    const std::span<const std::uint8_t> view(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()),
        static_cast<std::size_t>(bytes.size()));
    std::string error;
    return platform::writeFileAtomically(QFileInfo(path).filesystemAbsoluteFilePath(), view,
                                         &error);
}

} // namespace qv71t::settings
