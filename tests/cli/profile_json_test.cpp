/*
 * Checks that a profile survives the way from binary file to JSON and back without losing a byte,
 * and that bad or oversized JSON is refused with an error naming the cause. Most tests start from
 * richProfile(), lay it out as a file with the fixture builder and parse that into an image; the
 * conversion tests then compare whole files, and the refusal tests spoil one member of a good
 * document at a time. The limit tests use the exact size or value count of a real document as the
 * limit, so that both sides of the boundary are tried.
 */
#include "cli/json_value_count.h"
#include "cli/profile_json.h"
#include "cli/profile_json_file.h"
#include "model/profile_file.h"
#include "tests/cli/profile_file_fixtures.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <filesystem>
#include <gtest/gtest.h>
#include <span>

namespace qv71t::cli {
namespace {

using test::FixtureProfile;

// One assignment of each of several types, spread over all four tables, with strings that need
// one, two and three bytes in UTF-8 and one character outside the 16-bit range.
FixtureProfile richProfile() {
    FixtureProfile profile;
    // Slot 0x21 of table 0 stands last, after 0x3B, so the list is not in slot order and the
    // export has to bring it into order itself.
    profile.assignments = {
        {0, 0x1E, model::ASSIGN_KEY, 0, 0x01, 0, {}},
        {0, 0x3B, model::ASSIGN_PROGRAM, 0, 0, 0, u"/usr/bin/galculator"},
        {1, 0x10, model::ASSIGN_TEXT, 0, 0, 7, u"h\u00e9llo \u4e16\u754c \U0001F600"},
        {2, 256, model::ASSIGN_MACRO, 3, 2, 0, {}},
        {3, 0x20, model::ASSIGN_MEDIA, 0, 7, 0, {}},
        {0, 0x21, model::ASSIGN_TEXT, 0, 0, 0, u"abc"},
    };
    // The numbers after the name are the cycles and the id. The second macro has a name beyond
    // ASCII and no actions, which covers the empty list.
    profile.macros = {
        {u"copy all", 2, 1, {{100, 0x01D, 0}, {20, 0x01E, 0}, {0, 0x01E, 1}, {0, 0x01D, 1}}},
        {u"\u5b8f", 1, 2, {}},
    };
    return profile;
}

// Takes a file through image, JSON text, and image again to bytes. A failed step returns an empty
// vector, so the caller's comparison with the original fails too.
std::vector<std::uint8_t> roundTrip(const std::vector<std::uint8_t>& file) {
    const auto image = model::parseProfileImage(file);
    EXPECT_TRUE(image.has_value());
    // EXPECT_TRUE does not leave the function, and the ASSERT macros cannot be used in one that
    // returns a value, so this guard keeps the empty optional from being read.
    if (!image)
        return {};
    // Through text, as the files carry it.
    const QByteArray text = QJsonDocument(profileToJson(*image)).toJson();
    std::string error;
    const auto back = profileFromJson(QJsonDocument::fromJson(text).object(), error);
    EXPECT_TRUE(back.has_value()) << error;
    if (!back)
        return {};
    return model::serializeProfileImage(*back);
}

TEST(CliProfileJson, ExportThenImportIsByteIdentical) {
    const std::vector<std::uint8_t> file = test::buildProfileFile(richProfile());
    // Checks the fixture first, so a faulty one is not mistaken for a fault of the conversion.
    ASSERT_EQ(model::checkProfileBytes(file), model::ProfileCheck::Valid);
    EXPECT_EQ(roundTrip(file), file);

    FixtureProfile empty;
    const std::vector<std::uint8_t> emptyFile = test::buildProfileFile(empty);
    EXPECT_EQ(roundTrip(emptyFile), emptyFile);
}

TEST(CliProfileJson, KeepsWhatRecordsCarryBeyondTheirVisibleFields) {
    FixtureProfile profile = richProfile();
    profile.extraKeyLabels = false;
    profile.flag = 1;
    std::vector<std::uint8_t> file = test::buildProfileFile(profile);
    // The first macro record follows the 64-byte header area and four tables of 512 slots with 16
    // bytes each: 64 + 4 * 512 * 16 = 32832. The edits below all lie at offset 64 or later, so the
    // header checksum in byte 31 stays right.
    const std::size_t macro0 = 32832;
    // "copy all" fills units 0 to 7 and its end mark is unit 8; byte 20 lies in unit 10, which a
    // reader of the name never reaches.
    file[macro0 + 20] = 0x41;           // a unit after the name's end
    file[macro0 + 501] = 9;             // pad byte
    file[macro0 + 504] = 0x34;          // reserved1
    file[macro0 + 510] = 0x12;          // reserved2
    // Actions start at byte 512 of the record and take 8 bytes each. The macro has four, so index
    // 10 is beyond its count; byte 0 of an action belongs to the delay and byte 4 to the key id.
    file[macro0 + 512 + 8 * 10] = 0x55; // an action left past the count
    file[macro0 + 512 + 8 * 10 + 4] = 0x1E;
    file[64 + 300 * 16 + 12] = 0x77; // reserved field of a slot
    EXPECT_EQ(roundTrip(file), file);
}

TEST(CliProfileJson, ListsOnlyChangedSlotsWithReadableWords) {
    const auto image = model::parseProfileImage(test::buildProfileFile(richProfile()));
    ASSERT_TRUE(image);
    const QJsonObject json = profileToJson(*image);
    const QJsonArray tables = json["tables"].toArray();
    ASSERT_EQ(tables.size(), 4);
    const QJsonArray table0 = tables[0].toObject()["slots"].toArray();
    // Three of the six assignments are in table 0. The labels on its slots 256-273 do not make
    // those count as changed; they show up only as extraKeyLabels below.
    ASSERT_EQ(table0.size(), 3);
    EXPECT_EQ(table0[0].toObject()["key"].toString(), "A");
    EXPECT_EQ(table0[0].toObject()["assignment"].toString(), "key:Esc");
    // Index 2 is slot 0x3B, given second in the fixture: the export lists 0x1E, 0x21, 0x3B.
    EXPECT_EQ(table0[2].toObject()["text"].toString(), "/usr/bin/galculator");
    EXPECT_TRUE(tables[0].toObject()["extraKeyLabels"].toBool());
    EXPECT_FALSE(tables[1].toObject()["extraKeyLabels"].toBool());
    const QJsonArray macros = json["macros"].toArray();
    ASSERT_EQ(macros.size(), 2);
    EXPECT_EQ(macros[0].toObject()["name"].toString(), "copy all");
    EXPECT_EQ(macros[0].toObject()["actions"].toArray().size(), 4);
    EXPECT_EQ(macros[0].toObject()["actions"].toArray()[3].toObject()["direction"].toString(),
              "release");
}

TEST(CliProfileJson, RefusesBadDocumentsNamingTheMember) {
    const auto image = model::parseProfileImage(test::buildProfileFile(richProfile()));
    ASSERT_TRUE(image);
    const QJsonObject good = profileToJson(*image);

    // spoil changes a copy of the good document, and member is a piece of text the error must
    // contain.
    struct Case {
        const char* what;
        std::function<void(QJsonObject&)> spoil;
        const char* member;
    };
    // toArray() and toObject() return copies, so a change has to be written back at each level or
    // the document stays as it was.
    const auto editTable = [](QJsonObject& doc, const std::function<void(QJsonObject&)>& edit) {
        QJsonArray tables = doc["tables"].toArray();
        QJsonObject table = tables[0].toObject();
        edit(table);
        tables[0] = table;
        doc["tables"] = tables;
    };
    // Works on the first slot of table 0, which is the A key with a key assignment. The case that
    // puts text on a key slot depends on that.
    const auto editSlot = [&](QJsonObject& doc, const char* key, const QJsonValue& value) {
        editTable(doc, [&](QJsonObject& table) {
            QJsonArray slotList = table["slots"].toArray();
            QJsonObject slot = slotList[0].toObject();
            slot[key] = value;
            slotList[0] = slot;
            table["slots"] = slotList;
        });
    };
    const Case cases[] = {
        {"wrong format", [](QJsonObject& d) { d["format"] = "other"; }, "format"},
        {"future version", [](QJsonObject& d) { d["version"] = 2; }, "version"},
        {"flag 2",
         [](QJsonObject& d) {
             d["header"] = QJsonObject{{"flag", 2}};
         },
         "flag"},
        {"slot 512", [&](QJsonObject& d) { editSlot(d, "slot", 512); }, "slot"},
        {"type as text", [&](QJsonObject& d) { editSlot(d, "type", "key"); }, "type"},
        {"fractional value", [&](QJsonObject& d) { editSlot(d, "value", 1.5); }, "value"},
        {"text on a key slot", [&](QJsonObject& d) { editSlot(d, "text", "x"); },
         "tables[0].slots[0].text"},
        {"text longer than a slot holds",
         [&](QJsonObject& d) {
             // The type is changed first, because text on a key slot is refused for another reason
             // and the length would not be what the error names.
             editSlot(d, "type", 6);
             editSlot(d, "text", QString(4097, 'x'));
         },
         "tables[0].slots[0].text: is longer than 4096"},
        {"table 4", [&](QJsonObject& d) { editTable(d, [](QJsonObject& t) { t["table"] = 4; }); },
         "table"},
        {"duplicate slot",
         [&](QJsonObject& d) {
             editTable(d, [](QJsonObject& t) {
                 QJsonArray slotList = t["slots"].toArray();
                 // The copy carries the same slot number as the first entry.
                 slotList.append(slotList[0]);
                 t["slots"] = slotList;
             });
         },
         "listed twice"},
        {"101 macros",
         [](QJsonObject& d) {
             QJsonArray macros;
             // One more than the 100 allowed. The copies share one id as well, but the error must
             // speak of the number of macros.
             for (int i = 0; i < 101; ++i)
                 macros.append(d["macros"].toArray()[0]);
             d["macros"] = macros;
         },
         "100 macros"},
        {"long name",
         [](QJsonObject& d) {
             QJsonArray macros = d["macros"].toArray();
             QJsonObject macro = macros[0].toObject();
             // One character more than the 249 a name may have.
             macro["name"] = QString(250, 'x');
             macros[0] = macro;
             d["macros"] = macros;
         },
         "249"},
        {"cycles 256",
         [](QJsonObject& d) {
             QJsonArray macros = d["macros"].toArray();
             QJsonObject macro = macros[0].toObject();
             // One more than fits the single byte that holds the cycles.
             macro["cycles"] = 256;
             macros[0] = macro;
             d["macros"] = macros;
         },
         "cycles"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so one case's damage does not carry over into the next.
        QJsonObject document = good;
        c.spoil(document);
        std::string error;
        EXPECT_FALSE(profileFromJson(document, error).has_value()) << c.what;
        EXPECT_NE(error.find(c.member), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(error.find("slotList"), std::string::npos)
            << c.what << ": " << error; // the member is "slots"
    }
}

// The import's reader, with a small limit in place of the real one.
TEST(CliProfileJson, ReadingAFileKeepsToTheLimitAndNamesIt) {
    const auto image = model::parseProfileImage(test::buildProfileFile(richProfile()));
    ASSERT_TRUE(image);
    const QByteArray text = QJsonDocument(profileToJson(*image)).toJson();
    // The limit is inclusive: a file of exactly this size is read, and the first case below
    // refuses it with a limit one byte lower.
    const auto size = static_cast<std::uint64_t>(text.size());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path file = dir.filePath("p.json").toStdString();
    {
        // The file object lives only in this block. Its destructor closes the file and writes out
        // what is still buffered, so the reader sees all of it.
        QFile out(QString::fromStdString(file.string()));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(text), text.size());
    }
    std::string error;
    const auto atLimit = readProfileJson(file, error, size);
    ASSERT_TRUE(atLimit) << error;
    EXPECT_EQ(model::serializeProfileImage(*atLimit), model::serializeProfileImage(*image));

    struct Case {
        std::filesystem::path path;
        std::uint64_t limit;
        std::string said;
    };
    const Case cases[] = {
        {file, size - 1,
         "too large for a profile in JSON form (more than " + std::to_string(size - 1) + " bytes)"},
        {dir.path().toStdString(), size, "is a folder"},
        {dir.filePath("none.json").toStdString(), size, "no such file"},
    };
    for (const Case& c : cases) {
        // error still holds the text of the case before, so the checks below also show that each
        // failure sets its own message.
        EXPECT_FALSE(readProfileJson(c.path, error, c.limit)) << c.said;
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        EXPECT_EQ(error.rfind(c.path.string(), 0), 0u) << error; // starts with the path
    }
}

// Every record at its widest, as far as the count of values goes: every slot
// carries every member, every macro every member and 4000 actions that each
// carry an index too. Strings are short: they add bytes, not values.
model::ProfileImage widestProfileForValues() {
    model::ProfileImage image = model::emptyProfileImage();
    image.identification.fill(0x5A);
    for (std::size_t t = 0; t < model::kAssignmentTableCount; ++t) {
        for (std::size_t s = 0; s < model::kAssignmentSlots; ++s) {
            // The numbers carry no meaning here; they only have to make the export write out each
            // member of the slot.
            image.slot(t, s) = {model::ASSIGN_PROGRAM, 9, 1, 2, 3};
            image.slotString(t, s) = u"p";
        }
    }
    for (std::size_t m = 0; m < model::MAX_MACROS; ++m) {
        model::MacroRecord record;
        record.id = static_cast<std::uint16_t>(m + 1);
        record.setName(u"m");
        // The name "m" ends at unit 1, so unit 5 lies beyond it.
        record.name[5] = u'x'; // bytes after the name's end: "rawName"
        record.pad = 1;
        record.isNew = 1;
        record.reserved1 = 1;
        record.reserved2 = 1;
        record.actionCount = 0; // every action left past the count: "staleActions"
        const std::vector<model::MacroAction> actions(model::MAX_MACRO_ACTIONS, {1, 0x1E, 7});
        record.actions.overwriteFront(actions);
        image.macros.push_back(record);
    }
    return image;
}

TEST(CliProfileJson, TheWidestExportIsInsideTheValueLimit) {
    const QByteArray text =
        QJsonDocument(profileToJson(widestProfileForValues())).toJson(QJsonDocument::Compact);
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.constData()),
                                 static_cast<std::size_t>(text.size()));
    // With the largest bound the count runs to the end of the text instead of stopping early.
    const std::uint64_t values = countJsonValues(bytes, UINT64_MAX);
    // Nearly all of it comes from 100 macros with 4000 actions each, about six values per action.
    // The number is exact, so a member added to the export or dropped from it shows up here and
    // the limit can be looked at again.
    EXPECT_EQ(values, 2'421'706u);
    EXPECT_LE(values, kMaxProfileJsonValues);
    // Close to it, so the limit keeps a hostile file near the size of a real one.
    EXPECT_GT(values, kMaxProfileJsonValues * 9 / 10);
}

TEST(CliProfileJson, CountsTheValuesAParseCouldBuild) {
    struct Case {
        const char* text;
        std::uint64_t values;
    };
    // The expected numbers follow one rule: each opening bracket or brace and each comma outside a
    // string counts one. "[0,0,0]" has one bracket and two commas, so 3; the nested arrays have
    // five openings and two commas, so 7. A lone value counts 0.
    const Case cases[] = {
        {"", 0},
        {"0", 0},
        {"[]", 1},
        {"[0,0,0]", 3},
        {R"({"x":[[0],[0],[0]]})", 7},
        {R"({"a,[{":"],}\\","b":[0]})", 3}, // brackets and commas inside strings
        {R"(["\\",[0]])", 3},               // an escaped backslash ends before the quote
        {R"(["\",[0]"])", 1},               // an escaped quote does not end the string
        {"[0,\"unterminated,[", 2},
    };
    for (const Case& c : cases) {
        const std::string text = c.text;
        const auto bytes =
            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        EXPECT_EQ(countJsonValues(bytes, UINT64_MAX), c.values) << c.text;
    }
    // Stops once past the bound.
    const std::string many(1000, ',');
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(many.data()), many.size());
    // The result is the first count above the bound, 11 for a bound of 10, although the text has
    // 1000 commas. The caller can tell "too many" without a full scan.
    EXPECT_EQ(countJsonValues(bytes, 10), 11u);
}

// A file under the byte limit made of tiny values is refused before any of it
// is built, naming the limit; a real profile at the limit is taken.
TEST(CliProfileJson, ReadingAFileKeepsToTheValueLimitAndNamesIt) {
    const auto image = model::parseProfileImage(test::buildProfileFile(richProfile()));
    ASSERT_TRUE(image);
    const QByteArray text = QJsonDocument(profileToJson(*image)).toJson();
    const auto values =
        countJsonValues(std::span(reinterpret_cast<const std::uint8_t*>(text.constData()),
                                  static_cast<std::size_t>(text.size())),
                        UINT64_MAX);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The file is closed when the lambda returns, so a later reader finds it complete.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile out(dir.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        EXPECT_EQ(out.write(bytes), bytes.size());
        return std::filesystem::path(out.fileName().toStdString());
    };
    const std::filesystem::path real = write("real.json", text);
    QByteArray hostile = R"({"x":[)";
    // Gives 2 openings around the list, 5000 inner ones and 4999 commas: 10001 values in about 20
    // KB, far below the byte limit, so only the value limit can refuse it.
    for (int i = 0; i < 5000; ++i)
        hostile += i == 0 ? "[0]" : ",[0]";
    hostile += "]}";
    const std::filesystem::path tiny = write("tiny.json", hostile);

    std::string error;
    const auto atLimit = readProfileJson(real, error, kMaxProfileJsonBytes, values);
    ASSERT_TRUE(atLimit) << error;
    EXPECT_EQ(model::serializeProfileImage(*atLimit), model::serializeProfileImage(*image));

    struct Case {
        std::filesystem::path path;
        std::uint64_t limit;
    };
    // The real file is one value over its limit. The other one is two over 9999 and far over 1000,
    // so an early stop has to give the same message as a late one.
    const Case cases[] = {{real, values - 1}, {tiny, 9999}, {tiny, 1'000}};
    for (const Case& c : cases) {
        EXPECT_FALSE(readProfileJson(c.path, error, kMaxProfileJsonBytes, c.limit));
        EXPECT_EQ(error, c.path.string() +
                             ": too many values for a profile in JSON form (more than " +
                             std::to_string(c.limit) + " values)");
    }
}

TEST(CliProfileJson, ByteLimitsReadAsPeopleWriteThem) {
    // Only whole millions are written in words. 2,500,000 is not one, so it stays in digits.
    EXPECT_EQ(describeValueLimit(kMaxProfileJsonValues), "2500000 values");
    EXPECT_EQ(describeValueLimit(3'000'000), "3 million values");
    EXPECT_EQ(describeByteLimit(kMaxProfileJsonBytes), "160 MB");
    EXPECT_EQ(describeByteLimit(1u << 20), "1 MB");
    // A megabyte is 1,048,576 bytes here, and one byte more is no whole number of them, so the
    // exact byte count is shown.
    EXPECT_EQ(describeByteLimit((1u << 20) + 1), "1048577 bytes");
    EXPECT_EQ(describeByteLimit(1000), "1000 bytes");
}

} // namespace
} // namespace qv71t::cli
