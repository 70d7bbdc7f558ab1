/*
 * Writes the doctor's findings and its report as one JSON object for programs to read. Findings
 * are copied under fixed English names, while the verdict, the commands and the explanation come
 * from the report, so diagnose has to run first and on the same findings. The small helpers above
 * doctorJson turn ids, access states and the session into JSON values.
 */
#include "cli/doctor_json.h"

#include "device/interface_matching.h"
#include "settings/openrgb_settings.h"

#include <QJsonArray>
#include <cstdio>

namespace qv71t::cli {
namespace {

// A string, because a JSON number would lose the hex form and the leading zero: 0x0c45 becomes
// "0c45".
QString hex4(std::uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(value));
    return QString::fromLatin1(text);
}

// Fixed words that do not follow the user's language, unlike the access texts of the explanation;
// readers of the JSON compare them.
QString accessName(device::InterfaceAccess access) {
    switch (access) {
    case device::InterfaceAccess::Granted:
        return QStringLiteral("granted");
    case device::InterfaceAccess::Denied:
        return QStringLiteral("denied");
    case device::InterfaceAccess::Gone:
        return QStringLiteral("gone");
    case device::InterfaceAccess::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

QJsonObject sessionJson(const SessionFacts& session) {
    const SessionKind kind = sessionKind(session);
    QJsonObject json;
    json["kind"] = QString::fromLatin1(sessionKindName(kind));
    // True for the active local session at a seat only; the kind is derived from the facts that
    // are also listed singly below.
    json["uaccessApplies"] = kind == SessionKind::LocalSeat;
    json["id"] = text(session.id);
    json["seat"] = text(session.seat);
    json["type"] = text(session.type);
    json["remote"] = session.remote;
    json["remoteHost"] = text(session.remoteHost);
    json["active"] = session.active;
    json["container"] = text(session.container);
    json["logind"] = session.logindRunning;
    return json;
}

} // namespace

QJsonObject doctorJson(const DoctorFindings& findings, const DoctorReport& report) {
    QJsonArray interfaces;
    for (const auto& node : findings.nodes) {
        // The same filter as in diagnose, so both outputs list the same interfaces.
        if (!device::isKeyboardIdPair(node.vendorId, node.productId)) {
            continue;
        }
        QJsonObject item;
        item["node"] = text(node.node);
        item["vendorId"] = hex4(node.vendorId);
        item["productId"] = hex4(node.productId);
        // The key is left out when the number is unknown, so a reader must not expect it in each
        // item.
        if (node.interfaceNumber) {
            item["interface"] = static_cast<qint64>(*node.interfaceNumber);
        }
        item["typing"] = node.bootKeyboard;
        item["access"] = accessName(node.access);
        interfaces.append(item);
    }
    QJsonArray ruleFiles;
    QJsonArray lateRuleFiles;
    for (const auto& rule : findings.ruleFiles) {
        QJsonObject item;
        item["path"] = text(rule.path.string());
        item["uaccess"] = rule.uaccess;
        item["group"] = rule.group;
        item["tooLate"] = rule.tooLate;
        ruleFiles.append(item);
        // A late file appears in both arrays: with its details in ruleFiles, and by path alone in
        // lateRuleFiles.
        if (rule.tooLate) {
            lateRuleFiles.append(text(rule.path.string()));
        }
    }
    QJsonArray commands;
    for (const auto& command : report.commands) {
        commands.append(text(command));
    }
    QJsonObject json;
    json["usable"] = report.usable;
    json["accessRuleInstalled"] = findings.accessRule.has_value();
    // Without a rule this is an empty string, not a missing key; accessRuleInstalled tells the two
    // cases apart.
    json["accessRule"] = findings.accessRule ? text(findings.accessRule->string()) : QString();
    json["interfaces"] = interfaces;
    json["session"] = sessionJson(findings.session);
    QJsonObject openRgb;
    openRgb["enabled"] = findings.openRgbEnabled;
    // Given even when the server is off, where the text leaves the address out.
    openRgb["address"] = settings::openRgbAddress(findings.openRgbPort);
    json["openRgbServer"] = openRgb;
    json["ruleFiles"] = ruleFiles;
    json["lateRuleFiles"] = lateRuleFiles;
    json["commands"] = commands;
    QJsonObject focus;
    // An empty source means that the focus was not looked at; here it reads "none", the same as a
    // look that found no source.
    focus["source"] = text(findings.focus.source.empty() ? "none" : findings.focus.source);
    focus["missing"] = text(findings.focus.missing.empty() ? "none" : findings.focus.missing);
    focus["gnomeExtension"] = text(findings.focus.gnomeExtension);
    json["focus"] = focus;
    json["explanation"] = text(report.text);
    return json;
}

} // namespace qv71t::cli
