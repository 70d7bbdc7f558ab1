/*
 * Fills a zeroed Unix socket address from a path, so callers can pass the whole structure's size
 * as its length; a refused path is not copied.
 */
#include "platform/unix_address.h"

#include <cstring>

namespace qv71t::platform {

bool makeUnixAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

const sockaddr* asGenericAddress(const sockaddr_un& address) {
    return reinterpret_cast<const sockaddr*>(&address);
}

} // namespace qv71t::platform
