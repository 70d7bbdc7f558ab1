#include "settings/text_keys.h"

#include "settings/text_table.h"

#include <array>

namespace qv71t::settings {
namespace {

constexpr TextKeyRef text(std::string_view key) {
    return {TextSection::Text, key};
}
constexpr TextKeyRef light(std::string_view key) {
    return {TextSection::Light, key};
}

constexpr auto kNamedTextKeys = std::to_array<TextKeyRef>({
    // Main window, tray and menus
    text("MAIN_CAPTION"), text("KEYBOARD_TRAY_DESC"), text("IDS_TrayTip_Keyboard"),
    text("MENU_11"), text("MENU_22"), text("MENU_33"),
    text("MENU_1"), text("MENU_2"), text("MENU_3"), text("MENU_4"),
    text("MAIN_MINIMIZE_PROMPT"), text("MAIN_MENU_PROMPT"), text("MAIN_CLOSE_PROMPT"), text("MAIN_HELP_PROMPT"),
    text("MAIN_NO_DEVICE_PROMPT"), text("MAIN_DEFAULT_MATRIX_PROMPT"), text("MAIN_PROMPT_DEFAULT"),
    text("MAIN_PROMPT_INPORT"), text("MAIN_APPLY_PROMPT"), text("APPLY_PROMPT"),
    text("MAIN_SWITCH_COLOR_TEXT"), text("MAIN_SWITCH_FUNCTION_TEXT"),
    text("PROFILE_1"), text("PROFILE_2"), text("PROFILE_3"), text("PROFILE_MACRO"), text("PROFILE_DEFAULT"),
    text("PROFILE_OK"), text("PROFILE_CANCLE"), text("PROFILE_APPLY"),
    // Profiles and profile files
    text("PROFILE_TIP"), text("PROFILE_NEW"), text("PROFILE_LOAD_PROMPT"), text("PROFILE_SELECT_PROMPT"),
    text("PROFILE_SEELCT_PROMPT2"), text("PROFILE_FORMAT_ERROR"), text("DEFAULT_PROFILE_NAME"),
    text("EXTRA_MACRO_TOO_LONG"), text("EXTRA_PROFILE_SPACE_TIGHT"), text("APPLY_FIXED_MODE"),
    text("RESTORE_WRITE_FAILED"), text("UNKNOWN_KEY"),
    // Profile manager, backup and restore, update dialog
    text("PROFILE_TITLE"), text("PROFILE_ADD"), text("PROFILE_LOAD"), text("PROFILE_DELETE"),
    text("PROFILE_COLUMN_ACTIVE"), text("PROFILE_COLUMN_NAME"), text("PROFILE_COLUMN_PATH"),
    text("PROFILE_CREATE_FAILED"), text("PROFILE_SWITCH_FAILED"), text("PROFILE_CHECK_TOO_SHORT"),
    text("PROFILE_CHECK_BAD_FORMAT"), text("PROFILE_CHECK_TRUNCATED"), text("PROFILE_CHECK_UNREADABLE"),
    text("MAIN_PROMPT_RESTORE_OK"), text("MAIN_PROMPT_BACKUP_OK"),
    text("MAIN_PROMPT_BACKUP_FAILED"), text("MAIN_FIXED_MODE_NOTE"), text("MAIN_WORK_MODE"), text("MENU_UPDATE"),
    text("MAIN_SUBTITLE"), text("MAIN_HEAD_LIGHTING"), text("MAIN_HEAD_EFFECT"), text("MAIN_HEAD_COLOUR"),
    text("MAIN_HEAD_USER"),
    text("UPDATE_TITLE"), text("UPDATE_EXPLAIN"), text("UPDATE_OPEN"), text("UPDATE_BACKUP"), text("UPDATE_UPDATE"),
    text("UPDATE_CANCEL"), text("UPDATE_PROMPT_NO_FILE"), text("UPDATE_PROMPT_NO_BOOT"),
    text("UPDATE_PROMPT_RUN_FAILED"), text("UPDATE_PROMPT_BACKUP_OK"), text("UPDATE_PROMPT_BACKUP_FAILED"),
    text("UPDATE_PROMPT_OUTSIDE_PACKAGE"),
    // About box
    text("LANG_ABOUT_TITLE"), text("LANG_ABOUT_OK"), text("GUANYU_JIESHAO"), text("GUANYU_BANQUAN"),
    // Key assignment display
    text("KEY_PROMPT"), text("KEY_PROMPT_SET"), text("KEY_PROMPT_SINGLE"), text("KEY_PROMPT_MACRO"),
    text("KEY_PROMPT_MEDIA"), text("KEY_PROMPT_FUNCTION"),
    // Composite key dialog
    text("KEY_SETTING_TISHI"), text("MACRO_EDIT_TISHI"), text("SINGLE_KEY"), text("MULTI_MEDIA"),
    text("FUNCTION_KEY"), text("MACRO_SETTING"), text("SINGLE_STATIC"), text("MEDIA_EDIT_TISHI"),
    text("FUNCTION_TISHI"), text("MACRO_NAME_SETTING"), text("MACRO_CYCLES"), text("RECORD_DELAY"),
    text("IDS_MACRO_KB_KEY"), text("IDS_MACRO_MOU_KEY"), text("COMPOSITE_PROMPT_CLEAR"), text("COMPOSITE_PROMPT_OSK"),
    text("MACRO_OK"), text("MACRO_CANCLE"),
    // Macro editor
    text("A_RECORD"), text("A_TOP"), text("A_UP"), text("A_DOWN"), text("A_BOTTOM"), text("A_DELETE"), text("A_CLEAR"),
    text("MACRO_NEW_PREFIX"), text("MACRO_DEFAULT_NAME"), text("MACRO_PROMPT_DEMO"), text("MACRO_ACTION_RECORD"),
    text("MACRO_ACTION_STOP_RECORD"), text("MACRO_ACTION_RECORD_DELAY"), text("MACRO_ACTION_CLEAR_CONFIRM"),
    text("MACRO_ACTION_ERR_DELAY_MAX"), text("MACRO_ACTION_ERR_KEYS_PROMPT"), text("MACRO_ACTION_ERR_KEYS_PROMPT2"),
    text("MACRO_ACTION_ERR_MODIFY"), text("MACRO_DELETE_CONFIRM_OF_KEYS"), text("MACRO_ERR_MAX"),
    text("MACRO_ERR_NAME_SYSTEM"), text("MACRO_ERR_RECORD"), text("MACRO_ERR_SAME"),
    text("MACRO_KEYS_TISHI"), text("MACRO_ACTION_TISHI"), text("MACRO_DELAY_MS"),
    text("COMPOSITE_TITLE"), text("COMPOSITE_SUBTITLE"), text("MACRO_EDITOR_TITLE"), text("MACRO_EDITOR_SUBTITLE"),
    text("KEY_CAPTURE_NO_GRAB"), text("MACRO_ERR_COMMIT"),
    // Keyboard functions
    text("FUNC_KEY_DESC1"), text("FUNC_KEY_DESC2"), text("FUNC_KEY_DESC3"), text("FUNC_KEY_DESC4"),
    text("FUNC_KEY_DESC5"), text("FUNC_KEY_DESC6"), text("FUNC_KEY_DESC7"), text("FUNC_KEY_DESC8"),
    text("FUNC_KEY_DESC9"), text("FUNC_KEY_DESC10"), text("FUNC_KEY_DESC11"),
    // Lighting panel
    light("Deng"), light("Light"), light("Speed"), light("FX"), light("Color"), light("JColor"), light("DC"),
    light("Tool"), light("Usb"), light("Other"), light("WriteFailed"),
});

} // namespace

std::span<const TextKeyRef> namedTextKeys() {
    return kNamedTextKeys;
}

QString functionDescriptionKey(int number) {
    return QStringLiteral("FUNC_KEY_DESC%1").arg(number);
}

QStringList missingTexts(const TextTable& texts, int index, std::span<const TextKeyRef> keys) {
    QStringList missing;
    for (const TextKeyRef& ref : keys) {
        const QString key = QString::fromUtf8(ref.key.data(), static_cast<qsizetype>(ref.key.size()));
        QString value;
        QString section;
        switch (ref.section) {
        case TextSection::Text:
            value = texts.text(key, index);
            section = QString::fromLatin1(kTextSection);
            break;
        case TextSection::Light:
            value = texts.lightText(key, index);
            section = QString::fromLatin1(kLightSection);
            break;
        case TextSection::Mode:
            value = texts.modeText(key, index);
            section = QString::fromLatin1(kModeSection);
            break;
        }
        if (value.isEmpty() || value == QLatin1StringView(kMissingText)) {
            missing << section + u'/' + key;
        }
    }
    return missing;
}

} // namespace qv71t::settings
