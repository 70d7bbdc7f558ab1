/*
 * Finds the udev rule files that name the keyboard and works out what their lines do for it. Files
 * are first collected by name across the folders, then read one by one as lowercase text and
 * searched line by line for an id pair. This is a text search, not a udev parser: a line counts
 * only when it holds both ids itself.
 */
#include "cli/doctor_rule_files.h"

#include "platform/file_read.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <string_view>

namespace qv71t::cli {
namespace {

constexpr std::uint64_t kMaxRuleFileBytes = 1024 * 1024;

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Builds the lowercase form to search for, e.g. attrs{idvendor}=="0c45"; the text searched must be
// lowered first.
std::string idMatch(const char* key, std::uint16_t id) {
    char text[40];
    std::snprintf(text, sizeof text, "attrs{%s}==\"%04x\"", key, static_cast<unsigned>(id));
    return text;
}

// Both ids must come from the same pair, so one keyboard's vendor with another's product does not
// match.
bool namesIds(const std::string& line, const std::vector<UsbIdPair>& ids) {
    return std::any_of(ids.begin(), ids.end(), [&](const UsbIdPair& pair) {
        return line.find(idMatch("idvendor", pair.first)) != std::string::npos &&
               line.find(idMatch("idproduct", pair.second)) != std::string::npos;
    });
}

// What the file does for the keyboard; nullopt when no line names it.
std::optional<KeyboardRuleFile> inspect(const std::filesystem::path& path,
                                        const std::vector<UsbIdPair>& ids) {
    const platform::FileBytes file = platform::readFileBytes(path, kMaxRuleFileBytes);
    if (!file.ok()) {
        return std::nullopt;
    }
    const std::string text = lowered(
        std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
    KeyboardRuleFile rule;
    rule.path = path;
    bool named = false;
    std::string_view rest = text;
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        const std::string line(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const auto start = line.find_first_not_of(" \t");
        // Skips blank lines, comments and lines about other devices.
        if (start == std::string::npos || line[start] == '#' || !namesIds(line, ids)) {
            continue;
        }
        named = true;
        // Results add up over the matching lines. The quotes keep longer words that contain
        // uaccess from matching.
        rule.uaccess = rule.uaccess || line.find("\"uaccess\"") != std::string::npos;
        rule.group = rule.group || line.find("group=") != std::string::npos ||
                     line.find("group:=") != std::string::npos;
    }
    if (!named) {
        return std::nullopt;
    }
    // Plain string comparison: "99-a.rules" is late, "70-a.rules" is not. Without the tag,
    // lateness does not matter.
    rule.tooLate = rule.uaccess && path.filename().string() > kSeatLateRuleName;
    return rule;
}

} // namespace

std::vector<KeyboardRuleFile> keyboardRuleFiles(const std::vector<std::filesystem::path>& folders,
                                                const std::vector<UsbIdPair>& ids) {
    // By name, the first folder's file winning, as udev reads them.
    std::map<std::string, std::filesystem::path> byName;
    for (const auto& folder : folders) {
        // With the error code, a folder that cannot be opened yields no entries instead of
        // throwing.
        std::error_code error;
        for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
            if (item.path().extension() == ".rules") {
                // emplace keeps the first entry, so a file in an earlier folder hides its namesake
                // even when it does not name the keyboard itself.
                byName.emplace(item.path().filename().string(), item.path());
            }
        }
    }
    std::vector<KeyboardRuleFile> rules;
    for (const auto& [name, path] : byName) {
        if (auto rule = inspect(path, ids)) {
            rules.push_back(std::move(*rule));
        }
    }
    return rules;
}

} // namespace qv71t::cli
