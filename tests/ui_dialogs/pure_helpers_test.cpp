// Web addresses, new-profile file names, update-program checks and the
// profile menu.
#include "ui/dialogs/profile_file_name.h"
#include "ui/dialogs/profile_menu.h"
#include "ui/dialogs/update_program.h"
#include "ui/toolkit/web_address.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qv71t::ui {
namespace {

TEST(WebAddress, OnlyHttpAndHttpsWithAHostAreAccepted) {
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"https://www.example.com/qv71t-keyboard", true},
        {"http://example.com", true},
        {"  HTTPS://Example.com/a?b=c  ", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"ftp://example.com/x", false},
        {"/usr/bin/xterm", false},
        {"example.com", false},
        {"https://", false},
        {"https://user:secret@example.com/", false},
        {"", false},
        {"smb://server/share", false},
    };
    for (const Case& c : cases) {
        const std::optional<QUrl> url = acceptedWebAddress(QString::fromLatin1(c.text));
        EXPECT_EQ(url.has_value(), c.accepted) << c.text;
        if (url) {
            EXPECT_TRUE(url->scheme() == u"http" || url->scheme() == u"https") << c.text;
        }
    }
}

TEST(ProfileFileName, LanguageTextBecomesASafeFileNameInTheFolder) {
    struct Case {
        QString text;
        QString name;
    };
    const Case cases[] = {
        {QStringLiteral("New profile"), QStringLiteral("New profile")},
        {QStringLiteral("新配置"), QStringLiteral("新配置")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("_.._etc_passwd")},
        {QStringLiteral("a\\b:c*d?e\"f<g>h|i"), QStringLiteral("a_b_c_d_e_f_g_h_i")},
        {QStringLiteral(".hidden"), QStringLiteral("hidden")},
        {QStringLiteral("line\nbreak"), QStringLiteral("line_break")},
        {QStringLiteral("/"), QStringLiteral("Profile")},
        {QStringLiteral("   "), QStringLiteral("Profile")},
        {QStringLiteral("#Error"), QStringLiteral("#Error")},
        {QString(300, u'n'), QString(100, u'n')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(safeProfileFileName(c.text), c.name) << c.text.toStdString();
    // Joined with a separator, never glued to the folder's last name.
    EXPECT_EQ(newProfilePath(QStringLiteral("/home/u/QV71T RurarIZE Keyboard"),
                             QStringLiteral("New profile")),
              QStringLiteral("/home/u/QV71T RurarIZE Keyboard/New profile.kbp"));
    EXPECT_EQ(newProfilePath(QStringLiteral("/data/"), QStringLiteral("../x")),
              QStringLiteral("/data/_x.kbp"));
}

class UpdateProgramTest : public ::testing::Test {
protected:
    QString make(const QString& relative, QFile::Permissions permissions) {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexit 0\n");
        file.close();
        file.setPermissions(permissions);
        return path;
    }
    static constexpr QFile::Permissions kExec =
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    static constexpr QFile::Permissions kPlain = QFile::ReadOwner | QFile::WriteOwner;
    QTemporaryDir dir;
    QString package() const { return dir.filePath(QStringLiteral("Package")); }
};

TEST_F(UpdateProgramTest, RegularExecutableFilesOnlyAndWhereTheyLie) {
    const QString inside = make(QStringLiteral("Package/update.exe"), kExec);
    const QString outside = make(QStringLiteral("Downloads/update.exe"), kExec);
    const QString notExecutable = make(QStringLiteral("Package/readme.txt"), kPlain);
    // A file whose name starts like the package folder lies outside it.
    const QString sibling = make(QStringLiteral("Package2/update.exe"), kExec);
    // A link inside the package folder to a program elsewhere counts where it points.
    const QString link = dir.filePath(QStringLiteral("Package/link.exe"));
    ASSERT_TRUE(QFile::link(outside, link));
    QDir().mkpath(dir.filePath(QStringLiteral("Package/folder.exe")));

    EXPECT_EQ(resolveUpdateProgram(inside, package()).check, UpdateProgramCheck::Accepted);
    EXPECT_EQ(resolveUpdateProgram(outside, package()).check, UpdateProgramCheck::OutsidePackage);
    EXPECT_EQ(resolveUpdateProgram(sibling, package()).check, UpdateProgramCheck::OutsidePackage);
    EXPECT_EQ(resolveUpdateProgram(link, package()).check, UpdateProgramCheck::OutsidePackage);
    EXPECT_EQ(resolveUpdateProgram(notExecutable, package()).check,
              UpdateProgramCheck::NotExecutable);
    EXPECT_EQ(
        resolveUpdateProgram(dir.filePath(QStringLiteral("Package/folder.exe")), package()).check,
        UpdateProgramCheck::NotRegularFile);
    EXPECT_EQ(resolveUpdateProgram(QStringLiteral("/dev/null"), package()).check,
              UpdateProgramCheck::NotRegularFile);
    EXPECT_EQ(
        resolveUpdateProgram(dir.filePath(QStringLiteral("Package/none.exe")), package()).check,
        UpdateProgramCheck::Missing);
    EXPECT_EQ(resolveUpdateProgram(QString(), package()).check, UpdateProgramCheck::Missing);
    // The started path is absolute and free of links; nothing for a missing file.
    EXPECT_EQ(resolveUpdateProgram(link, package()).resolved,
              QFileInfo(outside).canonicalFilePath());
    EXPECT_TRUE(QDir::isAbsolutePath(resolveUpdateProgram(inside, package()).resolved));
    EXPECT_TRUE(resolveUpdateProgram(dir.filePath(QStringLiteral("Package/none.exe")), package())
                    .resolved.isEmpty());
}

TEST(ProfileFileName, FoldersAsTheUserWritesThem) {
    struct Case {
        const char* folder;
        const char* home;
        const char* shown;
    };
    const Case cases[] = {
        {"/home/ann/.local/share/QV71T RurarIZE Keyboard", "/home/ann",
         "~/.local/share/QV71T RurarIZE Keyboard/"},
        {"/home/ann/.local/share/x/", "/home/ann/", "~/.local/share/x/"},
        {"/home/ann", "/home/ann", "~/"},
        {"/home/anna/x", "/home/ann", "/home/anna/x/"}, // not inside the home folder
        {"/srv/profiles", "/home/ann", "/srv/profiles/"},
        {"/srv/profiles", "/", "/srv/profiles/"},
        {"/srv/profiles", "", "/srv/profiles/"},
        {"/home/ann/a/../b", "/home/ann", "~/b/"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folderAsUserWrites(QString::fromUtf8(c.folder), QString::fromUtf8(c.home)),
                  QString::fromUtf8(c.shown))
            << c.folder;
    }
}

TEST(ProfileMenu, EachProfileByItsName) {
    ProfileMenu menu;
    for (int active = 0; active < 3; ++active) {
        menu.rebuild(
            QStringLiteral("Default profile"),
            {QStringLiteral("Profile 1"), QStringLiteral("Profile 2"), QStringLiteral("Profile 3")},
            active);
        EXPECT_EQ(menu.checkedText(), QStringLiteral("Profile %1").arg(active + 1));
    }
}

TEST(ProfileMenu, BuiltOnceAndCheckedEntryBounded) {
    ProfileMenu menu;
    const qsizetype entries = menu.menu().actions().size();
    EXPECT_EQ(entries, 5); // default, separator, three profiles
    struct Case {
        int active;
        int position;
        const char* text;
    };
    const Case cases[] = {{1, 3, "Profile 2"},       {0, 2, "Profile 1"},
                          {2, 4, "Profile 3"},       {-1, 0, "Default profile"},
                          {3, 0, "Default profile"}, {200, 0, "Default profile"}};
    for (const Case& c : cases) {
        menu.rebuild(
            QStringLiteral("Default profile"),
            {QStringLiteral("Profile 1"), QStringLiteral("Profile 2"), QStringLiteral("Profile 3")},
            c.active);
        EXPECT_EQ(menu.checkedPosition(), c.position) << c.active;
        EXPECT_EQ(menu.checkedText(), QString::fromLatin1(c.text)) << c.active;
        EXPECT_EQ(menu.menu().actions().size(), entries);
        int checked = 0;
        for (const QAction* action : menu.menu().actions())
            checked += action->isChecked() ? 1 : 0;
        EXPECT_EQ(checked, 1);
    }
}

} // namespace
} // namespace qv71t::ui
