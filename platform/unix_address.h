// The address of a Unix socket at a path, for bind and connect.
#pragma once

#include <string>
#include <sys/socket.h>
#include <sys/un.h>

namespace qv71t::platform {

// Fills `address` for `path`; false when the path does not fit (sun_path
// holds 107 bytes and the closing zero).
bool makeUnixAddress(const std::string& path, sockaddr_un& address);

// Socket calls take a generic address; this is the one place the cast happens.
const sockaddr* asGenericAddress(const sockaddr_un& address);

} // namespace qv71t::platform
