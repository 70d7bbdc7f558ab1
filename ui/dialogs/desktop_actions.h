// What the dialogs ask of the desktop: open the help page, start the
// on-screen keyboard. Tests replace it.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace qv71t::ui {

// On-screen keyboards looked for on the PATH, in order of preference.
inline const QStringList kOnScreenKeyboards = {
    QStringLiteral("onboard"), QStringLiteral("florence"), QStringLiteral("matchbox-keyboard"),
    QStringLiteral("xvkbd")};

class DesktopActions {
public:
    virtual ~DesktopActions() = default;
    virtual bool openUrl(const QUrl& url) = 0;
    // The absolute path of an installed on-screen keyboard (on GNOME without
    // one, gsettings, which turns GNOME's on); empty when there is none.
    virtual QString onScreenKeyboard() const = 0;
    // Starts `absolutePath` on its own; refuses anything but an absolute path
    // to an executable file.
    virtual bool startProgram(const QString& absolutePath) = 0;
};

// The first of `names` found as an executable on the PATH (never the
// current folder), as an absolute path; empty when none is.
QString findProgramOnPath(const QStringList& names);

// GNOME's own on-screen keyboard has no program of its own: it is turned on
// through its setting (gsettings, which writes it over the session bus).
// Whether `currentDesktop` (XDG_CURRENT_DESKTOP, "ubuntu:GNOME") names GNOME.
bool isGnomeDesktop(const QString& currentDesktop);
// The arguments that start the on-screen keyboard `absolutePath`: none for
// a program of its own, the setting for gsettings.
QStringList onScreenKeyboardArguments(const QString& absolutePath);

// Opens URLs with the desktop's handler; starts programs detached, in the
// user's home folder, never changing the program's own current folder.
class SystemDesktopActions final : public DesktopActions {
public:
    bool openUrl(const QUrl& url) override;
    QString onScreenKeyboard() const override;
    bool startProgram(const QString& absolutePath) override;
};

} // namespace qv71t::ui
