// Stand-ins for the desktop services (file choosers that answer from a
// script, a URL opener and a program launcher that record what they were
// given), shared by the dialog and main-window tests.
#pragma once

#include "ui/dialogs/desktop_seams.h"

#include <QString>
#include <QUrl>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace qv71t::ui::testing {

class ScriptedFileChooser final : public FileChooser {
public:
    std::optional<QString> openFile(QWidget*, const FileChoice& choice) override {
        opens.push_back(choice);
        return next();
    }
    std::optional<QString> saveFile(QWidget*, const FileChoice& choice) override {
        saves.push_back(choice);
        return next();
    }
    std::deque<std::optional<QString>> answers; // nothing left: the user cancels
    std::vector<FileChoice> opens;
    std::vector<FileChoice> saves;

private:
    std::optional<QString> next() {
        if (answers.empty())
            return std::nullopt;
        std::optional<QString> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class RecordingUrlOpener final : public UrlOpener {
public:
    bool open(const QUrl& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<QUrl> opened;
};

// Says whether the start worked; `onStart` sees the moment of the start.
class ScriptedLauncher final : public ProgramLauncher {
public:
    bool startDetached(const QString& absolutePath) override {
        started.push_back(absolutePath);
        if (onStart)
            onStart();
        return result;
    }
    bool canRunWindowsPrograms() const override { return wine; }
    bool startWindowsProgram(const QString& absolutePath) override {
        startedWithWine.push_back(absolutePath);
        if (onStart)
            onStart();
        return result;
    }
    bool result = true;
    bool wine = false; // Wine is installed
    std::vector<QString> started;
    std::vector<QString> startedWithWine;
    std::function<void()> onStart;
};

} // namespace qv71t::ui::testing
