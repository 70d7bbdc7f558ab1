// The per-user lighting files (".userd"): INI files, one per profile, each with
// ten named per-key colour schemes (slots 0-9).
//
//   [PRESENTMODE] mode=<selected slot>
//   [MODENAME]    0..9=<slot name>
//   [Mode<slot>]  <key position>=r,g,b,follows-base-colour
//                 tool=0|1  jcolor=r,g,b (base colour)  color=r,g,b (painting colour)
//
// Missing files, sections and keys read as the defaults below. Every read opens
// the file afresh; every write replaces the file as a whole.
#pragma once

#include "model/lighting/key_positions.h"
#include "model/lighting/lighting_config.h"
#include "settings/ini_document.h"
#include "settings/ini_file.h"

#include <QString>
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace qv71t::model {

inline constexpr int kUserSchemeSlots = 10;
// The largest file the writes below make is about 33 KB (ten full schemes and
// ten names of 259 characters); a larger file is not one of ours. It is
// neither read (it reads as missing) nor changed (writes fail).
inline constexpr qint64 kMaxUserLightingFileBytes = 256 * 1024;

struct KeyEntry {
    Rgb colour{255, 0, 0};
    bool followsBase = true;

    friend bool operator==(const KeyEntry&, const KeyEntry&) = default;
};

struct SchemeTools {
    int tool = 0; // 0 paint with the painting colour, 1 paint with the base colour
    Rgb baseColour;
    Rgb paintColour;

    friend bool operator==(const SchemeTools&, const SchemeTools&) = default;
};

// One slot's scheme: tools plus an entry per grid position (only the positions of
// the key position table and Fn are read from the file; the others keep the default).
struct UserScheme {
    SchemeTools tools;
    std::array<KeyEntry, kGridCells> keys{};
};

// "r,g,b,flag": four decimal numbers; colour parts are clamped to 0-255, any
// non-zero flag means 1. Anything else is not an entry.
std::optional<KeyEntry> parseKeyEntry(std::string_view text);
std::string formatKeyEntry(const KeyEntry& entry);
// "r,g,b".
std::optional<Rgb> parseRgb(std::string_view text);
std::string formatRgb(Rgb colour);

// A lighting file's bytes within kMaxUserLightingFileBytes (see
// settings::readIniBytes); a Refused `error` names the bound.
settings::IniRead readUserLightingBytes(const QString& path, QByteArray& bytes,
                                        QString* error = nullptr);

// prefix + profile + ".userd" (the "%s%d%s" form).
QString userLightingFilePath(const QString& prefix, int profile);

class UserLightingFile {
public:
    explicit UserLightingFile(QString path) : path_(std::move(path)) {}
    const QString& path() const { return path_; }

    // "PRESENTMODE"/"mode"; a value outside 0-9 reads as slot 0.
    int selectedSlot() const;
    // "MODENAME"/"0".."9", default "0".
    std::array<QString, kUserSchemeSlots> slotNames() const;
    // Everything of one slot, from one reading of the file.
    UserScheme readScheme(int slot) const;

    // Writes return false when the file could not be written; the file is then
    // left as it was.
    bool writeSelectedSlot(int slot) const;
    bool writeSlotName(int slot, const QString& name) const;
    // "tool", "jcolor" and "color" of the slot, in one file write.
    bool writeTools(int slot, const SchemeTools& tools) const;
    bool writeKeyEntry(int slot, int position, const KeyEntry& entry) const;
    // Several key entries of a slot in one file write.
    bool writeKeyEntries(int slot, std::span<const std::pair<int, KeyEntry>> entries) const;

private:
    QString path_;
};

QString schemeSectionName(int slot); // "Mode%d"

// The decoding behind UserLightingFile's reads, over a parsed file.
UserScheme schemeFromDocument(const settings::IniDocument& document, int slot);
std::array<QString, kUserSchemeSlots> slotNamesFromDocument(const settings::IniDocument& document);

} // namespace qv71t::model
