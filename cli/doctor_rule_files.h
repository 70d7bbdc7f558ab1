// The installed udev rule files that name the keyboard, with what each does.
// udev reads the files of all its folders in the order of their names (a file
// in a more specific folder hides one of the same name further down), and
// hands devices tagged "uaccess" to the seat's user in 73-seat-late.rules: a
// tag set by a file whose name sorts after that one comes too late.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qv71t::cli {

// The rule file that gives the tagged devices to the seat's user.
inline constexpr const char* kSeatLateRuleName = "73-seat-late.rules";

struct KeyboardRuleFile {
    std::filesystem::path path;
    bool uaccess = false; // tags the keyboard's nodes "uaccess"
    bool group = false;   // sets a GROUP for them
    bool tooLate = false; // sorts after 73-seat-late.rules, so its uaccess tag does nothing
};

using UsbIdPair = std::pair<std::uint16_t, std::uint16_t>;

// Every rule file in `folders` (most specific first) with a line that names
// one of `ids`, in udev's order; hidden files are left out.
std::vector<KeyboardRuleFile> keyboardRuleFiles(const std::vector<std::filesystem::path>& folders,
                                                const std::vector<UsbIdPair>& ids);

} // namespace qv71t::cli
