// Exit statuses of qv71tctl; scripts rely on these values.
#pragma once

namespace qv71t::cli {

inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_FAILURE_DEVICE_OR_FILE = 1; // no keyboard, failed command, bad file
inline constexpr int EXIT_USAGE = 2;                  // the command line itself is wrong
inline constexpr int EXIT_DIFFERENT = 3;              // diff: the configurations differ

} // namespace qv71t::cli
