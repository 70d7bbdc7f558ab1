// Small helpers for the JSON results of qv71tctl.
#pragma once

#include <QJsonObject>
#include <cstdint>
#include <string>

namespace qv71t::cli {

// One JSON document, ended by a newline.
std::string jsonText(const QJsonObject& object);

// "RRGGBB" in upper-case hexadecimal.
QString colourHex(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

} // namespace qv71t::cli
