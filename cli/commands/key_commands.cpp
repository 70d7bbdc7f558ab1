// keys [--profile N] / key set [--profile N] KEY ASSIGNMENT: the key
// assignments of a profile, read from the keyboard and written back with Apply.
#include "cli/commands.h"
#include "cli/diff_output.h"
#include "cli/exit_codes.h"
#include "cli/key_assignment_syntax.h"
#include "cli/keyboard_session.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>

namespace qv71t::cli {

namespace {

// --profile, else the active profile; refuses the fixed mode, whose table the
// keyboard does not hold.
bool chooseProfile(const CommandContext& context, KeyboardSession& session, int& profile,
                   int& status) {
    // A profile named on the command line is taken without asking the keyboard, so the fixed-mode
    // refusal below does not apply to it.
    if (context.invocation.profile) {
        profile = *context.invocation.profile;
        return true;
    }
    profile = session.sync->activeProfile();
    // Has to stop here: -1 would pass the fixed-mode test below, and runKeys would then cast it to
    // std::size_t and index far past the tables.
    if (profile < 0) {
        status =
            context.fail("the keyboard does not answer (its device information could not be read)",
                         EXIT_FAILURE_DEVICE_OR_FILE);
        return false;
    }
    if (profile >= model::kFixedModeProfile) {
        status = context.fail("the keyboard is in its fixed mode; name a profile with --profile",
                              EXIT_FAILURE_DEVICE_OR_FILE);
        return false;
    }
    return true;
}

} // namespace

int runKeys(const CommandContext& context) {
    KeyboardSession session;
    int status = EXIT_OK;
    if (!session.open(context, true, status))
        return status;
    int profile = 0;
    if (!chooseProfile(context, session, profile, status))
        return status;
    std::string why;
    const auto config = session.readConfiguration(why);
    if (!config)
        return context.fail(why, EXIT_FAILURE_DEVICE_OR_FILE);

    QJsonArray keys;
    std::string text;
    // The cast relies on chooseProfile having returned true, which rules out a negative profile.
    const model::AssignmentTable& table = config->tables[static_cast<std::size_t>(profile)];
    for (std::size_t slot = 0; slot < table.size(); ++slot) {
        const model::KeyAssignment& a = table[slot];
        // Slots left at their default are skipped, so the output lists only what was reassigned,
        // and a missing slot means "default".
        if (a.type == model::ASSIGN_DEFAULT)
            continue;
        const std::string key = keyWordOfSlot(static_cast<unsigned>(slot));
        const std::string assignment = assignmentWord(a.type, a.value);
        QJsonObject entry;
        entry["slot"] = static_cast<int>(slot);
        entry["key"] = QString::fromStdString(key);
        entry["assignment"] = QString::fromStdString(assignment);
        entry["type"] = a.type;
        entry["value"] = static_cast<qint64>(a.value);
        keys.append(entry);
        // Nothing is escaped here: print does that for the whole text and keeps the line ends that
        // separate the entries.
        text += key + " = " + assignment + "\n";
    }
    QJsonObject json;
    json["profile"] = profile;
    json["keys"] = keys;
    // Only the text gets a sentence for the empty case; the JSON keeps an empty `keys` array, so
    // its shape does not change.
    if (keys.isEmpty())
        text = "no key of profile " + std::to_string(profile) + " is assigned\n";
    context.print(json, text);
    return EXIT_OK;
}

// Works by read, change, write: the whole configuration is read from the keyboard, one slot is
// altered in it, and the whole is handed to `sync` to apply, so the other keys and the macros go
// back as they were read. Nothing is handed over until the words, the profile and the macro id
// have passed their checks.
int runKeySet(const CommandContext& context) {
    const std::string& keyWord = context.invocation.operands.at(0);
    const std::string& assignmentText = context.invocation.operands.at(1);
    // The words are checked before the keyboard is looked for.
    const auto slot = slotOfKeyWord(keyWord);
    if (!slot) {
        return context.fail("unknown key '" + keyWord +
                                "' (a key name such as A, Esc or \"Num 7\", G1-G9, or slot:N)",
                            EXIT_USAGE);
    }
    const auto choice = parseAssignmentWord(assignmentText);
    if (!choice) {
        return context.fail(
            "unknown assignment '" + assignmentText +
                "' (default, disabled, key:NAME, mouse:BUTTON, media:0-17, function:0-10, "
                "macro:ID or stop-macro)",
            EXIT_USAGE);
    }

    KeyboardSession session;
    int status = EXIT_OK;
    if (!session.open(context, true, status))
        return status;
    int profile = 0;
    if (!chooseProfile(context, session, profile, status))
        return status;
    std::string why;
    auto config = session.readConfiguration(why);
    if (!config)
        return context.fail(why, EXIT_FAILURE_DEVICE_OR_FILE);

    // The word parser cannot know which macros exist, so the id is looked up in the configuration
    // just read. With macros 1 and 2 on the keyboard, "macro:5" ends here, before anything is
    // written.
    if (choice->type == model::ASSIGN_MACRO &&
        std::none_of(config->macros.begin(), config->macros.end(),
                     [&](const model::MacroRecord& m) { return m.id == choice->value; })) {
        return context.fail("the keyboard has no macro with id " + std::to_string(choice->value) +
                                " (see qv71tctl macros)",
                            EXIT_FAILURE_DEVICE_OR_FILE);
    }
    // Only the function changes; the slot's label and mark stay.
    model::KeyAssignment& a = config->slot(static_cast<std::size_t>(profile), *slot);
    a.type = choice->type;
    a.value = choice->value;

    // `config` is moved from here and `a` refers into it, so neither may be used below; the output
    // is built from `slot` and `choice`.
    session.sync->replaceWorkingConfig(std::move(*config));
    // Ok is the only result that goes on to the output; the others return with one error line.
    // Without a default label, a compiler that warns about unhandled enumerators will point here
    // when ApplyResult gains a value.
    switch (session.sync->applyConfiguration(true)) {
    case model::ApplyResult::Ok:
        // The working copy mirrors the keyboard: written only once the keyboard took the change.
        session.sync->saveWorkingCopy();
        break;
    case model::ApplyResult::NoDefaultMatrix:
        return context.fail(session.message("MAIN_DEFAULT_MATRIX_PROMPT"),
                            EXIT_FAILURE_DEVICE_OR_FILE);
    case model::ApplyResult::MacrosTooLong:
        return context.fail(session.message("EXTRA_MACRO_TOO_LONG"), EXIT_FAILURE_DEVICE_OR_FILE);
    case model::ApplyResult::FixedMode:
        return context.fail(session.message("APPLY_FIXED_MODE"), EXIT_FAILURE_DEVICE_OR_FILE);
    case model::ApplyResult::NotConnected:
    case model::ApplyResult::WriteFailed:
    case model::ApplyResult::KeyboardChanged: // asked only when Apply writes one profile
        return context.fail("the keyboard did not accept the new assignment",
                            EXIT_FAILURE_DEVICE_OR_FILE);
    // The write was made, but reading it back failed or showed something else. The details come
    // from the check `sync` recorded, and the working copy file is not saved, since it may no
    // longer match the keyboard.
    case model::ApplyResult::VerifyFailed:
        return context.fail(verifyFailureLine(session.sync->lastWriteCheck()),
                            EXIT_FAILURE_DEVICE_OR_FILE);
    case model::ApplyResult::Busy:
        return context.fail(busyMessage(session.keyboard->protocol()), EXIT_FAILURE_DEVICE_OR_FILE);
    }
    // A warning does not change the exit status: the assignment has been applied by now. It goes
    // to `err`, so that `out` holds nothing but the result and --json output stays parseable.
    if (std::string tight = session.message("EXTRA_PROFILE_SPACE_TIGHT"); !tight.empty()) {
        context.err << "qv71tctl: warning: " << tight << '\n';
    }
    // The result names the key and assignment from their parsed values, not from the words typed,
    // so a key given as "slot:N" is reported with the same word that runKeys lists for it.
    QJsonObject json;
    json["profile"] = profile;
    json["slot"] = static_cast<int>(*slot);
    json["key"] = QString::fromStdString(keyWordOfSlot(*slot));
    json["assignment"] = QString::fromStdString(assignmentWord(choice->type, choice->value));
    context.print(json, "profile " + std::to_string(profile) + ": " + keyWordOfSlot(*slot) + " = " +
                            assignmentWord(choice->type, choice->value) + "\n");
    return EXIT_OK;
}

} // namespace qv71t::cli
