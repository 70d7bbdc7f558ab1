/*
 * Collects what the desktop says about the keyboard layout, trying sources in turn and stopping at
 * the first that answers. An X11 keymap ends the search; otherwise the KDE file is read, and GNOME
 * is asked only when that gives no layout.
 */
#include "app/desktop_keyboard_layout.h"

#include "keylegends/layout_name.h"
#include "platform/x11_keymap.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace qv71t::app {
namespace {

// Settings files are a few hundred bytes; more is not a settings file.
constexpr qint64 kMaxSettingsFile = 64 * 1024;

std::optional<keylegends::LayoutName> kdeLayout() {
    const QString path =
        QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QStringLiteral("kxkbrc"));
    QFile file(path);
    // `locate` returns an empty path when no such file exists.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return keylegends::layoutFromKxkbrc(file.read(kMaxSettingsFile).toStdString());
}

std::optional<keylegends::LayoutName> gnomeLayout() {
    if (QStandardPaths::findExecutable(QStringLiteral("gsettings")).isEmpty())
        return std::nullopt;
    // Fixed arguments; the output is only parsed.
    QProcess gsettings;
    gsettings.start(QStringLiteral("gsettings"),
                    {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.input-sources"),
                     QStringLiteral("sources")});
    // False covers a failed start as well as a timeout. The caller blocks for up to about 2.5
    // seconds: 2000 ms here, then 500 ms for the killed process to end.
    if (!gsettings.waitForFinished(2000) || gsettings.exitCode() != 0) {
        gsettings.kill();
        gsettings.waitForFinished(500);
        return std::nullopt;
    }
    return keylegends::layoutFromGnomeSources(
        gsettings.readAll().left(kMaxSettingsFile).toStdString());
}

} // namespace

keylegends::AutomaticSources desktopKeyboardLayout() {
    keylegends::AutomaticSources sources;
    if (auto keymap = platform::readX11Keymap()) {
        sources.x11Keymap = std::move(keymap->text);
        sources.x11Layout = keymap->activeLayout;
        return sources;
    }
    sources.desktopLayout = kdeLayout();
    if (!sources.desktopLayout)
        sources.desktopLayout = gnomeLayout();
    // `desktopLayout` may still be empty here, when neither desktop gave a layout.
    return sources;
}

} // namespace qv71t::app
