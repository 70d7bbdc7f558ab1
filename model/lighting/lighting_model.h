// The lighting operations: reading the keyboard's lighting, the lighting
// panel's field changes (each written to the keyboard at once), per-key colours
// and the per-user colour schemes.
//
// All operations work on the shown profile (0-2; 3 is the keyboard's locked
// state), which the caller sets. One instance lives on the user-interface
// thread; it is not shared between threads.
//
// Operations return 1 when everything was done, 0 when nothing was sent (value
// unchanged, or no keyboard), a negative device status when a command failed
// (the new state is kept all the same), LIGHTING_PARTLY_SENT when a command got
// no reply while others of its group were done, LIGHTING_BAD_ARGUMENT for a
// value out of range (nothing changes) and LIGHTING_FILE_FAILED when a user
// lighting file could not be written.
#pragma once

#include "model/lighting/key_colour_table.h"
#include "model/lighting/key_colour_view.h"
#include "model/lighting/lighting_config.h"
#include "model/lighting/lighting_link.h"
#include "model/lighting/mode_list.h"
#include "model/lighting/user_lighting_file.h"
#include "settings/ini_write_behind.h"

#include <QString>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

namespace qv71t::model {

inline constexpr int LIGHTING_BAD_ARGUMENT = -201;
inline constexpr int LIGHTING_FILE_FAILED = -301;
inline constexpr int LIGHTING_READ_FAILED = -1;
inline constexpr int LIGHTING_PARTLY_SENT = -302;

struct LightingPaths {
    QString userLightingPrefix;    // per-user files: prefix + profile + ".userd"
    QString defaultLightingPrefix; // shipped template: prefix + "3" + ".userd"
    QString userSettingsIni;       // holds the lighting view flag ("KEYCOLOR"/"DengCheck")
};

enum class LightingRead {
    Plain,         // connection, language change, the keyboard's refresh request
    ProfileChange, // also reloads and sends the shown profile's user scheme
};

// The panel state and the shown profile's record at one moment, to go back to
// when the keyboard did not take a change.
struct LightingSnapshot {
    int profile = 0;
    LightingPanelState state;
    LightingConfig record;
};

// One field write: bytes at an offset inside the shown profile's record.
struct LightingBytes {
    int offset;
    std::span<const std::uint8_t> bytes;
};

// What one read of the keyboard's lighting found: taken on the device worker
// (readLightingFromKeyboard), shown on the user-interface thread (applyReadout).
struct LightingReadout {
    int status = LIGHTING_READ_FAILED; // 0, or LIGHTING_READ_FAILED: no device information
    std::array<std::uint8_t, kLinkDeviceInfoBytes> info{};
    std::array<LightingConfig, kLightingProfileSlots> records{};
    std::array<bool, kLightingProfileSlots> recordRead{}; // a failed read keeps the old record
};

// The mode list and the four records, in one transfer. Any thread.
LightingReadout readLightingFromKeyboard(LightingLink& link);

class LightingModel {
public:
    LightingModel(LightingLink& link, LightingPaths paths, KeyColourView* view = nullptr);

    void setKeyView(KeyColourView* view) { view_ = view; }
    void setShownProfile(int profile);
    int shownProfile() const { return shownProfile_; }

    const LightingPanelState& state() const { return state_; }
    LightingSnapshot snapshot() const;
    // Puts the state and that profile's record back as they were.
    void restore(const LightingSnapshot& snapshot);
    const ModeList& modeList() const { return modeList_; }
    const ModeIndexTable& modeIndex() const { return modeIndex_; }
    // List position of the current mode, -1 when the code is not in the list.
    int selectedModePosition() const { return modeIndex_.positionOf(state_.mode); }
    bool supportsUserSchemes() const;
    const LightingConfig& record(int profile) const;
    const KeyColourTable& keyColours() const { return keyColours_; }
    const BaseColourFlags& baseColourFlags() const { return baseFlags_; }
    const std::array<QString, kUserSchemeSlots>& schemeNames() const { return schemeNames_; }
    UserLightingFile userFile(int profile) const;

    // Reads the mode list and the four records and decodes the shown profile's.
    // Returns 0, or LIGHTING_READ_FAILED when the device information block
    // could not be read (the mode list then stays empty, nothing is decoded)
    // or a record could not (that record keeps what was read before, which
    // the keyboard may no longer hold).
    int readLighting(LightingRead variant = LightingRead::Plain);
    // The same from a read done elsewhere: the mode list, the records and the
    // shown profile's state; ProfileChange also reloads and sends the shown
    // profile's user scheme. Returns 0 or LIGHTING_READ_FAILED (as readLighting).
    int applyReadout(const LightingReadout& readout, LightingRead variant);
    // Puts bytes of a profile's record back (the keyboard did not take a
    // write); the shown state follows for the fields they hold.
    void takeRecordBytes(int profile, int offset, std::span<const std::uint8_t> bytes);

    // begin / write at shownProfile x 32 + offset / end.
    int writeLightingBytes(int offset, std::span<const std::uint8_t> bytes);
    // Several fields of one user action in one begin/end group, in the given order.
    int writeLightingGroup(std::initializer_list<LightingBytes> fields);

    // Field changes of the lighting panel.
    int selectMode(int listPosition);
    int setBrightness(int position);          // 0-24 (25 is sent as 25)
    int setSpeed(int position);               // 0-24, written as 24 - position (25 is sent as 25)
    int setDirection(std::uint8_t direction); // 0xFF first picture, 0x00 second
    int setColour(Rgb colour);
    int toggleMulticolour();
    int setColourChoice(int choice); // 0 red, 1 yellow, 2 green, 3 blue
    int setReportRate(int rate);     // 0-3

    // The lighting view flag, stored as "DengCheck". The file is written
    // behind, off the calling thread (a failure is logged); reads see the
    // value set at once.
    int setLightingView(bool on);
    // Returns once the settings set so far are on disk.
    void flushSettings() { settingWrites_.flush(); }

    // Sends the profile's per-key colours: keyCount / 18 + 1 frames of 18 keys.
    int sendKeyColours(int profile);
    // The same, unless the keyboard holds these colours for the profile
    // already, as far as this model knows: what it last sent whole, since the
    // keyboard last answered. A profile switch (a read of ProfileChange) sends
    // them this way, so that switching back and forth does not rewrite them.
    int sendKeyColoursIfChanged(int profile);
    // What the keyboard holds is not known any more (a deferred write of key
    // colours failed): the next switch sends them.
    void forgetHeldKeyColours() { heldKeyColours_ = {}; }
    // Takes the shown profile's per-key colours (one per grid position,
    // kGridCells of them) and writes only the 18-key frames that changed, in
    // one begin/end group; the key view follows (while it shows them). 0 when nothing changed,
    // LIGHTING_BAD_ARGUMENT for a wrong count.
    int setKeyColours(std::span<const Rgb> colours);

    // User schemes of the shown profile's file.
    void rebuildSchemeList();
    int loadUserScheme(int profile, bool send = true);
    int paintKey(int controlId);
    int setPaintColour(Rgb colour);
    int setBaseColour(Rgb colour);
    int setTool(int tool);
    int selectUserSlot(int slot);
    int renameUserSlot(int slot, const QString& name);

    // Default button: mode 1, the default record, the template scheme file.
    int applyLightingDefaults();

    // For profiles 0-3 and every key of the key view: does its colour equal the
    // base colour?
    void recomputeBaseColourFlags();

    // Shows the shown profile's per-key colours on the key view.
    void paintKeyView() const;

private:
    int writeSchemeTools();
    bool lightingViewSetting() const;
    void clearKeyView() const;

    LightingLink& link_;
    LightingPaths paths_;
    KeyColourView* view_;
    int shownProfile_ = 0;

    LightingPanelState state_;
    ModeList modeList_;
    ModeIndexTable modeIndex_;
    std::array<LightingConfig, kLightingProfileSlots> records_{};
    KeyColourTable keyColours_;
    // Per profile: the key colour block the keyboard took whole from us last;
    // nothing when not known (not sent yet, a key painted since, a failure).
    std::array<std::optional<std::vector<std::uint8_t>>, kLightingProfileSlots> heldKeyColours_{};
    BaseColourFlags baseFlags_;
    std::array<QString, kUserSchemeSlots> schemeNames_{};
    settings::IniWriteBehind settingWrites_; // the view flag on its way to the file
};

} // namespace qv71t::model
