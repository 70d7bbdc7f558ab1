#include "ui/dialogs/file_to_save.h"

#include "common/text_keys.h"
#include "common/user_prompt.h"
#include "settings/text_table.h"

#include <QDir>
#include <QFileInfo>

namespace qv71t::ui {

std::optional<QString> chooseFileToSave(FileChooser& files, UserPrompt& prompt,
                                        const settings::TextTable& texts, QWidget* parent,
                                        const FileChoice& choice) {
    std::optional<QString> path = files.saveFile(parent, choice);
    if (!path || !QFileInfo::exists(*path)) {
        return path;
    }
    const QString question = settings::formatText(texts.text(text_key::FILE_REPLACE_PROMPT),
                                                  {QDir::toNativeSeparators(*path)});
    if (!prompt.askYesNo(
            {std::string(text_key::FILE_REPLACE_PROMPT), question.toStdString(), false})) {
        return std::nullopt;
    }
    return path;
}

} // namespace qv71t::ui
