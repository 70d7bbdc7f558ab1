/*
 * Passes text through successive checks and returns the parsed URL only when none of them fails.
 */
#include "ui/toolkit/web_address.h"

namespace qv71t::ui {

std::optional<QUrl> acceptedWebAddress(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    const QUrl url(trimmed, QUrl::StrictMode);
    // A text without a scheme, such as "page.html", parses as relative and stops here.
    if (!url.isValid() || url.isRelative()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") {
        return std::nullopt;
    }
    if (url.host().isEmpty() || !url.userInfo().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

} // namespace qv71t::ui
