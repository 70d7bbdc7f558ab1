// Choosing the file a save writes, with one question before an existing file
// is replaced. The chooser itself does not ask: the name it returns may still
// get its default suffix ("test" becomes "test.kbp"), and only the final name
// tells whether a file would be replaced.
#pragma once

#include "ui/dialogs/desktop_seams.h"

#include <QString>
#include <optional>

class QWidget;

namespace qv71t {
class UserPrompt;
}
namespace qv71t::settings {
class TextTable;
}

namespace qv71t::ui {

// The chosen file, or nothing when the user cancelled the chooser or said No
// to replacing an existing file ("FILE_REPLACE_PROMPT").
std::optional<QString> chooseFileToSave(FileChooser& files, UserPrompt& prompt,
                                        const settings::TextTable& texts, QWidget* parent,
                                        const FileChoice& choice);

} // namespace qv71t::ui
