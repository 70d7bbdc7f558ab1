// The name of one edit of the working configuration, as the Undo and Redo
// entries of the menu show it ("A → N"): the key it changed and what the key
// does now. An edit of several keys, or of the macros only, gets a general name.
#pragma once

#include "common/text_lookup.h"
#include "model/profile_image.h"

#include <string>

namespace qv71t::ui {

// Compares the assignments without the picture mark, which is no edit of the
// keys (marking mode is for the lighting).
std::string editStepName(const model::ProfileImage& before, const model::ProfileImage& after,
                         const TextLookup& texts);

} // namespace qv71t::ui
