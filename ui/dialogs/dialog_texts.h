// The language texts in the form the model's name functions take.
#pragma once

#include "common/text_lookup.h"
#include "settings/text_table.h"

namespace qv71t::ui {

// Looks keys up in `texts` in the language in force; `texts` must outlive it.
inline TextLookup modelLookupOf(const settings::TextTable& texts) {
    return [&texts](std::string_view key) {
        return texts.text(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())))
            .toStdString();
    };
}

} // namespace qv71t::ui
