// Whether the OpenRGB server runs and on which port: section "OpenRGB" of the
// program's settings file, values "enabled" (off by default) and "port"
// (6742 by default).
#pragma once

#include <QString>
#include <cstdint>

namespace qv71t::settings {
class SettingsStore;
}

namespace qv71t::openrgb {

struct ServerSettings {
    bool enabled = false;
    std::uint16_t port = 6742;
};

// A missing or damaged value reads as its default (a port outside 1-65535 too).
ServerSettings readServerSettings(const settings::SettingsStore& store);
bool writeServerEnabled(settings::SettingsStore& store, bool enabled);

// "127.0.0.1:6742", the address clients connect to.
QString serverAddress(std::uint16_t port);

} // namespace qv71t::openrgb
