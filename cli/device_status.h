// Words for the command protocol's status codes, for error lines.
#pragma once

#include <string>

namespace qv71t::cli {

// "the keyboard did not answer", "the keyboard refused the command (status 0xFE)", ...
std::string describeStatus(int status);

} // namespace qv71t::cli
