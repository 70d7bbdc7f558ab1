/*
 * Turns one section of the settings store into an ordered list of rules and back, and picks the
 * profile for a window from that list. Reading collects the numbered names, sorts them by number
 * and parses each text; writing formats each rule and keeps it only if the parser gives it back
 * unchanged. Parser and writer therefore share one idea of a valid rule. Order carries meaning
 * throughout, because the first matching rule decides. Nothing is cached here: callers hold the
 * rules and pass them in.
 */
#include "settings/app_profile_rules.h"

#include "common/terminal_text.h"
#include "settings/settings_store.h"

#include <QLoggingCategory>
#include <algorithm>
#include <string>

namespace qv71t::settings {
namespace {

Q_LOGGING_CATEGORY(lcAppProfiles, "qv71t.appprofiles", QtInfoMsg)

const QString kSection = QString::fromLatin1(kAppProfilesSection);

// A damaged section of thousands of bad rules gets this many warnings of
// their own, then one that counts the rest.
constexpr int kRuleWarningsShown = 5;
// The part of a value a warning shows.
constexpr qsizetype kLoggedValueChars = 120;

// A value from the file as a log shows it: control and format characters as
// escapes, and no more than kLoggedValueChars of it.
std::string forLog(const QString& text) {
    const bool cut = text.size() > kLoggedValueChars;
    // The cut comes before the escaping, so no escape is split, but the logged text can be longer
    // than the limit.
    return terminalSafe(text.left(kLoggedValueChars).toStdString()) + (cut ? "..." : "");
}

// "0", "1", "2": one digit, nothing else.
std::optional<int> profileNumber(QStringView text) {
    // The length test must come first, since text[0] needs a character. The upper bound follows
    // kAppProfileCount: with 3, '3' is the first digit refused.
    if (text.size() != 1 || text[0] < u'0' || text[0] >= QChar(u'0' + kAppProfileCount)) {
        return std::nullopt;
    }
    return text[0].unicode() - u'0';
}

// The number of a "ruleN" value name (N from 1), nothing for other names.
std::optional<qulonglong> ruleNumber(const QString& name) {
    // A bare "rule" has length 4 and carries no number.
    if (!name.startsWith(QLatin1String("rule"), Qt::CaseInsensitive) || name.size() == 4) {
        return std::nullopt;
    }
    const QStringView digits = QStringView(name).mid(4);
    // Checked by hand because toULongLong would also accept blanks around the number.
    if (!std::all_of(digits.begin(), digits.end(),
                     [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        return std::nullopt;
    }
    bool ok = false;
    const qulonglong number = digits.toULongLong(&ok);
    // A number too large for 64 bits clears ok, and "rule0" is refused as well. Leading zeros
    // pass: "rule007" gives 7.
    return ok && number > 0 ? std::optional(number) : std::nullopt;
}

} // namespace

bool isValidRuleClass(QStringView windowClass) {
    const QStringView trimmed = windowClass.trimmed();
    // The size comparison refuses blanks at either end: the parser trims them, so such a class
    // would not read back the same.
    return !trimmed.isEmpty() && trimmed.size() == windowClass.size() &&
           std::none_of(windowClass.begin(), windowClass.end(),
                        [](QChar c) { return c.category() == QChar::Other_Control; });
}

std::optional<AppProfileRule> parseAppProfileRule(QStringView text) {
    // The last colon separates, so a class may hold colons itself: "a:b:2" gives class "a:b" and
    // profile 2.
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon < 0) {
        return std::nullopt;
    }
    const QStringView windowClass = text.left(colon).trimmed();
    const std::optional<int> profile = profileNumber(text.mid(colon + 1).trimmed());
    if (!profile || !isValidRuleClass(windowClass)) {
        return std::nullopt;
    }
    return AppProfileRule{windowClass.toString(), *profile};
}

QString formatAppProfileRule(const AppProfileRule& rule) {
    return rule.windowClass + u':' + QString::number(rule.profile);
}

int wantedProfile(const AppProfileRules& rules, const WindowClass& window) {
    for (const AppProfileRule& rule : rules.rules) {
        const auto names = [&rule](const QString& part) {
            // A window part that is empty matches no rule, not even one built in memory with an
            // empty class.
            return !part.isEmpty() && part.compare(rule.windowClass, Qt::CaseInsensitive) == 0;
        };
        if (names(window.instance) || names(window.className)) {
            return rule.profile;
        }
    }
    return rules.fallback;
}

AppProfileRules readAppProfileRules(const SettingsStore& store) {
    AppProfileRules rules;
    const QString where = store.location();
    if (const std::optional<QString> enabled = store.text(kSection, u"enabled")) {
        if (*enabled == QLatin1String("1")) {
            rules.enabled = true;
        } else if (*enabled != QLatin1String("0")) {
            qCWarning(lcAppProfiles, "%s: [%s] enabled=%s is neither 1 nor 0; reading it as 0",
                      forLog(where).c_str(), kAppProfilesSection, forLog(*enabled).c_str());
        }
    }
    if (const std::optional<QString> fallback = store.text(kSection, u"fallback")) {
        // A plain -1 needs no assignment, as the field already starts at kLeaveProfile; it only
        // has to avoid the warning below.
        if (const std::optional<int> profile = profileNumber(*fallback)) {
            rules.fallback = *profile;
        } else if (*fallback != QLatin1String("-1")) {
            qCWarning(lcAppProfiles, "%s: [%s] fallback=%s is not -1, 0, 1 or 2; reading it as -1",
                      forLog(where).c_str(), kAppProfilesSection, forLog(*fallback).c_str());
        }
    }

    std::vector<std::pair<qulonglong, QString>> numbered;
    for (const QString& name : store.valueNames(kSection)) {
        if (const std::optional<qulonglong> number = ruleNumber(name)) {
            numbered.emplace_back(*number, name);
        }
    }
    // Sorts by value, not by text, so rule10 follows rule2. Equal numbers fall back to the name:
    // "rule01" comes before "rule1", and both are kept.
    std::sort(numbered.begin(), numbered.end());
    int skipped = 0;
    for (const auto& [number, name] : numbered) {
        const std::optional<QString> text = store.text(kSection, name);
        const std::optional<AppProfileRule> rule = text ? parseAppProfileRule(*text) : std::nullopt;
        if (!rule) {
            // Counts every bad rule, shown or not: with 8 of them, 5 are logged singly and the
            // last warning reports 3 more.
            if (++skipped <= kRuleWarningsShown) {
                qCWarning(lcAppProfiles,
                          "%s: [%s] %s=%s is not CLASS:PROFILE (profile 0-2); skipped",
                          forLog(where).c_str(), kAppProfilesSection, forLog(name).c_str(),
                          text ? forLog(*text).c_str() : "(not a plain value)");
            }
            continue;
        }
        rules.rules.push_back(*rule);
    }
    if (skipped > kRuleWarningsShown) {
        qCWarning(lcAppProfiles, "%s: [%s] %d more rules are not CLASS:PROFILE; skipped",
                  forLog(where).c_str(), kAppProfilesSection, skipped - kRuleWarningsShown);
    }
    return rules;
}

bool writeAppProfileRules(SettingsStore& store, const AppProfileRules& rules) {
    std::vector<std::pair<QString, QString>> values;
    values.emplace_back(QStringLiteral("enabled"),
                        rules.enabled ? QStringLiteral("1") : QStringLiteral("0"));
    // Any fallback outside 0 to 2 is stored as -1.
    const bool fallbackKnown = rules.fallback >= 0 && rules.fallback < kAppProfileCount;
    values.emplace_back(QStringLiteral("fallback"),
                        QString::number(fallbackKnown ? rules.fallback : kLeaveProfile));
    int number = 1;
    for (const AppProfileRule& rule : rules.rules) {
        // Only what reads back the same is written.
        if (parseAppProfileRule(formatAppProfileRule(rule)) != rule) {
            continue;
        }
        // The number advances only for rules that are written, so a dropped one leaves no gap: if
        // the second of three is dropped, the third becomes rule2.
        values.emplace_back(QStringLiteral("rule%1").arg(number++), formatAppProfileRule(rule));
    }
    // The result reports only the store's replacement; dropped rules do not make it false.
    return store.replaceSection(kSection, values);
}

} // namespace qv71t::settings
