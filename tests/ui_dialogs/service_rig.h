// Stand-ins for the desktop services, language texts in a chosen language and
// an in-process simulated keyboard behind a ProfileSync, for the dialog tests.
#pragma once

#include "settings/settings_store.h"
#include "settings/text_table.h"
#include "tests/model/sim_rig.h"
#include "ui/dialogs/desktop_seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <optional>
#include <string>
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

class ScriptedLauncher final : public ProgramLauncher {
public:
    bool startDetached(const QString& absolutePath) override {
        started.push_back(absolutePath);
        return result;
    }
    bool result = true;
    std::vector<QString> started;
};

// The language files beside the programs, in English or Chinese.
struct Texts {
    explicit Texts(std::uint32_t languageId = settings::kLanguageEnglish)
        : store(settings::SettingsStore::openFile(dir.filePath(QStringLiteral("appkey.ini")))),
          table(QStringLiteral(QV71T_TEST_OUTPUT_DIR), store.get()) {
        store->setNumber(u"", u"dwLanguageId", languageId);
    }
    void setLanguage(std::uint32_t languageId) {
        store->setNumber(u"", u"dwLanguageId", languageId);
    }
    QString text(const char* key, int index) const {
        return table.text(QString::fromLatin1(key), index);
    }

    QTemporaryDir dir;
    std::unique_ptr<settings::SettingsStore> store;
    settings::TextTable table;
};

inline QString skinDir() {
    return QStringLiteral(QV71T_TEST_OUTPUT_DIR "/Skins");
}
inline QString skinFile(const char* name) {
    return skinDir() + u'/' + QString::fromLatin1(name);
}

// Language keys of the messages the prompt was given.
inline std::vector<std::string> messageKeys(const model::testing::RecordingPrompt& prompt) {
    return prompt.keys();
}

inline QString writeFile(const QString& path, const QByteArray& bytes,
                         QFile::Permissions permissions) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return {};
    file.close();
    file.setPermissions(permissions);
    return path;
}

// Saves a grab of `window` when QV71T_SCREENSHOT_DIR names a folder.
void saveScreenshot(QWidget& window, const QString& name);

} // namespace qv71t::ui::testing
