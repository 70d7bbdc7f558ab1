// The shipped language files, as the programs find them beside themselves.
#include "keylegends/keycap_names.h"
#include "keylegends/legend_choice.h"
#include "model/key_table.h"
#include "model/lighting/mode_catalogue.h"
#include "model/media_keys.h"
#include "settings/ini_document.h"
#include "settings/text_keys.h"
#include "settings/text_table.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace qv71t::settings {
namespace {

// The macro has to expand to a string literal, because QStringLiteral adds the u prefix to its
// argument at compile time.
const QString kProgramDir = QStringLiteral(QV71T_OUTPUT_DIR);

// Every key the code looks up, from the named list and the tables.
struct AllKeys {
    // Collects the refs table by table, the mode codes last since their key texts have to be built
    // first. Use an AllKeys where it was made: the refs of a copy would still point into the
    // modeNames of the source.
    AllKeys() {
        for (const TextKeyRef& ref : namedTextKeys()) {
            refs.push_back(ref);
        }
        for (const model::KeyInfo& row : model::keyTable()) {
            // A row with an empty textKey has no text to look up, so it adds no ref.
            if (!row.textKey.empty()) {
                refs.push_back({TextSection::Text, row.textKey});
            }
        }
        for (const model::MediaKey& media : model::kMediaKeys) {
            refs.push_back({TextSection::Text, media.textKey});
        }
        refs.push_back({TextSection::Text, keylegends::kLegendsMenuKey});
        for (const keylegends::LegendChoice& choice : keylegends::legendChoices()) {
            refs.push_back({TextSection::Text, choice.textKey});
        }
        for (const keylegends::KeycapName& name : keylegends::keycapNames()) {
            refs.push_back({TextSection::Text, name.textKey});
        }
        const auto catalogue = model::modeCatalogue();
        modeNames.reserve(catalogue.size()); // the refs below point into these strings
        // The strings are all in place before the second loop takes the first ref. Code 12 becomes
        // the key "12" of the MODE section.
        for (const model::ModeInfo& mode : catalogue) {
            modeNames.push_back(std::to_string(mode.code));
        }
        for (const std::string& name : modeNames) {
            refs.push_back({TextSection::Mode, name});
        }
    }
    std::vector<std::string> modeNames;
    std::vector<TextKeyRef> refs;
};

// A failed open is recorded with EXPECT, since ASSERT cannot be used in a function that returns a
// value. The parse then goes on with empty data, so callers get a document without sections and
// may report further failures.
IniDocument readLanguageFile(int index) {
    QFile file(kProgramDir + u'/' + languageFileName(index));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return IniDocument::parse(file.readAll());
}

// The parameter is the language index, 0 for English and 1 for Chinese. GoogleTest builds a new
// fixture for each test and index, so every run loads its own TextTable.
class LanguageFilesTest : public ::testing::TestWithParam<int> {
protected:
    TextTable texts{kProgramDir, nullptr};
};

TEST_P(LanguageFilesTest, CarryEveryKeyTheCodeLooksUp) {
    const AllKeys all;
    // An empty or half-filled list would let the missing-text check pass with little to look at,
    // so the size is checked first and ends the test.
    ASSERT_GT(all.refs.size(), 250u);
    EXPECT_EQ(missingTexts(texts, GetParam(), all.refs), QStringList{});
    // The catalogue has every mode code from 1 to 20 except 19.
    EXPECT_EQ(all.modeNames.size(), 19u);
}

TEST_P(LanguageFilesTest, FormatTextsCarryTheirOnePlaceholder) {
    struct Format {
        const char16_t* key;
        const char* conversions; // allowed conversion letters
    };
    // Takes flags, width and length marks and captures the letter that ends them: "%03d" and
    // "%lld" both capture "d", "%%" captures "%". A precision such as "%.2f" does not match and
    // would not be counted.
    static const QRegularExpression conversion(QStringLiteral("%[-0]*[0-9]*[hl]*([a-zA-Z%])"));
    for (const Format& f :
         {Format{u"UNKNOWN_KEY", "diuxX"}, Format{u"PROFILE_FORMAT_ERROR", "s"},
          Format{u"MACRO_ERR_MAX", "diu"}, Format{u"MACRO_ACTION_ERR_DELAY_MAX", "diu"}}) {
        const QString text = texts.text(f.key, GetParam());
        int count = 0;
        for (const QRegularExpressionMatch& m : conversion.globalMatch(text)) {
            const QChar letter = m.captured(1).front();
            // "%%" prints a plain percent sign and takes no argument, so "%d %%" still counts as
            // one placeholder.
            if (letter == u'%') {
                continue;
            }
            ++count;
            EXPECT_TRUE(QByteArray(f.conversions).contains(static_cast<char>(letter.unicode())))
                << QStringView(f.key).toString().toStdString() << ": " << text.toStdString();
        }
        EXPECT_EQ(count, 1) << QStringView(f.key).toString().toStdString() << ": "
                            << text.toStdString();
    }
    EXPECT_TRUE(
        formatText(texts.text(u"MACRO_ERR_MAX", GetParam()), {std::int64_t{100}}).contains(u"100"));
    // 0x1AB is 427 in decimal. The text has to print it as upper-case hex, so "427" or "1ab" fails
    // here although the letter check above lets d and x through.
    EXPECT_TRUE(
        formatText(texts.text(u"UNKNOWN_KEY", GetParam()), {std::int64_t{0x1AB}}).contains(u"1AB"));
}

TEST_P(LanguageFilesTest, ValuesFitTheirBufferAndNameSettingsSafely) {
    const IniDocument doc = readLanguageFile(GetParam());
    for (const QString& section : doc.sections()) {
        for (const QString& key : doc.keys(section)) {
            // The size counts UTF-16 units, not bytes, so a common Chinese character counts as
            // one. The value can be dereferenced because the key was just listed by the same
            // document.
            EXPECT_LE(doc.value(section, key)->size(), 259) << key.toStdString();
        }
    }
    // This text names a value of the settings store, where '/' and '\' would
    // open a group.
    const QString recordDelay = texts.text(u"MACRO_ACTION_RECORD_DELAY", GetParam());
    EXPECT_FALSE(recordDelay.contains(u'/') || recordDelay.contains(u'\\'))
        << recordDelay.toStdString();
    // Texts that join a key name keep their blanks (they are quoted in the file).
    EXPECT_TRUE(texts.text(u"KEY_PROMPT_SINGLE", GetParam()).startsWith(u' '));
}

// Each TEST_P above runs once per index. The prefix makes their suite
// "BothLanguages/LanguageFilesTest", so the plain TESTs below can use the bare name without this
// fixture.
INSTANTIATE_TEST_SUITE_P(BothLanguages, LanguageFilesTest, ::testing::Values(0, 1));

TEST(LanguageFilesTest, BothFilesHaveTheSameKeysOnceEach) {
    const IniDocument english = readLanguageFile(0);
    const IniDocument chinese = readLanguageFile(1);
    EXPECT_EQ(english.sections(), (QStringList{QStringLiteral("TEXT"), QStringLiteral("LIGHT"),
                                               QStringLiteral("MODE")}));
    EXPECT_EQ(english.sections(), chinese.sections());
    for (const QString& section : english.sections()) {
        const QStringList keys = english.keys(section);
        // List equality includes the order, so a key added to one file must go to the same place
        // in the other.
        EXPECT_EQ(keys, chinese.keys(section)) << section.toStdString();
        // removeDuplicates returns how many entries it dropped, so 0 means no key is repeated. It
        // changes the list, hence the copy.
        EXPECT_EQ(QStringList(keys).removeDuplicates(), 0) << section.toStdString();
    }
}

TEST(LanguageFilesTest, ChineseFileIsTranslated) {
    const TextTable texts{kProgramDir, nullptr};
    for (const char16_t* key :
         {u"MENU_33", u"MAIN_NO_DEVICE_PROMPT", u"MEDIA_MUTE_8", u"FUNC_KEY_DESC1"}) {
        // Comparing the two languages catches an entry that was copied over and left in English.
        // The two checks after the loop do the same for the LIGHT and MODE sections.
        EXPECT_NE(texts.text(key, 0), texts.text(key, 1))
            << QStringView(key).toString().toStdString();
    }
    EXPECT_NE(texts.lightText(u"Speed", 0), texts.lightText(u"Speed", 1));
    EXPECT_NE(texts.modeText(u"20", 0), texts.modeText(u"20", 1));
}

} // namespace
} // namespace qv71t::settings
