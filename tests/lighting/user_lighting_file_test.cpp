/*
 * Checks the text form of key entries and colours, and the file that keeps the user's lighting
 * schemes. Parsing and formatting are tested on plain strings; the file tests write through
 * UserLightingFile into a temporary directory and read back. Two of them guard the size bound from
 * both sides: the largest file the writes produce stays far below it, and a file one byte above it
 * is treated as missing when read and refused when written.
 */
#include "model/lighting/user_lighting_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace qv71t::model {
namespace {

TEST(UserLightingFile, KeyEntryText) {
    struct Case {
        const char* text;
        std::optional<KeyEntry> entry;
    };
    // An entry needs exactly four numbers. A colour part outside 0 to 255 is clamped, as 256
    // becomes 255, but a number too long for an integer makes the whole entry invalid.
    const Case cases[] = {
        {"255,0,0,1", KeyEntry{{255, 0, 0}, true}},
        {"1,2,3,0", KeyEntry{{1, 2, 3}, false}},
        {" 10 , 20 ,30, 5", KeyEntry{{10, 20, 30}, true}}, // any non-zero flag is 1
        {"256,-1,+7,0", KeyEntry{{255, 0, 7}, false}},     // clamped
        {"1,2,3", std::nullopt},
        {"1,2,3,4,5", std::nullopt},
        {"a,2,3,4", std::nullopt},
        {"1,,3,4", std::nullopt},
        {"", std::nullopt},
        {"99999999999999999999,0,0,0", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseKeyEntry(c.text), c.entry) << c.text;
    EXPECT_EQ(formatKeyEntry({{12, 0, 255}, true}), "12,0,255,1");
    EXPECT_EQ(formatKeyEntry({{0, 0, 0}, false}), "0,0,0,0");
}

TEST(UserLightingFile, ColourText) {
    EXPECT_EQ(parseRgb("0,128,255"), (Rgb{0, 128, 255}));
    EXPECT_EQ(parseRgb("1,2"), std::nullopt);
    EXPECT_EQ(formatRgb({1, 2, 3}), "1,2,3");
    EXPECT_EQ(userLightingFilePath("/x/User", 2), "/x/User2.userd");
    EXPECT_EQ(schemeSectionName(7), "Mode7");
}

// Gives an empty array when the file cannot be opened, which cannot equal the filled content it is
// compared with.
QByteArray fileContents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file the writes make stays well within the bound and reads back.
TEST(UserLightingFile, TheLargestFileTheWritesMakeFitsTheBound) {
    QTemporaryDir dir;
    const UserLightingFile file(dir.filePath(QStringLiteral("U0.userd")));
    // The character takes three bytes in UTF-8, so a name cut to 259 characters still fills 777
    // bytes.
    const QString longName(300, QChar(0x4E2D)); // cut to 259 characters, 3 bytes each
    ASSERT_TRUE(file.writeSelectedSlot(9));
    std::vector<std::pair<int, KeyEntry>> entries;
    for (int position = 0; position < kGridCells; ++position)
        entries.push_back({position, KeyEntry{{255, 255, 255}, true}});
    for (int slot = 0; slot < kUserSchemeSlots; ++slot) {
        ASSERT_TRUE(file.writeSlotName(slot, longName));
        // The negative number has eleven characters, the longest text an int can have.
        ASSERT_TRUE(file.writeTools(slot, {-2147483647, {255, 255, 255}, {255, 255, 255}}));
        ASSERT_TRUE(file.writeKeyEntries(slot, entries));
    }
    const qint64 size = QFileInfo(file.path()).size();
    // The largest file must stay below a quarter of the bound.
    EXPECT_LT(size * 4, kMaxUserLightingFileBytes) << size;
    EXPECT_EQ(file.selectedSlot(), 9);
    EXPECT_EQ(file.slotNames()[9], longName.left(259));
    EXPECT_EQ(file.readScheme(3).keys[5], (KeyEntry{{255, 255, 255}, true}));
}

// A file larger than any the program makes is not read and not changed.
TEST(UserLightingFile, ATooLargeFileIsNeitherReadNorChanged) {
    QTemporaryDir dir;
    const UserLightingFile file(dir.filePath(QStringLiteral("U1.userd")));
    QByteArray bytes("[PRESENTMODE]\nmode=4\n[MODENAME]\n4=mine\n[Mode4]\n5=1,2,3,0\n");
    // Semicolons fill the file up to one byte over the bound. They begin on a line of their own,
    // after the last entry.
    bytes.append(QByteArray(kMaxUserLightingFileBytes - bytes.size() + 1, ';'));
    {
        QFile out(file.path());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    QByteArray read;
    QString error;
    // The file exists and can be opened, so the result must be a refusal, and the error text must
    // name the bound.
    EXPECT_EQ(readUserLightingBytes(file.path(), read, &error), settings::IniRead::Refused);
    EXPECT_TRUE(error.contains(QString::number(kMaxUserLightingFileBytes))) << error.toStdString();
    // The file says 4, so a 0 here proves that its content was not used.
    EXPECT_EQ(file.selectedSlot(), 0); // read as missing
    EXPECT_EQ(file.slotNames()[4], QStringLiteral("0"));
    EXPECT_EQ(file.readScheme(4).keys[5], KeyEntry{});
    // Each write has to refuse: writing from a content read as missing would lose the user's file.
    EXPECT_FALSE(file.writeSelectedSlot(1));
    EXPECT_FALSE(file.writeSlotName(1, QStringLiteral("x")));
    EXPECT_FALSE(file.writeTools(1, {}));
    EXPECT_FALSE(file.writeKeyEntry(1, 5, {}));
    // The comparison is byte for byte, so even a rewrite with equal values would show if it
    // changed the layout.
    EXPECT_EQ(fileContents(file.path()), bytes);

    bytes.chop(1); // at the bound: read
    {
        QFile out(file.path());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    EXPECT_EQ(file.selectedSlot(), 4);
    // A file exactly at the bound can still be changed; here one digit takes the place of another.
    EXPECT_TRUE(file.writeSelectedSlot(1));
}

} // namespace
} // namespace qv71t::model
