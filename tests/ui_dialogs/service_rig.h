// Language texts in a chosen language, the desktop stand-ins, an in-process
// simulated keyboard behind a ProfileSync and a wait for the end of work on a
// device worker, for the dialog tests.
#pragma once

#include "device/command_protocol.h"
#include "settings/settings_store.h"
#include "settings/text_table.h"
#include "tests/model/sim_rig.h"
#include "tests/support/wait_until.h"
#include "tests/ui_dialogs/desktop_stand_ins.h"
#include "ui/jobs/device_worker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv71t::ui::testing {

// Runs `action` and waits until `object` says its work has ended with
// `signal` (the work runs on a device worker; its end comes back through the
// event loop). False when the signal never came.
template <class Object, class Signal>
bool finishes(Object& object, Signal signal, const std::function<void()>& action) {
    QSignalSpy ended(&object, signal);
    action();
    return !ended.isEmpty() || ended.wait(static_cast<int>(test_support::kSafetyTimeout.count()));
}

// The update dialog's "enter update mode" port, to `protocol` as the configurator gives it.
inline std::function<bool()> updateModePort(device::CommandProtocol& protocol) {
    return [&protocol] { return protocol.enterUpdateMode() == device::STATUS_OK; };
}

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
