// Every path the program uses, computed once at start from the program's own
// location, plus the per-user data folder seeded on first use.
#pragma once

#include "settings/settings_store.h" // kProductName

#include <QString>

namespace qv71t::settings {

// The file name of the companion program beside this one. It keeps its
// ".exe" name on Linux too: it is a native program that only some packages
// ship, started detached when it is there (app/companion_program.h).
inline constexpr char kCompanionFileName[] = "ZeDevero.exe";
// The shipped lighting file that seeds the user's three lighting files.
inline constexpr int kSeedLightingFileNumber = 3;
inline constexpr int kUserLightingFileCount = 3;

struct AppPaths {
    QString exePath;     // the program's own full path
    QString exeFileName; // file name of the program, no folder
    QString programDir;  // folder of the program, ending with '/'
    QString dataDir; // folder of the shipped data (skins, language files, help), ending with '/'
    QString helpDir; // "Help/": index.html, and index-zh_CN.html in Simplified Chinese
    QString mainIni, mainSkinDir;
    QString profileIni, profileSkinDir;
    QString updateIni, updateSkinDir;
    QString compositeIni, compositeSkinDir;
    QString packageDir;            // "Package", no trailing separator
    QString defaultLightingPrefix; // "Skins/UserDengColor_"
    QString daemonPath;            // the companion program beside this one

    // Filled by initUserDataPaths.
    QString userDataDir;        // <XDG data home>/QV71T RurarIZE Keyboard
    QString userSettingsIni;    // <userDataDir>/wskb.ini
    QString userLightingPrefix; // <userDataDir>/UserDengColor_
};

// Where an installed program's data lies, relative to the program's folder.
inline constexpr char kInstalledDataFolder[] = "../share/qv71t-keyboard/";

// The folder of the shipped data for a program in `programDir` (ending with
// '/'): beside the program when its skins or language files are there (the
// build tree), else the installed data folder when that exists, else beside
// the program again.
QString dataFolderFor(const QString& programDir);

// Paths for a program at `exePath` (absolute).
AppPaths computeAppPaths(const QString& exePath);

// "<prefix><number>.userd"
QString lightingFileName(const QString& prefix, int number);

// The per-user data home (XDG_DATA_HOME, else ~/.local/share).
QString userDataHome();

enum class UserDataResult {
    Existing, // the folder was there: nothing touched
    Created,  // the folder was made and seeded
    Failed,   // the folder could not be made; the paths are still filled in
};

// Fills the per-user paths below `dataHome`. When the folder does not exist
// yet it is created with the three lighting files as copies of the shipped
// lighting file 3 (empty copies when that file is missing). The folder appears
// complete or not at all: it is built under a temporary name and renamed.
UserDataResult initUserDataPaths(AppPaths& paths, const QString& dataHome);

// The help page of the language `languageIndex` in `helpDir`: the Chinese
// page for 1 where it exists, the English "index.html" otherwise.
QString helpPagePath(const QString& helpDir, int languageIndex);

} // namespace qv71t::settings
