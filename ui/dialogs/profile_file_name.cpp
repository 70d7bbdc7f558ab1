/*
 * Turns a language text into a safe file name and a folder into the short form shown to the user,
 * by string work alone.
 */
#include "ui/dialogs/profile_file_name.h"

#include <QDir>

namespace qv71t::ui {
namespace {

constexpr int kMaxNameLength = 100;

// The format category covers invisible characters, such as direction marks, which could make a
// name look different from what it is.
bool refused(QChar c) {
    return c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
           QStringView(u"/\\:*?\"<>|").contains(c);
}

} // namespace

QString safeProfileFileName(const QString& text) {
    QString name;
    name.reserve(text.size());
    for (const QChar c : text) {
        name += refused(c) ? QChar(u'_') : c;
    }
    while (!name.isEmpty() && (name.front() == u'.' || name.front().isSpace())) {
        name.remove(0, 1);
    }
    // Trimmed after the cut, which may leave a blank at the end.
    name = name.left(kMaxNameLength).trimmed();
    // A text of "///" has become "___" by now, which says nothing, so the default name replaces
    // it.
    if (name.isEmpty() || name.count(u'_') == name.size()) {
        return QStringLiteral("Profile");
    }
    return name;
}

QString newProfilePath(const QString& folder, const QString& text) {
    return QDir(folder).filePath(safeProfileFileName(text) + QStringLiteral(".kbp"));
}

QString folderAsUserWrites(const QString& folder, const QString& home) {
    QString shown = QDir::cleanPath(folder);
    const QString cleanHome = QDir::cleanPath(home);
    if (!home.isEmpty() && cleanHome != QStringLiteral("/")) {
        // The slash in the comparison keeps "/home/anna" from matching "/home/ann".
        if (shown == cleanHome) {
            shown = QStringLiteral("~");
        } else if (shown.startsWith(cleanHome + u'/')) {
            shown = u'~' + shown.mid(cleanHome.size());
        }
    }
    if (!shown.endsWith(u'/')) {
        shown += u'/';
    }
    return QDir::toNativeSeparators(shown);
}

} // namespace qv71t::ui
