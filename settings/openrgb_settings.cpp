/*
 * Reads the OpenRGB values through the settings table's section and value names; the defaults come
 * from the OpenRgbSettings members, not from the table.
 */
#include "settings/openrgb_settings.h"

#include "settings/setting_names.h"
#include "settings/settings_store.h"

namespace qv71t::settings {
namespace {

QString section(SettingId id) {
    return QString::fromLatin1(settingSpec(id).section);
}
QString name(SettingId id) {
    return QString::fromLatin1(settingSpec(id).name);
}

} // namespace

OpenRgbSettings readOpenRgbSettings(const SettingsStore& store) {
    OpenRgbSettings out;
    const std::optional<QString> enabled =
        store.text(section(SettingId::OpenRgbEnabled), name(SettingId::OpenRgbEnabled));
    // Blanks around the digit are allowed: " 1 " is on, while "true" or a missing value is off.
    out.enabled = enabled && enabled->trimmed() == QLatin1String("1");
    const std::optional<std::uint32_t> port =
        store.number(section(SettingId::OpenRgbPort), name(SettingId::OpenRgbPort));
    // number() gives nothing both for a missing value and for text that is no number, so the text
    // is read again to tell them apart: "70000" and "abc" keep port 6742 and land in badPort, a
    // missing value leaves badPort empty.
    if (port && *port >= 1 && *port <= 65535) {
        out.port = static_cast<std::uint16_t>(*port);
    } else if (const std::optional<QString> text =
                   store.text(section(SettingId::OpenRgbPort), name(SettingId::OpenRgbPort))) {
        out.badPort = *text;
    }
    return out;
}

bool writeOpenRgbEnabled(SettingsStore& store, bool enabled) {

    return store.setText(section(SettingId::OpenRgbEnabled), name(SettingId::OpenRgbEnabled),
                         enabled ? QStringLiteral("1") : QStringLiteral("0"));
}

QString openRgbAddress(std::uint16_t port) {
    return QStringLiteral("127.0.0.1:%1").arg(port);
}

} // namespace qv71t::settings
