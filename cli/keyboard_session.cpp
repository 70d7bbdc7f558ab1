#include "cli/keyboard_session.h"

#include "cli/exit_codes.h"
#include "model/profile_file.h"

namespace qv71t::cli {

bool KeyboardSession::open(const CommandContext& context, bool needsKeyIdentities, int& status) {
    std::string why;
    keyboard = context.openKeyboard(why);
    if (!keyboard) {
        status = context.fail(why, EXIT_FAILURE_DEVICE_OR_FILE);
        return false;
    }
    sync = std::make_unique<model::ProfileSync>(keyboard->protocol(), keyboard->prompt(),
                                                context.texts, view, context.dataFolder());
    // Reading back what was written costs a read of each layer: only on request.
    sync->setVerifyAfterWrite(context.invocation.verify);
    // The read at connection may have failed; the sync tries once more.
    if (needsKeyIdentities && !sync->ensureDefaultMatrix()) {
        status =
            context.fail("the keyboard does not answer (its default key matrix could not be read)",
                         EXIT_FAILURE_DEVICE_OR_FILE);
        return false;
    }
    return true;
}

std::optional<model::ProfileImage> KeyboardSession::readConfiguration(std::string& why) {
    return sync->readKeyboardConfiguration(&why);
}

std::string KeyboardSession::message(const std::string& textKey) const {
    const UserMessage* found = keyboard ? keyboard->prompt().find(textKey) : nullptr;
    return found ? found->text : std::string();
}

} // namespace qv71t::cli
