// The desktop services the windows use: file choosers, opening web addresses
// and help pages, and starting other programs. Windows receive them through their constructors;
// tests put recording stand-ins in their place.
#pragma once

#include <QString>
#include <QUrl>
#include <optional>

class QWidget;

namespace qv71t::ui {

// What a file chooser shows.
struct FileChoice {
    QString title;
    QString folder;        // folder shown first
    QString proposedName;  // file name proposed in the name field ("*.kbp" when empty)
    QString filter;        // Qt filter text, "Profile files (*.kbp);;All files (*)"
    QString defaultSuffix; // added when the user types a name without one
};

// A profile file (.kbp) to open or save, proposed in `folder`.
FileChoice profileFileChoice(const QString& title, const QString& folder);

class FileChooser {
public:
    virtual ~FileChooser() = default;
    // The chosen file, or nothing when the user cancelled.
    virtual std::optional<QString> openFile(QWidget* parent, const FileChoice& choice) = 0;
    // Save dialogs do not ask before overwriting an existing file: the name
    // may still get its default suffix. chooseFileToSave (file_to_save.h)
    // asks about the final name.
    virtual std::optional<QString> saveFile(QWidget* parent, const FileChoice& choice) = 0;
};

// The desktop's own file dialogs.
class QtFileChooser final : public FileChooser {
public:
    std::optional<QString> openFile(QWidget* parent, const FileChoice& choice) override;
    std::optional<QString> saveFile(QWidget* parent, const FileChoice& choice) override;
};

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // True when the desktop took the address.
    virtual bool open(const QUrl& url) = 0;
};

// QDesktopServices::openUrl: the desktop's handler, never a command line.
class DesktopUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override;
};

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString& text) = 0;
};

// The desktop's clipboard (QGuiApplication::clipboard()).
class DesktopClipboard final : public Clipboard {
public:
    void setText(const QString& text) override;
};

class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Starts `absolutePath` without arguments and without a shell, detached
    // from this process. True when it started.
    virtual bool startDetached(const QString& absolutePath) = 0;
    // Windows programs run with Wine where it is installed.
    [[nodiscard]] virtual bool canRunWindowsPrograms() const { return false; }
    virtual bool startWindowsProgram(const QString& /*absolutePath*/) { return false; }
};

// QProcess::startDetached with the program's absolute path and no arguments.
class DetachedProgramLauncher final : public ProgramLauncher {
public:
    bool startDetached(const QString& absolutePath) override;
    // "wine" from the PATH, given the program's path as its one argument.
    [[nodiscard]] bool canRunWindowsPrograms() const override;
    bool startWindowsProgram(const QString& absolutePath) override;
};

} // namespace qv71t::ui
