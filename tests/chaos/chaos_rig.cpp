/*
 * Wires the model layer to an in-process simulated keyboard below one folder and offers two ways
 * to look at it: through the link, where faults can strike, and straight into the keyboard's
 * memory. The monitor's events only set flags in `events`; reconnect() turns them into work once
 * the monitor calls are over, and resyncAsWindow() does the re-reading. The constructor makes the
 * first connection itself, so a finished rig has a loaded configuration and a list of slots to
 * edit.
 */
#include "tests/chaos/chaos_rig.h"

#include "model/macro_bank.h"
#include "model/macro_transfer.h"
#include "sim/in_process_backend.h"
#include "tests/support/sim_memory.h"

#include <algorithm>
#include <stdexcept>

namespace qv71t::chaos {
namespace {

// Keep "Macro" equal to the word keyboardImage() hands to decodeMacroBank, since images decoded
// there are compared with what the program decoded.
std::string rigTexts(std::string_view key) {
    return key == "MACRO_NEW_PREFIX" ? "Macro" : std::string(key);
}

QString qtPath(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

model::LightingPaths lightingPaths(const std::filesystem::path& dataFolder) {
    return {qtPath(dataFolder / "User"), qtPath(dataFolder / "Default"),
            qtPath(dataFolder / "wskb.ini")};
}

} // namespace

device::ProtocolTiming chaosTiming() {
    return {.readTimeoutMs = 40, .lateReplyGraceMs = 40, .endTransferPauseMs = 1};
}

// Members are built in the order the header declares them: keyboard, prompt and events must stay
// before link, and view before sync, because the later ones are handed the earlier ones.
ChaosRig::ChaosRig(const std::filesystem::path& rootFolder)
    : root(rootFolder), dataFolder(rootFolder / "data" / "QV71T RurarIZE Keyboard"),
      backupFolder(rootFolder / "backups"), keyboard(sim::SimOptions{}),
      link(std::make_unique<sim::InProcessBackend>(keyboard), events, prompt, rigTexts),
      sync(link.protocol(), prompt, rigTexts, view, dataFolder), lightingLink(link.protocol()),
      lighting(lightingLink, lightingPaths(dataFolder)) {
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(backupFolder);
    // Set before the first exchange, so that connecting already runs with the short waits.
    link.protocol().setTiming(chaosTiming());
    if (!reconnect(true).read)
        throw std::runtime_error("the simulated keyboard was not read at the first connection");
    const std::vector<std::uint8_t> matrix = defaultMatrix();
    for (std::size_t position = 0; position < link.state().keyCount; ++position) {
        const unsigned slot =
            model::keyIdToRow(model::keyIdOfDefaultEntry(model::matrixEntryAt(matrix, position)));
        // Slot 0 and slots beyond the table are left out, and a slot reached from two positions is
        // listed once, so each listed slot is equally likely to be drawn.
        if (slot != 0 && slot < model::kAssignmentSlots &&
            std::find(editableSlots_.begin(), editableSlots_.end(), slot) == editableSlots_.end())
            editableSlots_.push_back(slot);
    }
}

ChaosRig::~ChaosRig() {
    // The error_code overload keeps a folder that cannot be removed from throwing out of the
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

ReconnectResult ChaosRig::reconnect(bool replaceEdits) {
    ReconnectResult result;
    device::ConnectionMonitor& monitor = link.monitor();
    monitor.checkPresence();
    // Runs after the presence check, so a keyboard found missing there is searched for in the same
    // call.
    if (link.state().deviceConnected.load() == 0)
        monitor.scan();
    // Forgetting comes before the re-read; the other way round it would drop the active profile
    // the re-read had just fetched.
    if (events.forgetRequested) {
        events.forgetRequested = false;
        sync.forgetActiveProfile();
    }
    if (events.syncRequested) {
        // Cleared before the work, so a request raised during the re-read survives for the next
        // call.
        events.syncRequested = false;
        result.resynced = true;
        result.read = resyncAsWindow(replaceEdits);
    }
    // Taken last, because the re-read itself can lose the connection.
    result.connected = link.state().deviceConnected.load() != 0;
    return result;
}

bool ChaosRig::resyncAsWindow(bool replaceEdits) {
    // Unapplied edits stay unless the user lets the keyboard's copy replace them.
    const bool replace = !(view.applyEnabled && sync.configurationLoaded()) || replaceEdits;
    sync.forgetActiveProfile();
    bool read = false;
    if (replace) {
        sync.syncFromKeyboard();
        read = sync.configurationLoaded();
    }
    const int active = sync.activeProfile();
    // Any value outside 0 to kProfileCount - 1 becomes -1, and the lighting model then keeps the
    // profile it showed before.
    shownProfile = active >= 0 && active < model::kProfileCount ? active : -1;
    if (shownProfile >= 0)
        lighting.setShownProfile(shownProfile);
    lighting.readLighting();
    return read;
}

std::vector<std::uint8_t> ChaosRig::defaultMatrix() const {
    return keyboard.defaultMatrix();
}

model::MatrixGeometry ChaosRig::geometry() const {
    return test_support::geometryOf(keyboard);
}

model::ProfileImage ChaosRig::keyboardImage() const {
    model::ProfileImage image = model::emptyProfileImage();
    const std::vector<std::uint8_t> matrix = defaultMatrix();
    for (int layer = 0; layer < model::kProfileCount; ++layer)
        image.tables[static_cast<std::size_t>(layer)] = model::decodeMatrixLayer(
            keyboard.keyMatrixLayer(layer), matrix, static_cast<std::size_t>(keyboard.keyCount()));
    image.tables[model::kFixedModeProfile].fill(model::KeyAssignment{});
    std::vector<std::uint8_t> macros = keyboard.macroMemory();
    // The declared size is capped at the memory's size, so the resize can only shorten: 300 bytes
    // declared in 4096 leave 300 to decode. Nothing declared means no macros.
    const std::size_t declared = std::min(model::macroBankDeclaredSize(macros), macros.size());
    if (declared > 0) {
        macros.resize(declared);
        image.macros = model::decodeMacroBank(macros, u"Macro").macros;
    }
    return image;
}

std::vector<std::uint8_t> ChaosRig::layerFor(const model::AssignmentTable& table,
                                             const model::MacroSet& macros) const {
    return test_support::layerFor(keyboard, table, macros);
}

std::optional<std::vector<std::uint8_t>>
ChaosRig::macroImageFor(const model::MacroSet& macros) const {
    const std::size_t capacity = keyboard.memorySize(sim::MemoryArea::MacroMemory);
    std::optional<model::MacroBankWrite> write = model::macroBankForCapacity(macros, capacity);
    // A set too big for the keyboard's macro memory has no image, which callers must treat as
    // "cannot be applied".
    if (!write)
        return std::nullopt;
    return std::move(write->image);
}

bool ChaosRig::keyboardHoldsMacroImage(const std::vector<std::uint8_t>& image) const {
    const std::vector<std::uint8_t> memory = keyboard.macroMemory();
    // The size test comes first because std::equal reads image.size() bytes of memory. Bytes after
    // the image are ignored.
    return memory.size() >= image.size() && std::equal(image.begin(), image.end(), memory.begin());
}

std::vector<std::filesystem::path> ChaosRig::temporaryFiles() const {
    std::vector<std::filesystem::path> found;
    for (const std::filesystem::path& folder : {dataFolder, backupFolder}) {
        std::error_code ec;
        // With the error_code, a folder that does not exist yet counts as empty. Subfolders are
        // not searched.
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.path().filename().string().starts_with("."))
                found.push_back(entry.path());
    }
    return found;
}

} // namespace qv71t::chaos
