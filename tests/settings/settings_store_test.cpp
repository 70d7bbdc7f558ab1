/*
 * Checks which paths SettingsStore agrees to open and where its two native stores lie. The first
 * test puts one object of each kind into a temporary folder, opens a store on each and compares
 * the state of the store with the warnings logged meanwhile. A refused path must still give a
 * usable, closed store and exactly one warning. The second test compares the locations of the
 * native stores with the user's configuration folder.
 */
#include "settings/settings_store.h"
#include "tests/support/category_log.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace qv71t::settings {
namespace {

// The warnings of the "qv71t.settings.store" category.
class StoreLog : public test_support::CategoryLog {
public:
    StoreLog() : CategoryLog("qv71t.settings.store") {}
};

// A named pipe (or folder, or socket) where the settings file belongs would
// stall QSettings in open(); the store is closed instead (defaults, no writes)
// and says why once. A regular file or none opens as before.
TEST(SettingsStore, OpensOnlyARegularFileOrNone) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pipe = dir.filePath("pipe.conf");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = dir.filePath("folder.conf");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString socketPath = dir.filePath("s.conf");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(socketPath);
    // sun_path is a small fixed array, so the length is checked before the copy. The copy brings
    // no terminator; the strict comparison leaves room for one, and the zeroed address supplies
    // it.
    ASSERT_LT(static_cast<std::size_t>(encoded.size()), sizeof(address.sun_path));
    std::copy(encoded.begin(), encoded.end(), address.sun_path);
    // bind alone creates the socket file, so no listen is needed.
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    const QString regular = dir.filePath("regular.conf");
    {
        // The scope closes the file, so its content is written out before a store reads it.
        QFile file(regular);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[General]\nLanguage=2052\n");
    }
    // A link is judged by its target: the case below expects the link to be reported as a named
    // pipe.
    const QString linkToPipe = dir.filePath("link.conf");
    ASSERT_TRUE(QFile::link(pipe, linkToPipe));

    struct Case {
        QString path;
        bool opens;
        const char* said;
    };
    const Case cases[] = {
        {pipe, false, "is a named pipe"},
        {linkToPipe, false, "is a named pipe"},
        {folder, false, "is a folder"},
        {socketPath, false, "is a socket"},
        {regular, true, ""},
        {dir.filePath("none.conf"), true, ""},
    };
    for (const Case& c : cases) {
        // A new log for each case, so the lines counted below belong to this path only.
        const StoreLog log;
        const auto store = SettingsStore::openFile(c.path);
        ASSERT_NE(store, nullptr);
        EXPECT_EQ(store->isOpen(), c.opens) << c.path.toStdString();
        // Taken before the read and write below, so the single warning must come from opening the
        // store.
        const std::vector<QString> lines = log.taken();
        if (c.opens) {
            EXPECT_TRUE(lines.empty()) << c.path.toStdString();
            continue;
        }
        EXPECT_FALSE(store->text(u"", u"Language").has_value());
        EXPECT_FALSE(store->setText(u"", u"Language", QStringLiteral("1033")));
        ASSERT_EQ(lines.size(), 1u) << c.path.toStdString();
        EXPECT_TRUE(lines[0].contains(c.path)) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String(c.said))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QLatin1String("defaults"))) << lines[0].toStdString();
    }
    // QSettings treats the [General] section of an ini file as the values without a group, so the
    // empty section name finds Language.
    EXPECT_EQ(SettingsStore::openFile(regular)->text(u"", u"Language"), QStringLiteral("2052"));
    ::close(fd);
}

// The check looks at the very file the native store then opens.
TEST(SettingsStore, ChecksTheFileTheNativeStoreUses) {
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const auto appKey = SettingsStore::openAppKey();
    const auto profileStore = SettingsStore::openProfileStore();
    // Both stores open whether or not their files exist yet, but something other than a regular
    // file at either path would fail here.
    ASSERT_TRUE(appKey->isOpen());
    ASSERT_TRUE(profileStore->isOpen());
    // The two files share one name and differ only in the folder, so they must not be mixed up.
    EXPECT_EQ(appKey->location(), home + QStringLiteral("/QV71T RurarIZE Keyboard.conf"));
    EXPECT_EQ(profileStore->location(),
              home + QStringLiteral("/Vantor_Orvel/QV71T RurarIZE Keyboard.conf"));
}

} // namespace
} // namespace qv71t::settings
