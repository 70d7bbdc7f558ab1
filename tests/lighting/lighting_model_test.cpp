/*
 * Drives LightingModel against a recording link in the keyboard's place, a recording view and
 * files in a temporary directory. Most tests read first, which decodes the link's records into the
 * model's state and fills the mode list; a setter then changes that state and sends its bytes
 * between a begin and an end, and the test compares the recorded calls, the state and the files.
 * Parameter addresses are the profile number times 32 plus the byte's place in the record. Key
 * colours travel separately, 3 bytes per key, as frames of 18 keys or as a single key.
 */
#include "model/lighting/lighting_model.h"
#include "model/lighting/mode_catalogue.h"
#include "recording_link.h"
#include "settings/ini_file.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qv71t::model {
namespace {

using testing::LinkCall;
using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives the same empty array as an empty file, so a test that cares
// about the difference has to ask for existence as well.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class LightingModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The place in this list is what selectMode takes: position 1 is mode 2, and position 5 is
        // mode 20, the one that shows the user's own key colours.
        link.setModes({1, 2, 3, 12, 17, 20});
        // Profile 1: mode 2, brightness 20, speed 10, direction 0xFF, multicolour,
        // colour 10/20/30, report rate byte 7, colour choice 2.
        link.records[1] = {2, 20, 10, 0xFF, 1, 10, 20, 30, 8, 0, 0, 0, 0, 0, 0, 7, 0x55, 2};
        model.setShownProfile(1);
    }

    QString userPath(int profile) const {
        return userLightingFilePath(paths.userLightingPrefix, profile);
    }

    // Reads and forgets the read traffic.
    void read(LightingRead variant = LightingRead::Plain) {
        // An ASSERT that fails here leaves just this helper, and the calling test runs on.
        // Clearing the calls afterwards lets a test count from its own first command: calls[0] is
        // then the begin and calls[1] the first write.
        ASSERT_EQ(model.readLighting(variant), 0);
        link.calls.clear();
    }

    // The members are built in this order and destroyed in reverse. The paths need the directory,
    // and the model is handed the link, the paths and the view, so it has to stay below them.
    QTemporaryDir dir;
    LightingPaths paths{dir.filePath("User"), dir.filePath("Default"), dir.filePath("wskb.ini")};
    testing::RecordingLink link;
    testing::RecordingView view;
    LightingModel model{link, paths, &view};
};

TEST_F(LightingModelTest, ReadDecodesTheShownProfilesRecord) {
    ASSERT_EQ(model.readLighting(), 0);

    const auto reads = link.callsOf(LinkCall::ReadParameters);
    ASSERT_EQ(reads.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        // Four records are read, one per profile, at 0, 32, 64 and 96. The length of 56 is more
        // than the 32 bytes between two records, so neighbouring reads overlap.
        EXPECT_EQ(reads[i].address, static_cast<int>(i * 32));
        EXPECT_EQ(reads[i].length, 56);
    }
    EXPECT_EQ(link.kinds().front(), LinkCall::ReadInfo);
    EXPECT_EQ(link.kinds()[1], LinkCall::Begin);
    EXPECT_EQ(link.kinds().back(), LinkCall::End);

    const LightingPanelState& s = model.state();
    EXPECT_EQ(s.mode, 2);
    EXPECT_EQ(s.brightness, 20);
    EXPECT_EQ(s.speed, 10);
    // The slider runs against the stored byte: 24 minus 10 gives 14.
    EXPECT_EQ(s.speedSliderPosition(), 14);
    EXPECT_EQ(s.direction, 0xFF);
    EXPECT_TRUE(s.multicolour);
    EXPECT_EQ(s.colour, (Rgb{10, 20, 30}));
    // A COLORREF holds red in its lowest byte: 10, 20 and 30 are 0x0A, 0x14 and 0x1E, which gives
    // 0x1E140A.
    EXPECT_EQ(toColorRef(s.colour), 0x1E140Au);
    EXPECT_EQ(s.reportRate, 3); // byte 7 selects the fourth button
    EXPECT_EQ(s.colourChoice, 2);
    EXPECT_FALSE(s.lightingView);
    EXPECT_EQ(model.record(1).bytes[16], 0x55); // kept as read
    EXPECT_EQ(model.selectedModePosition(), 1);
    EXPECT_TRUE(model.supportsUserSchemes());
}

TEST_F(LightingModelTest, ReadTakesTheLightingViewFlag) {
    ASSERT_TRUE(
        settings::writeProfileString(paths.userSettingsIni, u"KEYCOLOR", u"DengCheck", u"1"));
    read();
    EXPECT_TRUE(model.state().lightingView);
    EXPECT_EQ(model.setLightingView(false), 1);
    EXPECT_FALSE(model.state().lightingView);
    // The flush comes before the file is read back, so the check does not depend on when the model
    // writes its settings. The default x tells a missing key from a stored 0.
    model.flushSettings();
    EXPECT_EQ(settings::readProfileString(paths.userSettingsIni, u"KEYCOLOR", u"DengCheck", "x"),
              "0");
}

// The keyboard's brightness byte is changed to 3 before the failing read, and the state staying at
// 20 shows that no record was decoded. The mode list, in contrast, is emptied, so list positions
// from before no longer hold.
TEST_F(LightingModelTest, FailedDeviceInfoReadLeavesTheModeListEmpty) {
    read();
    link.deviceInfoStatus = 0;
    link.records[1][1] = 3;
    EXPECT_EQ(model.readLighting(), -1);
    EXPECT_EQ(model.modeIndex().size(), 0);
    EXPECT_EQ(model.state().brightness, 20); // nothing decoded
    EXPECT_EQ(link.calls.size(), 1u);        // only the device information read
}

// A record that could not be read keeps the one read before, which the
// keyboard may no longer hold: the read says it failed.
TEST_F(LightingModelTest, AFailedRecordReadFailsTheReadAndKeepsTheOldRecord) {
    read();
    const LightingConfig before = model.record(2);
    link.records[2][1] = 7;
    link.records[1][1] = 9;
    // Address 64 is 2 times 32, the record of profile 2. Profile 1's byte was changed as well, to
    // show that one failure does not stop the other reads.
    link.failingReadAddress = 64;
    EXPECT_EQ(model.readLighting(), LIGHTING_READ_FAILED);
    EXPECT_EQ(model.record(2), before);
    EXPECT_EQ(model.record(1).bytes[1], 9); // the others are read all the same
    link.failingReadAddress = -1;
    EXPECT_EQ(model.readLighting(), 0);
    EXPECT_EQ(model.record(2).bytes[1], 7);

    // The same for a read taken on another thread.
    LightingReadout readout = readLightingFromKeyboard(link);
    readout.recordRead[3] = false;
    EXPECT_EQ(model.applyReadout(readout, LightingRead::Plain), LIGHTING_READ_FAILED);
}

// A begin that got no reply (0) while the field write after it was done: the
// write was sent, so the result is a failure rather than "nothing sent". With
// no keyboard every command is not done, and nothing was sent.
TEST_F(LightingModelTest, AGroupSentInPartIsAFailureNotNothingSent) {
    read();
    link.beginStatus = 0;
    EXPECT_EQ(model.setBrightness(3), LIGHTING_PARTLY_SENT);
    EXPECT_EQ(model.sendKeyColours(1), LIGHTING_PARTLY_SENT);
    link.beginStatus = 1;
    link.status = 0;
    // The value has to differ from the 3 above: an unchanged brightness also returns 0, which
    // would hide the effect of the link's status.
    EXPECT_EQ(model.setBrightness(4), 0);
    EXPECT_EQ(model.sendKeyColours(1), 0);
}

// Zero codes in the keyboard's answer are left out of the list, so 1, 0, 2, 3, 0, 12 becomes 1, 2,
// 3, 12 and position 3 is mode 12. The multicolour byte is set in the record, yet mode 12 gets no
// second write, unlike mode 1 in the next test.
TEST_F(LightingModelTest, FourModesAndTheFourthWritesByteZeroOnly) {
    link.setModes({1, 0, 2, 3, 0, 12});
    read();
    ASSERT_EQ(model.modeIndex().size(), 4);
    EXPECT_EQ(model.modeIndex().codeAt(3), 12);

    EXPECT_EQ(model.selectMode(3), 1);
    ASSERT_EQ(link.kinds(),
              (std::vector{LinkCall::Begin, LinkCall::WriteParameters, LinkCall::End}));
    EXPECT_EQ(link.calls[1].address, 32); // profile 1, byte 0
    EXPECT_EQ(link.calls[1].data, Bytes{12});
    EXPECT_EQ(model.state().mode, 12);
    EXPECT_EQ(view.clears, 1);
}

TEST_F(LightingModelTest, ModeWithMulticolourWritesCodeThenFlagInOneGroup) {
    read();
    EXPECT_EQ(model.selectMode(0), 1); // mode 1, multicolour is on
    ASSERT_EQ(link.kinds(), (std::vector{LinkCall::Begin, LinkCall::WriteParameters,
                                         LinkCall::WriteParameters, LinkCall::End}));
    EXPECT_EQ(link.calls[1].address, 32);
    EXPECT_EQ(link.calls[1].data, Bytes{1});
    EXPECT_EQ(link.calls[2].address, 36);
    EXPECT_EQ(link.calls[2].data, Bytes{1});
}

// Code 19 is in the list, so choosing it is accepted and the state follows, but no write goes out
// and the result is 0. Position 2 is one past the end of a list of two and is refused before a
// group is begun.
TEST_F(LightingModelTest, UnknownModeWritesNothingAndOutOfRangePositionIsRefused) {
    link.setModes({1, 19});
    read();
    EXPECT_EQ(model.selectMode(1), 0);
    EXPECT_TRUE(link.calls.empty());
    EXPECT_EQ(model.state().mode, 19);
    EXPECT_EQ(model.selectMode(2), LIGHTING_BAD_ARGUMENT);
    EXPECT_EQ(model.selectMode(-1), LIGHTING_BAD_ARGUMENT);
    EXPECT_TRUE(link.calls.empty());
}

TEST_F(LightingModelTest, UserSchemeModePaintsTheKeyView) {
    read();
    model.loadUserScheme(1, false); // every key red by default
    // Emptied so that the colours found below come from selectMode and not from loading the
    // scheme.
    view.shown.clear();
    EXPECT_EQ(model.selectMode(5), 1); // mode 20
    EXPECT_EQ(link.callsOf(LinkCall::WriteParameters).size(), 1u);
    EXPECT_EQ(view.clears, 1);
    const KeyPosition& esc = keyPositionTable()[0];
    EXPECT_EQ(view.shown.at(esc.controlId), (Rgb{255, 0, 0}));
    EXPECT_EQ(view.shown.at(kFnControlId), (Rgb{255, 0, 0}));
}

TEST_F(LightingModelTest, SpeedSliderRules) {
    read(); // speed 10 -> slider position 14
    EXPECT_EQ(model.setSpeed(14), 0);
    EXPECT_TRUE(link.calls.empty());

    EXPECT_EQ(model.setSpeed(24), 1);
    ASSERT_EQ(link.callsOf(LinkCall::WriteParameters).size(), 1u);
    EXPECT_EQ(link.callsOf(LinkCall::WriteParameters)[0].address, 34);
    EXPECT_EQ(link.callsOf(LinkCall::WriteParameters)[0].data, Bytes{0});
    EXPECT_EQ(model.state().speed, 0);
}

// Brightness bytes equal the slider position, while speed bytes are 24 minus it: 10 gives 14 and 0
// gives 24. Position 25 is the exception, since the rule would give minus 1; it is sent as 25.
TEST_F(LightingModelTest, SliderPositionsAndTheirBytes) {
    struct Case {
        bool speed;
        int position;
        int address;
        std::uint8_t value;
    };
    const Case cases[] = {
        {false, 10, 33, 10}, {false, 25, 33, 25}, {false, 0, 33, 0},
        {true, 10, 34, 14},  {true, 25, 34, 25},  {true, 0, 34, 24},
    };
    for (const Case& c : cases) {
        // A fresh read puts the state back to brightness 20 and speed 10 and empties the call
        // list, so each row starts alike and has to produce exactly one write.
        read();
        const int status = c.speed ? model.setSpeed(c.position) : model.setBrightness(c.position);
        ASSERT_EQ(status, 1) << c.position;
        const auto writes = link.callsOf(LinkCall::WriteParameters);
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].address, c.address);
        EXPECT_EQ(writes[0].data, Bytes{c.value});
    }
    read();
    EXPECT_EQ(model.setBrightness(20), 0); // unchanged
    EXPECT_EQ(model.setBrightness(26), LIGHTING_BAD_ARGUMENT);
    EXPECT_EQ(model.setSpeed(-1), LIGHTING_BAD_ARGUMENT);
    EXPECT_TRUE(link.calls.empty());
}

// The multicolour flag goes off first, at 36, and the three colour bytes follow in one write at
// 37. The record kept by the model is updated along with the panel state.
TEST_F(LightingModelTest, ColourClearsMulticolourFirstInOneGroup) {
    read();
    ASSERT_TRUE(model.state().multicolour);
    EXPECT_EQ(model.setColour({0x11, 0x22, 0x33}), 1);
    ASSERT_EQ(link.kinds(), (std::vector{LinkCall::Begin, LinkCall::WriteParameters,
                                         LinkCall::WriteParameters, LinkCall::End}));
    EXPECT_EQ(link.calls[1].address, 36);
    EXPECT_EQ(link.calls[1].data, Bytes{0});
    EXPECT_EQ(link.calls[2].address, 37);
    EXPECT_EQ(link.calls[2].data, (Bytes{0x11, 0x22, 0x33}));
    EXPECT_FALSE(model.state().multicolour);
    EXPECT_EQ(model.record(1).colour(), (Rgb{0x11, 0x22, 0x33}));
}

TEST_F(LightingModelTest, SingleByteFields) {
    read();
    struct Case {
        const char* name;
        std::function<int()> change;
        int address;
        std::uint8_t value;
    };
    // The order of the rows counts, as they work on one model: the record starts with multicolour
    // on, so the first toggle writes 0 and the second 1. The direction likewise goes from 0xFF to
    // 0x00 and back.
    const Case cases[] = {
        {"direction right", [&] { return model.setDirection(0x00); }, 35, 0x00},
        {"direction left", [&] { return model.setDirection(0xFF); }, 35, 0xFF},
        {"multicolour off", [&] { return model.toggleMulticolour(); }, 36, 0},
        {"multicolour on", [&] { return model.toggleMulticolour(); }, 36, 1},
        {"colour choice blue", [&] { return model.setColourChoice(3); }, 49, 3},
        {"report rate second", [&] { return model.setReportRate(1); }, 47, 1},
    };
    for (const Case& c : cases) {
        link.calls.clear();
        EXPECT_EQ(c.change(), 1) << c.name;
        ASSERT_EQ(link.kinds(),
                  (std::vector{LinkCall::Begin, LinkCall::WriteParameters, LinkCall::End}))
            << c.name;
        EXPECT_EQ(link.calls[1].address, c.address) << c.name;
        EXPECT_EQ(link.calls[1].data, Bytes{c.value}) << c.name;
    }
    link.calls.clear();
    EXPECT_EQ(model.setDirection(0x01), LIGHTING_BAD_ARGUMENT);
    EXPECT_EQ(model.setColourChoice(4), LIGHTING_BAD_ARGUMENT);
    EXPECT_EQ(model.setReportRate(-1), LIGHTING_BAD_ARGUMENT);
    EXPECT_TRUE(link.calls.empty());
}

// The state follows the change even when the write fails, so the panel and the keyboard can differ
// until the next read. The link's status is handed on as it is, 0 as well as -102.
TEST_F(LightingModelTest, FailedWritesKeepTheNewStateAndReportTheStatus) {
    read();
    link.status = 0; // keyboard gone
    EXPECT_EQ(model.setBrightness(5), 0);
    EXPECT_EQ(model.state().brightness, 5);
    link.status = -102;
    EXPECT_EQ(model.setReportRate(2), -102);
    EXPECT_EQ(model.state().reportRate, 2);
}

// Frame addresses count keys, not bytes: they run 0, 18, 36 up to 126, and a frame holds 18 times
// 3, or 54, bytes. Eight frames cover 144 entries, more than either key count, so both models get
// the same number. The profile comes from the argument, not from the shown profile.
TEST_F(LightingModelTest, SendKeyColoursSendsEightFramesForBothModels) {
    for (int keys : {126, 128}) {
        link.keys = keys;
        link.calls.clear();
        EXPECT_EQ(model.sendKeyColours(2), 1);
        const auto frames = link.callsOf(LinkCall::WriteKeyColours);
        ASSERT_EQ(frames.size(), 8u) << keys;
        for (std::size_t j = 0; j < frames.size(); ++j) {
            EXPECT_EQ(frames[j].address, static_cast<int>(j * 18));
            EXPECT_EQ(frames[j].profile, 2);
            EXPECT_EQ(frames[j].data.size(), 54u);
        }
        EXPECT_EQ(link.kinds().front(), LinkCall::Begin);
        EXPECT_EQ(link.kinds().back(), LinkCall::End);
    }
    EXPECT_EQ(model.sendKeyColours(4), LIGHTING_BAD_ARGUMENT);
}

// The call takes a colour for the full grid and compares it with what the model holds for the
// shown profile. The plain read before it loads no scheme, so the held colours are still black and
// a black grid sends nothing. A shorter span is refused.
TEST_F(LightingModelTest, SetKeyColoursWritesOnlyTheFramesThatChanged) {
    read();
    model.setShownProfile(1);
    std::vector<Rgb> colours(kGridCells);
    link.calls.clear();
    EXPECT_EQ(model.setKeyColours(colours), 0) << "all black already";
    EXPECT_TRUE(link.calls.empty());

    struct Case {
        const char* what;
        std::vector<int> positions;    // set to a new colour
        std::vector<int> firstEntries; // of the frames written
    };
    // A frame's first entry is the position rounded down to a multiple of 18: 40 and 41 share
    // frame 36, 90 begins its own, and 125 falls into frame 108.
    const Case cases[] = {
        {"one key", {0}, {0}},
        {"the last key of a frame and the first of the next", {17, 18}, {0, 18}},
        {"the G-keys' position", {kGKeyPosition}, {108}},
        {"keys in three frames", {40, 41, 90, 125}, {36, 90, 108}},
    };
    std::uint8_t shade = 10;
    for (const Case& c : cases) {
        // The colours build up over the rows, so a new shade is needed for each: the G-keys'
        // position, 125, occurs in the third row and again in the fourth, and with an unchanged
        // colour its frame would not be sent.
        ++shade;
        for (int position : c.positions)
            colours[static_cast<std::size_t>(position)] = {shade, 0, 1};
        link.calls.clear();
        EXPECT_EQ(model.setKeyColours(colours), 1) << c.what;
        const auto frames = link.callsOf(LinkCall::WriteKeyColours);
        std::vector<int> entries;
        for (const LinkCall& frame : frames) {
            entries.push_back(frame.address);
            EXPECT_EQ(frame.profile, 1);
            ASSERT_EQ(frame.data.size(), 54u);
        }
        EXPECT_EQ(entries, c.firstEntries) << c.what;
        EXPECT_EQ(link.kinds().front(), LinkCall::Begin) << c.what;
        EXPECT_EQ(link.kinds().back(), LinkCall::End) << c.what;
        for (int position : c.positions) {
            EXPECT_EQ(model.keyColours().colour(1, position), (Rgb{shade, 0, 1})) << c.what;
            // The frame carries the key at its place: 3 bytes per key from the frame's first.
            const LinkCall& frame =
                *std::find_if(frames.begin(), frames.end(), [&](const LinkCall& f) {
                    return position >= f.address && position < f.address + 18;
                });
            EXPECT_EQ(frame.data[static_cast<std::size_t>((position - frame.address) * 3)], shade);
        }
    }
    EXPECT_EQ(model.keyColours().colour(2, 0), Rgb{}) << "other profiles keep theirs";
    link.calls.clear();
    EXPECT_EQ(model.setKeyColours(std::span(colours).first(10)), LIGHTING_BAD_ARGUMENT);
    EXPECT_TRUE(link.calls.empty());
}

TEST_F(LightingModelTest, DefaultsOfAMissingFile) {
    read(LightingRead::ProfileChange);
    for (const QString& name : model.schemeNames())
        EXPECT_EQ(name, "0");
    EXPECT_EQ(model.state().userSlot, 0);
    EXPECT_EQ(model.state().tool, 0);
    EXPECT_EQ(model.state().baseColour, (Rgb{}));
    for (const KeyPosition& key : keyPositionTable()) {
        EXPECT_EQ(model.keyColours().colour(1, key.position()), (Rgb{255, 0, 0}));
        // The flag comes from the default, not from a comparison: the keys are red and the base
        // colour is black, yet they count as base-coloured. A later change of the base colour
        // therefore applies to them.
        EXPECT_TRUE(model.baseColourFlags().get(1, key.position()));
    }
    EXPECT_EQ(model.keyColours().colour(1, kFnPosition), (Rgb{255, 0, 0}));
}

// Sending the scheme opens a group of its own inside that of the read, hence two begins in a row
// and an end before the four record reads.
TEST_F(LightingModelTest, ProfileChangeReadSendsTheSchemeInsideTheGroup) {
    ASSERT_EQ(model.readLighting(LightingRead::ProfileChange), 0);
    std::vector<LinkCall::Kind> expected{LinkCall::ReadInfo, LinkCall::Begin, LinkCall::Begin};
    expected.insert(expected.end(), 8, LinkCall::WriteKeyColours);
    expected.push_back(LinkCall::End);
    expected.insert(expected.end(), 4, LinkCall::ReadParameters);
    expected.push_back(LinkCall::End);
    EXPECT_EQ(link.kinds(), expected);

    link.setModes({1, 2});
    link.calls.clear();
    ASSERT_EQ(model.readLighting(LightingRead::ProfileChange), 0);
    EXPECT_TRUE(link.callsOf(LinkCall::WriteKeyColours).empty()); // no mode 20, no scheme
}

// Switching profiles back and forth rewrote the key colours each time (8
// frames a switch): a switch now sends them only when they are not what the
// keyboard took from us last for that profile. A changed scheme, or a
// keyboard that was away, sends them again.
TEST_F(LightingModelTest, AProfileSwitchSendsKeyColoursOnlyWhenTheyDiffer) {
    struct Step {
        const char* what;
        int profile;
        const char* schemeFile; // written to the profile's file first; nullptr: none
        int deviceInfoStatus;
        std::size_t frames;
    };
    // The steps build on one another. The unanswered step makes the model forget what the keyboard
    // holds for both profiles, which is why profile 2 and then profile 1 take 8 frames again after
    // it.
    const Step steps[] = {
        {"first time on profile 1", 1, nullptr, 1, 8},
        {"first time on profile 2", 2, nullptr, 1, 8},
        {"back to 1: the keyboard holds its colours", 1, nullptr, 1, 0},
        {"back to 2", 2, nullptr, 1, 0},
        {"again 2", 2, nullptr, 1, 0},
        {"profile 1's scheme changed meanwhile", 1, "[PRESENTMODE]\nmode=0\n[Mode0]\n0=9,8,7,0\n",
         1, 8},
        {"the keyboard does not answer", 2, nullptr, 0, 0},
        {"back: what it holds is not known", 2, nullptr, 1, 8},
        {"and known again", 1, nullptr, 1, 8},
        {"known", 2, nullptr, 1, 0},
    };
    for (const Step& step : steps) {
        if (step.schemeFile != nullptr)
            writeAll(userPath(step.profile), step.schemeFile);
        link.deviceInfoStatus = step.deviceInfoStatus;
        model.setShownProfile(step.profile);
        link.calls.clear();
        model.readLighting(LightingRead::ProfileChange);
        const auto frames = link.callsOf(LinkCall::WriteKeyColours);
        EXPECT_EQ(frames.size(), step.frames) << step.what;
        for (const LinkCall& frame : frames)
            EXPECT_EQ(frame.profile, step.profile) << step.what;
    }
    // An explicit send always goes out.
    link.calls.clear();
    EXPECT_EQ(model.sendKeyColours(2), 1);
    EXPECT_EQ(link.callsOf(LinkCall::WriteKeyColours).size(), 8u);
}

// A key line is position=red,green,blue,flag. Colour parts are clamped to 0 to 255, so 300,-5,1
// becomes 255,0,1, and a flag of 7 counts as set. The entry mode=3 picks the section Mode3, where
// jcolor is the base colour and color the painting colour.
TEST_F(LightingModelTest, SchemeFileIsRead) {
    const QByteArray file =
        "[PRESENTMODE]\nmode=3\n[MODENAME]\n0=Red\n3=Mine\n"
        "[Mode3]\ntool=1\njcolor=1,2,3\ncolor=4,5,6\n0=9,8,7,0\n110=0,0,255,0\n99=300,-5,1,7\n";
    writeAll(userPath(1), file);
    read(LightingRead::ProfileChange);
    EXPECT_EQ(model.schemeNames()[0], "Red");
    EXPECT_EQ(model.schemeNames()[3], "Mine");
    EXPECT_EQ(model.schemeNames()[4], "0"); // absent slot name
    EXPECT_EQ(model.state().userSlot, 3);
    EXPECT_EQ(model.state().tool, 1);
    EXPECT_EQ(model.state().baseColour, (Rgb{1, 2, 3}));
    EXPECT_EQ(model.state().paintColour, (Rgb{4, 5, 6}));
    EXPECT_EQ(model.keyColours().colour(1, 0), (Rgb{9, 8, 7}));
    EXPECT_FALSE(model.baseColourFlags().get(1, 0));
    EXPECT_EQ(model.keyColours().colour(1, kFnPosition), (Rgb{0, 0, 255}));
    EXPECT_EQ(model.keyColours().colour(1, 99), (Rgb{255, 0, 1})); // clamped
    EXPECT_TRUE(model.baseColourFlags().get(1, 99));
    EXPECT_EQ(model.keyColours().colour(1, 1), (Rgb{255, 0, 0})); // missing entry
    EXPECT_EQ(readAll(userPath(1)), file);                        // reading changes nothing
}

TEST_F(LightingModelTest, PaintingOutsideTheUserSchemeModeDoesNothing) {
    read(LightingRead::ProfileChange);
    model.setTool(1);
    link.calls.clear();
    // Taken after setTool, so that the comparison below covers what paintKey does and nothing
    // before it.
    const QByteArray before = readAll(userPath(1));
    const KeyPosition& key = keyPositionTable()[10];
    EXPECT_EQ(model.paintKey(key.controlId), 0); // mode 2
    EXPECT_TRUE(link.calls.empty());
    EXPECT_TRUE(view.shown.empty());
    EXPECT_EQ(readAll(userPath(1)), before);
}

TEST_F(LightingModelTest, PaintedKeyFollowsALaterBaseColourChange) {
    // Painting takes effect in mode 20, so the record has to hold that mode before it is read.
    link.records[1][0] = 20;
    read(LightingRead::ProfileChange);
    ASSERT_EQ(model.setTool(0), 1);
    ASSERT_EQ(model.setPaintColour({0, 0, 200}), 1);
    // Paint every key with the painting colour, then Q with the base colour.
    for (const KeyPosition& key : keyPositionTable())
        model.paintKey(key.controlId);
    model.paintKey(kFnControlId);
    const KeyPosition* q = keyPositionBySlot(0x010);
    ASSERT_NE(q, nullptr);
    // Tool 1 paints with the base colour, still black here, and marks the key as following it.
    // Tool 0 paints with the painting colour, and such a key keeps its colour when the base colour
    // changes.
    ASSERT_EQ(model.setTool(1), 1);
    link.calls.clear();
    ASSERT_EQ(model.paintKey(q->controlId), 1);
    ASSERT_EQ(link.kinds(),
              (std::vector{LinkCall::Begin, LinkCall::WriteKeyColours, LinkCall::End}));
    EXPECT_EQ(link.calls[1].address, q->position());
    EXPECT_EQ(link.calls[1].profile, 1);
    EXPECT_EQ(link.calls[1].data, (Bytes{0, 0, 0}));
    EXPECT_TRUE(model.baseColourFlags().get(1, q->position()));

    link.calls.clear();
    ASSERT_EQ(model.setBaseColour({0, 128, 0}), 1);
    EXPECT_EQ(view.shown.at(q->controlId), (Rgb{0, 128, 0}));
    EXPECT_EQ(model.keyColours().colour(1, q->position()), (Rgb{0, 128, 0}));
    EXPECT_EQ(model.keyColours().colour(1, 0), (Rgb{0, 0, 200})); // painted with tool 0: stays
    const auto frames = link.callsOf(LinkCall::WriteKeyColours);
    ASSERT_EQ(frames.size(), 8u);
    // The position divided by 18 gives the frame, and the remainder times 3 the place of its red
    // byte: position 41 would be frame 2, offset 15.
    const std::size_t at = static_cast<std::size_t>(q->position() % 18) * 3;
    const auto& frame = frames[static_cast<std::size_t>(q->position() / 18)];
    EXPECT_EQ((Bytes{frame.data[at], frame.data[at + 1], frame.data[at + 2]}), (Bytes{0, 128, 0}));

    // Reads slot 0 back from the profile's file, to show that the painted keys, their flags and
    // the tool settings were saved and not just sent.
    const UserScheme scheme = model.userFile(1).readScheme(0);
    EXPECT_EQ(scheme.keys[static_cast<std::size_t>(q->position())], (KeyEntry{{0, 128, 0}, true}));
    EXPECT_EQ(scheme.keys[0], (KeyEntry{{0, 0, 200}, false}));
    EXPECT_EQ(scheme.tools, (SchemeTools{1, {0, 128, 0}, {0, 0, 200}}));

    link.calls.clear();
    EXPECT_EQ(model.setBaseColour({0, 128, 0}), 0); // unchanged: nothing
    EXPECT_TRUE(link.calls.empty());
}

TEST_F(LightingModelTest, PaintingControlsOutsideTheKeyView) {
    link.records[1][0] = 20;
    read(LightingRead::ProfileChange);
    EXPECT_EQ(model.paintKey(1016), LIGHTING_BAD_ARGUMENT); // D1 has no lighting position
    EXPECT_TRUE(link.calls.empty());
    EXPECT_EQ(model.paintKey(1141), 1); // G-keys light as position 125
    EXPECT_EQ(link.callsOf(LinkCall::WriteKeyColours)[0].address, 125);
}

TEST_F(LightingModelTest, SlotSelectionAndRenaming) {
    writeAll(userPath(1), "[Mode4]\n0=1,1,1,0\ntool=1\n");
    read(LightingRead::ProfileChange);
    // Selecting a slot stores its number in the file, loads its tool and colours, paints the view
    // and sends all eight frames.
    EXPECT_EQ(model.selectUserSlot(4), 1);
    EXPECT_EQ(settings::readProfileInt(userPath(1), u"PRESENTMODE", u"mode", -1), 4);
    EXPECT_EQ(model.state().userSlot, 4);
    EXPECT_EQ(model.state().tool, 1);
    EXPECT_EQ(model.keyColours().colour(1, 0), (Rgb{1, 1, 1}));
    EXPECT_EQ(view.shown.at(keyPositionTable()[0].controlId), (Rgb{1, 1, 1}));
    EXPECT_EQ(link.callsOf(LinkCall::WriteKeyColours).size(), 8u);

    EXPECT_EQ(model.renameUserSlot(4, "Evening"), 1);
    EXPECT_EQ(model.schemeNames()[4], "Evening");
    // The new name has to survive a rebuild, so it cannot live in the list alone.
    model.rebuildSchemeList();
    EXPECT_EQ(model.schemeNames()[4], "Evening");
    EXPECT_EQ(model.selectUserSlot(10), LIGHTING_BAD_ARGUMENT);
}

TEST_F(LightingModelTest, DefaultsWriteTheRecordAndCopyTheTemplate) {
    const QByteArray templateBytes =
        "; shipped\r\n[MODENAME]\r\n0=Fire\r\n[Mode0]\r\n0=0,0,9,1\r\n";
    writeAll(userLightingFilePath(paths.defaultLightingPrefix, 3), templateBytes);
    writeAll(userPath(1), "[MODENAME]\n0=Old\n1=Other\n");
    read();

    EXPECT_EQ(model.applyLightingDefaults(), 1);
    // Comparing the bytes, with the comment line and the CRLF ends, shows that the template
    // replaces the file as a whole. The old entry 1=Other goes with it, so slot 1 is back to the
    // name 0.
    EXPECT_EQ(readAll(userPath(1)), templateBytes);
    EXPECT_EQ(model.schemeNames()[0], "Fire");
    EXPECT_EQ(model.schemeNames()[1], "0");
    EXPECT_EQ(model.keyColours().colour(1, 0), (Rgb{0, 0, 9}));

    // Mode 1 with bytes 0 and 4, the scheme, then the whole record last.
    const auto writes = link.callsOf(LinkCall::WriteParameters);
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].address, 32);
    EXPECT_EQ(writes[1].address, 36);
    EXPECT_EQ(writes[2].address, 32);
    EXPECT_EQ(writes[2].data.size(), 32u);
    // Byte 1 is 0x18, brightness 24. Byte 2 is speed 2, which the slider shows as 24 minus 2, or
    // 22. Byte 4 is 0xFF, which reads as multicolour on just as 1 does, and bytes 5 to 7 are
    // green.
    EXPECT_EQ(writes[2].data, (Bytes{1, 0x18, 2, 0, 0xFF, 0, 0xFF, 0, 8, 0, 0, 0, 0, 0, 0, 0,
                                     0, 0,    0, 0, 0,    0, 0,    0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(link.callsOf(LinkCall::WriteKeyColours).size(), 8u);
    EXPECT_EQ(link.kinds().back(), LinkCall::End);

    const LightingPanelState& s = model.state();
    EXPECT_EQ(s.mode, 1);
    EXPECT_EQ(s.brightness, 24);
    EXPECT_EQ(s.speedSliderPosition(), 22);
    EXPECT_EQ(s.direction, 0);
    EXPECT_TRUE(s.multicolour);
    EXPECT_EQ(s.colour, (Rgb{0, 255, 0}));
    EXPECT_EQ(s.reportRate, 0);
}

TEST_F(LightingModelTest, MissingTemplateMakesAnEmptyFile) {
    writeAll(userPath(1), "[MODENAME]\n0=Old\n");
    read();
    // A missing template does not make the call fail. The user's file is emptied but stays in
    // place, and the slot names fall back to 0.
    EXPECT_EQ(model.applyLightingDefaults(), 1);
    EXPECT_TRUE(QFile::exists(userPath(1)));
    EXPECT_TRUE(readAll(userPath(1)).isEmpty());
    EXPECT_EQ(model.schemeNames()[0], "0");
}

// Loading takes the flags from the file; recomputing sets them by comparing a key's colour with
// the base colour 0,0,255. Key 0 matches and gains its flag, while key 1 with 1,2,3 loses it.
// Profile 0 is compared with the same base colour, so its black gives false.
TEST_F(LightingModelTest, RecomputeBaseColourFlags) {
    writeAll(userPath(1), "[Mode0]\njcolor=0,0,255\n0=0,0,255,0\n1=1,2,3,1\n");
    read(LightingRead::ProfileChange);
    EXPECT_FALSE(model.baseColourFlags().get(1, 0));
    EXPECT_TRUE(model.baseColourFlags().get(1, 1));
    model.recomputeBaseColourFlags();
    EXPECT_TRUE(model.baseColourFlags().get(1, 0));
    EXPECT_FALSE(model.baseColourFlags().get(1, 1));
    EXPECT_FALSE(model.baseColourFlags().get(0, 0)); // profile 0 holds black
}

} // namespace
} // namespace qv71t::model
