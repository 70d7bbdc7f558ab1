// The WM_CLASS property of an X11 window: two strings, each ended by a zero
// byte, instance name first, then class name (Latin-1).
#pragma once

#include "settings/app_profile_rules.h"

#include <QByteArrayView>
#include <optional>

namespace qv71t::focus {

// Nothing when the value holds no name at all. A missing last zero byte and
// a missing class name are tolerated (programs in the wild write both).
std::optional<settings::WindowClass> parseWmClass(QByteArrayView value);

} // namespace qv71t::focus
