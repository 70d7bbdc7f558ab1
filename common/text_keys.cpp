/*
 * Holds a fixed table of language text keys, each paired with the section it is looked up in, and
 * hands it out as a read-only span. The constants come from the header; text() and light() attach
 * the section, so a line in the table names only the key. The table is built at compile time and
 * never changes, so callers can read it at any moment, also during static initialisation, and from
 * several threads at once.
 */
#include "common/text_keys.h"

#include <array>

namespace qv71t {
namespace {

// Being constexpr, this can be used inside the constant table below. The key is stored as a view,
// not a copy, so it has to refer to characters that live as long as the table, as the string
// literals behind the constants do.
constexpr TextKeyRef text(std::string_view key) {
    return {TextSection::Text, key};
}
// The compiler does not check that helper and namespace match: a light_key constant passed to
// text() is just another string_view and would be recorded under the wrong section.
constexpr TextKeyRef light(std::string_view key) {
    return {TextSection::Light, key};
}

// std::to_array takes the length from the list, so a new line needs no count to be adjusted. A
// constant added to the header does not get in by itself; it needs its own line here, wrapped in
// the helper for its section. Nothing removes duplicates, so a key written twice is handed out
// twice. The light entries stand in two places among the text entries, so code that reads the
// table has to look at the section of each entry and must not rely on its position.
constexpr auto kNamedTextKeys = std::to_array<TextKeyRef>({
    // Main window, tray and menus
    text(text_key::MAIN_CAPTION),
    text(text_key::KEYBOARD_TRAY_DESC),
    text(text_key::IDS_TrayTip_Keyboard),
    text(text_key::MENU_11),
    text(text_key::MENU_22),
    text(text_key::MENU_33),
    text(text_key::MENU_1),
    text(text_key::MENU_2),
    text(text_key::MENU_3),
    text(text_key::MENU_4),
    text(text_key::MAIN_MINIMIZE_PROMPT),
    text(text_key::MAIN_MENU_PROMPT),
    text(text_key::MAIN_CLOSE_PROMPT),
    text(text_key::MAIN_HELP_PROMPT),
    text(text_key::MAIN_NO_DEVICE_PROMPT),
    text(text_key::MAIN_DEFAULT_MATRIX_PROMPT),
    text(text_key::MAIN_PROMPT_DEFAULT),
    text(text_key::MAIN_PROMPT_INPORT),
    text(text_key::MAIN_APPLY_PROMPT),
    text(text_key::APPLY_PROMPT),
    text(text_key::MAIN_SWITCH_COLOR_TEXT),
    text(text_key::MAIN_SWITCH_FUNCTION_TEXT),
    text(text_key::PROFILE_1),
    text(text_key::PROFILE_2),
    text(text_key::PROFILE_3),
    text(text_key::PROFILE_MACRO),
    text(text_key::PROFILE_DEFAULT),
    text(text_key::PROFILE_OK),
    text(text_key::PROFILE_CANCLE),
    text(text_key::PROFILE_APPLY),
    // Profiles and profile files
    text(text_key::PROFILE_TIP),
    text(text_key::PROFILE_NEW),
    text(text_key::PROFILE_LOAD_PROMPT),
    text(text_key::PROFILE_SELECT_PROMPT),
    text(text_key::PROFILE_SEELCT_PROMPT2),
    text(text_key::PROFILE_FORMAT_ERROR),
    text(text_key::DEFAULT_PROFILE_NAME),
    text(text_key::EXTRA_MACRO_TOO_LONG),
    text(text_key::EXTRA_PROFILE_SPACE_TIGHT),
    text(text_key::APPLY_FIXED_MODE),
    text(text_key::UNKNOWN_KEY),
    // About box
    text(text_key::LANG_ABOUT_TITLE),
    text(text_key::LANG_ABOUT_OK),
    text(text_key::GUANYU_JIESHAO),
    text(text_key::GUANYU_BANQUAN),
    // Key assignment display
    text(text_key::KEY_PROMPT),
    text(text_key::KEY_PROMPT_SET),
    text(text_key::KEY_PROMPT_SINGLE),
    text(text_key::KEY_PROMPT_MACRO),
    text(text_key::KEY_PROMPT_MEDIA),
    text(text_key::KEY_PROMPT_FUNCTION),
    // Composite key dialog
    text(text_key::KEY_SETTING_TISHI),
    text(text_key::MACRO_EDIT_TISHI),
    text(text_key::SINGLE_KEY),
    text(text_key::MULTI_MEDIA),
    text(text_key::FUNCTION_KEY),
    text(text_key::MACRO_SETTING),
    text(text_key::SINGLE_STATIC),
    text(text_key::MEDIA_EDIT_TISHI),
    text(text_key::FUNCTION_TISHI),
    text(text_key::MACRO_NAME_SETTING),
    text(text_key::MACRO_CYCLES),
    text(text_key::RECORD_DELAY),
    text(text_key::IDS_MACRO_KB_KEY),
    text(text_key::IDS_MACRO_MOU_KEY),
    text(text_key::COMPOSITE_PROMPT_CLEAR),
    text(text_key::COMPOSITE_PROMPT_OSK),
    text(text_key::MACRO_OK),
    text(text_key::MACRO_CANCLE),
    // Macro editor
    text(text_key::A_RECORD),
    text(text_key::A_TOP),
    text(text_key::A_UP),
    text(text_key::A_DOWN),
    text(text_key::A_BOTTOM),
    text(text_key::A_DELETE),
    text(text_key::A_CLEAR),
    text(text_key::MACRO_NEW_PREFIX),
    text(text_key::MACRO_DEFAULT_NAME),
    text(text_key::MACRO_PROMPT_DEMO),
    text(text_key::MACRO_ACTION_RECORD),
    text(text_key::MACRO_ACTION_STOP_RECORD),
    text(text_key::MACRO_ACTION_RECORD_DELAY),
    text(text_key::MACRO_ACTION_CLEAR_CONFIRM),
    text(text_key::MACRO_ACTION_ERR_DELAY_MAX),
    text(text_key::MACRO_ACTION_ERR_KEYS_PROMPT),
    text(text_key::MACRO_ACTION_ERR_KEYS_PROMPT2),
    text(text_key::MACRO_ACTION_ERR_MODIFY),
    text(text_key::MACRO_DELETE_CONFIRM_OF_KEYS),
    text(text_key::MACRO_ERR_MAX),
    text(text_key::MACRO_ERR_NAME_SYSTEM),
    text(text_key::MACRO_ERR_RECORD),
    text(text_key::MACRO_ERR_SAME),
    text(text_key::MACRO_KEYS_TISHI),
    text(text_key::MACRO_ACTION_TISHI),
    text(text_key::MACRO_DELAY_MS),
    // Keyboard functions
    text(text_key::FUNC_KEY_DESC1),
    text(text_key::FUNC_KEY_DESC2),
    text(text_key::FUNC_KEY_DESC3),
    text(text_key::FUNC_KEY_DESC4),
    text(text_key::FUNC_KEY_DESC5),
    text(text_key::FUNC_KEY_DESC6),
    text(text_key::FUNC_KEY_DESC7),
    text(text_key::FUNC_KEY_DESC8),
    text(text_key::FUNC_KEY_DESC9),
    text(text_key::FUNC_KEY_DESC10),
    text(text_key::FUNC_KEY_DESC11),
    // Lighting panel
    light(light_key::Deng),
    light(light_key::Light),
    light(light_key::Speed),
    light(light_key::FX),
    light(light_key::Color),
    light(light_key::JColor),
    light(light_key::DC),
    light(light_key::Tool),
    light(light_key::Usb),
    // Key-assignment dialog and macro editor
    text(text_key::COMPOSITE_TITLE),
    text(text_key::COMPOSITE_SUBTITLE),
    text(text_key::MACRO_EDITOR_TITLE),
    text(text_key::MACRO_EDITOR_SUBTITLE),
    text(text_key::KEY_CAPTURE_NO_GRAB),
    text(text_key::MACRO_ERR_COMMIT),
    light(light_key::Other),
    light(light_key::WriteFailed),
    // Profiles and profile files
    text(text_key::RESTORE_WRITE_FAILED),
});

} // namespace

std::span<const TextKeyRef> namedTextKeys() {
    // The span refers to static storage, so it stays valid for the whole run and callers need not
    // copy it. The table itself is local to this source file, which makes this function the way to
    // reach it from elsewhere.
    return kNamedTextKeys;
}

} // namespace qv71t
