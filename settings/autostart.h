// "Start with the desktop": the user's XDG autostart entry that starts the
// configurator with "/Start" (into the tray) when the desktop session begins.
#pragma once

#include <QString>

namespace qv71t::settings {

// The entry's file: <config home>/autostart/org.qv71t.Keyboard.desktop.
QString autostartEntryPath(const QString& configHome);
// The per-user configuration home (XDG_CONFIG_HOME, else ~/.config).
QString userConfigHome();

// The entry's text for the program at `exePath`; empty when the path holds a
// control character that the entry cannot carry (newline, tab and carriage
// return are escaped).
QByteArray autostartEntry(const QString& exePath);

// True when the entry exists as a regular file and is not switched off ("Hidden=true" or
// "X-GNOME-Autostart-enabled=false", which desktops write to disable it).
bool autostartEnabled(const QString& configHome);

// Writes the entry (complete or not at all) or removes it; false when that
// failed or the path cannot be written into an entry.
bool setAutostart(bool enabled, const QString& configHome, const QString& exePath);

} // namespace qv71t::settings
