// Profile files built byte by byte for the tests, independently of the code
// under test: header, identification block, four tables, macro records, text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qv71t::cli::test {

struct FixtureSlot {
    int table = 0;
    int slot = 0;
    std::uint16_t type = 0;
    std::uint16_t label = 0;
    std::uint32_t value = 0;
    std::uint32_t mark = 0;
    std::u16string text; // for type 3 and 6: laid out in the text area
};

struct FixtureAction {
    std::int32_t delayMs = 0;
    std::uint16_t keyId = 0;
    std::uint16_t direction = 0;
};

struct FixtureMacro {
    std::u16string name;
    std::uint8_t cycles = 1;
    std::uint16_t id = 1;
    std::vector<FixtureAction> actions;
};

struct FixtureProfile {
    std::vector<FixtureSlot> assignments;
    std::vector<FixtureMacro> macros;
    bool extraKeyLabels = true; // slots 256-273 of table 0 carry their labels
    std::uint8_t flag = 0;
};

// The file as this system's writer lays it out (text area in slot order).
std::vector<std::uint8_t> buildProfileFile(const FixtureProfile& profile);
// Recomputes byte 31 after a test changed bytes 0-30.
void fixHeaderChecksum(std::vector<std::uint8_t>& file);

bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readBytes(const std::string& path);

} // namespace qv71t::cli::test
