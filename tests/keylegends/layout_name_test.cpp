/*
 * Feeds sample texts to two layout readers, one for a kxkbrc file and one for GNOME's list of
 * input sources, and compares the optional layout name that comes back. Both suites share one case
 * type: a row is a text and its expected result, with std::nullopt for no usable layout.
 */
#include "keylegends/layout_name.h"

#include <gtest/gtest.h>

namespace qv71t::keylegends {
namespace {

struct ReaderCase {
    const char* text;
    std::optional<LayoutName> expected;
};

class KxkbrcReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(KxkbrcReader, takesTheFirstPlainLayout) {
    EXPECT_EQ(layoutFromKxkbrc(GetParam().text), GetParam().expected) << GetParam().text;
}

// A first entry that is not a plain name ends the search: the us behind it is not taken instead.
INSTANTIATE_TEST_SUITE_P(
    Files, KxkbrcReader,
    ::testing::Values(
        ReaderCase{
            "[Layout]\nDisplayNames=,\nLayoutList=de,us\nUse=true\nVariantList=nodeadkeys,\n",
            LayoutName{"de", "nodeadkeys"}},
        ReaderCase{"[Layout]\r\nLayoutList=fr\r\n", LayoutName{"fr", ""}},
        ReaderCase{"[Other]\nLayoutList=de\n", std::nullopt},
        ReaderCase{"[Layout]\nUse=false\n", std::nullopt},
        ReaderCase{"[Layout]\nLayoutList=$(rm -rf ~),us\n", std::nullopt},
        ReaderCase{"", std::nullopt}));

class GnomeSourcesReader : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(GnomeSourcesReader, takesTheFirstXkbSource) {
    EXPECT_EQ(layoutFromGnomeSources(GetParam().text), GetParam().expected) << GetParam().text;
}

// A source of another kind is passed over, so jp is found in second place. A list that breaks off
// gives no layout, although gb was already readable.
INSTANTIATE_TEST_SUITE_P(
    Outputs, GnomeSourcesReader,
    ::testing::Values(ReaderCase{"[('xkb', 'de+nodeadkeys'), ('xkb', 'us')]\n",
                                 LayoutName{"de", "nodeadkeys"}},
                      ReaderCase{"[('ibus', 'mozc-jp'), ('xkb', 'jp')]", LayoutName{"jp", ""}},
                      ReaderCase{"@a(ss) []", std::nullopt},
                      ReaderCase{"[('xkb', 'de\"; evil')]", std::nullopt},
                      ReaderCase{"[('xkb', 'gb'", std::nullopt}, ReaderCase{"", std::nullopt}));

} // namespace
} // namespace qv71t::keylegends
