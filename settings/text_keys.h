// Language texts looked up by name: the Qt side of the key table in
// common/text_keys.h.
#pragma once

#include "common/text_keys.h"

#include <QString>
#include <QStringList>
#include <span>

namespace qv71t::settings {

class TextTable;

// Number of keyboard functions, described by "FUNC_KEY_DESC1" onwards.
inline constexpr int kKeyboardFunctionCount = 11;
// "FUNC_KEY_DESC<n>", n from 1.
QString functionDescriptionKey(int number);

// The keys among `keys` that are missing or empty in the language file of
// `index`, as "SECTION/key".
QStringList missingTexts(const TextTable& texts, int index, std::span<const TextKeyRef> keys);

} // namespace qv71t::settings
