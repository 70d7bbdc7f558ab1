// Layout entries of the skin INI files: "x,y,w,h" in pixels relative to the
// owning dialog's client area; anything after the fourth number is ignored.
#pragma once

#include <QString>
#include <QStringView>

namespace qv71t::settings {

inline constexpr char kLayoutSection[] = "BUTTONINFO";
inline constexpr char kLayoutSection2[] = "BUTTONINFO2";
// Value used when a layout key is missing: a 1 x 1 control at (1, 1).
inline constexpr char kDefaultLayoutValue[] = "1,1,1,1,x";

struct LayoutEntry {
    int x = 1;
    int y = 1;
    int w = 1;
    int h = 1;
    friend bool operator==(const LayoutEntry&, const LayoutEntry&) = default;
};

// Scans "%d,%d,%d,%d": each number may have leading blanks and a sign, the
// commas follow the numbers directly. A value that does not hold four such
// numbers (or a number out of int range) is outside the format and gives the
// missing-key entry 1,1,1,1, so a damaged entry hides its button instead of
// placing it at a half-read size.
LayoutEntry parseLayoutEntry(QStringView value);

// Reads `key` of `section` from `dialogFile` with the default "1,1,1,1,x".
LayoutEntry readLayoutEntry(const QString& dialogFile, QStringView section, QStringView key);

// A button whose entry puts it at (1, 1) is disabled: a skin hides a button by
// leaving its key out.
constexpr bool isButtonDisabled(const LayoutEntry& entry) {
    return entry.x == 1 && entry.y == 1;
}

} // namespace qv71t::settings
