/*
 * Turns the program's command line into ProgramOptions and holds its help text.
 * parseProgramOptions walks the words once from left to right, takes a value from the following
 * word where an option needs one, and stops at the first error. Numbers go through parseNumber
 * with a limit chosen per option, while fault specs and mode lists have parsers of their own that
 * explain a failure through an error string. A result carries either the options or a message.
 */
#include "sim/sim_options.h"

#include <charconv>

namespace qv71t::sim {
namespace {

// Keeps empty parts: "8:" gives "8" and "", and an empty text gives one empty part, so the result
// has at least one element. The parts are views into the text and must not outlive it.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        // At the last part there is no separator, and npos as the count means the rest of the
        // text.
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

} // namespace

// Accepts decimal, or hexadecimal after 0x or 0X; a leading zero does not mean octal, so "010" is
// ten. Signs and spaces are refused, since from_chars takes neither for an unsigned value.
std::optional<unsigned long> parseNumber(std::string_view text, unsigned long max) {
    int base = 10;
    // The prefix is removed because from_chars does not accept it, even in base 16. A bare "0x" is
    // too short to match, is read as decimal, stops at the x and is refused below.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty()) {
        return std::nullopt;
    }
    unsigned long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Three separate refusals: no digits or a number too large for the type, text left over as in
    // "12ms", and a value above the caller's limit.
    if (ec != std::errc{} || end != text.data() + text.size() || value > max) {
        return std::nullopt;
    }
    return value;
}

// Reads "8:2:0xFE" with action Status as command 8, frame 2, status 254. The first two parts mean
// the same for every action; the third is read according to the action. On failure the error text
// quotes the part at fault.
std::optional<SimFault> parseFault(std::string_view spec, SimFault::Action action,
                                   std::string& error) {
    const std::vector<std::string_view> parts = split(spec, ':');
    if (parts.size() != 3) {
        error = "expected CMD:NTH:VALUE, got \"" + std::string(spec) + "\"";
        return std::nullopt;
    }
    SimFault fault;
    fault.action = action;
    if (parts[0] == "any") {
        // Lies outside the 0 to 255 that a parsed command can have, so it cannot clash with a real
        // one.
        fault.command = -1;
    } else if (const auto command = parseNumber(parts[0], 0xFF)) {
        fault.command = static_cast<int>(*command);
    } else {
        error = "bad command \"" + std::string(parts[0]) + "\" (0-255, 0x.. or any)";
        return std::nullopt;
    }
    // The upper limit keeps the value well inside an int for the cast below. Zero is refused
    // because frames are counted from 1.
    const auto nth = parseNumber(parts[1], 1000000);
    if (!nth || *nth == 0) {
        error = "bad frame number \"" + std::string(parts[1]) + "\" (1 or more)";
        return std::nullopt;
    }
    fault.nth = static_cast<int>(*nth);
    // Each case fills just the field its action needs and leaves the others at their defaults.
    switch (action) {
    case SimFault::Action::Status: {
        const auto status = parseNumber(parts[2], 0xFF);
        if (!status) {
            error = "bad status \"" + std::string(parts[2]) + "\" (0-255, e.g. 0xFF or 0xFE)";
            return std::nullopt;
        }
        fault.status = static_cast<std::uint8_t>(*status);
        break;
    }
    case SimFault::Action::Delay: {
        const auto ms = parseNumber(parts[2], 600000);
        if (!ms) {
            error = "bad delay \"" + std::string(parts[2]) + "\" (milliseconds, up to 600000)";
            return std::nullopt;
        }
        fault.delay = std::chrono::milliseconds(*ms);
        break;
    }
    case SimFault::Action::Short: {
        // The limit is one below a full report, as a reply of full length would not be short. Zero
        // is allowed.
        const auto bytes = parseNumber(parts[2], kReportBytes - 1);
        if (!bytes) {
            error = "bad length \"" + std::string(parts[2]) + "\" (0-63 bytes of the reply)";
            return std::nullopt;
        }
        fault.replyBytes = *bytes;
        break;
    }
    case SimFault::Action::Silent:
    case SimFault::Action::Unplug:
    case SimFault::Action::Garble: {
        // Unlike the frame number, zero is valid here and means no end: "any:3:0" covers every
        // frame from the third on.
        const auto count = parseNumber(parts[2], 1000000);
        if (!count) {
            error = "bad count \"" + std::string(parts[2]) + "\" (0 = every frame from NTH on)";
            return std::nullopt;
        }
        fault.count = static_cast<int>(*count);
        break;
    }
    }
    return fault;
}

// Order and duplicates are kept, so "3,1,3" gives three codes. An empty part, as in "1,,2", fails
// the whole list.
std::optional<std::vector<std::uint8_t>> parseModeList(std::string_view text, std::string& error) {
    std::vector<std::uint8_t> modes;
    // Needed because split returns one empty part for an empty text, which parseNumber would
    // refuse. No text is a valid, empty list.
    if (text.empty()) {
        return modes;
    }
    for (std::string_view part : split(text, ',')) {
        const auto code = parseNumber(part, 0xFF);
        if (!code || *code == 0) {
            error = "bad mode code \"" + std::string(part) + "\" (1-255)";
            return std::nullopt;
        }
        modes.push_back(static_cast<std::uint8_t>(*code));
    }
    // Checked after the loop, so a bad code is reported ahead of a list that is too long. Exactly
    // kModeListBytes codes still pass.
    if (modes.size() > kModeListBytes) {
        error = "at most 32 mode codes";
        return std::nullopt;
    }
    return modes;
}

// A repeated option overwrites its earlier value, except for the fault options, which add up in
// the order given.
ParseResult parseProgramOptions(const std::vector<std::string>& args) {
    ProgramOptions options;
    auto fail = [](std::string message) { return ParseResult{std::nullopt, std::move(message)}; };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next word whatever it looks like: after "--dir --silent" the folder is
        // "--silent". Moving i on keeps the loop from reading the value as an option.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                return std::nullopt;
            }
            return args[++i];
        };
        // arg still refers to the option's own word after value() has advanced i, so the message
        // names the option and not its value.
        auto needs = [&](const char* what) { return fail(arg + " needs " + what); };
        std::string error;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--dir") {
            const auto v = value();
            if (!v || v->empty())
                return needs("a folder");
            options.folder = *v;
        } else if (arg == "--name") {
            const auto v = value();
            // A slash is refused because the name is a prefix for socket files inside the folder,
            // not a path.
            if (!v || v->empty() || v->find('/') != std::string::npos)
                return needs("a file name prefix without '/'");
            options.name = *v;
        } else if (arg == "--model") {
            const auto v = value();
            // An empty optional compares unequal to any string, so a missing value ends in the
            // same error as a wrong one.
            if (v == "126") {
                options.keyboard.model = SimModel::Keys126;
            } else if (v == "128") {
                options.keyboard.model = SimModel::Keys128;
            } else {
                return needs("126 or 128");
            }
        } else if (arg == "--macro-units") {
            const auto v = value();
            // A missing value and an unreadable one both become nullopt, so one check covers them.
            // The other numeric options follow the same pattern.
            const auto n = v ? parseNumber(*v, 0xFF) : std::nullopt;
            if (!n)
                return needs("a number of 128-byte units, 0-255");
            options.keyboard.macroUnits = static_cast<std::uint8_t>(*n);
        } else if (arg == "--active-profile") {
            const auto v = value();
            const auto n = v ? parseNumber(*v, 0xFF) : std::nullopt;
            if (!n)
                return needs("a profile index, 0-255 (3 and up: fixed mode)");
            options.keyboard.activeProfile = static_cast<std::uint8_t>(*n);
        } else if (arg == "--modes") {
            const auto v = value();
            // Only a missing word is an error here, while --dir also refuses an empty one, because
            // an empty mode list is allowed.
            if (!v)
                return needs("a list of mode codes such as 1,2,3,12");
            const auto modes = parseModeList(*v, error);
            if (!modes)
                return fail("--modes: " + error);
            options.keyboard.modes = *modes;
        } else if (arg == "--vid" || arg == "--pid") {
            // Both ids share the parsing, and the option's name picks the field. "--vid 0x0C45"
            // alone leaves the product id unset, so SimKeyboard takes that one from the model.
            const auto v = value();
            const auto n = v ? parseNumber(*v, 0xFFFF) : std::nullopt;
            if (!n)
                return needs("a 16-bit id such as 0x0C45");
            (arg == "--vid" ? options.keyboard.vendorId : options.keyboard.productId) =
                static_cast<std::uint16_t>(*n);
        } else if (arg == "--no-command") {
            options.keyboard.commandInterface = false;
        } else if (arg == "--no-notification") {
            options.keyboard.notificationInterface = false;
        } else if (arg == "--silent") {
            options.silent = true;
        } else if (arg == "--reply-delay") {
            const auto v = value();
            const auto n = v ? parseNumber(*v, 600000) : std::nullopt;
            if (!n)
                return needs("milliseconds");
            options.replyDelay = std::chrono::milliseconds(*n);
        } else if (arg == "--fail" || arg == "--delay-frame" || arg == "--mute") {
            const auto v = value();
            if (!v)
                return needs("CMD:NTH:VALUE");
            // The three options share one grammar and differ just in the action, which decides how
            // VALUE is read: "--fail 8:1:5" means status 5, "--delay-frame 8:1:5" means 5 ms, and
            // "--mute 8:1:5" means five frames.
            const SimFault::Action action = arg == "--fail"          ? SimFault::Action::Status
                                            : arg == "--delay-frame" ? SimFault::Action::Delay
                                                                     : SimFault::Action::Silent;
            const auto fault = parseFault(*v, action, error);
            if (!fault)
                return fail(arg + ": " + error);
            options.faults.push_back(*fault);
        } else if (arg == "--unplugged") {
            options.startUnplugged = true;
        } else if (arg == "--reply-to-all") {
            options.replies = ReplyDelivery::ToAll;
        } else if (arg == "--log") {
            const auto v = value();
            if (!v || v->empty())
                return needs("a file");
            options.logFile = *v;
        } else if (arg == "--control") {
            const auto v = value();
            if (!v || v->empty())
                return needs("a socket path");
            // Looks at the end of the path only, and case counts: "ctl.sock" is refused and "ctl"
            // is accepted.
            if (v->ends_with(".sock")) {
                return fail("--control: the control socket must not end in .sock (it would look "
                            "like a HID interface)");
            }
            options.controlSocket = *v;
        } else {
            return fail("unknown option " + arg + " (see --help)");
        }
    }
    // Tested after the loop so that --dir may stand anywhere. --help waives the folder but not the
    // other checks: an unknown option next to it still fails.
    if (!options.help && options.folder.empty()) {
        return fail("--dir is required (see --help)");
    }
    return ParseResult{options, {}};
}

// The limits and defaults are written out by hand, so a change to the parser above needs the same
// change here. The text starts right after the opening parenthesis, without a blank line, and ends
// with a newline of its own.
std::string programUsage() {
    return R"(Usage: qv71t-sim --dir DIR [options]

Simulated QV71T keyboard served over virtual HID sockets in DIR
("<name>-command.sock", "<name>-notification.sock"). Point the programs at it
with QV71T_VHID_DIR=DIR.

Keyboard:
  --model 126|128          126 keys (0C45:7903) or 128 keys (320F:505B); default 126
  --macro-units N          macro memory in 128-byte units (device info byte 11); default 32
  --active-profile N       active profile (device info byte 10); default 0
  --modes LIST             supported lighting modes, e.g. 1,2,3,12 (at most 32)
  --vid ID, --pid ID       override the USB ids (e.g. crossed pairs)
  --no-command             do not offer the command interface
  --no-notification        do not offer the notification interface
  --name NAME              socket file name prefix; default qv71t
  --unplugged              start unplugged (no socket files until "replug")
  --reply-to-all           send each reply to every open connection of the command
                           interface, as a hidraw node hands every input report to
                           every reader (default: only to the connection that wrote)

Faults (CMD is a command number such as 8 or 0x08, or "any"; NTH counts from 1):
  --silent                 never reply
  --reply-delay MS         reply to everything MS late
  --fail CMD:NTH:STATUS    reply STATUS (e.g. 0xFE) to the NTH frame of CMD
  --delay-frame CMD:NTH:MS reply MS late to the NTH frame of CMD
  --mute CMD:NTH:COUNT     no reply to COUNT frames of CMD from the NTH (0: all)

Other:
  --log FILE               append every frame (in, out, note) to FILE
  --control PATH           also accept control commands on a Unix socket at PATH
  --help                   show this text

Control commands, one per line on standard input (or the control socket);
each is answered with one line "ok ..." or "error ...":
  unplug | replug | notify CODE | silent on|off | delay MS
  fail CMD NTH STATUS | delay-frame CMD NTH MS | mute CMD NTH COUNT | clear
  dump AREA | write AREA OFFSET HEX | traffic | clear-traffic | status | quit
  AREA: deviceinfo, lighting, keymatrix, macro, defaultmatrix, keycolours
"traffic" answers "ok N" followed by N lines. The program prints "ready" once
its sockets exist, and exits on SIGTERM, SIGINT or "quit", removing them.
)";
}

} // namespace qv71t::sim
