// info: the keyboard's identity, sizes, active profile and lighting modes.
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/keyboard_session.h"
#include "model/lighting/mode_list.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cstdio>
#include <sstream>

namespace qv71t::cli {

namespace {

// Pads with zeros to four upper-case digits, so 0x1A becomes "001A". Eight bytes hold the four
// digits of a 16-bit id and the terminator with room to spare.
std::string hex4(unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%04X", value);
    return buffer;
}

// 3 is the keyboard's fixed mode; above it no profile is defined (backup
// refuses such a value with the same words).
std::string activeProfileNote(int active) {
    // Exactly the fixed-mode index and the values above it get different notes; a normal profile
    // gets an empty string, so the caller can append the result without a test.
    if (active == model::kFixedModeProfile)
        return " (fixed mode: settings cannot be edited)";
    if (active > model::kFixedModeProfile)
        return " (unknown profile: settings cannot be edited)";
    return {};
}

} // namespace

int runInfo(const CommandContext& context) {
    KeyboardSession session;
    int status = EXIT_OK;
    // On failure open() has already put the exit code into status, which is handed on unchanged.
    if (!session.open(context, false, status))
        return status;
    const int active = session.sync->activeProfile();
    // A negative index means the device information could not be read. This test has to come
    // before lastDeviceInfo(), because the mode list below is built from that block.
    if (active < 0) {
        return context.fail(
            "the keyboard does not answer (its device information could not be read)",
            EXIT_FAILURE_DEVICE_OR_FILE);
    }
    const auto block = session.sync->lastDeviceInfo();
    const model::ModeList modes = model::ModeList::fromDeviceInfo(block);
    device::ConnectionState& state = session.keyboard->state();

    QJsonArray modeArray;
    std::string modeText;
    for (std::uint8_t code : modes.codes) {
        // Entries with code 0 are left out of both the array and the text: codes 1, 0, 4 are shown
        // as "1 4".
        if (code == 0)
            continue;
        modeArray.append(code);
        // Appended piece by piece: `"literal" + std::string` trips GCC 12's
        // -Wrestrict false positive at -O3.
        if (!modeText.empty())
            modeText += ' ';
        modeText += std::to_string(code);
    }
    QJsonObject json;
    json["vendorId"] = session.keyboard->vendorId();
    json["productId"] = session.keyboard->productId();
    // The cast picks one QJsonValue constructor: Qt has one for qint64 but none for unsigned
    // types, which would be ambiguous.
    json["keyCount"] = static_cast<qint64>(state.keyCount.load());
    json["matrixLayerBytes"] = static_cast<qint64>(state.matrixLayerBytes.load());
    json["macroCapacity"] = static_cast<qint64>(state.macroCapacity.load());
    json["activeProfile"] = active;
    json["modes"] = modeArray;

    std::ostringstream text;
    text << "vendor id           0x" << hex4(session.keyboard->vendorId()) << '\n'
         << "product id          0x" << hex4(session.keyboard->productId()) << '\n'
         << "key count           " << state.keyCount.load() << '\n'
         << "matrix layer bytes  " << state.matrixLayerBytes.load() << '\n'
         << "macro capacity      " << state.macroCapacity.load() << " bytes\n"
         << "active profile      " << active << activeProfileNote(active) << '\n'
         << "lighting modes      " << modeText << '\n';
    // Both forms carry the same values; only the text adds the note about a profile that cannot be
    // edited.
    context.print(json, text.str());
    return EXIT_OK;
}

} // namespace qv71t::cli
