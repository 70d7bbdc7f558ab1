// Every value the program keeps in its registry key, in the framework's
// profile store and in the per-user settings INI: name, place and default in
// one table, with typed accessors on top.
#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <cstdint>
#include <optional>

namespace qv71t::settings {

class SettingsStore;

enum class SettingPlace {
    AppKey,       // "Software\QV71T RurarIZE Keyboard"
    ProfileStore, // "Vantor_Orvel" / "QV71T RurarIZE Keyboard"
    UserIni,      // per-user "wskb.ini"
};

enum class SettingId {
    LanguageId,       // chosen language id, 32-bit number
    Flip,             // two-state display option of the main window, "0" or "1"
    ProfileCount,     // number of rows in the profile manager's list
    ProfilePath,      // full path of one row's profile file ("PROFILE%02d", rows from 1)
    RecordDelay,      // record-delay option of the macro recorder, "0" or "1"
    KeyColourCheck,   // "DengCheck" of the per-key colour panel, "0" or "1"
    VerifyAfterWrite, // read back and compare what Apply, restore and reset wrote, "0" or "1"
    OpenRgbEnabled,   // serve the lighting to OpenRGB clients, "0" or "1"
    OpenRgbPort,      // the OpenRGB server's TCP port, 1-65535
    KeyLegends,       // the layout the key legends follow: "auto" or a layout name ("de")
};

struct SettingSpec {
    SettingId id;
    SettingPlace place;
    const char* section; // empty for the store's top level
    // Value name; "%02d" names take a row number. The record-delay value has
    // no fixed name: it is the language text of "MACRO_ACTION_RECORD_DELAY".
    const char* name;
    const char* defaultValue;
    bool isSwitch; // only "0" and "1" are valid; anything else reads as the default
};

inline constexpr std::array<SettingSpec, 10> kSettings{{
    {SettingId::LanguageId, SettingPlace::AppKey, "", "dwLanguageId", "0", false},
    {SettingId::Flip, SettingPlace::ProfileStore, "PROFILES", "Flip", "0", true},
    {SettingId::ProfileCount, SettingPlace::ProfileStore, "PROFILES", "PROFILE%02d", "0", false},
    {SettingId::ProfilePath, SettingPlace::ProfileStore, "PROFILES", "PROFILE%02d", "", false},
    {SettingId::RecordDelay, SettingPlace::ProfileStore, "PROFILES", nullptr, "0", true},
    {SettingId::KeyColourCheck, SettingPlace::UserIni, "KEYCOLOR", "DengCheck", "0", true},
    {SettingId::VerifyAfterWrite, SettingPlace::ProfileStore, "PROFILES", "VerifyAfterWrite", "1",
     true},
    {SettingId::OpenRgbEnabled, SettingPlace::AppKey, "OpenRGB", "enabled", "0", true},
    {SettingId::OpenRgbPort, SettingPlace::AppKey, "OpenRGB", "port", "6742", false},
    {SettingId::KeyLegends, SettingPlace::AppKey, "", "KeyLegends", "auto", false},
}};

const SettingSpec& settingSpec(SettingId id);

// Text key whose language text names the record-delay value.
inline constexpr char kRecordDelayNameKey[] = "MACRO_ACTION_RECORD_DELAY";
// The record-delay value's name is a language text, so it is made a plain
// value name first: separators and control characters become '_'; an empty
// or overlong name (more than kMaxValueNameLength) becomes the fallback.
inline constexpr int kMaxValueNameLength = 255;
inline constexpr char kRecordDelayFallbackName[] = "RecordDelay";
QString recordDelayValueName(const QString& languageText);
// Highest profile-manager row a name can be formed for ("PROFILE99").
inline constexpr int kMaxProfileRows = 99;

// "PROFILE%02d" of `row` (0 is the count, rows from 1).
QString profileValueName(int row);

// Typed access to the framework's profile store ("PROFILES").
class ProfileSettings {
public:
    explicit ProfileSettings(SettingsStore& store) : store_(store) {}

    [[nodiscard]] bool flip() const;
    bool setFlip(bool on);

    // Number of rows; a missing or damaged value gives 0, a value above
    // kMaxProfileRows gives kMaxProfileRows.
    [[nodiscard]] int profileCount() const;
    bool setProfileCount(int count);
    // Path of row `row` (from 1), empty when missing.
    [[nodiscard]] QString profilePath(int row) const;
    bool setProfilePath(int row, const QString& path);

    // `valueName` is the language text of kRecordDelayNameKey in force.
    [[nodiscard]] bool recordDelay(const QString& valueName) const;
    bool setRecordDelay(const QString& valueName, bool on);

    // "VerifyAfterWrite": on unless "0" is stored.
    [[nodiscard]] bool verifyAfterWrite() const;
    bool setVerifyAfterWrite(bool on);

private:
    [[nodiscard]] bool readSwitch(SettingId id, const QString& name) const;
    bool writeSwitch(SettingId id, const QString& name, bool on);

    SettingsStore& store_;
};

// "DengCheck" of the per-user settings INI: false when missing or damaged.
bool keyColourCheck(const QString& userSettingsIni);
bool setKeyColourCheck(const QString& userSettingsIni, bool on);

} // namespace qv71t::settings
