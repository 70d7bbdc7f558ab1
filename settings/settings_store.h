// The program's registry key (`appKey`) and the framework's per-user profile
// store, both on QSettings in the native format (files under the XDG config
// home on Linux). Every setting the program keeps there is named, with its
// default, in settings/setting_names.h.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class QSettings;

namespace qv71t::settings {

inline constexpr char kProductName[] = "QV71T RurarIZE Keyboard";
inline constexpr char kCompanyKey[] = "Vantor_Orvel";

// One store of named values, grouped in sections (an empty section is the
// store's top level). Reads go to the store each time; writes are flushed at
// once. Safe to use from several threads.
class SettingsStore {
public:
    // A closed store: reads give nothing, writes fail.
    SettingsStore();
    explicit SettingsStore(std::unique_ptr<QSettings> settings);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // `appKey`: the program's own key, "Software\QV71T RurarIZE Keyboard".
    static std::unique_ptr<SettingsStore> openAppKey();
    // The framework's store: company "Vantor_Orvel", application
    // "QV71T RurarIZE Keyboard".
    static std::unique_ptr<SettingsStore> openProfileStore();
    // A store kept in the given INI-format file (tests, other roots).
    static std::unique_ptr<SettingsStore> openFile(const QString& path);

    [[nodiscard]] bool isOpen() const;
    // Where the store keeps its values.
    [[nodiscard]] QString location() const;

    // The value as text, or nothing when missing (or not a plain value).
    [[nodiscard]] std::optional<QString> text(QStringView section, QStringView name) const;
    // The value as a 32-bit number: decimal digits that fit 32 bits. The file
    // form keeps every value as text, so a value that does not read as such a
    // number counts as "not a 32-bit number".
    [[nodiscard]] std::optional<std::uint32_t> number(QStringView section, QStringView name) const;

    bool setText(QStringView section, QStringView name, const QString& value);
    bool setNumber(QStringView section, QStringView name, std::uint32_t value);

    // Names of the values in `section` (not of its subsections), in the
    // store's order.
    [[nodiscard]] std::vector<QString> valueNames(QStringView section) const;
    // Drops everything in `section` and writes `values` in its place, with one
    // flush: a reader never sees the section half replaced.
    bool replaceSection(QStringView section,
                        const std::vector<std::pair<QString, QString>>& values);

private:
    [[nodiscard]] QString fullName(QStringView section, QStringView name) const;
    bool flushLocked();

    mutable std::mutex mutex_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace qv71t::settings
