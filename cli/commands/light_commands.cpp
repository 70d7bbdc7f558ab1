// light get / light set: the lighting record of one profile, read and changed
// through the lighting model, one field change at a time as the panel does.
#include "cli/commands.h"
#include "cli/device_status.h"
#include "cli/exit_codes.h"
#include "cli/json_output.h"
#include "cli/open_keyboard.h"
#include "cli/status_recording_link.h"
#include "device/device_info.h"
#include "model/lighting/protocol_link.h"

#include <QJsonObject>
#include <sstream>

namespace qv71t::cli {

namespace {

constexpr int kFixedModeProfile = 3;

// Only the two known direction bytes get words; another value is shown as its decimal number, so 7
// prints as "7" and is not hidden.
std::string directionWord(std::uint8_t direction) {
    return direction == model::kDirectionFirst    ? "0xFF (left/up/out)"
           : direction == model::kDirectionSecond ? "0x00 (right/down/in)"
                                                  : std::to_string(direction);
}

// Writes one lighting state in both output forms. The JSON keeps the direction as its raw number,
// while the text explains it in words. In the text, int{} makes sure that a byte-sized field is
// streamed as a number and not as a character.
void printLighting(const CommandContext& context, int profile, const model::LightingPanelState& s) {
    QJsonObject json;
    json["profile"] = profile;
    json["mode"] = s.mode;
    json["brightness"] = s.brightness;
    json["speed"] = s.speed;
    json["direction"] = s.direction;
    json["multicolour"] = s.multicolour;
    json["colour"] = colourHex(s.colour.red, s.colour.green, s.colour.blue);
    json["reportRate"] = s.reportRate;
    json["colourChoice"] = s.colourChoice;

    std::ostringstream text;
    text << "profile       " << profile << '\n'
         << "mode          " << int{s.mode} << '\n'
         << "brightness    " << s.brightness << '\n'
         << "speed         " << s.speed << '\n'
         << "direction     " << directionWord(s.direction) << '\n'
         << "multicolour   " << (s.multicolour ? "on" : "off") << '\n'
         << "colour        " << colourHex(s.colour.red, s.colour.green, s.colour.blue).toStdString()
         << '\n'
         << "report rate   " << s.reportRate << '\n'
         << "colour choice " << int{s.colourChoice} << '\n';
    context.print(json, text.str());
}

// The profile to show: --profile, else the keyboard's active profile (3 in its fixed mode).
bool chooseProfile(const CommandContext& context, OpenKeyboard& keyboard, int& profile,
                   int& status) {
    // A named profile needs no exchange with the keyboard, and status is left as the caller set
    // it.
    if (context.invocation.profile) {
        profile = *context.invocation.profile;
        return true;
    }
    device::DeviceInfo info;
    // status receives a protocol status here, not an exit code. The callers must pass it through
    // describeStatus() and return an exit code of their own.
    status = keyboard.protocol().readDeviceInfo(info.bytes);
    if (status != device::STATUS_OK)
        return false;
    // Indexes above the fixed mode are folded into it: 1 stays 1, while 5 becomes 3. Callers can
    // therefore treat 3 as the single value for "no editable profile".
    profile = std::min<int>(info.activeProfile(), kFixedModeProfile);
    return true;
}

// Chains the three layers of a lighting command: the model talks through the recording link, which
// passes the traffic to the protocol link. The recording link sits between them so that a command
// can ask for the first failed exchange after a model call.
struct LightingSession {
    model::CommandProtocolLink protocolLink;
    StatusRecordingLink link;
    model::LightingModel lighting;

    // Members are initialised in the order of their declaration, whatever this list says. Each one
    // is built from the one before it, so the declarations must not be reordered.
    LightingSession(OpenKeyboard& keyboard, const model::LightingPaths& paths)
        : protocolLink(keyboard.protocol()), link(protocolLink), lighting(link, paths) {}
};

} // namespace

int runLightGet(const CommandContext& context) {
    std::string why;
    auto keyboard = context.openKeyboard(why);
    if (!keyboard)
        return context.fail(why, EXIT_FAILURE_DEVICE_OR_FILE);
    int profile = 0;
    int status = device::STATUS_OK;
    if (!chooseProfile(context, *keyboard, profile, status)) {
        return context.fail("cannot read the active profile: " + describeStatus(status),
                            EXIT_FAILURE_DEVICE_OR_FILE);
    }
    LightingSession session(*keyboard, context.lightingPaths());
    // The profile has to be set before readLighting(), which takes no profile argument of its own.
    session.lighting.setShownProfile(profile);
    // Two signs of failure are checked: the model's own result and the first failure recorded by
    // the link. The second catches an exchange that failed although the model returned a
    // non-negative result, so incomplete values are not printed as the keyboard's settings.
    if (session.lighting.readLighting() < 0 || session.link.firstFailure() != device::STATUS_OK) {
        return context.fail("cannot read the lighting: " +
                                describeStatus(session.link.firstFailure()),
                            EXIT_FAILURE_DEVICE_OR_FILE);
    }
    printLighting(context, profile, session.lighting.state());
    return EXIT_OK;
}

int runLightSet(const CommandContext& context) {
    const LightChanges& changes = context.invocation.light;
    std::string why;
    auto keyboard = context.openKeyboard(why);
    if (!keyboard)
        return context.fail(why, EXIT_FAILURE_DEVICE_OR_FILE);
    int profile = 0;
    int status = device::STATUS_OK;
    if (!chooseProfile(context, *keyboard, profile, status)) {
        return context.fail("cannot read the active profile: " + describeStatus(status),
                            EXIT_FAILURE_DEVICE_OR_FILE);
    }
    // Showing the fixed mode's lighting is allowed in runLightGet(), but changing it is not. The
    // active profile has been limited to 3 by chooseProfile(), so this refuses every index from 3
    // upwards.
    if (profile >= kFixedModeProfile) {
        return context.fail("the keyboard is in its fixed mode, in which its lighting cannot be "
                            "changed; name a profile with --profile",
                            EXIT_FAILURE_DEVICE_OR_FILE);
    }
    LightingSession session(*keyboard, context.lightingPaths());
    model::LightingModel& lighting = session.lighting;
    lighting.setShownProfile(profile);
    // The current record is read first because the checks below need the mode index and the later
    // steps start from the model's state.
    if (lighting.readLighting() < 0 || session.link.firstFailure() != device::STATUS_OK) {
        return context.fail("cannot read the lighting: " +
                                describeStatus(session.link.firstFailure()),
                            EXIT_FAILURE_DEVICE_OR_FILE);
    }

    // Everything is checked before the first write, so a refused value sends nothing.
    int modePosition = -1;
    if (changes.mode) {
        // The user gives a mode code, but selectMode() wants a position in the mode index. The
        // position found here is kept for the first write below; a negative one means that the
        // keyboard does not list the code.
        modePosition = lighting.modeIndex().positionOf(static_cast<std::uint8_t>(*changes.mode));
        if (modePosition < 0) {
            std::string supported;
            // The refusal names the codes that would have worked, separated by spaces, such as "1
            // 2 5".
            for (const model::ModeIndexEntry& entry : lighting.modeIndex().entries()) {
                // Piece by piece: `"literal" + std::string` trips GCC 12's -Wrestrict at -O3.
                if (!supported.empty())
                    supported += ' ';
                supported += std::to_string(entry.code);
            }
            return context.fail("mode " + std::to_string(*changes.mode) +
                                    " is not supported by this keyboard (supported: " + supported +
                                    ")",
                                EXIT_FAILURE_DEVICE_OR_FILE);
        }
    }

    // Field changes in a fixed order, each as its own begin/end group.
    const auto check = [&](const char* field, int result) {
        // A negative result is a failed change. The error is reported here with the field's name,
        // so the caller only has to return the exit code; fail()'s own return value is not needed.
        if (result < 0) {
            context.fail(std::string("cannot change the ") + field + ": " + describeStatus(result),
                         EXIT_FAILURE_DEVICE_OR_FILE);
            return false;
        }
        return true;
    };
    // The && skips the model call for an option that was not given, so an absent field is never
    // written. This holds for the steps below too. The first failure ends the command, and changes
    // made before it are not undone.
    if (changes.mode && !check("mode", lighting.selectMode(modePosition)))
        return EXIT_FAILURE_DEVICE_OR_FILE;
    if (changes.brightness && !check("brightness", lighting.setBrightness(*changes.brightness))) {
        return EXIT_FAILURE_DEVICE_OR_FILE;
    }
    // The panel's slider shows 24 - speed.
    if (changes.speed &&
        !check("speed", lighting.setSpeed(model::kMaxSliderValue - *changes.speed))) {
        return EXIT_FAILURE_DEVICE_OR_FILE;
    }
    if (changes.direction && !check("direction", lighting.setDirection(*changes.direction))) {
        return EXIT_FAILURE_DEVICE_OR_FILE;
    }
    if (changes.colour &&
        !check("colour", lighting.setColour(
                             {changes.colour->red, changes.colour->green, changes.colour->blue}))) {
        return EXIT_FAILURE_DEVICE_OR_FILE;
    }
    // The model offers only a toggle, so it is called just when the wanted value differs from the
    // present one. Without the comparison, asking for "on" while the flag is on would switch it
    // off.
    if (changes.multicolour && *changes.multicolour != lighting.state().multicolour &&
        !check("multicolour flag", lighting.toggleMulticolour())) {
        return EXIT_FAILURE_DEVICE_OR_FILE;
    }
    if (changes.colourChoice &&
        !check("colour choice", lighting.setColourChoice(*changes.colourChoice))) {
        return EXIT_FAILURE_DEVICE_OR_FILE;
    }
    if (changes.reportRate && !check("report rate", lighting.setReportRate(*changes.reportRate))) {
        return EXIT_FAILURE_DEVICE_OR_FILE;
    }
    // Shows the model's state after the changes, including the fields that were not touched; no
    // further read is made here.
    printLighting(context, profile, lighting.state());
    return EXIT_OK;
}

} // namespace qv71t::cli
