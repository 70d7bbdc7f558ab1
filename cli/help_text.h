// The texts of --help and --version.
#pragma once

#include <string>

namespace qv71t::cli {

std::string helpText();    // every command with its usage, summary and an example
std::string versionText(); // "qv71tctl <version>"

} // namespace qv71t::cli
