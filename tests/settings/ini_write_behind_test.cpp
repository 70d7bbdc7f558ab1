// INI values written behind, on a thread of their own: what reads see
// meanwhile, what the file holds afterwards, and that nothing set is lost.
#include "settings/ini_file.h"
#include "settings/ini_write_behind.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace qv71t::settings {
namespace {

class IniWriteBehindTest : public ::testing::Test {
protected:
    QString file(const char* name = "wskb.ini") const {
        return dir.filePath(QString::fromLatin1(name));
    }
    QString onDisk(const QString& path, const char16_t* key) const {
        return readProfileString(path, u"KEYCOLOR", QStringView(key), QStringLiteral("absent"));
    }

    QTemporaryDir dir;
};

TEST_F(IniWriteBehindTest, TheNewestValueReachesTheFileAndIsAnsweredUntilThen) {
    IniWriteBehind writes;
    EXPECT_EQ(writes.waiting(file(), u"KEYCOLOR", u"DengCheck"), std::nullopt);
    for (const char* value : {"1", "0", "1", "0"})
        writes.write(file(), QStringLiteral("KEYCOLOR"), QStringLiteral("DengCheck"),
                     QString::fromLatin1(value));
    writes.write(file(), QStringLiteral("KEYCOLOR"), QStringLiteral("Other"), QStringLiteral("7"));
    // Until it is written, the newest value is the answer (names compare
    // without regard to case, as in the file).
    const std::optional<QString> meanwhile = writes.waiting(file(), u"keycolor", u"DENGCHECK");
    if (meanwhile) {
        EXPECT_EQ(*meanwhile, QStringLiteral("0"));
    }
    writes.flush();
    EXPECT_EQ(writes.waiting(file(), u"KEYCOLOR", u"DengCheck"), std::nullopt);
    EXPECT_EQ(onDisk(file(), u"DengCheck"), QStringLiteral("0"));
    EXPECT_EQ(onDisk(file(), u"Other"), QStringLiteral("7"));
    EXPECT_EQ(writes.failures(), 0u);
}

TEST_F(IniWriteBehindTest, WhatStillWaitsIsWrittenBeforeTheWriterGoes) {
    {
        IniWriteBehind writes;
        for (int i = 0; i < 20; ++i)
            writes.write(file(), QStringLiteral("KEYCOLOR"), QStringLiteral("Count"),
                         QString::number(i));
    }
    EXPECT_EQ(onDisk(file(), u"Count"), QStringLiteral("19"));
}

TEST_F(IniWriteBehindTest, AFailedWriteIsCountedAndLaterOnesStillHappen) {
    IniWriteBehind writes;
    const QString nowhere = dir.filePath(QStringLiteral("no/such/folder/wskb.ini"));
    writes.write(nowhere, QStringLiteral("KEYCOLOR"), QStringLiteral("DengCheck"),
                 QStringLiteral("1"));
    writes.write(file(), QStringLiteral("KEYCOLOR"), QStringLiteral("DengCheck"),
                 QStringLiteral("1"));
    writes.flush();
    EXPECT_EQ(writes.failures(), 1u);
    EXPECT_EQ(onDisk(nowhere, u"DengCheck"), QStringLiteral("absent"));
    EXPECT_EQ(onDisk(file(), u"DengCheck"), QStringLiteral("1"));
}

// A value the file already holds is not written again: the file is not
// replaced (same inode), so no sync to disk is paid for it.
TEST_F(IniWriteBehindTest, AnUnchangedValueLeavesTheFileAlone) {
    ASSERT_TRUE(writeProfileString(file(), u"KEYCOLOR", u"DengCheck", u"1"));
    struct stat before {};
    ASSERT_EQ(::stat(file().toLocal8Bit().constData(), &before), 0);
    ASSERT_TRUE(writeProfileString(file(), u"KEYCOLOR", u"DengCheck", u"1"));
    struct stat after {};
    ASSERT_EQ(::stat(file().toLocal8Bit().constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    ASSERT_TRUE(writeProfileString(file(), u"KEYCOLOR", u"DengCheck", u"0"));
    ASSERT_EQ(::stat(file().toLocal8Bit().constData(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(onDisk(file(), u"DengCheck"), QStringLiteral("0"));
}

} // namespace
} // namespace qv71t::settings
