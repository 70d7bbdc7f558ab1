/*
 * Edits profile images and checks which keys and macros compareConfigurations reports as
 * different. In the file-based cases an edit runs on an empty image, writeProfileFile and
 * loadProfileFile carry it through the fixture's temporary directory, and the loaded pair is
 * compared. Keys are matched by profile and slot, macros by id. The other tests compare tables and
 * images in memory, and the last one passes the differences on to profilesWithPendingEdits, which
 * turns them into a list of profiles.
 */
#include "model/profile_compare.h"
#include "model/profile_file.h"
#include "model/utf16.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace qv71t::model {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kSlotA = 30; // A: scan code 0x1E
// A value for ASSIGN_KEY, so a key id and not a slot.
constexpr std::uint32_t kKeyB = 0x30;

// Action i presses key 0x1E + i after 10 ms, so two macros built with the same arguments compare
// equal, and a different count changes the content.
MacroRecord macro(std::uint16_t id, std::u16string_view name, int actions) {
    MacroRecord record;
    record.id = id;
    record.setName(name);
    for (int i = 0; i < actions; ++i)
        record.appendAction({10, static_cast<std::uint16_t>(0x1E + i), MACRO_PRESS});
    return record;
}

using Edit = std::function<void(ProfileImage&)>;

// Leaves the mark, the label and the slot's string alone; cases that need those set them
// separately.
void assign(ProfileImage& image, int profile, std::size_t slot, std::uint16_t type,
            std::uint32_t value) {
    KeyAssignment& a = image.slot(static_cast<std::size_t>(profile), slot);
    a.type = type;
    a.value = value;
}

// The expected lists are compared as whole vectors, so their order matters: profile 1 comes before
// profile 2.
struct PairCase {
    std::string name;
    Edit left;
    Edit right;
    std::vector<std::pair<int, std::size_t>> keys; // (profile, slot) expected to differ
    std::vector<std::uint16_t> macros;             // ids expected to differ
};

class ProfileCompare : public ::testing::Test {
protected:
    // Process id and test name keep parallel runs apart. The directory is removed first in case an
    // earlier run with the same id left files behind.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("qv71t_compare_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        // The error_code overload keeps a failed cleanup from throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // The image as a file gives it back: the comparison runs over what files hold.
    ProfileImage throughFile(const Edit& edit, const std::string& name) {
        ProfileImage image = emptyProfileImage();
        edit(image);
        const fs::path path = dir / name;
        EXPECT_TRUE(writeProfileFile(path, image));
        auto loaded = loadProfileFile(path);
        EXPECT_TRUE(loaded.has_value()) << name;
        // The fatal ASSERT macros do not work in a function that returns a value, so a failed load
        // is recorded by EXPECT and an empty image lets the caller go on.
        return loaded.value_or(emptyProfileImage());
    }
    fs::path dir;
};

TEST_F(ProfileCompare, FilePairsGiveTheirDifferences) {
    const Edit common = [](ProfileImage& image) {
        assign(image, 0, 31, ASSIGN_MEDIA, 3);
        image.macros.push_back(macro(1, u"Copy", 4));
    };
    const std::vector<PairCase> cases = {
        {"same", common, common, {}, {}},
        {"one key",
         [&](ProfileImage& image) {
             common(image);
             assign(image, 0, kSlotA, ASSIGN_KEY, kKeyB);
         },
         common,
         {{0, kSlotA}},
         {}},
        {"one macro",
         [&](ProfileImage& image) {
             common(image);
             image.macros.push_back(macro(2, u"Mouse & media", 6));
         },
         common,
         {},
         {2}},
        {"other profile",
         [&](ProfileImage& image) {
             // The two sides change the same slot in different profiles, so both profiles differ:
             // the opposite side has the default there.
             common(image);
             assign(image, 1, kSlotA, ASSIGN_DISABLED, 0);
         },
         [&](ProfileImage& image) {
             common(image);
             assign(image, 2, kSlotA, ASSIGN_DISABLED, 0);
         },
         {{1, kSlotA}, {2, kSlotA}},
         {}},
        {"macro actions only",
         [&](ProfileImage& image) {
             // Id, name and action count agree; a single delay of 99 against 10 must be enough to
             // report the macro.
             image.macros.push_back(macro(1, u"Copy", 4));
             image.macros[0].actions[2].delayMs = 99;
         },
         [&](ProfileImage& image) { image.macros.push_back(macro(1, u"Copy", 4)); },
         {},
         {1}},
        {"what the keyboard never keeps",
         [&](ProfileImage& image) {
             // The mark, the label, the table of profile 3 and the unused value 12 differ between
             // the files, and none of them may count as a difference.
             common(image);
             image.slot(0, kSlotA).mark = 1;
             image.slot(1, 40).label = 7;
             assign(image, 3, kSlotA, ASSIGN_KEY, kKeyB); // the fixed mode's table
             assign(image, 0, 50, ASSIGN_DISABLED, 0);
         },
         [&](ProfileImage& image) {
             common(image);
             assign(image, 0, 50, ASSIGN_DISABLED, 12); // a value the type does not use
         },
         {},
         {}},
        {"program paths by their text",
         [&](ProfileImage& image) {
             // The two sides set their strings in opposite order, with value 0 in each slot. Slot
             // 20 must still match by its text, and slot 21 must differ by its text.
             assign(image, 0, 20, ASSIGN_TEXT, 0);
             image.slotString(0, 20) = u"hello";
             assign(image, 0, 21, ASSIGN_PROGRAM, 0);
             image.slotString(0, 21) = u"/usr/bin/a";
         },
         [&](ProfileImage& image) {
             assign(image, 0, 21, ASSIGN_PROGRAM, 0);
             image.slotString(0, 21) = u"/usr/bin/b";
             assign(image, 0, 20, ASSIGN_TEXT, 0);
             image.slotString(0, 20) = u"hello";
         },
         {{0, 21}},
         {}},
    };
    for (const PairCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ProfileImage left = throughFile(c.left, "left.kbp");
        const ProfileImage right = throughFile(c.right, "right.kbp");
        const ConfigurationDifferences d = compareConfigurations(left, right);
        std::vector<std::pair<int, std::size_t>> keys;
        for (const KeyDifference& k : d.keys)
            keys.emplace_back(k.profile, k.slot);
        std::vector<std::uint16_t> macros;
        for (const MacroDifference& m : d.macros)
            macros.push_back(m.id);
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(macros, c.macros);
        EXPECT_EQ(d.same(), c.keys.empty() && c.macros.empty());
        // Swapping the sides swaps left and right, and finds the same slots.
        EXPECT_EQ(compareConfigurations(right, left).keys.size(), d.keys.size());
    }
}

TEST_F(ProfileCompare, DifferencesCarryBothSides) {
    ProfileImage left = emptyProfileImage();
    ProfileImage right = emptyProfileImage();
    assign(left, 0, kSlotA, ASSIGN_KEY, kKeyB);
    left.macros.push_back(macro(2, u"Mouse & media", 6));
    // Macro 2 is first on the left and second on the right, so pairing by position would compare
    // it with macro 3.
    right.macros.push_back(macro(3, u"Other", 1));
    right.macros.push_back(macro(2, u"Mouse & media", 5));
    right.macros[1].cycles = 3;

    const ConfigurationDifferences d = compareConfigurations(left, right);
    ASSERT_EQ(d.keys.size(), 1u);
    EXPECT_EQ(d.keys[0].left.type, ASSIGN_KEY);
    EXPECT_EQ(d.keys[0].left.value, kKeyB);
    EXPECT_EQ(d.keys[0].right.type, ASSIGN_DEFAULT);
    EXPECT_EQ(d.profilesWithKeyDifferences(), std::vector<int>{0});

    ASSERT_EQ(d.macros.size(), 2u);
    EXPECT_EQ(d.macros[0].id, 2);
    ASSERT_TRUE(d.macros[0].left && d.macros[0].right);
    EXPECT_EQ(d.macros[0].left->name, u"Mouse & media");
    EXPECT_EQ(d.macros[0].left->actionCount, 6u);
    EXPECT_EQ(d.macros[0].right->actionCount, 5u);
    EXPECT_EQ(d.macros[0].right->cycles, 3);
    // The cycles changed along with the actions, so this is more than an edit of the actions.
    EXPECT_FALSE(d.macros[0].onlyActionsDiffer());
    EXPECT_EQ(d.macros[1].id, 3);
    EXPECT_FALSE(d.macros[1].left.has_value());
    EXPECT_EQ(d.macros[1].right->name, u"Other");
}

// compareTables works on bare tables, with no image to look strings up in, and puts the profile
// number it is given into its results. Slot 511 checks that it goes past the 256 key rows to the
// extra keys.
TEST_F(ProfileCompare, TablesDecodedFromLayersCompareWithoutStrings) {
    AssignmentTable left{};
    AssignmentTable right{};
    left[5] = {ASSIGN_MACRO, 0, 2, 0, 0};
    right[5] = {ASSIGN_MACRO, 0, 3, 0, 0};
    right[511] = {ASSIGN_FUNCTION, 0, 4, 0, 0};
    const std::vector<KeyDifference> d = compareTables(1, left, right);
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0].profile, 1);
    EXPECT_EQ(d[0].slot, 5u);
    EXPECT_EQ(d[1].slot, 511u);
    EXPECT_TRUE(compareTables(0, left, left).empty());
}

// Which profile buttons show unapplied edits: key differences mark their
// profile; a changed macro marks every profile with a key that plays it.
TEST(PendingProfiles, KeysMarkTheirProfileAndAChangedMacroEveryProfilePlayingIt) {
    struct Case {
        std::string name;
        Edit edit;
        std::vector<int> profiles;
    };
    const std::vector<Case> cases = {
        {"nothing", [](ProfileImage&) {}, {}},
        {"key in profile 2", [](ProfileImage& w) { assign(w, 2, kSlotA, ASSIGN_KEY, kKeyB); }, {2}},
        {"keys in 0 and 1",
         [](ProfileImage& w) {
             assign(w, 0, kSlotA, ASSIGN_KEY, kKeyB);
             assign(w, 1, kSlotA + 1, ASSIGN_DISABLED, 0);
         },
         {0, 1}},
        {"changed macro played in 0 and 2",
         [](ProfileImage& w) {
             w.macros[0].appendAction({5, 0x30, MACRO_PRESS});
         },
         {0, 2}},
        {"new macro no key plays",
         [](ProfileImage& w) { w.macros.push_back(macro(9, u"n", 1)); },
         {}},
        {"the picture mark only", [](ProfileImage& w) { w.slot(1, kSlotA).mark = 1; }, {}},
    };
    // Macro 1 is on one key in profile 0 and another in profile 2, so changing it marks both,
    // while no key in profile 1 plays it.
    ProfileImage applied = emptyProfileImage();
    applied.macros.push_back(macro(1, u"m", 2));
    assign(applied, 0, kSlotA + 2, ASSIGN_MACRO, 1);
    assign(applied, 2, kSlotA + 3, ASSIGN_MACRO, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileImage working = applied;
        c.edit(working);
        const ConfigurationDifferences differences = compareConfigurations(working, applied);
        // The differences name a changed macro by its id, not by the keys playing it, so the
        // working image is needed to find those keys.
        EXPECT_EQ(profilesWithPendingEdits(differences, working), c.profiles);
    }
}

} // namespace
} // namespace qv71t::model
