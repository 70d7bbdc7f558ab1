// The language text keys that the program looks up by name, each a named
// constant. Key names of the key code table, multimedia names and lighting
// mode names live with their tables (model/key_table, model/media_keys,
// model/lighting/mode_catalogue); every other key a window, dialog or message
// uses is listed here, so that one test can prove that each shipped language
// file carries all of them. Add a key here when code starts to look it up, and
// use its constant in the code.
#pragma once

#include <span>
#include <string_view>

namespace qv71t {

// The section of a language file that a key belongs to. The two namespaces below hold keys of Text
// and of Light; none of the constants in this header is for Mode.
enum class TextSection { Text, Light, Mode };

// A key needs its section beside it, since the string alone does not say where to look:
// WriteFailed belongs to Light, RESTORE_WRITE_FAILED to Text.
struct TextKeyRef {
    TextSection section;
    // A view, not a copy. It must point at storage that outlives the entry; the constants below
    // are views of string literals, which last for the whole run.
    std::string_view key;
};

// Keys of section "TEXT".
namespace text_key {
// Main window, tray and menus
inline constexpr std::string_view MAIN_CAPTION = "MAIN_CAPTION";
// In this header the identifier and its string are spelled alike, letter for letter. The compiler
// catches a misspelled identifier, but a changed string still builds and simply asks for another
// key, so change both together with the language files.
inline constexpr std::string_view KEYBOARD_TRAY_DESC = "KEYBOARD_TRAY_DESC";
// Case counts: string_view compares byte by byte, so IDS_TRAYTIP_KEYBOARD would be another key.
inline constexpr std::string_view IDS_TrayTip_Keyboard = "IDS_TrayTip_Keyboard";
// MENU_11, MENU_22 and MENU_33 are whole keys of their own. As MENU_1 is the start of MENU_11, a
// search by prefix finds both; compare the whole string.
inline constexpr std::string_view MENU_11 = "MENU_11";
inline constexpr std::string_view MENU_22 = "MENU_22";
inline constexpr std::string_view MENU_33 = "MENU_33";
inline constexpr std::string_view MENU_1 = "MENU_1";
inline constexpr std::string_view MENU_2 = "MENU_2";
inline constexpr std::string_view MENU_3 = "MENU_3";
// The only one of these four without a doubled-digit partner: there is no MENU_44 here.
inline constexpr std::string_view MENU_4 = "MENU_4";
inline constexpr std::string_view MAIN_MINIMIZE_PROMPT = "MAIN_MINIMIZE_PROMPT";
inline constexpr std::string_view MAIN_MENU_PROMPT = "MAIN_MENU_PROMPT";
inline constexpr std::string_view MAIN_CLOSE_PROMPT = "MAIN_CLOSE_PROMPT";
inline constexpr std::string_view MAIN_HELP_PROMPT = "MAIN_HELP_PROMPT";
// Tooltips of the web-site, social-network and chat buttons.
inline constexpr std::string_view MAIN_WEB_PROMPT = "MAIN_WEB_PROMPT";
inline constexpr std::string_view MAIN_SOCIAL_PROMPT = "MAIN_SOCIAL_PROMPT";
inline constexpr std::string_view MAIN_CHAT_PROMPT = "MAIN_CHAT_PROMPT";
inline constexpr std::string_view MAIN_NO_DEVICE_PROMPT = "MAIN_NO_DEVICE_PROMPT";
inline constexpr std::string_view MAIN_DEVICE_REFUSED_PROMPT = "MAIN_DEVICE_REFUSED_PROMPT";
// This key and MAIN_NO_ACCESS_EXPLAIN share their start but are two texts, and both are apart from
// the ACCESS_HELP keys further down.
inline constexpr std::string_view MAIN_NO_ACCESS_PROMPT = "MAIN_NO_ACCESS_PROMPT";
inline constexpr std::string_view MAIN_NO_ACCESS_EXPLAIN = "MAIN_NO_ACCESS_EXPLAIN";
inline constexpr std::string_view MAIN_DEFAULT_MATRIX_PROMPT = "MAIN_DEFAULT_MATRIX_PROMPT";
// PROMPT stands second here and last in MAIN_DEFAULT_MATRIX_PROMPT. Both patterns occur among the
// MAIN keys, so a name put together from memory may be a different key that still compiles.
inline constexpr std::string_view MAIN_PROMPT_DEFAULT = "MAIN_PROMPT_DEFAULT";
// The string has INPORT with an N, and a search for IMPORT does not find it.
inline constexpr std::string_view MAIN_PROMPT_INPORT = "MAIN_PROMPT_INPORT";
inline constexpr std::string_view MAIN_APPLY_PROMPT = "MAIN_APPLY_PROMPT";
// A search for NOT_LOADED_PROMPT finds three keys, this one and the two after it, each with its
// own text.
inline constexpr std::string_view MAIN_NOT_LOADED_PROMPT = "MAIN_NOT_LOADED_PROMPT";
inline constexpr std::string_view MAIN_DEFAULT_NOT_LOADED_PROMPT = "MAIN_DEFAULT_NOT_LOADED_PROMPT";
inline constexpr std::string_view MAIN_BACKUP_NOT_LOADED_PROMPT = "MAIN_BACKUP_NOT_LOADED_PROMPT";
inline constexpr std::string_view FILE_REPLACE_PROMPT = "FILE_REPLACE_PROMPT";
inline constexpr std::string_view MAIN_APPLY_FAILED_PROMPT = "MAIN_APPLY_FAILED_PROMPT";
inline constexpr std::string_view MAIN_SYNC_REPLACE_PROMPT = "MAIN_SYNC_REPLACE_PROMPT";
inline constexpr std::string_view MAIN_QUIT_PROMPT = "MAIN_QUIT_PROMPT";
// A key of its own beside MAIN_APPLY_PROMPT, which ends in the same letters.
inline constexpr std::string_view APPLY_PROMPT = "APPLY_PROMPT";
inline constexpr std::string_view MAIN_SWITCH_COLOR_TEXT = "MAIN_SWITCH_COLOR_TEXT";
inline constexpr std::string_view MAIN_SWITCH_FUNCTION_TEXT = "MAIN_SWITCH_FUNCTION_TEXT";
// Numbered from 1 to 3, so code that counts from zero has to add one: 0 goes with PROFILE_1 and 2
// with PROFILE_3.
inline constexpr std::string_view PROFILE_1 = "PROFILE_1";
inline constexpr std::string_view PROFILE_2 = "PROFILE_2";
inline constexpr std::string_view PROFILE_3 = "PROFILE_3";
inline constexpr std::string_view PROFILE_MACRO = "PROFILE_MACRO";
// Not the same key as DEFAULT_PROFILE_NAME, which has these two words in the other order.
inline constexpr std::string_view PROFILE_DEFAULT = "PROFILE_DEFAULT";
// Several keys end in OK, among them MACRO_OK, LANG_ABOUT_OK, APP_PROFILES_OK and MESSAGE_BOX_OK.
// They are separate entries, so rewording one in a language file leaves the others as they were.
inline constexpr std::string_view PROFILE_OK = "PROFILE_OK";
// CANCLE is the spelling in this string and in MACRO_CANCLE, while UPDATE_CANCEL,
// APP_PROFILES_CANCEL and QUIT_PENDING_CANCEL have the other one. The letters are what is looked
// up, so a search over these keys needs both spellings.
inline constexpr std::string_view PROFILE_CANCLE = "PROFILE_CANCLE";
inline constexpr std::string_view PROFILE_APPLY = "PROFILE_APPLY";
// Profiles and profile files
inline constexpr std::string_view PROFILE_TIP = "PROFILE_TIP";
inline constexpr std::string_view PROFILE_NEW = "PROFILE_NEW";
inline constexpr std::string_view PROFILE_LOAD_PROMPT = "PROFILE_LOAD_PROMPT";
inline constexpr std::string_view PROFILE_SELECT_PROMPT = "PROFILE_SELECT_PROMPT";
// Adding a 2 to PROFILE_SELECT_PROMPT does not give this key: the two strings already part after
// PROFILE_SE.
inline constexpr std::string_view PROFILE_SEELCT_PROMPT2 = "PROFILE_SEELCT_PROMPT2";
// checkProfileFileForRestore opens its error line with this text and then adds which check failed,
// so the text has to read well with more after it.
inline constexpr std::string_view PROFILE_FORMAT_ERROR = "PROFILE_FORMAT_ERROR";
inline constexpr std::string_view DEFAULT_PROFILE_NAME = "DEFAULT_PROFILE_NAME";
inline constexpr std::string_view EXTRA_MACRO_TOO_LONG = "EXTRA_MACRO_TOO_LONG";
inline constexpr std::string_view EXTRA_PROFILE_SPACE_TIGHT = "EXTRA_PROFILE_SPACE_TIGHT";
inline constexpr std::string_view APPLY_FIXED_MODE = "APPLY_FIXED_MODE";
inline constexpr std::string_view APPLY_VERIFY_PROFILE = "APPLY_VERIFY_PROFILE";
inline constexpr std::string_view APPLY_VERIFY_MACROS = "APPLY_VERIFY_MACROS";
inline constexpr std::string_view APPLY_VERIFY_UNREAD = "APPLY_VERIFY_UNREAD";
inline constexpr std::string_view APPLY_KEYBOARD_CHANGED = "APPLY_KEYBOARD_CHANGED";
inline constexpr std::string_view KEYBOARD_BUSY = "KEYBOARD_BUSY";
inline constexpr std::string_view UNKNOWN_KEY = "UNKNOWN_KEY";
// About box
inline constexpr std::string_view LANG_ABOUT_TITLE = "LANG_ABOUT_TITLE";
// ABOUT_VERSION, listed further down beside the language keys, has no LANG in front, so a search
// for LANG_ABOUT misses it.
inline constexpr std::string_view LANG_ABOUT_OK = "LANG_ABOUT_OK";
inline constexpr std::string_view GUANYU_JIESHAO = "GUANYU_JIESHAO";
inline constexpr std::string_view GUANYU_BANQUAN = "GUANYU_BANQUAN";
// The window that explains missing access to the keyboard
inline constexpr std::string_view ACCESS_HELP_TITLE = "ACCESS_HELP_TITLE";
inline constexpr std::string_view ACCESS_HELP_COPY = "ACCESS_HELP_COPY";
inline constexpr std::string_view ACCESS_HELP_COPIED = "ACCESS_HELP_COPIED";
inline constexpr std::string_view ACCESS_HELP_CLOSE = "ACCESS_HELP_CLOSE";
// Key assignment display
inline constexpr std::string_view KEY_PROMPT = "KEY_PROMPT";
// KEY_PROMPT is a complete key and also the start of the five that follow it. A prefix match on it
// would take in all six.
inline constexpr std::string_view KEY_PROMPT_SET = "KEY_PROMPT_SET";
inline constexpr std::string_view KEY_PROMPT_SINGLE = "KEY_PROMPT_SINGLE";
inline constexpr std::string_view KEY_PROMPT_MACRO = "KEY_PROMPT_MACRO";
inline constexpr std::string_view KEY_PROMPT_MEDIA = "KEY_PROMPT_MEDIA";
inline constexpr std::string_view KEY_PROMPT_FUNCTION = "KEY_PROMPT_FUNCTION";
// Composite key dialog
inline constexpr std::string_view KEY_SETTING_TISHI = "KEY_SETTING_TISHI";
inline constexpr std::string_view MACRO_EDIT_TISHI = "MACRO_EDIT_TISHI";
// The four keys from here to MACRO_SETTING share no prefix, so they cannot be gathered by a
// pattern; name each constant.
inline constexpr std::string_view SINGLE_KEY = "SINGLE_KEY";
inline constexpr std::string_view MULTI_MEDIA = "MULTI_MEDIA";
inline constexpr std::string_view FUNCTION_KEY = "FUNCTION_KEY";
inline constexpr std::string_view MACRO_SETTING = "MACRO_SETTING";
inline constexpr std::string_view SINGLE_STATIC = "SINGLE_STATIC";
// Only the first word differs from MACRO_EDIT_TISHI. Both constants have the same type, so the
// compiler accepts either in place of the other.
inline constexpr std::string_view MEDIA_EDIT_TISHI = "MEDIA_EDIT_TISHI";
inline constexpr std::string_view FUNCTION_TISHI = "FUNCTION_TISHI";
inline constexpr std::string_view MACRO_NAME_SETTING = "MACRO_NAME_SETTING";
inline constexpr std::string_view MACRO_CYCLES = "MACRO_CYCLES";
// These letters are also the end of MACRO_ACTION_RECORD_DELAY, which is a separate key in the
// macro editor's group.
inline constexpr std::string_view RECORD_DELAY = "RECORD_DELAY";
// The IDS_ at the start belongs to the string, here as in IDS_TrayTip_Keyboard, and has to be
// looked up with the rest.
inline constexpr std::string_view IDS_MACRO_KB_KEY = "IDS_MACRO_KB_KEY";
inline constexpr std::string_view IDS_MACRO_MOU_KEY = "IDS_MACRO_MOU_KEY";
inline constexpr std::string_view COMPOSITE_PROMPT_CLEAR = "COMPOSITE_PROMPT_CLEAR";
inline constexpr std::string_view COMPOSITE_PROMPT_OSK = "COMPOSITE_PROMPT_OSK";
inline constexpr std::string_view MACRO_OK = "MACRO_OK";
inline constexpr std::string_view MACRO_CANCLE = "MACRO_CANCLE";
// Macro editor
inline constexpr std::string_view A_RECORD = "A_RECORD";
// These capitals are ordinary constants, yet the preprocessor ignores namespaces: a header that
// defines a macro of the same name, as curses.h does with A_TOP, would replace the word here if it
// were included first.
inline constexpr std::string_view A_TOP = "A_TOP";
inline constexpr std::string_view A_UP = "A_UP";
inline constexpr std::string_view A_DOWN = "A_DOWN";
inline constexpr std::string_view A_BOTTOM = "A_BOTTOM";
inline constexpr std::string_view A_DELETE = "A_DELETE";
inline constexpr std::string_view A_CLEAR = "A_CLEAR";
inline constexpr std::string_view MACRO_NEW_PREFIX = "MACRO_NEW_PREFIX";
inline constexpr std::string_view MACRO_DEFAULT_NAME = "MACRO_DEFAULT_NAME";
inline constexpr std::string_view MACRO_PROMPT_DEMO = "MACRO_PROMPT_DEMO";
inline constexpr std::string_view MACRO_ACTION_RECORD = "MACRO_ACTION_RECORD";
inline constexpr std::string_view MACRO_ACTION_STOP_RECORD = "MACRO_ACTION_STOP_RECORD";
inline constexpr std::string_view MACRO_ACTION_RECORD_DELAY = "MACRO_ACTION_RECORD_DELAY";
inline constexpr std::string_view MACRO_ACTION_CLEAR_CONFIRM = "MACRO_ACTION_CLEAR_CONFIRM";
inline constexpr std::string_view MACRO_ACTION_ERR_DELAY_MAX = "MACRO_ACTION_ERR_DELAY_MAX";
inline constexpr std::string_view MACRO_ACTION_ERR_KEYS_PROMPT = "MACRO_ACTION_ERR_KEYS_PROMPT";
// The 2 is part of this string and the key before it has no number, so a counter starting at 1
// cannot build both names.
inline constexpr std::string_view MACRO_ACTION_ERR_KEYS_PROMPT2 = "MACRO_ACTION_ERR_KEYS_PROMPT2";
inline constexpr std::string_view MACRO_ACTION_ERR_MODIFY = "MACRO_ACTION_ERR_MODIFY";
inline constexpr std::string_view MACRO_DELETE_CONFIRM_OF_KEYS = "MACRO_DELETE_CONFIRM_OF_KEYS";
// MACRO_ERR and MACRO_ACTION_ERR are separate families of keys. MACRO_ERR_COMMIT has the prefix of
// this one but stands in a later group, so look through the whole namespace before adding a key.
inline constexpr std::string_view MACRO_ERR_MAX = "MACRO_ERR_MAX";
inline constexpr std::string_view MACRO_ERR_NAME_SYSTEM = "MACRO_ERR_NAME_SYSTEM";
inline constexpr std::string_view MACRO_ERR_RECORD = "MACRO_ERR_RECORD";
inline constexpr std::string_view MACRO_ERR_SAME = "MACRO_ERR_SAME";
inline constexpr std::string_view MACRO_KEYS_TISHI = "MACRO_KEYS_TISHI";
inline constexpr std::string_view MACRO_ACTION_TISHI = "MACRO_ACTION_TISHI";
inline constexpr std::string_view MACRO_DELAY_MS = "MACRO_DELAY_MS";
// Keyboard functions
inline constexpr std::string_view FUNC_KEY_DESC1 = "FUNC_KEY_DESC1";
// The numbers run from 1 to 11 without a leading zero, so FUNC_KEY_DESC1 is the start of both
// FUNC_KEY_DESC10 and FUNC_KEY_DESC11, and prefix matching would confuse them.
inline constexpr std::string_view FUNC_KEY_DESC2 = "FUNC_KEY_DESC2";
inline constexpr std::string_view FUNC_KEY_DESC3 = "FUNC_KEY_DESC3";
inline constexpr std::string_view FUNC_KEY_DESC4 = "FUNC_KEY_DESC4";
inline constexpr std::string_view FUNC_KEY_DESC5 = "FUNC_KEY_DESC5";
inline constexpr std::string_view FUNC_KEY_DESC6 = "FUNC_KEY_DESC6";
inline constexpr std::string_view FUNC_KEY_DESC7 = "FUNC_KEY_DESC7";
inline constexpr std::string_view FUNC_KEY_DESC8 = "FUNC_KEY_DESC8";
inline constexpr std::string_view FUNC_KEY_DESC9 = "FUNC_KEY_DESC9";
// Sorted as text, 10 and 11 come right after 1 and before 2, so the order by key differs from the
// order by number.
inline constexpr std::string_view FUNC_KEY_DESC10 = "FUNC_KEY_DESC10";
inline constexpr std::string_view FUNC_KEY_DESC11 = "FUNC_KEY_DESC11";
// Key-assignment dialog and macro editor
inline constexpr std::string_view COMPOSITE_TITLE = "COMPOSITE_TITLE";
inline constexpr std::string_view COMPOSITE_SUBTITLE = "COMPOSITE_SUBTITLE";
inline constexpr std::string_view MACRO_EDITOR_TITLE = "MACRO_EDITOR_TITLE";
inline constexpr std::string_view MACRO_EDITOR_SUBTITLE = "MACRO_EDITOR_SUBTITLE";
inline constexpr std::string_view KEY_CAPTURE_NO_GRAB = "KEY_CAPTURE_NO_GRAB";
inline constexpr std::string_view KEY_CAPTURE_ACTIVE = "KEY_CAPTURE_ACTIVE";
inline constexpr std::string_view MACRO_ERR_COMMIT = "MACRO_ERR_COMMIT";
// Profiles and profile files
inline constexpr std::string_view RESTORE_WRITE_FAILED = "RESTORE_WRITE_FAILED";
// Profile manager, backup and restore, update dialog, main headings
inline constexpr std::string_view PROFILE_TITLE = "PROFILE_TITLE";
// Keys that begin with PROFILE are spread over three groups but share one namespace. A constant
// whose name is already taken does not compile; a new name for an existing string does, and then
// two constants stand for one key.
inline constexpr std::string_view PROFILE_ADD = "PROFILE_ADD";
inline constexpr std::string_view PROFILE_LOAD = "PROFILE_LOAD";
inline constexpr std::string_view PROFILE_DELETE = "PROFILE_DELETE";
inline constexpr std::string_view PROFILE_COLUMN_ACTIVE = "PROFILE_COLUMN_ACTIVE";
inline constexpr std::string_view PROFILE_COLUMN_NAME = "PROFILE_COLUMN_NAME";
inline constexpr std::string_view PROFILE_COLUMN_PATH = "PROFILE_COLUMN_PATH";
inline constexpr std::string_view PROFILE_CREATE_FAILED = "PROFILE_CREATE_FAILED";
inline constexpr std::string_view PROFILE_SWITCH_FAILED = "PROFILE_SWITCH_FAILED";
// The PROFILE_CHECK keys are separate from PROFILE_FORMAT_ERROR, though BAD_FORMAT and
// FORMAT_ERROR read much alike.
inline constexpr std::string_view PROFILE_CHECK_TOO_SHORT = "PROFILE_CHECK_TOO_SHORT";
inline constexpr std::string_view PROFILE_CHECK_BAD_FORMAT = "PROFILE_CHECK_BAD_FORMAT";
inline constexpr std::string_view PROFILE_CHECK_TRUNCATED = "PROFILE_CHECK_TRUNCATED";
inline constexpr std::string_view PROFILE_CHECK_UNREADABLE = "PROFILE_CHECK_UNREADABLE";
// There is no MAIN_PROMPT_RESTORE_FAILED to match this key, while the backup has both an OK and a
// FAILED one. The restore key that ends in FAILED is RESTORE_WRITE_FAILED, in the group above.
inline constexpr std::string_view MAIN_PROMPT_RESTORE_OK = "MAIN_PROMPT_RESTORE_OK";
inline constexpr std::string_view MAIN_PROMPT_BACKUP_OK = "MAIN_PROMPT_BACKUP_OK";
inline constexpr std::string_view MAIN_PROMPT_BACKUP_FAILED = "MAIN_PROMPT_BACKUP_FAILED";
inline constexpr std::string_view MAIN_FIXED_MODE_NOTE = "MAIN_FIXED_MODE_NOTE";
inline constexpr std::string_view MAIN_WORK_MODE = "MAIN_WORK_MODE";
inline constexpr std::string_view MENU_UPDATE = "MENU_UPDATE";
inline constexpr std::string_view MENU_AUTOSTART = "MENU_AUTOSTART";
// The language menu: its title, and each file's own language name
inline constexpr std::string_view MENU_LANGUAGE = "MENU_LANGUAGE";
inline constexpr std::string_view ABOUT_VERSION = "ABOUT_VERSION";
// Each language file gives its own name under this key, so a list of languages has to read it from
// every file listed; the file in use supplies one name only.
inline constexpr std::string_view LANGUAGE_NAME = "LANGUAGE_NAME";
// The OpenRGB server
inline constexpr std::string_view MENU_OPENRGB = "MENU_OPENRGB";
inline constexpr std::string_view OPENRGB_PORT_TAKEN = "OPENRGB_PORT_TAKEN";
// Unapplied edits: undo and redo, the question at quitting
inline constexpr std::string_view MENU_UNDO = "MENU_UNDO";
inline constexpr std::string_view MENU_REDO = "MENU_REDO";
// MENU_UNDO is a key itself and the start of this one; MENU_REDO and MENU_REDO_STEP form the same
// kind of pair.
inline constexpr std::string_view MENU_UNDO_STEP = "MENU_UNDO_STEP";
inline constexpr std::string_view MENU_REDO_STEP = "MENU_REDO_STEP";
inline constexpr std::string_view EDIT_NAME_DEFAULT = "EDIT_NAME_DEFAULT";
inline constexpr std::string_view EDIT_NAME_DISABLED = "EDIT_NAME_DISABLED";
inline constexpr std::string_view EDIT_NAME_PROGRAM = "EDIT_NAME_PROGRAM";
inline constexpr std::string_view EDIT_NAME_MACRO = "EDIT_NAME_MACRO";
inline constexpr std::string_view EDIT_NAME_STOP_MACRO = "EDIT_NAME_STOP_MACRO";
inline constexpr std::string_view EDIT_NAME_TEXT = "EDIT_NAME_TEXT";
// One letter apart from EDIT_NAME_MACRO. A slip between the two still builds and shows only as a
// different text.
inline constexpr std::string_view EDIT_NAME_MACROS = "EDIT_NAME_MACROS";
inline constexpr std::string_view EDIT_NAME_KEYS = "EDIT_NAME_KEYS";
// Distinct from MAIN_QUIT_PROMPT in the first group; the QUIT_PENDING keys are for quitting while
// edits are unapplied.
inline constexpr std::string_view QUIT_PENDING_PROMPT = "QUIT_PENDING_PROMPT";
inline constexpr std::string_view QUIT_PENDING_APPLY = "QUIT_PENDING_APPLY";
inline constexpr std::string_view QUIT_PENDING_DISCARD = "QUIT_PENDING_DISCARD";
inline constexpr std::string_view QUIT_PENDING_CANCEL = "QUIT_PENDING_CANCEL";
inline constexpr std::string_view MESSAGE_BOX_OK = "MESSAGE_BOX_OK";
inline constexpr std::string_view MESSAGE_BOX_YES = "MESSAGE_BOX_YES";
inline constexpr std::string_view MESSAGE_BOX_NO = "MESSAGE_BOX_NO";
inline constexpr std::string_view MAIN_SUBTITLE = "MAIN_SUBTITLE";
inline constexpr std::string_view MAIN_HEAD_LIGHTING = "MAIN_HEAD_LIGHTING";
inline constexpr std::string_view MAIN_HEAD_EFFECT = "MAIN_HEAD_EFFECT";
// COLOUR here, but COLOR in MAIN_SWITCH_COLOR_TEXT and Color in light_key: a search that should
// find them all needs both spellings.
inline constexpr std::string_view MAIN_HEAD_COLOUR = "MAIN_HEAD_COLOUR";
inline constexpr std::string_view MAIN_HEAD_USER = "MAIN_HEAD_USER";
inline constexpr std::string_view UPDATE_TITLE = "UPDATE_TITLE";
inline constexpr std::string_view UPDATE_EXPLAIN = "UPDATE_EXPLAIN";
inline constexpr std::string_view UPDATE_OPEN = "UPDATE_OPEN";
inline constexpr std::string_view UPDATE_BACKUP = "UPDATE_BACKUP";
// The first UPDATE is the prefix this group shares, the second tells the key apart. MENU_UPDATE is
// another key again.
inline constexpr std::string_view UPDATE_UPDATE = "UPDATE_UPDATE";
inline constexpr std::string_view UPDATE_CANCEL = "UPDATE_CANCEL";
inline constexpr std::string_view UPDATE_PROMPT_NO_FILE = "UPDATE_PROMPT_NO_FILE";
inline constexpr std::string_view UPDATE_FILE_FILTER = "UPDATE_FILE_FILTER";
inline constexpr std::string_view UPDATE_PROMPT_NEEDS_WINE = "UPDATE_PROMPT_NEEDS_WINE";
inline constexpr std::string_view UPDATE_PROMPT_RUN_WITH_WINE = "UPDATE_PROMPT_RUN_WITH_WINE";
inline constexpr std::string_view UPDATE_PROMPT_NO_BOOT = "UPDATE_PROMPT_NO_BOOT";
inline constexpr std::string_view UPDATE_PROMPT_RUN_FAILED = "UPDATE_PROMPT_RUN_FAILED";
inline constexpr std::string_view UPDATE_PROMPT_BACKUP_OK = "UPDATE_PROMPT_BACKUP_OK";
inline constexpr std::string_view UPDATE_PROMPT_BACKUP_FAILED = "UPDATE_PROMPT_BACKUP_FAILED";
inline constexpr std::string_view UPDATE_PROMPT_OUTSIDE_PACKAGE = "UPDATE_PROMPT_OUTSIDE_PACKAGE";
// Backup results have three pairs of keys ending in OK and FAILED: MAIN_PROMPT_BACKUP,
// UPDATE_PROMPT_BACKUP and this UPDATE_AUTO_BACKUP. A change of wording meant for all of them
// touches six entries in each language file.
inline constexpr std::string_view UPDATE_AUTO_BACKUP_OK = "UPDATE_AUTO_BACKUP_OK";
inline constexpr std::string_view UPDATE_AUTO_BACKUP_FAILED = "UPDATE_AUTO_BACKUP_FAILED";
// Profiles by application
inline constexpr std::string_view MENU_APP_PROFILES = "MENU_APP_PROFILES";
inline constexpr std::string_view APP_PROFILES_TITLE = "APP_PROFILES_TITLE";
inline constexpr std::string_view APP_PROFILES_ENABLED = "APP_PROFILES_ENABLED";
inline constexpr std::string_view APP_PROFILES_COLUMN_APP = "APP_PROFILES_COLUMN_APP";
inline constexpr std::string_view APP_PROFILES_COLUMN_PROFILE = "APP_PROFILES_COLUMN_PROFILE";
inline constexpr std::string_view APP_PROFILES_CLASS_HINT = "APP_PROFILES_CLASS_HINT";
inline constexpr std::string_view APP_PROFILES_ADD = "APP_PROFILES_ADD";
inline constexpr std::string_view APP_PROFILES_REMOVE = "APP_PROFILES_REMOVE";
inline constexpr std::string_view APP_PROFILES_PICK = "APP_PROFILES_PICK";
inline constexpr std::string_view APP_PROFILES_FALLBACK = "APP_PROFILES_FALLBACK";
inline constexpr std::string_view APP_PROFILES_LEAVE = "APP_PROFILES_LEAVE";
inline constexpr std::string_view APP_PROFILES_OK = "APP_PROFILES_OK";
inline constexpr std::string_view APP_PROFILES_CANCEL = "APP_PROFILES_CANCEL";
inline constexpr std::string_view APP_PROFILES_NOTE_X11 = "APP_PROFILES_NOTE_X11";
inline constexpr std::string_view APP_PROFILES_NOTE_XWAYLAND = "APP_PROFILES_NOTE_XWAYLAND";
inline constexpr std::string_view APP_PROFILES_NOTE_NONE = "APP_PROFILES_NOTE_NONE";
// Begins with APP_PROFILES_PICK, as does APP_PROFILES_PICK_FAILED, so the three come apart only
// when the whole string is compared.
inline constexpr std::string_view APP_PROFILES_PICKING = "APP_PROFILES_PICKING";
inline constexpr std::string_view APP_PROFILES_PICK_FAILED = "APP_PROFILES_PICK_FAILED";
inline constexpr std::string_view APP_PROFILES_BAD_CLASS = "APP_PROFILES_BAD_CLASS";
// A constant does not enter itself in the list that namedTextKeys returns. A new key needs an
// entry there too, with TextSection::Text for this namespace; without it, a check that walks the
// list passes over the key.
inline constexpr std::string_view APP_PROFILES_SAVE_FAILED = "APP_PROFILES_SAVE_FAILED";
} // namespace text_key

// Keys of section "LIGHT".
namespace light_key {
// Lighting panel
inline constexpr std::string_view Deng = "Deng";
// Keys of this section are short and carry no prefix, so write them with light_key:: in front. A
// using directive could let common words such as Light, Color and Other meet the same names from
// elsewhere. TextSection::Light does not clash, as that enum is scoped.
inline constexpr std::string_view Light = "Light";
inline constexpr std::string_view Speed = "Speed";
inline constexpr std::string_view FX = "FX";
inline constexpr std::string_view Color = "Color";
// Color is a key of its own and also the end of this one, so a match on the ending finds both.
inline constexpr std::string_view JColor = "JColor";
inline constexpr std::string_view DC = "DC";
inline constexpr std::string_view Tool = "Tool";
inline constexpr std::string_view Usb = "Usb";
inline constexpr std::string_view Other = "Other";
// An entry for this key needs TextSection::Light. Paired with Text it would stand for a different
// key, even though the string is the same.
inline constexpr std::string_view WriteFailed = "WriteFailed";
} // namespace light_key

// Every key above, with its section.
std::span<const TextKeyRef> namedTextKeys();

} // namespace qv71t
