// qv71tctl: the keyboard's configuration from the command line.
#include "cli/doctor_system_findings.h"
#include "cli/open_keyboard.h"
#include "cli/run.h"
#include "focus/desktop_session.h"
#include "platform/hid/hid_backend_factory.h"
#include "settings/app_paths.h"
#include "settings/setting_names.h"
#include "settings/settings_store.h"
#include "settings/text_table.h"

#include <QCoreApplication>
#include <QDir>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace qv71t;

// The language the user chose in the configurator; without a stored choice
// the system language decides, and nothing is written to the user's settings.
settings::SettingsStore* storedLanguageChoice(settings::SettingsStore& appKey) {
    const auto stored = appKey.number(
        {}, QString::fromLatin1(settings::settingSpec(settings::SettingId::LanguageId).name));
    return stored && *stored != 0 ? &appKey : nullptr;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);

    settings::AppPaths paths = settings::computeAppPaths(QCoreApplication::applicationFilePath());
    const auto appKey = settings::SettingsStore::openAppKey();
    const settings::TextTable texts(paths.dataDir, storedLanguageChoice(*appKey));

    cli::CliServices services;
    services.texts = texts.asLookup();
    // Only a session bus the environment names: never one started for the asking.
    services.configurator = [] {
        return cli::findRunningConfigurator(focus::sessionBusIfAdvertised());
    };
    services.openKeyboard = [&services](std::string& why) {
        // Said once: another program has the keyboard, and this one waits its turn.
        const auto onBusy = [said = false]() mutable {
            if (!said) {
                std::cerr << "qv71tctl: the keyboard is in use by another program; waiting for "
                             "its turn\n";
                said = true;
            }
        };
        return cli::OpenKeyboard::open(platform::makeHidBackend(), services.texts, why, onBusy);
    };
    // The per-user folder is made (and seeded) only by the commands that use it.
    bool userPathsReady = false;
    const auto userPaths = [&]() -> const settings::AppPaths& {
        if (!userPathsReady) {
            settings::initUserDataPaths(paths, settings::userDataHome());
            userPathsReady = true;
        }
        return paths;
    };
    services.dataFolder = [&]() {
        return std::filesystem::path(userPaths().userDataDir.toStdString());
    };
    services.lightingPaths = [&]() {
        const settings::AppPaths& p = userPaths();
        return model::LightingPaths{p.userLightingPrefix, p.defaultLightingPrefix,
                                    p.userSettingsIni};
    };
    services.doctorFindings = [&paths]() {
        return cli::readDoctorFindings(std::filesystem::path(paths.dataDir.toStdString()) /
                                       "70-qv71t-keyboard.rules");
    };
    return cli::runCli(args, std::cout, std::cerr, services);
}
