// The language text keys that the program looks up by name. Key names of the
// key code table, multimedia names and lighting mode names live with their
// tables (model/key_table, model/media_keys, model/lighting/mode_catalogue);
// every other key a window, dialog or message uses is listed here, so that one
// test can prove that each shipped language file carries all of them.
// Add a key here when code starts to look it up.
#pragma once

#include <QString>
#include <QStringList>

#include <span>
#include <string_view>

namespace qv71t::settings {

class TextTable;

enum class TextSection { Text, Light, Mode };

struct TextKeyRef {
    TextSection section;
    std::string_view key;
};

// Keys looked up by name in sections "TEXT" and "LIGHT".
std::span<const TextKeyRef> namedTextKeys();

// Number of keyboard functions, described by "FUNC_KEY_DESC1" onwards.
inline constexpr int kKeyboardFunctionCount = 11;
// "FUNC_KEY_DESC<n>", n from 1.
QString functionDescriptionKey(int number);

// The keys among `keys` that are missing or empty in the language file of
// `index`, as "SECTION/key".
QStringList missingTexts(const TextTable& texts, int index, std::span<const TextKeyRef> keys);

} // namespace qv71t::settings
