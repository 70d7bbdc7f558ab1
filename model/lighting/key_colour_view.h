// What the lighting model tells the key view (the keyboard picture): key frame
// colours. The main window implements it; without a view nothing is shown.
#pragma once

#include "model/lighting/lighting_config.h"

namespace qv71t::model {

class KeyColourView {
public:
    virtual ~KeyColourView() = default;

    // Turns every key's colour frame off.
    virtual void clearKeyColours() = 0;
    // Shows `colour` as the frame of the key button `controlId`.
    virtual void showKeyColour(int controlId, Rgb colour) = 0;
    // Turns the colour frame of one key off (the lighting preview lets keys
    // go dark one by one). Views that cannot do that show black.
    virtual void clearKeyColour(int controlId) { showKeyColour(controlId, Rgb{}); }
};

} // namespace qv71t::model
