// Profiles by application: rules that give the keyboard an on-board profile
// while a window of some application has the focus. Kept in the program's
// own settings file, section "AppProfiles":
//
//   enabled=1            follow the focused window (0: off)
//   fallback=0           profile for windows no rule names; -1 leaves it as it is
//   rule1=xcalc:2        CLASS:PROFILE, numbered from 1; gaps are allowed
//
// A class matches either part of a window's WM_CLASS, case-insensitively.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace qv71t::settings {

class SettingsStore;

inline constexpr char kAppProfilesSection[] = "AppProfiles";
inline constexpr int kLeaveProfile = -1; // "leave the keyboard's profile as it is"
inline constexpr int kAppProfileCount = 3;

struct AppProfileRule {
    QString windowClass;
    int profile = 0;
    bool operator==(const AppProfileRule&) const = default;
};

struct AppProfileRules {
    bool enabled = false;
    int fallback = kLeaveProfile;
    std::vector<AppProfileRule> rules;
    bool operator==(const AppProfileRules&) const = default;
};

// The two parts of a window's WM_CLASS: instance name and class name.
struct WindowClass {
    QString instance;
    QString className;
    bool operator==(const WindowClass&) const = default;
};

// "CLASS:PROFILE" (the class is everything before the last ':', both parts
// trimmed); nothing when the class is empty or holds control characters, or
// the profile is not 0-2.
std::optional<AppProfileRule> parseAppProfileRule(QStringView text);
QString formatAppProfileRule(const AppProfileRule& rule);
// Whether `windowClass` can stand in a rule.
bool isValidRuleClass(QStringView windowClass);

// The profile of the first rule that names either part of `window`, else the
// fallback. Disabled rules still answer: the caller decides whether to act.
int wantedProfile(const AppProfileRules& rules, const WindowClass& window);

// Reads the section; a damaged value is skipped (rules) or read as its
// default (enabled off, fallback -1), each with a warning in the log.
AppProfileRules readAppProfileRules(const SettingsStore& store);
// Replaces the section with `rules`, numbered from 1.
bool writeAppProfileRules(SettingsStore& store, const AppProfileRules& rules);

} // namespace qv71t::settings
