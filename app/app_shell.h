// The application shell without its windows: paths, the program's registry
// key, the instance check, the hand-over channel and the exit sequence. The
// configurator's main() builds one, runs `start`, then its main window.
#pragma once

#include "app/app_state.h"
#include "app/exit_sequence.h"
#include "app/single_instance.h"
#include "settings/app_paths.h"
#include "settings/text_table.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace qv71t::settings {
class SettingsStore;
}

namespace qv71t::app {

class AppShell : public QObject {
    Q_OBJECT
public:
    // `exePath`: the program's own path; `runtimeDir`: where the instance lock
    // and channel live; `appKey`: the program's registry key and
    // `profileStore` the framework's settings store (null: closed).
    AppShell(const QString& exePath, const QString& runtimeDir,
             std::unique_ptr<settings::SettingsStore> appKey,
             std::unique_ptr<settings::SettingsStore> profileStore = nullptr);
    ~AppShell() override;

    // Sets the framework's company key and opens `appKey` (closed when it
    // cannot be opened; the program goes on).
    static std::unique_ptr<settings::SettingsStore> openAppKey();
    // The framework's store, "Vantor_Orvel" / "QV71T RurarIZE Keyboard".
    static std::unique_ptr<settings::SettingsStore> openProfileStore();

    // The instance check. HandedOver: end the process with code 0.
    InstanceDecision start(const QStringList& arguments);

    // Per-user folder: called by the main window once it exists. The copy that
    // holds the instance lock also removes what interrupted writes left there
    // (and logs each one it removes).
    settings::UserDataResult initUserData(const QString& dataHome);

    [[nodiscard]] settings::AppPaths& paths() { return paths_; }
    [[nodiscard]] AppState& state() { return state_; }
    [[nodiscard]] ExitSequence& exitSequence() { return exit_; }
    [[nodiscard]] settings::SettingsStore& appKey() { return *appKey_; }
    [[nodiscard]] settings::SettingsStore& profileStore() { return *profileStore_; }
    // Language texts from the files beside the program, in the language kept
    // in `appKey`.
    [[nodiscard]] const settings::TextTable& texts() const { return texts_; }
    // The same, to give the key names of the keyboard layout in use.
    [[nodiscard]] settings::TextTable& texts() { return texts_; }

    // Runs the exit sequence (tray "Exit", the close button, "kill").
    void requestExit() { exit_.requestExit(); }

signals:
    // Another copy asked this one to show its main window.
    void openRequested();

private:
    void handleRequest(InstanceRequest request);

    settings::AppPaths paths_;
    AppState state_;
    ExitSequence exit_;
    std::unique_ptr<settings::SettingsStore> appKey_;
    std::unique_ptr<settings::SettingsStore> profileStore_;
    settings::TextTable texts_;
    SingleInstance instance_;
};

} // namespace qv71t::app
