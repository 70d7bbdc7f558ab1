/*
 * Holds the long-lived parts of the program and ties them together: a request from another copy
 * arrives at the instance server and becomes either a signal to show the window or a run of the
 * exit sequence. `start` comes first, since its decision tells whether this copy goes on at all;
 * `initUserData` follows and cleans up only under the instance lock.
 */
#include "app/app_shell.h"

#include "app/app_log.h"
#include "platform/atomic_file.h"
#include "settings/settings_store.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace qv71t::app {

Q_LOGGING_CATEGORY(lcApp, "qv71t.app", QtWarningMsg)

namespace {

// A write's temporary lives for as long as one write and its flush take.
constexpr std::chrono::seconds kStaleTemporaryAge{10};

std::unique_ptr<settings::SettingsStore>
openOrClosed(std::unique_ptr<settings::SettingsStore> store) {
    // A null store becomes a default-constructed one, so `appKey()` and `profileStore()` can
    // dereference without a check.
    return store ? std::move(store) : std::make_unique<settings::SettingsStore>();
}

} // namespace

// Members initialise in declaration order: `texts_` needs `paths_` and `appKey_` ready, and keeps
// this order safe only while it is declared after both.
AppShell::AppShell(const QString& exePath, const QString& runtimeDir,
                   std::unique_ptr<settings::SettingsStore> appKey,
                   std::unique_ptr<settings::SettingsStore> profileStore)
    : paths_(settings::computeAppPaths(exePath)), appKey_(openOrClosed(std::move(appKey))),
      profileStore_(openOrClosed(std::move(profileStore))), texts_(paths_.dataDir, appKey_.get()),
      instance_(runtimeDir) {
    connect(&instance_.server(), &InstanceServer::requestReceived, this, &AppShell::handleRequest);
    exit_.setHook(ExitStep::ReleaseInstance, [this] { instance_.release(); });
}

AppShell::~AppShell() = default;

std::unique_ptr<settings::SettingsStore> AppShell::openAppKey() {
    QCoreApplication::setOrganizationName(QString::fromLatin1(settings::kCompanyKey));
    return settings::SettingsStore::openAppKey();
}

std::unique_ptr<settings::SettingsStore> AppShell::openProfileStore() {
    return settings::SettingsStore::openProfileStore();
}

InstanceDecision AppShell::start(const QStringList& arguments) {
    return runInstanceCheck(arguments, state_, instance_.ops(paths_.daemonPath));
}

settings::UserDataResult AppShell::initUserData(const QString& dataHome) {
    const settings::UserDataResult result = settings::initUserDataPaths(paths_, dataHome);
    // Only the copy that holds the instance lock clears its data folder; a
    // write of qv71tctl under way there is younger than the age kept.
    if (result == settings::UserDataResult::Existing && instance_.holdsLock()) {
        // With the age of 10 seconds, a temporary 3 seconds old stays and one 15 seconds old goes.
        const auto removed = platform::removeStaleAtomicWriteTemporaries(
            QFileInfo(paths_.userDataDir).filesystemAbsoluteFilePath(), kStaleTemporaryAge);
        for (const std::filesystem::path& path : removed) {
            qCWarning(lcApp).noquote() << "removed" << QString::fromStdString(path.string())
                                       << "(the temporary file of a write that was interrupted)";
        }
    }
    return result;
}

void AppShell::handleRequest(InstanceRequest request) {
    if (request == InstanceRequest::Open) {
        emit openRequested();
    } else {
        // Every request other than Open lands here, so a new kind needs its own branch or it ends
        // the program.
        requestExit();
    }
}

} // namespace qv71t::app
