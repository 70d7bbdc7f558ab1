// The shipped skin carries every layout entry and picture that the windows
// read, and the pictures agree with the entries that place them.
#include "model/lighting/key_positions.h"
#include "settings/ini_file.h"
#include "settings/layout_entry.h"
#include "ui/toolkit/skin_picture.h"
#include "ui/toolkit/skin_picture_scale.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRect>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace qv71t::ui {
namespace {

// Checks the skin and help files in the output directory against the names, sizes and limits that
// these tests list. Two small readers supply the data: value() fetches raw ini text and
// pictureSize() loads a picture for its pixel size. A window's face is found through its own ini,
// by the Main key of [SCREEN], and the layout rectangles and state pictures are then compared with
// that face. The later tests pair 1x pictures with their @2x names and compare sizes, pixels and
// corners. The tests only read and pass nothing to each other, so their order does not matter.
const QString kOutputDir = QStringLiteral(QV71T_TEST_OUTPUT_DIR);

// The name is taken relative to the Skins folder. An empty name, as from an ini without the wanted
// key, gives the path of the folder itself.
QString skinPath(const QString& name) {
    return QDir(kOutputDir).filePath(QStringLiteral("Skins/") + name);
}

// The empty default is what lets callers use isEmpty() to detect a key that the ini lacks.
QString value(const QString& ini, const char* section, const QString& key) {
    return settings::readProfileString(skinPath(ini), QString::fromLatin1(section), key, QString());
}

// The lists are string literals joined by the compiler, so each piece must end in a space; without
// it "LOCK_AB" and "FLIP_0" would become one key. Doubled spaces do no harm, since empty parts are
// dropped.
QStringList words(const char* text) {
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Checks that every key is a well-formed entry inside the face picture.
void expectEntries(const QString& ini, const char* section, const QStringList& keys) {
    // The face comes from the ini under test, so each window's entries are measured against its
    // own picture.
    const QString face = value(ini, "SCREEN", QStringLiteral("Main"));
    const QImage picture = loadPictureFile(skinPath(face));
    // A fatal assertion in a helper returns from the helper only; the calling test goes on with
    // its next expectEntries() call.
    ASSERT_FALSE(picture.isNull()) << ini.toStdString() << ": face " << face.toStdString();
    for (const QString& key : keys) {
        const QString raw = value(ini, section, key);
        // The first key without text ends the loop, so later keys of the same list are not
        // reported until it is present. The softer checks below let the loop continue.
        ASSERT_FALSE(raw.isEmpty())
            << ini.toStdString() << " [" << section << "] lacks " << key.toStdString();
        const settings::LayoutEntry e = settings::parseLayoutEntry(raw);
        // An entry can be present and still parse to a disabled button, which counts as a failure
        // here.
        EXPECT_FALSE(settings::isButtonDisabled(e))
            << key.toStdString() << " = " << raw.toStdString();
        EXPECT_GT(e.w, 0) << key.toStdString();
        EXPECT_GT(e.h, 0) << key.toStdString();
        // The entry may touch the face's edge but not pass it: on a face 100 pixels wide, x = 90
        // with w = 10 fits and w = 11 does not.
        EXPECT_TRUE(QRect(QPoint(0, 0), picture.size()).contains(QRect(e.x, e.y, e.w, e.h)))
            << key.toStdString() << " = " << raw.toStdString() << " lies outside the face";
    }
}

// The size is in the file's own pixels, so an @2x picture reports twice the width and height of
// its 1x partner.
QSize pictureSize(const QString& name) {
    return loadPictureFile(skinPath(name)).size();
}

// Builds the button names in three steps: a fixed list, the numbered G keys, and one name for each
// row of the key position table. KEY_FN stands in the fixed list; the overlap test counts it apart
// from the table's 105 keys.
QStringList mainButtonKeys() {
    QStringList keys = words(
        "MOLVEN_LINK FUNC_PROFILES FUNC_MACRO CONTROL_OK CONTROL_CANCEL CONTROL_HELP CONTROL_CLOSE "
        "CONTROL_MINIMIZE CONTROL_MENU CONTROL2_APPLY LOCK_CAPS LOCK_NUM LOCK_SCROLL LOCK_AB "
        "FLIP_0 FLIP_1 "
        "FLIP_2 MOLVEN_VER FUNC_PROFILE1 FUNC_PROFILE2 FUNC_PROFILE3 FUNC_DEFAULT FUNC_SWITCH "
        "FUNC_REPORT1 "
        "FUNC_REPORT2 FUNC_REPORT3 FUNC_REPORT4 KEY_FN LEFT_ARROW RIGHT_ARROW");
    for (int g = 1; g <= 9; ++g)
        keys << QStringLiteral("FUNC_G%1").arg(g);
    // The slot is written as three upper-case hexadecimal digits padded with zeros: slot 42 gives
    // KEY_02A and slot 28 gives KEY_01C. A change to the table thus changes which ini entries are
    // demanded.
    for (const model::KeyPosition& key : model::keyPositionTable())
        keys << QStringLiteral("KEY_") +
                    QStringLiteral("%1").arg(key.slot, 3, 16, QLatin1Char('0')).toUpper();
    return keys;
}

// These names must match the ini letter for letter, including spellings such as
// CONTROL_FYggcfStatc; a correction here alone would make the lookup ask for another key.
QStringList mainControlKeys() {
    QStringList keys =
        words("COLOR_R COLOR_G COLOR_B CONTROL_Working CONTROL_UsbStatic CONTROL_RGBStatic "
              "CONTROL_DengStatic "
              "CONTROL_DengStaPic CONTROL_XGcombox CONTROL_JDTStatic CONTROL_LightStatic "
              "CONTROL_LightSlider "
              "CONTROL_SpeedStatic CONTROL_SpeedSlider CONTROL_FYYSStatic CONTROL_FYYSButton "
              "CONTROL_FYSJSStaPic "
              "CONTROL_FYSJSStatic CONTROL_FYCFStatic CONTROL_FYdjcfStatic CONTROL_FYggcfStatc "
              "CONTROL_FYdjcfStaPic "
              "CONTROL_FYggcfStaPic CONTROL_HONGPIC CONTROL_HUANGPIC CONTROL_LVPIC CONTROL_LANPIC "
              "CONTROL_HXysStatic "
              "CONTROL_HXysButton CONTROL_HXsjsStatic CONTROL_HXsjsStaPic CONTROL_JTysStatic "
              "CONTROL_JTysButton "
              "CONTROL_USERysStatic CONTROL_USERysButton CONTROL_USERjsStatic CONTROL_USERjsButton "
              "CONTROL_USERgjStatic "
              "CONTROL_USERgjStaPic1 CONTROL_USERgjStaPic2 CONTROL_Network CONTROL_Facebook "
              "CONTROL_twitter "
              "CONTROL_TSysStatic CONTROL_TSysButton CONTROL_TSsjsStatic CONTROL_TSsjsStaPic "
              "CONTROL_CDysStatic "
              "CONTROL_CDysButton CONTROL_CDsjsStatic CONTROL_CDsjsStaPic CONTROL_umCombo");
    // The first of each three has no number: CONTROL_BLFXStatic, then CONTROL_BLFXStatic2 and
    // CONTROL_BLFXStatic3, so nine names in all.
    for (const char* base : {"CONTROL_BLFXStatic", "CONTROL_BLFXLStaPic", "CONTROL_BLFXRStaPic"})
        for (const char* suffix : {"", "2", "3"})
            keys << QString::fromLatin1(base) + QString::fromLatin1(suffix);
    for (int i = 1; i <= 8; ++i)
        keys << QStringLiteral("CONTROL_Color%1").arg(i);
    return keys;
}

TEST(ShippedSkin, MainIniHasEveryLayoutEntry) {
    // The number is fixed here because the key names are generated from the table: a lost row
    // would otherwise just shorten the list and go unnoticed. The overlap test's count rests on
    // the same 105.
    EXPECT_EQ(model::keyPositionTable().size(), 105u);
    expectEntries(QStringLiteral("Main.ini"), "BUTTONINFO", mainButtonKeys());
    expectEntries(QStringLiteral("Main.ini"), "BUTTONINFO", mainControlKeys());
    // These four arrows are read from a section of their own but must fit the same main face.
    expectEntries(QStringLiteral("Main.ini"), "BUTTONINFO2",
                  words("UP_ARROW_LEFT1 DOWN_ARROW_LEFT1 UP_ARROW_RIGHT1 DOWN_ARROW_RIGHT1"));
    // Only the scheme is checked, so the address can change without touching this test.
    EXPECT_TRUE(value(QStringLiteral("Main.ini"), "SCREEN", QStringLiteral("Link"))
                    .startsWith(QLatin1String("https://")));
}

// Collects the rectangles of one keyboard shape at a time, checks that their number is as
// expected, and then compares each pair. The two shapes share most entries; the moved keys take
// theirs from BUTTONINFO_ISO in the ISO pass.
TEST(ShippedSkin, KeyboardKeysDoNotOverlapInEitherShape) {
    const QString ini = skinPath(QStringLiteral("Main.ini"));
    auto place = [&ini](QStringView section, const QString& key) {
        const settings::LayoutEntry e = settings::readLayoutEntry(ini, section, key);
        return QRect(e.x, e.y, e.w, e.h);
    };
    // The keys the ISO shape moves; the ANSI board has no extra key beside Shift.
    const QStringList moved = words("KEY_02A KEY_056 KEY_02B KEY_01C");
    for (const bool iso : {false, true}) {
        std::vector<std::pair<QString, QRect>> keys;
        for (const QString& key : mainButtonKeys()) {
            // Other buttons, such as CONTROL_OK or LOCK_CAPS, are left out; KEY_FN and FUNC_G1 to
            // FUNC_G9 pass this filter.
            if (!key.startsWith(QLatin1String("KEY_")) && !key.startsWith(QLatin1String("FUNC_G")))
                continue;
            if (!moved.contains(key)) {
                keys.emplace_back(key, place(u"BUTTONINFO", key));
            } else if (!iso && key != QLatin1String("KEY_056")) {
                keys.emplace_back(key, place(u"BUTTONINFO", key));
            } else if (iso && key == QLatin1String("KEY_01C")) {
                // The tall Enter: its upper row and its narrow lower part.
                const QRect whole = place(u"BUTTONINFO_ISO", key);
                // The entry in the ini is the box around the whole key. Taking only its upper half
                // at full width keeps a neighbour beside the narrow lower part from counting as an
                // overlap.
                keys.emplace_back(key,
                                  QRect(whole.x(), whole.y(), whole.width(), whole.height() / 2));
                keys.emplace_back(key + QStringLiteral(" lower"),
                                  place(u"BUTTONINFO_ISO", QStringLiteral("ISO_ENTER_LOWER")));
            } else if (iso) {
                keys.emplace_back(key, place(u"BUTTONINFO_ISO", key));
            }
        }
        // The table's 105 keys, KEY_FN and nine G keys make 115. ISO adds the lower part of Enter
        // for 116, and ANSI drops KEY_056 for 114. The check comes before the pair loop so that a
        // filter which lets too few keys through cannot pass unseen.
        ASSERT_EQ(keys.size(), 105u + 1 + 9 + (iso ? 1u : 0u) - (iso ? 0u : 1u));
        const QRect area = place(u"BUTTONINFO_ISO", QStringLiteral("ISO_AREA"));
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // Seven characters are the length of a name such as KEY_01C, so "KEY_01C lower" is cut
            // back to its key and that part must lie in the ISO area too.
            if (iso && moved.contains(keys[i].first.left(7))) {
                EXPECT_TRUE(area.contains(keys[i].second)) << keys[i].first.toStdString();
            }
            // Starting at i + 1 compares each pair once and never a key with itself.
            for (std::size_t j = i + 1; j < keys.size(); ++j) {
                // Keys that only touch are accepted: one at x = 10 with width 20 ends at pixel 29,
                // so a neighbour may start at 30.
                EXPECT_FALSE(keys[i].second.intersects(keys[j].second))
                    << keys[i].first.toStdString() << " overlaps " << keys[j].first.toStdString()
                    << (iso ? " (ISO)" : " (ANSI)");
            }
        }
    }
}

// Each call measures one dialog's entries against that dialog's own face. If a call stops early,
// the others still run.
TEST(ShippedSkin, DialogIniFilesHaveEveryLayoutEntry) {
    expectEntries(QStringLiteral("Profile.ini"), "BUTTONINFO",
                  words("CONTROL_OK CONTROL_CANCEL FUNC_ADD FUNC_LOAD FUNC_DELETE CONTROL2_APPLY "
                        "PROGRAM_LIST"));
    // MARCO_NAME_SETTING is the key as the ini must spell it; a rename has to be made in both
    // places.
    expectEntries(
        QStringLiteral("Composite.ini"), "BUTTONINFO",
        words("CONTROL_MASK CONTROL_TITLE CONTROL_OSK CONTROL_CLEAR CONTROL_MEDIA CONTROL_MACRO "
              "CONTROL_KEY "
              "CONTROL_FUNCTION CONTROL_OK CONTROL_CANCEL FUNC_MACRO_DELETE FUNC_MACRO_ADD "
              "FUNC_MACRO_UP_TOP FUNC_MACRO_UP FUNC_MACRO_DOWN FUNC_MACRO_DOWN_BOTTOM "
              "FUNC_MACRO_DELETE2 "
              "FUNC_MACRO_CLEAR FUNC_MACRO_RECORD FUNC_MACRO_RECORD_DELAY FUNC_MACRO_LIST2 "
              "FUNC_MACRO_CYCLES FUNC_MACRO_CYCLES_PROMPT TISHI_SINGLE_STATIC MARCO_NAME_SETTING "
              "KEY_SETTING MEDIA_SETTING_TISHI FUNCTION_KEY_SETTING_TISHI FUNC_MACRO_RECORD_DELAY2 "
              "FUNC_KEY_INPUT FUNC_MEDIA_SELECT FUNC_MACRO_LIST FUNC_FUNCTION_SELECT "
              "FUNC_KEY_RADIO_KB "
              "FUNC_KEY_RADIO_KB_STATIC FUNC_KEY_RADIO_MOU FUNC_KEY_RADIO_MOU_STATIC "
              "FUNC_KEY_COMBO_MOU"));
    expectEntries(QStringLiteral("AppProfiles.ini"), "BUTTONINFO",
                  words("CONTROL_TITLE APP_ENABLED APP_RULE_LIST APP_CLASS_EDIT APP_PROFILE_COMBO "
                        "FUNC_ADD FUNC_DELETE FUNC_PICK APP_FALLBACK_LABEL APP_FALLBACK_COMBO "
                        "APP_NOTE CONTROL_OK CONTROL_CANCEL"));
    expectEntries(
        QStringLiteral("UpdateDlg.ini"), "BUTTONINFO",
        words("CONTROL_CUPButton CONTROL_UPButton CONTROL_OPENButton CONTROL_BACKUPButton "
              "CONTROL_UPStatic CONTROL_UPCombox"));
}

// A layout rectangle is given in face coordinates. State pictures of the face's exact size let the
// same rectangle mark the same place in each of them.
TEST(ShippedSkin, StatePicturesCoverTheirWindows) {
    struct Set {
        const char* ini;
        const char* pictures;
    };
    const Set sets[] = {
        {"Main.ini", "main_normal.jpg main_over.jpg main_down.jpg main_disable.jpg main_color0.jpg "
                     "main_color1.jpg "
                     "Arrow.jpg"},
        {"Composite.ini",
         "key_normal.jpg key_over.jpg key_down.jpg macro_normal.jpg macro_over.jpg macro_down.jpg "
         "macro_disable.jpg macro2_normal.jpg macro2_over.jpg macro2_down.jpg macro2_disable.jpg "
         "media_normal.jpg media_over.jpg media_down.jpg function_normal.jpg function_over.jpg "
         "function_down.jpg"},
        {"Profile.ini", "Profile_normal.jpg Profile_over.jpg Profile_down.jpg"},
        {"AppProfiles.ini", "AppProfiles_normal.jpg AppProfiles_over.jpg AppProfiles_down.jpg"},
        {"UpdateDlg.ini", "update_normal.jpg update_over.jpg"},
    };
    for (const Set& set : sets) {
        const QString ini = QString::fromLatin1(set.ini);
        const QSize face = pictureSize(value(ini, "SCREEN", QStringLiteral("Main")));
        ASSERT_TRUE(face.isValid()) << set.ini;
        // The mask, or the face itself, gives the outline; it must match the face.
        const QString mask = value(ini, "SCREEN", QStringLiteral("Mask"));
        // The mask is optional in this test, and an ini without one skips the comparison. The
        // corner test further down does need a mask for its five windows.
        if (!mask.isEmpty()) {
            EXPECT_EQ(pictureSize(mask), face) << set.ini;
        }
        for (const QString& name : words(set.pictures))
            EXPECT_EQ(pictureSize(name), face) << name.toStdString();
    }
}

TEST(ShippedSkin, LightingPanelPicturesExistAndFitTheirPlaces) {
    // Base names only; the loop below adds .bmp to these and to the numbered names.
    QStringList names = words("dengup dengdown leftup leftdown rightup rightdown upup updown "
                              "downup downdown kuosan kuosandown julong "
                              "julongdown hong hongok huang huangok lv lvok lan lanok sjsup "
                              "sjsdown user1up user1down user2up "
                              "user2down logo_mask");
    for (int i = 1; i <= 10; ++i)
        names << QStringLiteral("jdt%1").arg(i);
    for (int i = 0; i <= 49; ++i)
        names << QString::number(i);
    for (int i = 1; i <= 8; ++i)
        names << QStringLiteral("Color%1").arg(i);
    for (const QString& name : names)
        EXPECT_TRUE(pictureSize(name + QStringLiteral(".bmp")).isValid()) << name.toStdString();

    // Pictures shown in a placed control have the control's size.
    const std::pair<const char*, const char*> placed[] = {
        {"CONTROL_DengStaPic", "dengup.bmp"},     {"CONTROL_LightSlider", "24.bmp"},
        {"CONTROL_SpeedSlider", "49.bmp"},        {"CONTROL_BLFXLStaPic", "leftup.bmp"},
        {"CONTROL_BLFXRStaPic3", "downdown.bmp"}, {"CONTROL_HONGPIC", "hongok.bmp"},
        {"CONTROL_HXsjsStaPic", "sjsdown.bmp"},   {"CONTROL_USERgjStaPic2", "user2up.bmp"},
        {"CONTROL_JDTStatic", "jdt1.bmp"},        {"CONTROL_Network", "logo_mask.bmp"},
        {"CONTROL_Color8", "Color8.bmp"},
    };
    // One picture is compared for each listed control, so a newly placed picture needs a pair of
    // its own in the table above.
    for (const auto& [key, picture] : placed) {
        const settings::LayoutEntry e = settings::readLayoutEntry(
            skinPath(QStringLiteral("Main.ini")), u"BUTTONINFO", QString::fromLatin1(key));
        EXPECT_EQ(pictureSize(QString::fromLatin1(picture)), QSize(e.w, e.h)) << key;
    }
}

// Walks ten scheme slots, and in each the Fn position and the positions of the 105 table keys: 106
// colour entries per scheme, 1060 in all.
TEST(ShippedSkin, LightingTemplateHasTenSchemesForEveryKey) {
    const QString file = skinPath(QStringLiteral("UserDengColor_3.userd"));
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(settings::readProfileString(file, u"PRESENTMODE", u"mode", QString()),
              QStringLiteral("0"));
    for (int slot = 0; slot < 10; ++slot) {
        const QString section = QStringLiteral("Mode%1").arg(slot);
        EXPECT_FALSE(
            settings::readProfileString(file, u"MODENAME", QString::number(slot), QString())
                .isEmpty());
        EXPECT_FALSE(settings::readProfileString(file, section, u"tool", QString()).isEmpty());
        EXPECT_FALSE(settings::readProfileString(file, section, u"jcolor", QString()).isEmpty());
        // The braces make a list with one element, the Fn position. With parentheses the number
        // would be taken as a length and fill the list with zeros.
        std::vector<int> positions{model::kFnPosition};
        for (const model::KeyPosition& key : model::keyPositionTable())
            positions.push_back(key.position());
        for (int position : positions) {
            const QStringList parts =
                settings::readProfileString(file, section, QString::number(position), QString())
                    .split(QLatin1Char(','));
            // Splitting an empty string gives one empty part, so an absent position shows up here
            // as 1 instead of 4. The assertion ends the whole test at the first such entry.
            ASSERT_EQ(parts.size(), 4) << "slot " << slot << " position " << position;
            for (const QString& part : parts) {
                bool ok = false;
                const int number = part.toInt(&ok);
                // The flag is needed because toInt() returns 0 for text that is no number, and 0
                // lies within the allowed range.
                EXPECT_TRUE(ok && number >= 0 && number <= 255);
            }
        }
    }
}

TEST(ShippedSkin, HelpPageIsBesideTheProgramsInBothLanguages) {
    for (const auto& [file, heading] :
         {std::pair{"Help/index.html", "Lighting"}, std::pair{"Help/index-zh_CN.html", "灯光"}}) {
        // Help lies next to the Skins folder, not in it, so the path is built from the output
        // directory and not by skinPath().
        QFile help(QDir(kOutputDir).filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(help.open(QIODevice::ReadOnly)) << file;
        const QByteArray page = help.readAll();
        // The tag is left open so that attributes such as a language may follow it.
        EXPECT_TRUE(page.contains("<html")) << file;
        // The comparison is made on raw bytes, so the Chinese heading matches only if the page
        // uses the same encoding as this source file's string.
        EXPECT_TRUE(page.contains(heading)) << file;
        EXPECT_TRUE(page.contains("Wine")) << file; // the update dialog's Windows programs
    }
}

} // namespace
} // namespace qv71t::ui

namespace qv71t::ui {
namespace {

TEST(ShippedSkin, EveryWindowFaceHasASharpDoubleSizePicture) {
    // AppProfiles.ini is not in this list; the corner test compares its @2x face with the mask's
    // size.
    for (const char* ini : {"Main.ini", "Composite.ini", "Profile.ini", "UpdateDlg.ini"}) {
        const QString face = value(QString::fromLatin1(ini), "SCREEN", QStringLiteral("Main"));
        const QSize single = pictureSize(face);
        ASSERT_TRUE(single.isValid()) << ini;
        const QImage sharp = loadPictureFile(skinPath(doubleSizePicturePath(face)));
        ASSERT_FALSE(sharp.isNull()) << ini << ": no @2x face";
        EXPECT_EQ(sharp.size(), single * 2) << ini;
    }
    // Every @2x picture is exactly twice its 1x picture, which the loader demands.
    const QStringList doubles =
        QDir(kOutputDir + QStringLiteral("/Skins")).entryList({QStringLiteral("*@2x.*")});
    // A wrong folder or pattern would give an empty list, and the loop below would then pass
    // without checking a single picture.
    EXPECT_GE(doubles.size(), 30);
    for (const QString& name : doubles) {
        QString single = name;
        single.replace(QStringLiteral("@2x."), QStringLiteral("."));
        EXPECT_EQ(pictureSize(name), pictureSize(single) * 2) << name.toStdString();
    }
}

TEST(ShippedSkin, EveryDoubleSizePictureShowsWhatItsSinglePictureShows) {
    // Shrunk to the 1x size, the @2x picture must look like the 1x one: a
    // picture drawn at the wrong scale or place differs by far more than
    // the edges that the larger drawing makes finer.
    const QStringList doubles =
        QDir(kOutputDir + QStringLiteral("/Skins")).entryList({QStringLiteral("*@2x.*")});
    ASSERT_FALSE(doubles.isEmpty());
    for (const QString& name : doubles) {
        QString singleName = name;
        singleName.replace(QStringLiteral("@2x."), QStringLiteral("."));
        // Both pictures are brought to one format with alpha, so the four channels compare alike
        // whatever the files store.
        const QImage single =
            loadPictureFile(skinPath(singleName)).convertToFormat(QImage::Format_ARGB32);
        const QImage shrunk =
            loadPictureFile(skinPath(name))
                .scaled(single.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .convertToFormat(QImage::Format_ARGB32);
        // The loop reads both pictures at the same coordinates, so equal sizes must be certain
        // first.
        ASSERT_EQ(shrunk.size(), single.size()) << name.toStdString();
        double sum = 0;
        for (int y = 0; y < single.height(); ++y)
            for (int x = 0; x < single.width(); ++x) {
                const QRgb p = single.pixel(x, y), q = shrunk.pixel(x, y);
                sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                       std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
            }
        // The mean is taken per channel value. A 20 x 12 picture has 960 of them: a sum of 4800
        // gives 5.0 and passes, while 5760 gives 6.0 and fails. Two empty pictures give 0 / 0,
        // which is not a number and fails the comparison as well.
        const double mean = sum / (4.0 * single.width() * single.height());
        EXPECT_LT(mean, 6.0) << name.toStdString() << " differs from " << singleName.toStdString();
    }
}

TEST(ShippedSkin, NoWindowFaceShowsLightSpecksAtItsRoundedCorners) {
    // The outline comes from the 1x mask; every face pixel it keeps near the
    // corners, at 1x and at 2x, must be as dark as the window's edge (a face
    // drawn on white shows its curve's blending as white dots on a scaled screen).
    constexpr int kCorner = 12;    // the corner squares looked at, in 1x pixels
    constexpr int kLightest = 110; // the edge's colour is far darker
    for (const char* ini :
         {"Main.ini", "Composite.ini", "Profile.ini", "UpdateDlg.ini", "AppProfiles.ini"}) {
        // Adds the ini's name to failures inside the loops, whose own messages give at most the
        // scale.
        SCOPED_TRACE(ini);
        const QString faceName = value(QString::fromLatin1(ini), "SCREEN", QStringLiteral("Main"));
        const QImage mask = loadPictureFile(
            skinPath(value(QString::fromLatin1(ini), "SCREEN", QStringLiteral("Mask"))));
        ASSERT_FALSE(mask.isNull());
        for (const int scale : {1, 2}) {
            const QImage face =
                loadPictureFile(skinPath(scale == 1 ? faceName : doubleSizePicturePath(faceName)));
            // This keeps each face coordinate computed below inside the picture.
            ASSERT_EQ(face.size(), mask.size() * scale);
            int specks = 0;
            for (int y = 0; y < mask.height(); ++y) {
                for (int x = 0; x < mask.width(); ++x) {
                    // Both conditions must hold, so only the four corner squares count and not the
                    // whole border. With a mask 100 pixels wide, x is 0 to 11 or 88 to 99.
                    const bool nearCorner = (x < kCorner || x >= mask.width() - kCorner) &&
                                            (y < kCorner || y >= mask.height() - kCorner);
                    if (!nearCorner || mask.pixel(x, y) == qRgb(255, 255, 255))
                        continue; // outside the window
                    // One mask pixel covers a block of scale x scale face pixels: at 2x, mask
                    // pixel (3, 5) stands for x 6 to 7 and y 10 to 11.
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx) {
                            const QRgb p = face.pixel(x * scale + dx, y * scale + dy);
                            // The brightest channel decides, so a strongly coloured dot counts as
                            // well as a white one: (20, 20, 120) is a speck, while a highest value
                            // of exactly 110 is not.
                            if (std::max({qRed(p), qGreen(p), qBlue(p)}) > kLightest)
                                ++specks;
                        }
                }
            }
            EXPECT_EQ(specks, 0) << "at " << scale << "x";
        }
    }
}

TEST(ShippedSkin, TrayIconsComeInThePanelSizesAndTwiceThose) {
    for (int id : {128, 141, 142}) {
        for (int size : {16, 22, 24, 32, 48}) {
            const QString name = QStringLiteral("icon%1-%2.png").arg(id).arg(size);
            EXPECT_EQ(pictureSize(name), QSize(size, size)) << name.toStdString();
            EXPECT_EQ(pictureSize(doubleSizePicturePath(name)), QSize(2 * size, 2 * size))
                << name.toStdString();
        }
    }
}

// Adds up the file sizes of both folders, nested folders included. The limit is 41,943,040 bytes,
// and reaching it exactly already fails.
TEST(ShippedSkin, TheInstalledDataStaysUnderFortyMegabytes) {
    qint64 bytes = 0;
    for (const char* folder : {"Skins", "Help"}) {
        QDirIterator files(QDir(kOutputDir).filePath(QString::fromLatin1(folder)), QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext())
            bytes += QFileInfo(files.next()).size();
    }
    EXPECT_LT(bytes, 40LL * 1024 * 1024);
}

} // namespace
} // namespace qv71t::ui
