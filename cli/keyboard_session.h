// The opened keyboard plus the profile operations of the configurator over it,
// for the commands that read or write the key configuration.
#pragma once

#include "cli/command_context.h"
#include "cli/open_keyboard.h"
#include "model/profile_image.h"
#include "model/profile_sync.h"

#include <memory>
#include <optional>
#include <string>

namespace qv71t::cli {

struct KeyboardSession {
    std::unique_ptr<OpenKeyboard> keyboard;
    model::ProfileView view; // no window: every notification is dropped
    std::unique_ptr<model::ProfileSync> sync;

    // Opens the keyboard; on failure prints the error line and sets `status`.
    // `needsKeyIdentities`: the command decodes or encodes key matrix layers,
    // which needs the default key matrix read at connection.
    bool open(const CommandContext& context, bool needsKeyIdentities, int& status);

    // The keyboard's key configuration as a backup file holds it (three layers,
    // the macros, no strings).
    std::optional<model::ProfileImage> readConfiguration(std::string& why);

    // The text of the first core message with `textKey`, or empty.
    std::string message(const std::string& textKey) const;
};

} // namespace qv71t::cli
