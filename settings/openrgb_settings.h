// Whether the OpenRGB server runs and on which port: section "OpenRGB" of the
// program's settings file, values "enabled" (off by default) and "port"
// (6742 by default).
#pragma once

#include <QString>
#include <cstdint>

namespace qv71t::settings {

class SettingsStore;

struct OpenRgbSettings {
    bool enabled = false;
    std::uint16_t port = 6742;
    // A "port" value that is there but no port from 1 to 65535, as the file
    // has it (the default port is used instead); empty otherwise.
    QString badPort;
};

// A missing or damaged value reads as its default (a port outside 1-65535 too).
OpenRgbSettings readOpenRgbSettings(const SettingsStore& store);
bool writeOpenRgbEnabled(SettingsStore& store, bool enabled);

// "127.0.0.1:6742", the address clients connect to.
QString openRgbAddress(std::uint16_t port);

} // namespace qv71t::settings
