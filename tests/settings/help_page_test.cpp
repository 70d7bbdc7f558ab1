// The help page of the language in force, in the program's Help folder.
#include "settings/app_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qv71t::settings {
namespace {

// The folder must already exist, as QFile creates none.
void touch(const QString& path) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html></html>");
}

// Language 1 gets the Chinese page only where that file exists. An unknown language such as 7 gets
// index.html even with both pages present.
TEST(HelpPage, EachLanguageGetsItsPageAndChineseFallsBackToEnglish) {
    QTemporaryDir both, englishOnly;
    touch(QDir(both.path()).filePath(QStringLiteral("index.html")));
    touch(QDir(both.path()).filePath(QStringLiteral("index-zh_CN.html")));
    touch(QDir(englishOnly.path()).filePath(QStringLiteral("index.html")));
    struct Case {
        QString dir;
        int language;
        const char* page;
    };
    for (const Case& c :
         {Case{both.path(), 0, "index.html"}, Case{both.path(), 1, "index-zh_CN.html"},
          Case{englishOnly.path(), 1, "index.html"}, Case{both.path(), 7, "index.html"}}) {
        // The whole absolute path is compared, so a bare page name would not pass.
        EXPECT_EQ(helpPagePath(c.dir, c.language),
                  QDir(c.dir).absoluteFilePath(QString::fromLatin1(c.page)))
            << c.language;
    }
}

} // namespace
} // namespace qv71t::settings
