/*
 * Carries out the lighting panel's actions on a shared panel state plus cached records and key
 * colours for four profiles. A setting goes into state_, then into the cached record, then through
 * the link to byte profile x 32 + offset. Key colours come from the scheme file or a paint action
 * into keyColours_ and leave in frames of 18 keys. Reading runs the other way: device info gives
 * the mode list, then come the records, then the panel state. heldKeyColours_ keeps the last block
 * sent in full, so a partial colour write has to empty it.
 */
#include "model/lighting/lighting_model.h"

#include "model/lighting/mode_catalogue.h"
#include "platform/atomic_file.h"
#include "settings/ini_file.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

namespace qv71t::model {
namespace {

constexpr int kStatusOk = 1;
constexpr int kKeysPerColourFrame = 18;
constexpr int kColourFrameBytes = kKeysPerColourFrame * 3; // 54
// One past kMaxSliderValue. setSpeed() has to treat it apart, because 24 - 25 would give -1 and go
// out as byte 255.
constexpr int kMaxSliderPosition = 25; // a slider reporting 25 is passed through

// Keeps the first failure of a sequence of commands.
void keepFirstFailure(int& result, int status) {
    // A status of 0 counts as a failure here as well, since it differs from 1. After 1, 0, -2 the
    // result stays 0 and the -2 is dropped.
    if (result == kStatusOk && status != kStatusOk)
        result = status;
}

// The outcome of one begin / commands / end group sent to the keyboard: 1 when
// every command was done, else the first failure. A command not done (0: no
// keyboard, or no reply after every attempt) while another of the group was
// done means the group was sent in part: that is a failure, never "nothing
// sent".
class CommandGroup {
public:
    void add(int status) {
        anyDone_ = anyDone_ || status == kStatusOk;
        keepFirstFailure(result_, status);
    }
    // Statuses 1, 0, 1 give LIGHTING_PARTLY_SENT; 0, 0, 0 stay 0; 1, -2, 0 give -2, because a
    // negative first failure is passed on as it is.
    int result() const { return result_ == 0 && anyDone_ ? LIGHTING_PARTLY_SENT : result_; }

private:
    int result_ = kStatusOk;
    bool anyDone_ = false;
};

// Every key of the key view that has a lighting position, with that position.
struct ViewKey {
    int controlId;
    int position;
};
// Yields 115 entries: 105 table keys, Fn and nine G-keys. The G-keys all carry position 125, so a
// caller that works by position meets that one nine times.
std::vector<ViewKey> viewKeys() {
    std::vector<ViewKey> keys;
    for (const KeyPosition& key : keyPositionTable())
        keys.push_back({key.controlId, key.position()});
    keys.push_back({kFnControlId, kFnPosition});
    for (int id : kGKeyControlIds)
        keys.push_back({id, kGKeyPosition});
    return keys;
}

// Grid positions read from and written to the user lighting file: the 105 keys and Fn.
std::vector<int> schemePositions() {
    std::vector<int> positions;
    for (const KeyPosition& key : keyPositionTable())
        positions.push_back(key.position());
    positions.push_back(kFnPosition);
    return positions;
}

bool validProfile(int profile) {
    return profile >= 0 && profile < kLightingProfileSlots;
}

} // namespace

LightingModel::LightingModel(LightingLink& link, LightingPaths paths, KeyColourView* view)
    : link_(link), paths_(std::move(paths)), view_(view) {
    // Placeholder names until rebuildSchemeList() reads the real ones from the shown profile's
    // scheme file.
    schemeNames_.fill(QStringLiteral("0"));
}

// Ignoring an invalid number matters because snapshot() and writeLightingGroup() index records_
// with shownProfile_ unchecked. Nothing else moves here: state_ keeps the earlier profile's values
// until readLighting() or applyReadout() decodes the new one.
void LightingModel::setShownProfile(int profile) {
    if (validProfile(profile))
        shownProfile_ = profile;
}

bool LightingModel::supportsUserSchemes() const {
    return modeList_.contains(kUserSchemeMode);
}

// An invalid profile yields record 0, so the reference has an element to refer to. It points into
// the live cache and shows later writes.
const LightingConfig& LightingModel::record(int profile) const {
    return records_[static_cast<std::size_t>(validProfile(profile) ? profile : 0)];
}

LightingSnapshot LightingModel::snapshot() const {
    return {shownProfile_, state_, records_[static_cast<std::size_t>(shownProfile_)]};
}

// Puts back memory only: nothing is sent, and the shown profile and the key colours stay as they
// are. The record returns to the profile the snapshot was taken from, even if another one is shown
// by now.
void LightingModel::restore(const LightingSnapshot& snapshot) {
    state_ = snapshot.state;
    if (validProfile(snapshot.profile))
        records_[static_cast<std::size_t>(snapshot.profile)] = snapshot.record;
}

UserLightingFile LightingModel::userFile(int profile) const {
    return UserLightingFile(userLightingFilePath(paths_.userLightingPrefix, profile));
}

// Reads everything in one go through link_. Success is 0 here, unlike the 1 of the write methods.
// The mode index is emptied first and rebuilt at the end, so a keyboard that does not answer
// leaves no modes of an earlier one behind.
int LightingModel::readLighting(LightingRead variant) {
    modeIndex_.clear();
    modeList_ = {};

    std::array<std::uint8_t, kLinkDeviceInfoBytes> info{};
    if (link_.readDeviceInfo(info) != kStatusOk) {
        heldKeyColours_ = {}; // gone or silent: what it holds when back is not known
        return LIGHTING_READ_FAILED;
    }
    modeList_ = ModeList::fromDeviceInfo(info);

    link_.beginTransfer();
    // On a profile change the user scheme comes from the file, not from the keyboard, and is
    // pushed out if it differs from the held block. The status of that send is not returned; a
    // failed one empties the held copy, so the next profile change sends again.
    if (variant == LightingRead::ProfileChange && supportsUserSchemes()) {
        rebuildSchemeList();
        loadUserScheme(shownProfile_, false);
        sendKeyColoursIfChanged(shownProfile_);
    }
    bool allRead = true;
    // Each reply is 56 bytes long but a record takes 32, so neighbouring reads overlap: profile 2
    // starts at address 64, profile 3 at 96, and parse() uses the front part.
    for (int profile = 0; profile < kLightingProfileSlots; ++profile) {
        std::array<std::uint8_t, kLinkParameterBytes> reply{};
        // A failed read keeps the record read before rather than stale buffer bytes.
        if (link_.readParameters(reply, static_cast<int>(reply.size()),
                                 profile * kLightingRecordBytes) == kStatusOk) {
            records_[static_cast<std::size_t>(profile)] = LightingConfig::parse(reply);
        } else {
            allRead = false;
        }
    }
    link_.endTransfer();

    // Runs even after a failed record read, so the panel then shows the record kept from before
    // and the modes can still be chosen.
    decodeLightingRecord(record(shownProfile_), state_);
    state_.lightingView = lightingViewSetting();
    modeIndex_.rebuild(modeList_);
    // A record kept from before may not be what the keyboard holds now.
    return allRead ? 0 : LIGHTING_READ_FAILED;
}

// The keyboard half of readLighting(), kept free of model state so that it can run on another
// thread than the model. applyReadout() does the other half with the result.
LightingReadout readLightingFromKeyboard(LightingLink& link) {
    LightingReadout readout;
    if (link.readDeviceInfo(readout.info) != kStatusOk)
        return readout;
    // Status 0 means that the device info arrived, not that every record did; recordRead tells
    // that for each profile.
    readout.status = 0;
    link.beginTransfer();
    for (int profile = 0; profile < kLightingProfileSlots; ++profile) {
        std::array<std::uint8_t, kLinkParameterBytes> reply{};
        const auto p = static_cast<std::size_t>(profile);
        readout.recordRead[p] = link.readParameters(reply, static_cast<int>(reply.size()),
                                                    profile * kLightingRecordBytes) == kStatusOk;
        if (readout.recordRead[p])
            readout.records[p] = LightingConfig::parse(reply);
    }
    link.endTransfer();
    return readout;
}

// Keeps the order of readLighting(): the mode list must be in place before supportsUserSchemes()
// is asked, and the records before the shown one is decoded. Key colours go out through link_, not
// through the link the readout came from.
int LightingModel::applyReadout(const LightingReadout& readout, LightingRead variant) {
    modeIndex_.clear();
    modeList_ = {};
    if (readout.status != 0) {
        heldKeyColours_ = {};
        return LIGHTING_READ_FAILED;
    }
    modeList_ = ModeList::fromDeviceInfo(readout.info);
    if (variant == LightingRead::ProfileChange && supportsUserSchemes()) {
        rebuildSchemeList();
        loadUserScheme(shownProfile_, false);
        sendKeyColoursIfChanged(shownProfile_);
    }
    bool allRead = true;
    for (std::size_t profile = 0; profile < records_.size(); ++profile) {
        if (readout.recordRead[profile])
            records_[profile] = readout.records[profile];
        else
            allRead = false;
    }
    decodeLightingRecord(record(shownProfile_), state_);
    state_.lightingView = lightingViewSetting();
    modeIndex_.rebuild(modeList_);
    // A record kept from before may not be what the keyboard holds now.
    return allRead ? 0 : LIGHTING_READ_FAILED;
}

// Takes over bytes the keyboard already holds, so nothing is sent.
void LightingModel::takeRecordBytes(int profile, int offset, std::span<const std::uint8_t> bytes) {
    if (!validProfile(profile) || offset < 0 ||
        bytes.size() > static_cast<std::size_t>(kLightingRecordBytes - offset))
        return;
    LightingConfig& cached = records_[static_cast<std::size_t>(profile)];
    std::copy(bytes.begin(), bytes.end(), cached.bytes.begin() + offset);
    // Decodes just the fields the bytes cover, leaving other panel values alone: offset 1 with two
    // bytes refreshes brightness and speed.
    if (profile == shownProfile_)
        decodeLightingFields(cached, offset, static_cast<int>(bytes.size()), state_);
}

int LightingModel::writeLightingBytes(int offset, std::span<const std::uint8_t> bytes) {
    return writeLightingGroup({{offset, bytes}});
}

// All fields are checked in a pass of their own before the transfer begins, so a rejected one
// leaves cache and keyboard unchanged, including for the fields listed before it.
int LightingModel::writeLightingGroup(std::initializer_list<LightingBytes> fields) {
    for (const LightingBytes& field : fields) {
        if (field.offset < 0 || field.bytes.empty() ||
            field.bytes.size() > static_cast<std::size_t>(kLightingRecordBytes - field.offset))
            return LIGHTING_BAD_ARGUMENT;
    }
    LightingConfig& cached = records_[static_cast<std::size_t>(shownProfile_)];
    CommandGroup group;
    group.add(link_.beginTransfer());
    for (const LightingBytes& field : fields) {
        // The cache takes the new bytes whatever the link answers. It follows the panel, and the
        // returned status tells whether the keyboard did too.
        std::copy(field.bytes.begin(), field.bytes.end(), cached.bytes.begin() + field.offset);
        // The keyboard sees the four records as one run of bytes: the red byte (5) of profile 2 is
        // at 2 x 32 + 5 = 69.
        group.add(link_.writeParameters(field.bytes,
                                        shownProfile_ * kLightingRecordBytes + field.offset));
    }
    group.add(link_.endTransfer());
    return group.result();
}

// Returns 0 when the mode needs no write, although state_.mode has changed by then.
int LightingModel::selectMode(int listPosition) {
    if (listPosition < 0 || listPosition >= modeIndex_.size())
        return LIGHTING_BAD_ARGUMENT;
    const std::uint8_t code = modeIndex_.codeAt(listPosition);
    state_.mode = code;
    // Frames drawn for the previous mode must go before the new one is handled; the user scheme
    // case paints its own afterwards.
    clearKeyView();

    const std::uint8_t codeByte[] = {code};
    const std::uint8_t multicolourByte[] = {static_cast<std::uint8_t>(state_.multicolour ? 1 : 0)};
    switch (modeInfo(code).writes) {
    case ModeWrites::Nothing:
        return 0;
    case ModeWrites::CodeOnly:
        return writeLightingBytes(FIELD_MODE, codeByte);
    case ModeWrites::CodeAndMulticolour:
        return writeLightingGroup({{FIELD_MODE, codeByte}, {FIELD_MULTICOLOUR, multicolourByte}});
    case ModeWrites::CodeAndUserScheme: {
        const int result = writeLightingBytes(FIELD_MODE, codeByte);
        paintKeyView();
        return result;
    }
    }
    // Reached only if the catalogue gives a value that none of the cases above names.
    return 0;
}

int LightingModel::setBrightness(int position) {
    if (position < 0 || position > kMaxSliderPosition)
        return LIGHTING_BAD_ARGUMENT;
    if (position == state_.brightness)
        return 0;
    state_.brightness = position;
    const std::uint8_t value[] = {static_cast<std::uint8_t>(position)};
    return writeLightingBytes(FIELD_BRIGHTNESS, value);
}

int LightingModel::setSpeed(int position) {
    if (position < 0 || position > kMaxSliderPosition)
        return LIGHTING_BAD_ARGUMENT;
    // The slider runs against the device value: position 24 gives 0, position 20 gives 4, position
    // 0 gives 24. Position 25 stays 25.
    const int speed = position == kMaxSliderPosition ? position : kMaxSliderValue - position;
    if (speed == state_.speed)
        return 0;
    state_.speed = speed;
    const std::uint8_t value[] = {static_cast<std::uint8_t>(speed)};
    return writeLightingBytes(FIELD_SPEED, value);
}

int LightingModel::setDirection(std::uint8_t direction) {
    if (direction != kDirectionFirst && direction != kDirectionSecond)
        return LIGHTING_BAD_ARGUMENT;
    state_.direction = direction;
    const std::uint8_t value[] = {direction};
    return writeLightingBytes(FIELD_DIRECTION, value);
}

// Picking a colour also ends multicolour, so both go out in one group: a 0 to byte 4, then the
// three colour bytes from byte 5.
int LightingModel::setColour(Rgb colour) {
    state_.colour = colour;
    state_.multicolour = false;
    const std::uint8_t single[] = {0};
    const std::uint8_t rgb[] = {colour.red, colour.green, colour.blue};
    return writeLightingGroup({{FIELD_MULTICOLOUR, single}, {FIELD_RED, rgb}});
}

int LightingModel::toggleMulticolour() {
    state_.multicolour = !state_.multicolour;
    const std::uint8_t value[] = {static_cast<std::uint8_t>(state_.multicolour ? 1 : 0)};
    return writeLightingBytes(FIELD_MULTICOLOUR, value);
}

int LightingModel::setColourChoice(int choice) {
    if (choice < 0 || choice > 3)
        return LIGHTING_BAD_ARGUMENT;
    state_.colourChoice = static_cast<std::uint8_t>(choice);
    const std::uint8_t value[] = {state_.colourChoice};
    return writeLightingBytes(FIELD_COLOUR_CHOICE, value);
}

int LightingModel::setReportRate(int rate) {
    if (rate < 0 || rate > 3)
        return LIGHTING_BAD_ARGUMENT;
    state_.reportRate = rate;
    const std::uint8_t value[] = {static_cast<std::uint8_t>(rate)};
    return writeLightingBytes(FIELD_REPORT_RATE, value);
}

// The panel flag changes even when there is no settings file to keep it in. A result of 1 means
// the value was handed over for writing, not that it has reached the file.
int LightingModel::setLightingView(bool on) {
    state_.lightingView = on;
    if (paths_.userSettingsIni.isEmpty())
        return LIGHTING_FILE_FAILED;
    // A profile click turns the view off: it must not wait for the file's sync.
    settingWrites_.write(paths_.userSettingsIni, QStringLiteral("KEYCOLOR"),
                         QStringLiteral("DengCheck"),
                         on ? QStringLiteral("1") : QStringLiteral("0"));
    return kStatusOk;
}

bool LightingModel::lightingViewSetting() const {
    // A value still on its way to the file is the setting already.
    if (const std::optional<QString> waiting =
            settingWrites_.waiting(paths_.userSettingsIni, u"KEYCOLOR", u"DengCheck"))
        return *waiting == u"1";
    return settings::readProfileInt(paths_.userSettingsIni, u"KEYCOLOR", u"DengCheck", 0) == 1;
}

// Sends the whole block of one profile, the only way heldKeyColours_ gets filled.
int LightingModel::sendKeyColours(int profile) {
    if (!validProfile(profile))
        return LIGHTING_BAD_ARGUMENT;
    const std::span<const std::uint8_t> block = keyColours_.block(profile);
    // keyCount / 18 + 1 frames; never more than the 512-byte block holds.
    const int lastFrame = std::clamp(link_.keyCount() / kKeysPerColourFrame, 0,
                                     kKeyColourBlockBytes / kColourFrameBytes - 1);
    CommandGroup group;
    group.add(link_.beginTransfer());
    // With 126 or 128 keys lastFrame is 7, which makes eight frames or 432 bytes. Frame 3 carries
    // bytes 162-215 and names entry 54 as its first. The upper limit of 8 ends at byte 486, so
    // subspan() stays inside the block.
    for (int frame = 0; frame <= lastFrame; ++frame) {
        group.add(link_.writeKeyColours(
            block.subspan(static_cast<std::size_t>(frame * kColourFrameBytes), kColourFrameBytes),
            profile, frame * kKeysPerColourFrame));
    }
    group.add(link_.endTransfer());
    const int result = group.result();
    std::optional<std::vector<std::uint8_t>>& held =
        heldKeyColours_[static_cast<std::size_t>(profile)];
    // A copy is kept because keyColours_ goes on changing. After a failure some frames may have
    // arrived, so the content counts as unknown.
    if (result == kStatusOk) {
        held.emplace(block.begin(), block.end());
    } else {
        held.reset();
    }
    return result;
}

int LightingModel::sendKeyColoursIfChanged(int profile) {
    if (!validProfile(profile))
        return LIGHTING_BAD_ARGUMENT;
    const std::optional<std::vector<std::uint8_t>>& held =
        heldKeyColours_[static_cast<std::size_t>(profile)];
    const std::span<const std::uint8_t> block = keyColours_.block(profile);
    // An empty held copy means unknown and forces a send. A match answers 1 without any command.
    if (held && std::equal(held->begin(), held->end(), block.begin(), block.end()))
        return kStatusOk;
    return sendKeyColours(profile);
}

// Takes one colour for each of the 126 grid cells and sends just the frames in which something
// differs. Scheme file and base colour flags are not touched.
int LightingModel::setKeyColours(std::span<const Rgb> colours) {
    if (colours.size() != static_cast<std::size_t>(kGridCells))
        return LIGHTING_BAD_ARGUMENT;
    const int profile = shownProfile_;
    if (!validProfile(profile))
        return LIGHTING_BAD_ARGUMENT; // the locked state shows no profile's colours
    std::array<bool, kKeyColourBlockBytes / kColourFrameBytes + 1> changed{};
    for (int position = 0; position < kGridCells; ++position) {
        const Rgb colour = colours[static_cast<std::size_t>(position)];
        if (keyColours_.colour(profile, position) == colour)
            continue;
        keyColours_.setColour(profile, position, colour);
        // Position 40 marks frame 40 / 18 = 2, which is sent as bytes 108-161 with first entry 36.
        changed[static_cast<std::size_t>(position / kKeysPerColourFrame)] = true;
    }
    if (std::find(changed.begin(), changed.end(), true) == changed.end())
        return 0;
    if (state_.lightingView && state_.mode == kUserSchemeMode)
        paintKeyView(); // the key view shows per-key colours only then
    // Part of the block is sent, not the whole: what the keyboard holds is
    // no longer the block sent last.
    heldKeyColours_[static_cast<std::size_t>(profile)].reset();
    const std::span<const std::uint8_t> block = keyColours_.block(profile);
    CommandGroup group;
    group.add(link_.beginTransfer());
    for (std::size_t frame = 0; frame < changed.size(); ++frame) {
        const std::size_t start = frame * kColourFrameBytes;
        // The array has ten places, but a tenth frame would run from 486 to 540, past the 512-byte
        // block.
        if (!changed[frame] || start + kColourFrameBytes > block.size())
            continue;
        group.add(link_.writeKeyColours(block.subspan(start, kColourFrameBytes), profile,
                                        static_cast<int>(frame) * kKeysPerColourFrame));
    }
    group.add(link_.endTransfer());
    return group.result();
}

void LightingModel::rebuildSchemeList() {
    schemeNames_ = userFile(shownProfile_).slotNames();
}

// Replaces colours, flags and tool settings in memory with those of the slot the file names as
// selected. Callers that pass `send` as false decide about sending themselves.
int LightingModel::loadUserScheme(int profile, bool send) {
    if (!validProfile(profile))
        return LIGHTING_BAD_ARGUMENT;
    const UserLightingFile file = userFile(profile);
    const int slot = file.selectedSlot();
    const UserScheme scheme = file.readScheme(slot);
    state_.userSlot = slot;
    state_.tool = scheme.tools.tool;
    state_.baseColour = scheme.tools.baseColour;
    state_.paintColour = scheme.tools.paintColour;
    for (int position : schemePositions()) {
        const KeyEntry& entry = scheme.keys[static_cast<std::size_t>(position)];
        keyColours_.setColour(profile, position, entry.colour);
        baseFlags_.set(profile, position, entry.followsBase);
    }
    return send ? sendKeyColours(profile) : kStatusOk;
}

int LightingModel::paintKey(int controlId) {
    if (state_.mode != kUserSchemeMode)
        return 0;
    // Must come before the position lookup, which answers 0 for an unknown control; 0 is a grid
    // position too, so a wrong id would paint there.
    if (controlId != kFnControlId && !isGKeyControl(controlId) && !keyPositionByControl(controlId))
        return LIGHTING_BAD_ARGUMENT; // not a key of the key view: it has no colour of its own
    const int position = lightingPositionOfControl(controlId);

    KeyEntry entry;
    if (state_.tool == 1) {
        entry = {state_.baseColour, true};
    } else if (state_.tool == 0) {
        entry = {state_.paintColour, false};
    } else {
        return 0;
    }

    if (view_)
        view_->showKeyColour(controlId, entry.colour);
    const std::uint8_t rgb[] = {entry.colour.red, entry.colour.green, entry.colour.blue};
    CommandGroup group;
    group.add(link_.beginTransfer());
    group.add(link_.writeKeyColours(rgb, shownProfile_, position));
    group.add(link_.endTransfer());
    int result = group.result();
    // Memory and file take the colour even if the keyboard did not. If both link and file fail,
    // the link's status is the one returned.
    keyColours_.setColour(shownProfile_, position, entry.colour);
    baseFlags_.set(shownProfile_, position, entry.followsBase);
    heldKeyColours_[static_cast<std::size_t>(shownProfile_)].reset(); // one key sent, not the block
    if (!userFile(shownProfile_).writeKeyEntry(state_.userSlot, position, entry))
        keepFirstFailure(result, LIGHTING_FILE_FAILED);
    return result;
}

// Tool and both colours are stored together under the chosen slot. This reaches the file alone; no
// key changes colour.
int LightingModel::writeSchemeTools() {
    const SchemeTools tools{state_.tool, state_.baseColour, state_.paintColour};
    return userFile(shownProfile_).writeTools(state_.userSlot, tools) ? kStatusOk
                                                                      : LIGHTING_FILE_FAILED;
}

int LightingModel::setPaintColour(Rgb colour) {
    state_.paintColour = colour;
    return writeSchemeTools();
}

int LightingModel::setTool(int tool) {
    if (tool != 0 && tool != 1)
        return LIGHTING_BAD_ARGUMENT;
    state_.tool = tool;
    return writeSchemeTools();
}

// Recolours the keys whose flag says they follow the base colour, in view, memory and file, then
// sends the whole block. The flags themselves stay set, so these keys follow the next change as
// well.
int LightingModel::setBaseColour(Rgb colour) {
    if (colour == state_.baseColour)
        return 0;
    state_.baseColour = colour;
    int result = writeSchemeTools();

    std::vector<std::pair<int, KeyEntry>> entries;
    for (const ViewKey& key : viewKeys()) {
        if (!baseFlags_.get(shownProfile_, key.position))
            continue;
        if (view_)
            view_->showKeyColour(key.controlId, colour);
        keyColours_.setColour(shownProfile_, key.position, colour);
        // The nine G-keys share position 125: each button is shown in the new colour, but the file
        // gets one entry for them.
        if (std::none_of(entries.begin(), entries.end(),
                         [&](const auto& e) { return e.first == key.position; }))
            entries.push_back({key.position, KeyEntry{colour, true}});
    }
    if (!entries.empty() && !userFile(shownProfile_).writeKeyEntries(state_.userSlot, entries))
        keepFirstFailure(result, LIGHTING_FILE_FAILED);
    keepFirstFailure(result, sendKeyColours(shownProfile_));
    return result;
}

int LightingModel::selectUserSlot(int slot) {
    if (slot < 0 || slot >= kUserSchemeSlots)
        return LIGHTING_BAD_ARGUMENT;
    // The slot has to be written before loading, because loadUserScheme() takes its slot from the
    // file and would otherwise load the earlier one.
    int result = userFile(shownProfile_).writeSelectedSlot(slot) ? kStatusOk : LIGHTING_FILE_FAILED;
    keepFirstFailure(result, loadUserScheme(shownProfile_, true));
    // The file may not have taken the new slot; the panel still shows the chosen one.
    state_.userSlot = slot;
    paintKeyView();
    return result;
}

int LightingModel::renameUserSlot(int slot, const QString& name) {
    if (slot < 0 || slot >= kUserSchemeSlots)
        return LIGHTING_BAD_ARGUMENT;
    schemeNames_[static_cast<std::size_t>(slot)] = name;
    return userFile(shownProfile_).writeSlotName(slot, name) ? kStatusOk : LIGHTING_FILE_FAILED;
}

// Each step runs even if an earlier one failed; the first failure is what the caller gets.
int LightingModel::applyLightingDefaults() {
    int result = kStatusOk;
    const int modeOnePosition = modeIndex_.positionOf(kDefaultMode);
    if (modeOnePosition >= 0)
        keepFirstFailure(result, selectMode(modeOnePosition));

    const LightingConfig defaults = defaultLightingConfig();
    decodeLightingRecord(defaults, state_);

    // The template replaces the profile's scheme file byte for byte; a missing
    // template gives an empty file, an unreadable or too large one leaves the
    // file alone.
    const QString templatePath = userLightingFilePath(paths_.defaultLightingPrefix, 3);
    QByteArray templateBytes;
    bool copied = readUserLightingBytes(templatePath, templateBytes) != settings::IniRead::Refused;
    if (copied) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(templateBytes.constData());
        copied = platform::writeFileAtomically(
            std::filesystem::path(userFile(shownProfile_).path().toStdU16String()),
            std::span(data, static_cast<std::size_t>(templateBytes.size())));
    }
    if (!copied)
        keepFirstFailure(result, LIGHTING_FILE_FAILED);
    // Names and scheme are read back from the file, so both calls must follow the template copy.
    rebuildSchemeList();
    keepFirstFailure(result, loadUserScheme(shownProfile_, true));

    // Writes all 32 bytes, including those the panel does not decode, and thereby replaces the
    // cached record as well.
    keepFirstFailure(result, writeLightingBytes(0, defaults.bytes));
    return result;
}

// Derives the flags of all four profiles by comparing colours with the one base colour in state_.
// A key painted individually in exactly that colour therefore counts as following it.
void LightingModel::recomputeBaseColourFlags() {
    const std::vector<ViewKey> keys = viewKeys();
    for (int profile = 0; profile < kLightingProfileSlots; ++profile) {
        for (const ViewKey& key : keys) {
            baseFlags_.set(profile, key.position,
                           keyColours_.colour(profile, key.position) == state_.baseColour);
        }
    }
}

// Draws from memory, not from the keyboard, and does not check the mode; callers decide when
// per-key colours belong on the view.
void LightingModel::paintKeyView() const {
    if (!view_)
        return;
    for (const ViewKey& key : viewKeys())
        view_->showKeyColour(key.controlId, keyColours_.colour(shownProfile_, key.position));
}

void LightingModel::clearKeyView() const {
    if (view_)
        view_->clearKeyColours();
}

} // namespace qv71t::model
