// Web addresses that come from skin and language files are outside input:
// only plain http and https addresses with a host are handed to the desktop.
#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace qv71t::ui {

// The address as a URL when it is an http or https address with a host and
// no user name or password; nothing otherwise.
std::optional<QUrl> acceptedWebAddress(const QString& text);

} // namespace qv71t::ui
