// The page pictures of the key dialog: one set per page (single key, macro,
// multimedia, keyboard function) and the macro editor's. Fifteen decoded
// pictures, some 27 MB: read when the dialog opens and dropped when it closes.
#pragma once

#include "ui/toolkit/png_button.h"

#include <QString>

namespace qv71t::ui {

class CompositePictures {
public:
    explicit CompositePictures(QString skinDir) : skinDir_(std::move(skinDir)) {}

    // Checks that every picture is there and is a picture, without keeping
    // any: the program calls it at start. False with the reason.
    bool check(QString* error = nullptr) const;
    // Reads every picture; false with the reason (and nothing kept) when one is missing.
    bool load(QString* error = nullptr);
    void release();
    bool loaded() const { return loaded_; }

    // The pictures of the page that stores `entryType`; the single-key page's for other types.
    const ButtonImages& forPage(int entryType) const;
    const ButtonImages& key() const { return key_; }
    const ButtonImages& macro() const { return macro_; }
    // The page buttons and title of the macro editor (G9).
    const ButtonImages& macroEditor() const { return macroEditor_; }

private:
    QString skinDir_;
    bool loaded_ = false;
    ButtonImages key_, macro_, macroEditor_, media_, function_;
};

} // namespace qv71t::ui
