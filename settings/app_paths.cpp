/*
 * Works out where the program's data lies and prepares the user's own data folder.
 * computeAppPaths() derives the shipped paths from the executable path and writes nothing to disk.
 * initUserDataPaths() completes the same AppPaths and must run after it, because the seed is found
 * through defaultLightingPrefix. Folder strings carry a trailing slash where file names are simply
 * appended to them.
 */
#include "settings/app_paths.h"

#include "platform/atomic_file.h"
#include "platform/file_read.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdint>
#include <span>

namespace qv71t::settings {
namespace {

// Why the user data folder could not be made or seeded.
Q_LOGGING_CATEGORY(lcPaths, "qv71t.settings.paths", QtWarningMsg)

// A lighting file is a few kilobytes; a seed bigger than this is not one.
constexpr qint64 kMaxSeedBytes = 4 * 1024 * 1024;

// A regular file only: a named pipe in the shipped data must not stall the start.
QByteArray readSeed(const QString& path) {
    const platform::FileBytes file = platform::readFileBytes(
        QFileInfo(path).filesystemAbsoluteFilePath(), static_cast<std::uint64_t>(kMaxSeedBytes));
    // A failed or refused read looks the same as an empty seed. initUserDataPaths() does not tell
    // them apart: it then creates the lighting files empty instead of failing.
    if (!file.ok()) {
        return {};
    }
    // This constructor copies the bytes, which is needed because `file` dies on return.
    return QByteArray(reinterpret_cast<const char*>(file.bytes.data()),
                      static_cast<qsizetype>(file.bytes.size()));
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    const std::span<const std::uint8_t> view(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()),
        static_cast<std::size_t>(bytes.size()));
    std::string error;
    if (!platform::writeFileAtomically(QFileInfo(path).filesystemAbsoluteFilePath(), view,
                                       &error)) {
        qCWarning(lcPaths) << "cannot write" << path << QString::fromStdString(error);
        return false;
    }
    return true;
}

} // namespace

// Data beside the program wins over the installed folder: a "Skins" entry or one Lang*.ini file is
// enough. With neither there nor an installed folder, the answer falls back to programDir, so the
// result is not proof that data exists.
QString dataFolderFor(const QString& programDir) {
    const QDir beside(programDir);
    if (beside.exists(QStringLiteral("Skins")) ||
        !beside.entryList({QStringLiteral("Lang*.ini")}, QDir::Files).isEmpty()) {
        return programDir;
    }
    // cleanPath() drops a trailing slash, so one is put back for callers that append names
    // directly.
    const QString installed =
        QDir::cleanPath(programDir + QString::fromLatin1(kInstalledDataFolder)) + u'/';
    return QFileInfo(installed).isDir() ? installed : programDir;
}

AppPaths computeAppPaths(const QString& exePath) {
    const QFileInfo exe(exePath);
    AppPaths paths;
    paths.exePath = exe.absoluteFilePath();
    paths.exeFileName = exe.fileName();
    paths.programDir = exe.absolutePath();
    // absolutePath() ends in a slash only for the root: "/usr/bin/app" gives "/usr/bin", which
    // becomes "/usr/bin/", while "/app" already gives "/". Skins then resolves to
    // "/usr/bin/Skins/" when the data lies beside the program.
    if (!paths.programDir.endsWith(u'/')) {
        paths.programDir += u'/';
    }
    paths.dataDir = dataFolderFor(paths.programDir);
    const QString skins = paths.dataDir + QStringLiteral("Skins/");
    paths.helpDir = paths.dataDir + QStringLiteral("Help/");
    paths.mainIni = skins + QStringLiteral("Main.ini");
    paths.profileIni = skins + QStringLiteral("Profile.ini");
    paths.updateIni = skins + QStringLiteral("UpdateDlg.ini");
    paths.compositeIni = skins + QStringLiteral("Composite.ini");
    paths.mainSkinDir = skins;
    paths.profileSkinDir = skins;
    paths.updateSkinDir = skins;
    paths.compositeSkinDir = skins;
    paths.packageDir = paths.dataDir + QStringLiteral("Package");
    paths.defaultLightingPrefix = skins + QStringLiteral("UserDengColor_");
    paths.daemonPath = paths.programDir + QString::fromLatin1(kCompanionFileName);
    return paths;
}

// The number is neither padded nor range-checked: prefix "UserDengColor_" with 3 gives
// "UserDengColor_3.userd".
QString lightingFileName(const QString& prefix, int number) {
    return prefix + QString::number(number) + QStringLiteral(".userd");
}

QString userDataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

// The three user paths are set before anything can fail, so they are filled in even when the
// result is Failed. An existing folder is accepted as it is: its contents are not checked, and
// missing lighting files are not seeded again.
UserDataResult initUserDataPaths(AppPaths& paths, const QString& dataHome) {
    const QString folderName = QString::fromLatin1(kProductName);
    paths.userDataDir = QDir(dataHome).filePath(folderName);
    paths.userSettingsIni = paths.userDataDir + QStringLiteral("/wskb.ini");
    paths.userLightingPrefix = paths.userDataDir + QStringLiteral("/UserDengColor_");

    if (QFileInfo(paths.userDataDir).isDir()) {
        return UserDataResult::Existing;
    }
    if (!QDir().mkpath(dataHome)) {
        qCWarning(lcPaths) << "cannot create the data home" << dataHome;
        return UserDataResult::Failed;
    }
    // Build the folder beside its final place and rename it in one step, so
    // that a crash half-way never leaves a folder without its files.
    QTemporaryDir staging(QDir(dataHome).filePath(folderName + QStringLiteral(".new-XXXXXX")));
    if (!staging.isValid()) {
        qCWarning(lcPaths) << "cannot create a folder in" << dataHome;
        return UserDataResult::Failed;
    }
    // Read once; the same bytes go into each file, numbered from 0 to kUserLightingFileCount - 1.
    const QByteArray seed =
        readSeed(lightingFileName(paths.defaultLightingPrefix, kSeedLightingFileNumber));
    const QString stagingPrefix = staging.path() + QStringLiteral("/UserDengColor_");
    for (int i = 0; i < kUserLightingFileCount; ++i) {
        if (!writeBytes(lightingFileName(stagingPrefix, i), seed)) {
            // Returning here lets the destructor of `staging` remove the partly filled folder.
            return UserDataResult::Failed;
        }
    }
    // Both names lie in dataHome, so this is a plain rename within one folder, not a copy.
    if (!QDir().rename(staging.path(), paths.userDataDir)) {
        // Another copy of the program made it first: theirs stays.
        if (QFileInfo(paths.userDataDir).isDir()) {
            return UserDataResult::Existing;
        }
        qCWarning(lcPaths) << "cannot create" << paths.userDataDir;
        return UserDataResult::Failed;
    }
    // After the rename the staging path no longer names this folder, so the destructor must not
    // try to delete what it finds there.
    staging.setAutoRemove(false);
    return UserDataResult::Created;
}

// Index 1 selects the Chinese page if it exists; other indexes, or a missing Chinese page, give
// index.html, whose existence is not checked.
QString helpPagePath(const QString& helpDir, int languageIndex) {
    const QDir dir(helpDir);
    if (languageIndex == 1) {
        const QString chinese = dir.absoluteFilePath(QStringLiteral("index-zh_CN.html"));
        if (QFileInfo::exists(chinese))
            return chinese;
    }
    return dir.absoluteFilePath(QStringLiteral("index.html"));
}

} // namespace qv71t::settings
