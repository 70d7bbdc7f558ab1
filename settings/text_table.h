// Language texts: every visible text is looked up by key, at the moment it is
// needed, in the language file of the chosen language beside the program.
#pragma once

#include "common/text_lookup.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <shared_mutex>
#include <string_view>
#include <variant>

namespace qv71t::settings {

class SettingsStore;

inline constexpr char kTextSection[] = "TEXT";
inline constexpr char kLightSection[] = "LIGHT";
inline constexpr char kModeSection[] = "MODE";

inline constexpr std::uint32_t kLanguageEnglish = 1033;           // 0x0409
inline constexpr std::uint32_t kLanguageChineseSimplified = 2052; // 0x0804
inline constexpr int kLanguageCount = 2;

// Language id of a language index (index 0 = English, 1 = Simplified
// Chinese; any other index counts as 0).
std::uint32_t languageIdOfIndex(int index);
// Index of a language id, 0 when the id has no language file.
int languageIndexOfId(std::uint32_t id);
// "Lang0409.ini" style name of the language file of `index`.
QString languageFileName(int index);
// The language a first run picks from the system language: Simplified
// Chinese stays, every other language (English variants included) is English.
std::uint32_t firstRunLanguageId(std::uint32_t systemLanguageId);
// Windows-style language id of the user's locale (LANG / LC_* on Linux).
std::uint32_t systemDefaultLanguageId();

class TextTable {
public:
    // `programDir`: folder of the language files. `appKey`: where the choice
    // is kept; may be null (closed key): the choice is then made on each
    // call. `systemLanguageId` gives the system's default language id.
    TextTable(QString programDir, SettingsStore* appKey,
              std::function<std::uint32_t()> systemLanguageId = systemDefaultLanguageId);

    // Reads "dwLanguageId"; on the first run chooses from the system language
    // and stores the choice. A stored id stays even when it has no file.
    [[nodiscard]] std::uint32_t languageId() const;
    [[nodiscard]] int languageIndex() const;

    // Text of `key` in section "TEXT", "LIGHT" or "MODE" of the language file
    // of `index`: "#Error" when the file or key is missing, empty for an empty
    // value, at most 259 characters.
    [[nodiscard]] QString text(QStringView key, int index) const;
    [[nodiscard]] QString lightText(QStringView key, int index) const;
    [[nodiscard]] QString modeText(QStringView key, int index) const;
    // The same in the language in force.
    [[nodiscard]] QString text(QStringView key) const { return text(key, languageIndex()); }
    [[nodiscard]] QString lightText(QStringView key) const {
        return lightText(key, languageIndex());
    }
    [[nodiscard]] QString modeText(QStringView key) const { return modeText(key, languageIndex()); }
    // The same by a key constant of common/text_keys.h.
    [[nodiscard]] QString text(std::string_view key) const { return text(latin1Key(key)); }
    [[nodiscard]] QString lightText(std::string_view key) const {
        return lightText(latin1Key(key));
    }

    // The texts as the name functions below the settings take them: in the
    // language in force at each call, or in language `index`. The table must
    // outlive the function.
    [[nodiscard]] TextLookup asLookup() const {
        return [this](std::string_view key) { return text(key).toStdString(); };
    }
    [[nodiscard]] TextLookup asLookup(int index) const {
        return [this, index](std::string_view key) {
            return text(latin1Key(key), index).toStdString();
        };
    }

    // Key names as the keyboard layout in use prints them ("IDS_KEYBOARD_Z"
    // -> "Y" under German legends): they stand in for the language files'
    // names of those keys in section "TEXT", in every language. The
    // command-line tool never sets any, so its key names stay the same.
    void setKeyNames(std::map<QString, QString> names);

    [[nodiscard]] QString languageFilePath(int index) const;
    [[nodiscard]] const QString& programDir() const { return programDir_; }

private:
    static QString latin1Key(std::string_view key) {
        return QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
    }
    [[nodiscard]] QString lookup(QStringView section, QStringView key, int index) const;

    QString programDir_;
    SettingsStore* appKey_;
    std::function<std::uint32_t()> systemLanguageId_;
    // Read from any thread that names keys; set on the user-interface thread.
    mutable std::shared_mutex keyNamesLock_;
    std::map<QString, QString> keyNames_;
};

// The language-text formatter of common/text_format.h for Qt strings: the
// same rules, with QString texts.
using FormatArg = std::variant<std::int64_t, QString>;
QString formatText(QStringView format, std::initializer_list<FormatArg> args);

} // namespace qv71t::settings
