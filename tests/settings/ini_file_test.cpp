/*
 * Tests reading and writing of INI files, from raw bytes up to cached sections. Most tests place
 * exact bytes in a temporary folder, call the reader or writer, and compare either the value or
 * the bytes left on disk. Several ways lead to the same value: a lookup by path, a single pass
 * over bytes, a full parse, and a section read once and then asked for many keys. The agreement
 * tests hold these ways to the same answers, so a change to trimming, quoting or name matching in
 * one of them has to be made in all. The cache tests depend on file times, which they set back by
 * hand.
 */
#include "settings/ini_cache.h"
#include "settings/ini_document.h"
#include "settings/ini_file.h"
#include "settings/ini_section.h"
#include "settings/layout_entry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace qv71t::settings {
namespace {

// Each test gets a fresh folder, so a file one test leaves behind cannot turn up in another. The
// helpers default to one file name, and a test that needs a second file passes its own.
class IniFileTest : public ::testing::Test {
protected:
    QString path(const QString& name = QStringLiteral("test.ini")) const {
        return dir.filePath(name);
    }

    void writeRaw(const QByteArray& bytes, const QString& name = QStringLiteral("test.ini")) const {
        QFile file(path(name));
        // WriteOnly alone truncates an existing file and keeps it the same file on disk. The cache
        // test relies on this for its change made in place.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray readRaw(const QString& name = QStringLiteral("test.ini")) const {
        QFile file(path(name));
        // EXPECT and not ASSERT, because ASSERT returns without a value and so works only in void
        // functions.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QTemporaryDir dir;
};

TEST_F(IniFileTest, MissingFileSectionOrKeyGivesTheDefault) {
    const QString def = QStringLiteral("dflt");
    // Has to run before the file is written, as it covers the missing file; the checks after it
    // cover a missing key and a missing section.
    EXPECT_EQ(readProfileString(path(), u"S", u"K", def), def);
    writeRaw("[S]\nK=v\n");
    EXPECT_EQ(readProfileString(path(), u"S", u"Other", def), def);
    EXPECT_EQ(readProfileString(path(), u"Other", u"K", def), def);
    EXPECT_EQ(readProfileString(path(), u"S", u"K", def), QStringLiteral("v"));
    EXPECT_EQ(readProfileInt(path(), u"S", u"Missing", 7), 7);
    EXPECT_EQ(readProfileString(QString(), u"S", u"K", def), def);
}

TEST_F(IniFileTest, NamesCompareWithoutCaseAndValuesAreTrimmedAndUnquoted) {
    // Blanks around a value go first and its quotes second, so the blanks inside the double quotes
    // survive. NAME occurs twice and the first one counts. The byte order mark must not spoil the
    // first line.
    writeRaw("\xEF\xBB\xBF; comment\r\n[Keycolor]\r\n  DengCheck =  1  \r\nquoted=\"  a b "
             "\"\r\nsingle='x'\r\n"
             "[TEXT]\r\nNAME=\xE4\xB8\xAD\xE6\x96\x87\r\nNAME=second\r\n");
    EXPECT_EQ(readProfileString(path(), u"KEYCOLOR", u"dengcheck", {}), QStringLiteral("1"));
    EXPECT_EQ(readProfileString(path(), u"keycolor", u"QUOTED", {}), QStringLiteral("  a b "));
    EXPECT_EQ(readProfileString(path(), u"keycolor", u"single", {}), QStringLiteral("x"));
    EXPECT_EQ(readProfileString(path(), u"text", u"name", {}),
              QString::fromUtf8("\xE4\xB8\xAD\xE6\x96\x87"));
    EXPECT_EQ(readProfileInt(path(), u"KEYCOLOR", u"DengCheck", 0), 1);
}

TEST_F(IniFileTest, ReadProfileIntTakesTheLeadingNumber) {
    writeRaw("[S]\na=42abc\nb=-5\nc=abc\nd=\ne=99999999999\n");
    // The default of 1 is for a missing key only: "abc" and an empty value are present and give 0.
    // A number too large for an int stops at the largest int, so 99999999999 reads as 2147483647.
    EXPECT_EQ(readProfileInt(path(), u"S", u"a", 1), 42);
    EXPECT_EQ(readProfileInt(path(), u"S", u"b", 1), -5);
    EXPECT_EQ(readProfileInt(path(), u"S", u"c", 1), 0);
    EXPECT_EQ(readProfileInt(path(), u"S", u"d", 1), 0);
    EXPECT_EQ(readProfileInt(path(), u"S", u"e", 1), 2147483647);
}

TEST_F(IniFileTest, ValuesKeepAtMostTheBufferSizeLessOne) {
    const QString longValue(3000, u'v');
    ASSERT_TRUE(writeProfileString(path(), u"S", u"K", longValue));
    // The limit belongs to the reader: the same stored value gives 259 characters here, a buffer
    // of 260 less one, and 2046 through CIniFile below.
    EXPECT_EQ(readProfileString(path(), u"S", u"K", {}).size(), 259);
    CIniFile ini(path());
    ASSERT_TRUE(ini.getString(u"S", u"K", std::nullopt).has_value());
    EXPECT_EQ(ini.getString(u"S", u"K", std::nullopt)->size(), 2046);
    // A surrogate pair cut by the buffer end is dropped as a whole.
    const QString pairs = QString(258, u'a') + QString::fromUtf8("\xF0\x9F\x98\x80");
    // The text is 258 + 2 = 260 UTF-16 units and the buffer leaves room for 259. A plain cut would
    // keep half of the pair, so the result is 258 units long.
    EXPECT_EQ(truncateToBuffer(pairs, 260), QString(258, u'a'));
    // A buffer of one leaves 1 - 1 = 0 characters for the text.
    EXPECT_EQ(truncateToBuffer(QStringLiteral("abc"), 1), QString());
}

TEST_F(IniFileTest, WriteCreatesFileSectionAndKey) {
    const QString file = path(QStringLiteral("wskb.ini"));
    ASSERT_TRUE(writeProfileString(file, u"KEYCOLOR", u"DengCheck", u"1"));
    EXPECT_EQ(readRaw(QStringLiteral("wskb.ini")), QByteArray("[KEYCOLOR]\nDengCheck=1\n"));
    // The section is found in spite of its different case, so the key joins [KEYCOLOR] and no
    // second header is made.
    ASSERT_TRUE(writeProfileString(file, u"keycolor", u"Other", u"2"));
    ASSERT_TRUE(writeProfileString(file, u"SECOND", u"A", u"3"));
    // Replacing a value rewrites the whole line, so the key takes the new spelling DENGCHECK and
    // keeps its place, while the header keeps its old spelling.
    ASSERT_TRUE(writeProfileString(file, u"KeyColor", u"DENGCHECK", u"0"));
    EXPECT_EQ(readRaw(QStringLiteral("wskb.ini")),
              QByteArray("[KEYCOLOR]\nDENGCHECK=0\nOther=2\n[SECOND]\nA=3\n"));
}

TEST_F(IniFileTest, WriteChangesOnlyItsLineAndKeepsBomCommentsAndLineEnds) {
    const QByteArray original("\xEF\xBB\xBF; skin\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=\xFF\xFE raw\r\n");
    writeRaw(original);
    // The new key goes directly after x=1, before the blank line that sets off [B], and takes the
    // file's CRLF line end.
    ASSERT_TRUE(writeProfileString(path(), u"A", u"new", u"2"));
    ASSERT_TRUE(writeProfileString(path(), u"B", u"y", u"3"));
    EXPECT_EQ(readRaw(),
              QByteArray("\xEF\xBB\xBF; skin\r\n[A]\r\nx=1\r\nnew=2\r\n\r\n[B]\r\ny=3\r\n"));
}

TEST_F(IniFileTest, WriteOfALastLineWithoutBreakAndOfAMultiLineValue) {
    writeRaw("[A]\nx=1");
    // The unfinished line x=1 must get a break first, or both keys would run together. The line
    // feed in the value becomes a blank, since otherwise "lines" would stand on a line of its own
    // and be lost to the reader.
    ASSERT_TRUE(writeProfileString(path(), u"A", u"y", u"two\nlines"));
    EXPECT_EQ(readRaw(), QByteArray("[A]\nx=1\ny=two lines\n"));
    EXPECT_EQ(readProfileString(path(), u"A", u"y", {}), QStringLiteral("two lines"));
}

TEST_F(IniFileTest, FailedWriteLeavesTheFileAsItWas) {
    // A folder where the file should be: nothing can be written, nothing lost.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("blocked.ini")));
    QString error;
    // The target's name is taken by a folder, so the write has to fail and explain itself through
    // `error`.
    EXPECT_FALSE(writeProfileString(path(QStringLiteral("blocked.ini")), u"S", u"K", u"v", &error));
    EXPECT_FALSE(error.isEmpty());
    // A missing parent folder is not created. The error argument may be left out, as here.
    EXPECT_FALSE(writeProfileString(path(QStringLiteral("missing/dir.ini")), u"S", u"K", u"v"));
    // With no path set there is nothing to write to, and the call must report that as failure.
    EXPECT_FALSE(CIniFile().writeString(u"S", u"K", u"v"));
}

// Only regular files within the bound are read: a named pipe would block an
// open() until a writer came, a device or a huge file would never end.
TEST_F(IniFileTest, OnlyRegularFilesWithinTheBoundAreRead) {
    writeRaw("[S]\nK=v\n");
    QByteArray bytes;
    QString error;
    // The content is exactly 3 + 1 + 3 + 1 = 8 bytes. A bound of 8 accepts it and 7 refuses it, so
    // the bound itself is still allowed.
    EXPECT_EQ(readIniBytes(path(), 8, bytes, &error), IniRead::Ok);
    EXPECT_EQ(bytes, QByteArray("[S]\nK=v\n"));
    EXPECT_EQ(readIniBytes(path(), 7, bytes, &error), IniRead::Refused);
    // The buffer still held the eight bytes of the read before; a refused read must empty it so
    // that a caller cannot take old content for new.
    EXPECT_TRUE(bytes.isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("more than 7 bytes"))) << error.toStdString();
    EXPECT_EQ(readIniBytes(path(QStringLiteral("none.ini")), 8, bytes, &error), IniRead::Missing);

    const QString fifo = path(QStringLiteral("pipe.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // One example for each kind of refusal: a pipe with no writer, a folder, and a device that
    // yields bytes without end. For the profile readers a refused file then counts like a missing
    // one and gives the default.
    for (const QString& refused : {fifo, dir.path(), QStringLiteral("/dev/zero")}) {
        error.clear();
        EXPECT_EQ(readIniBytes(refused, kMaxIniBytes, bytes, &error), IniRead::Refused)
            << refused.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(readProfileString(refused, u"S", u"K", QStringLiteral("d")), QStringLiteral("d"));
        EXPECT_EQ(readProfileInt(refused, u"S", u"K", 7), 7);
    }
    // Nothing is written over what could not be read.
    EXPECT_FALSE(writeProfileString(fifo, u"S", u"K", u"v", &error));
    // The pipe must still be a pipe: a writer that swapped in a new regular file would pass the
    // check for existence alone.
    EXPECT_TRUE(QFileInfo(fifo).exists() && !QFileInfo(fifo).isFile());
}

// Four threads add 20 keys each, 80 in all, to one section. A write has to keep the keys already
// there, so two writers starting from the same old content would lose one of the new keys unless
// they take turns.
TEST_F(IniFileTest, ConcurrentWritesToOneFileLoseNothing) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // `t` is captured by value, since the loop changes it while the threads run.
        threads.emplace_back([this, t] {
            for (int i = 0; i < 20; ++i) {
                // The result is not checked here; a write that failed or got lost shows up later
                // as -1 in place of `i`.
                writeProfileString(path(), u"S", QStringLiteral("k%1_%2").arg(t).arg(i),
                                   QString::number(i));
            }
        });
    }
    // Joining comes before the reads, so that every write is finished when the keys are counted
    // off.
    for (auto& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < 4; ++t) {
        for (int i = 0; i < 20; ++i) {
            EXPECT_EQ(readProfileInt(path(), u"S", QStringLiteral("k%1_%2").arg(t).arg(i), -1), i);
        }
    }
}

TEST_F(IniFileTest, GetStringOfAnEmptyValueGivesNothing) {
    writeRaw("[S]\nempty=\nfull=x\n");
    const CIniFile ini(path());
    // An empty value gives nothing even though a default was passed; the default is used only when
    // the key is absent, as two lines below. Callers therefore cannot take an empty result to mean
    // that the key is missing.
    EXPECT_FALSE(ini.getString(u"S", u"empty", QStringLiteral("d")).has_value());
    EXPECT_FALSE(ini.getString(u"S", u"missing", std::nullopt).has_value());
    EXPECT_EQ(ini.getString(u"S", u"missing", QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(ini.getString(u"S", u"full", std::nullopt), QStringLiteral("x"));
    EXPECT_FALSE(CIniFile().getString(u"S", u"full", std::nullopt).has_value());
}

TEST_F(IniFileTest, SetFileKeepsAtMost259Characters) {
    // One slash and 299 letters make 300 characters, of which the object keeps the first 259.
    const QString longPath = QStringLiteral("/") + QString(299, u'p');
    CIniFile ini(longPath);
    EXPECT_EQ(ini.path(), longPath.left(259));
    // Setting a path again replaces the shortened one completely, and the object then reads and
    // writes the new file.
    ini.setFile(path());
    EXPECT_EQ(ini.path(), path());
    ASSERT_TRUE(ini.writeString(u"S", u"K", u"v"));
    EXPECT_EQ(ini.getString(u"S", u"K", std::nullopt), QStringLiteral("v"));
}

struct LayoutCase {
    const char* value;
    LayoutEntry expected;
};

TEST(LayoutEntryTest, ParsesFourNumbersAndIgnoresTheRest) {
    // Blanks and a sign may stand before a number, but a blank before the comma breaks the format,
    // as in "10 ,20". Whatever follows the fourth number is ignored. A number that does not fit an
    // int rejects the whole entry here, unlike readProfileInt, which stops at the limit. The
    // smallest int is written as a subtraction because 2147483648 itself is no int literal.
    const LayoutCase cases[] = {
        {"10,20,30,40", {10, 20, 30, 40}},
        {"10,20,30,40,anything at all", {10, 20, 30, 40}},
        {"10,20,30,40x", {10, 20, 30, 40}},
        {" 5, -6,+7,  8", {5, -6, 7, 8}},
        {"1,1,1,1,x", {1, 1, 1, 1}},
        // Outside the format: the missing-key entry.
        {"10,20,30", {1, 1, 1, 1}},
        {"10,20,,40", {1, 1, 1, 1}},
        {"10 ,20,30,40", {1, 1, 1, 1}},
        {"a,b,c,d", {1, 1, 1, 1}},
        {"", {1, 1, 1, 1}},
        {"10,20,30,99999999999", {1, 1, 1, 1}},
        {"-2147483648,2147483647,0,0", {-2147483647 - 1, 2147483647, 0, 0}},
    };
    for (const LayoutCase& c : cases) {
        EXPECT_EQ(parseLayoutEntry(QString::fromLatin1(c.value)), c.expected) << c.value;
    }
}

TEST_F(IniFileTest, ButtonAtOneOneIsDisabledAndMissingKeyGivesOneByOne) {
    writeRaw(
        "[BUTTONINFO]\nCONTROL_OK=1,1,40,20\nCONTROL_CANCEL=2,1,40,20\nFLIP_0=10,20,30,40,tail\n");
    const LayoutEntry ok = readLayoutEntry(path(), u"BUTTONINFO", u"control_ok");
    // A button counts as disabled when both of its first two numbers are 1. CONTROL_CANCEL with
    // 2,1 shows that one of them is not enough.
    EXPECT_EQ(ok, (LayoutEntry{1, 1, 40, 20}));
    EXPECT_TRUE(isButtonDisabled(ok));
    const LayoutEntry cancel = readLayoutEntry(path(), u"BUTTONINFO", u"CONTROL_CANCEL");
    EXPECT_EQ(cancel, (LayoutEntry{2, 1, 40, 20}));
    EXPECT_FALSE(isButtonDisabled(cancel));
    EXPECT_EQ(readLayoutEntry(path(), u"BUTTONINFO", u"FLIP_0"), (LayoutEntry{10, 20, 30, 40}));
    // The stand-by entry for a missing key also starts with 1,1, so a button the skin does not
    // mention comes out disabled. The same holds when the whole file is missing.
    const LayoutEntry missing = readLayoutEntry(path(), u"BUTTONINFO", u"NOT_THERE");
    EXPECT_EQ(missing, (LayoutEntry{1, 1, 1, 1}));
    EXPECT_TRUE(isButtonDisabled(missing));
    EXPECT_EQ(readLayoutEntry(path(QStringLiteral("none.ini")), u"BUTTONINFO", u"X"),
              (LayoutEntry{1, 1, 1, 1}));
}

TEST(IniDocumentTest, FirstMatchWinsAndKeysOutsideSectionsAreUnreachable) {
    const IniDocument doc =
        IniDocument::parse("orphan=1\n[S]\nk=first\n[s]\nk=second\nnoequals\n[T\nk=open\n");
    // [S] and [s] name the same section, and the later one is not merged into the first, so
    // "second" is never reached.
    EXPECT_EQ(doc.value(u"S", u"k"), QStringLiteral("first"));
    // The header lacks its closing bracket and still opens section T.
    EXPECT_EQ(doc.value(u"T", u"k"), QStringLiteral("open"));
    EXPECT_FALSE(doc.value(u"", u"orphan").has_value());
    // A line without an equals sign makes no key, not even one with an empty value.
    EXPECT_FALSE(doc.value(u"S", u"noequals").has_value());
}

TEST(IniDocumentTest, OnePassReaderAgreesWithTheFullParse) {
    const char* documents[] = {
        "[S]\nk=1\n[S]\nk=2\nj=3\n",
        "k=0\n[S]\n ; k=comment\n  K = spaced \n",
        "[S]\n\xC2\xA0k=nbsp\n\xE3\x80\x80k\xE3\x80\x80=ideographic\n",
        "[\xC3\x89T\xC3\x89]\n\xC3\xA9t\xC3\xA9=accent\n[S]\nk=\xFF\xFE\n",
        "\xEF\xBB\xBF[ s ]\r\nk='quoted'\r\n[T]\r\nk=t",
        "[S\nk=open header\n[]\nk=empty\n",
        "",
    };
    // Pairs in swapped case, with and without accents, check that both readers fold names alike;
    // the last pair names a key that no document has.
    const char16_t* names[][2] = {{u"S", u"k"},
                                  {u"s", u"K"},
                                  {u"S", u"j"},
                                  {u"\u00e9t\u00e9", u"\u00c9T\u00c9"},
                                  {u"\u00c9T\u00c9", u"\u00e9t\u00e9"},
                                  {u"T", u"k"},
                                  {u"", u"k"},
                                  {u"S", u"missing"}};
    for (const char* text : documents) {
        const QByteArray bytes(text);
        const IniDocument doc = IniDocument::parse(bytes);
        for (const auto& name : names) {
            // Two empty results also count as agreement. That shows only that the readers match,
            // not that they are right, so the checks after the loop compare with fixed values.
            EXPECT_EQ(IniDocument::find(bytes, name[0], name[1]), doc.value(name[0], name[1]))
                << text << " / " << QStringView(name[0]).toString().toStdString() << " / "
                << QStringView(name[1]).toString().toStdString();
        }
    }
    // Blanks that are not ASCII are trimmed like any others.
    EXPECT_EQ(IniDocument::find("[S]\n\xE3\x80\x80k\xE3\x80\x80=v\n", u"S", u"k"),
              QStringLiteral("v"));
    // Case is ignored beyond ASCII as well: section and key are each asked for in the opposite
    // case from the file.
    EXPECT_EQ(IniDocument::find("[\xC3\x89T\xC3\x89]\n\xC3\xA9t\xC3\xA9=v\n", u"\u00e9t\u00e9",
                                u"\u00c9T\u00c9"),
              QStringLiteral("v"));
}

// Reading a whole section must answer every key exactly as a single lookup
// does, on the file, in memory and over a parsed document.
TEST_F(IniFileTest, SectionReadAgreesWithSingleLookups) {
    // With its quotes the value has 302 characters, more than the 259 a default lookup returns.
    // The closing quote lies past that cut, so the two ways must strip quotes and shorten in the
    // same order to agree.
    const QByteArray longValue = "\"" + QByteArray(300, 'v') + "\"";
    const QByteArray documents[] = {
        "[S]\nk=1\nK=2\n[S]\nk=3\nj=4\n",                    // duplicate keys and sections
        "[s]\nKey=Mixed\nKEY=upper\n[MIXED Case]\nNaMe=x\n", // mixed case
        "[S]\nk=\"  in quotes \"\nj='single'\nq=\"unbalanced\ne=\"\"\nh=\"\n", // quotes
        "[S]\nk=\nj=   \n=no name\n[T]\n",           // blank values, empty section
        "\xEF\xBB\xBF[S]\r\nk=bom\r\n[T]\r\nk=crlf", // BOM, CRLF, no last break
        "orphan=1\n[Other]\nk=elsewhere\n",          // missing section
        "[S]\n  k  =  spaced  \n\tj\t=\ttabs\n ; k=comment\nnoequals\n", // blanks around '='
        "[ S ]\n\xE2\x84\xAA=kelvin\n\xC2\xA0k\xE3\x80\x80=nbsp\nj\xC2\xA0=j\nk=later\n", // non-ASCII
                                                                                          // blanks
                                                                                          // and
                                                                                          // names
        "[S]\nlong=" + longValue + "\nk=-12abc\nn=99999999999\n", // value limit, numbers
        "[S\nk=open header\n[]\nk=empty name\n",
        "",
    };
    const char16_t* sections[] = {u"S", u"s", u"MIXED CASE", u"T", u"Missing", u"", u"Other"};
    // U+212A is the Kelvin sign, whose lower case is the plain letter k. It shows whether both
    // ways treat such a name alike, next to an ordinary k in the same section.
    const char16_t* keys[] = {u"k", u"K", u"key",  u"name", u"j",      u"q",      u"e",
                              u"h", u"",  u"long", u"n",    u"\u212a", u"orphan", u"absent"};
    const QString def = QStringLiteral("dflt");
    for (const QByteArray& bytes : documents) {
        // Every round overwrites the same path, so a reader that held on to the previous document
        // would fail in the next round.
        writeRaw(bytes);
        const IniDocument doc = IniDocument::parse(bytes);
        for (const char16_t* section : sections) {
            // The same section is obtained in three ways: from the file, in one pass over the
            // bytes, and out of the full parse. Each is then compared with the single lookup that
            // works on the same source.
            const IniSection fromFile = readProfileSection(path(), section);
            const IniSection inMemory = IniDocument::readSection(bytes, section);
            const IniSection parsed = doc.section(section);
            EXPECT_EQ(inMemory.entries(), parsed.entries());
            EXPECT_EQ(fromFile.exists(), parsed.exists());
            for (const char16_t* key : keys) {
                const std::string where = bytes.toStdString() + " / " +
                                          QStringView(section).toString().toStdString() + " / " +
                                          QStringView(key).toString().toStdString();
                // A buffer of 4 keeps at most 3 characters, so even short values are cut. The
                // default "dflt" has four characters and is over that limit too, and both ways
                // must handle it alike.
                for (const qsizetype buffer :
                     {kValueBufferChars, kGetStringBufferChars, qsizetype{4}}) {
                    EXPECT_EQ(fromFile.profileString(key, def, buffer),
                              readProfileString(path(), section, key, def, buffer))
                        << where << " / buffer " << buffer;
                }
                EXPECT_EQ(fromFile.profileInt(key, 7), readProfileInt(path(), section, key, 7))
                    << where;
                EXPECT_EQ(inMemory.value(key), IniDocument::find(bytes, section, key)) << where;
                EXPECT_EQ(parsed.value(key), doc.value(section, key)) << where;
            }
        }
    }
}

TEST(IniSectionTest, ListsEveryEntryOfTheFirstMatchingSectionInFileOrder) {
    const IniSection section =
        IniDocument::readSection("[a]\nx=0\n[S]\nk=1\n; note\n K = '2' \nj=\n[s]\nk=3\n", u"s");
    ASSERT_TRUE(section.exists());
    // The list keeps k and K as separate entries with their own spelling, already trimmed and
    // unquoted. The comment line is left out, and so is the k=3 of the second [s].
    const std::vector<IniSection::Entry> expected = {{QStringLiteral("k"), QStringLiteral("1")},
                                                     {QStringLiteral("K"), QStringLiteral("2")},
                                                     {QStringLiteral("j"), QString()}};
    EXPECT_EQ(section.entries(), expected);
    // A lookup ignores case and stops at the first match, so asking for K finds k=1 and not the
    // entry spelled K.
    EXPECT_EQ(section.value(u"K"), QStringLiteral("1"));
    // The key j exists with an empty value. An absent key would give no value at all, which does
    // not equal an empty string.
    EXPECT_EQ(section.value(u"j"), QString());

    const IniSection missing = IniDocument::readSection("[a]\nk=1\n", u"S");
    EXPECT_FALSE(missing.exists());
    EXPECT_TRUE(missing.entries().empty());
    EXPECT_EQ(missing.profileString(u"k", QStringLiteral("d"), kValueBufferChars),
              QStringLiteral("d"));
    // A null path behaves like a missing file: the section comes back as not existing.
    EXPECT_FALSE(readProfileSection(QString(), u"S").exists());
}

// A skin file placing fifty controls is read once while it stays the same;
// a file rewritten in place, replaced, or written just now is read again, so
// every lookup answers as a fresh read would.
TEST_F(IniFileTest, ASettledFileIsReadOnceAndEveryChangeIsSeen) {
    namespace fs = std::filesystem;
    const fs::path file(path().toStdU16String());
    // Dates the file one hour back, which stands in for waiting: the cache keeps only content
    // whose file has not been written just now.
    const auto settle = [&] {
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    };
    writeRaw("[S]\nK=1\nJ=2\n[T]\nX=3\n");
    settle();
    // A cache of its own lets the test count file reads from zero, undisturbed by lookups made
    // elsewhere.
    IniCache cache;
    EXPECT_EQ(cache.section(path(), u"S").value(u"K"), QStringLiteral("1"));
    EXPECT_EQ(cache.section(path(), u"s").value(u"j"), QStringLiteral("2"));
    EXPECT_EQ(cache.section(path(), u"T").value(u"X"), QStringLiteral("3"));
    EXPECT_FALSE(cache.section(path(), u"U").exists());
    // Four lookups in three sections cost one read. Asking for U, which the file lacks, must not
    // cause another.
    EXPECT_EQ(cache.fileReads(), 1u);

    // K=9 is as long as K=1 and the file stays the same one on disk, so the size cannot give the
    // change away.
    writeRaw("[S]\nK=9\nJ=2\n[T]\nX=3\n"); // same size, in place
    settle();
    EXPECT_EQ(cache.section(path(), u"S").value(u"K"), QStringLiteral("9"));
    EXPECT_EQ(cache.fileReads(), 2u);

    writeRaw("[S]\nK=10\n", QStringLiteral("other.ini"));
    // The rename puts a different file under the old name, the way a program does that saves to a
    // temporary file first.
    fs::rename(fs::path(path(QStringLiteral("other.ini")).toStdU16String()), file);
    settle();
    EXPECT_EQ(cache.section(path(), u"S").value(u"K"), QStringLiteral("10"));
    EXPECT_EQ(cache.fileReads(), 3u);

    writeRaw("[S]\nK=11\n"); // written just now: not kept until it settles
    EXPECT_EQ(cache.section(path(), u"S").value(u"K"), QStringLiteral("11"));
    EXPECT_EQ(cache.section(path(), u"S").value(u"K"), QStringLiteral("11"));
    // Both lookups above had to read, since the file was not settled: 3 + 2 = 5.
    EXPECT_EQ(cache.fileReads(), 5u);

    QFile::remove(path());
    // Starts as Ok so that the Missing expected below can only come from the call. The content
    // seen last must not outlive the removed file.
    IniRead status = IniRead::Ok;
    EXPECT_FALSE(cache.section(path(), u"S", &status).exists());
    EXPECT_EQ(status, IniRead::Missing);
}

TEST_F(IniFileTest, AWriteIsSeenByTheNextRead) {
    writeRaw("[S]\nK=1\n");
    // An hour-old file is one that a cache may keep. If the first read were kept and the write
    // went unnoticed, the second read would still give 1.
    std::filesystem::last_write_time(std::filesystem::path(path().toStdU16String()),
                                     std::filesystem::file_time_type::clock::now() -
                                         std::chrono::hours(1));
    EXPECT_EQ(readProfileString(path(), u"S", u"K", {}), QStringLiteral("1"));
    ASSERT_TRUE(writeProfileString(path(), u"S", u"K", u"2"));
    EXPECT_EQ(readProfileString(path(), u"S", u"K", {}), QStringLiteral("2"));
    EXPECT_EQ(readProfileInt(path(), u"S", u"K", 0), 2);
}

} // namespace
} // namespace qv71t::settings
