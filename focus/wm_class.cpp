/*
 * Cuts a raw property value at its zero bytes into two Latin-1 names and drops whatever follows
 * the second.
 */
#include "focus/wm_class.h"

namespace qv71t::focus {

std::optional<settings::WindowClass> parseWmClass(QByteArrayView value) {
    const qsizetype firstEnd = value.indexOf('\0');
    const QByteArrayView instance = firstEnd < 0 ? value : value.first(firstEnd);
    QByteArrayView className;
    if (firstEnd >= 0) {
        // With the bytes ab 0 Cd 0, firstEnd is 2 and the class starts at offset 3.
        className = value.sliced(firstEnd + 1);
        if (const qsizetype end = className.indexOf('\0'); end >= 0) {
            className = className.first(end);
        }
    }
    if (instance.isEmpty() && className.isEmpty()) {
        return std::nullopt;
    }
    return settings::WindowClass{QString::fromLatin1(instance), QString::fromLatin1(className)};
}

} // namespace qv71t::focus
