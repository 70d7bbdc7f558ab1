// The line commands that drive a running simulator (unplug, faults, memory
// dumps...). Used by qv71t-sim on its standard input and control socket.
#pragma once

#include "sim/sim_keyboard.h"
#include "sim/vhid_server.h"

#include <string>
#include <string_view>

namespace qv71t::sim {

struct ControlReply {
    std::string text; // one or more lines, each ended by '\n'
    bool quit = false;
};

// Runs one command line. `server` may be null (no sockets to wait for); when
// given, a plug change or notification has taken effect on the sockets by the
// time the reply is returned.
ControlReply runControlCommand(SimKeyboard& keyboard, VhidServer* server, std::string_view line);

} // namespace qv71t::sim
