// The main window's line that says how the keyboard is connected: answering,
// silent (and tried again), gone, or there but refused (with the reason).
// It stands beside the busy picture, so that "busy" never hides "no answer".
#pragma once

#include "settings/text_table.h"
#include "ui/toolkit/color_static.h"

#include <string>
#include <string_view>

namespace qv71t::ui {

enum class ConnectionStatus {
    Answering,    // connected, and the last exchange was answered
    NotAnswering, // connected, but the last exchange went unanswered: tried again
    Gone,         // no keyboard
    NoAccess,     // the keyboard's interfaces are there, this user may not open them
    Refused,      // interfaces are there, the program refuses them (with a reason)
};

// What the device layer knows, read from its atomics.
struct ConnectionFacts {
    bool connected = false;
    bool answering = true;
    bool accessDenied = false;
    std::string refusal; // "" when nothing is refused
};

// Pure: the status the facts amount to.
[[nodiscard]] ConnectionStatus connectionStatusOf(const ConnectionFacts& facts);
// The language file's key of each status's words.
[[nodiscard]] std::string_view connectionStatusTextKey(ConnectionStatus status);

class ConnectionStatusLine final : public ColorStatic {
    Q_OBJECT
public:
    explicit ConnectionStatusLine(QWidget* parent);

    // Shows `status` in the language in force; `refusal` fills the refused text.
    void show(ConnectionStatus status, const std::string& refusal,
              const settings::TextTable& texts);
    [[nodiscard]] ConnectionStatus status() const { return status_; }

private:
    ConnectionStatus status_ = ConnectionStatus::Gone;
};

} // namespace qv71t::ui
