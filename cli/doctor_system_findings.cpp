#include "cli/doctor_system_findings.h"

#include "cli/doctor_system.h"
#include "focus/focus_probe.h"
#include "platform/hid/hidraw_nodes.h"
#include "settings/openrgb_settings.h"
#include "settings/settings_store.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qv71t::cli {

DoctorFindings readDoctorFindings(const std::filesystem::path& shippedRule) {
    DoctorFindings findings;
    std::vector<std::filesystem::path> ruleFolders = platform::udevRuleFolders();
    std::filesystem::path systemRoot = "/";
    const char* tree = std::getenv(platform::kDeviceTreeVariable);
    // An empty variable counts as unset, so the real system is read.
    if (tree != nullptr && *tree != '\0') {
        findings.nodes = platform::listStandInNodes(tree);
        ruleFolders = {std::filesystem::path(tree) / "rules.d"};
        systemRoot = tree;
    } else {
        findings.nodes = platform::listHidrawNodes();
    }
    const auto first = platform::findAccessRule(ruleFolders, 0x0C45, 0x7903);
    const auto second = platform::findAccessRule(ruleFolders, 0x320F, 0x505B);
    // The access rule is recorded only when both id pairs are covered; a rule for just one leaves
    // it unset. The file kept is the one found for the first pair.
    if (first && second) {
        findings.accessRule = first;
    }
    readSessionAndRuleFiles(findings, systemRoot, ruleFolders, processEnvironment);
    findings.shippedRule = shippedRule;
    struct stat rule {};
    // When stat fails, for instance because the file is absent, the ownership keeps its initial
    // value.
    if (::stat(findings.shippedRule.c_str(), &rule) == 0) {
        findings.shippedRuleOwnership = FileOwnership{rule.st_uid, rule.st_mode};
    }
    findings.user = ::getuid();
    const settings::OpenRgbSettings openRgb =
        settings::readOpenRgbSettings(*settings::SettingsStore::openAppKey());
    findings.openRgbEnabled = openRgb.enabled;
    findings.openRgbPort = openRgb.port;
    const focus::FocusProbe probe = focus::probeFocusSource(focus::currentSessionEnvironment(),
                                                            focus::sessionBusIfAdvertised());
    findings.focus = {focus::focusSourceName(probe.kind), focus::focusGapName(probe.gap),
                      probe.gnomeExtension.toStdString()};
    return findings;
}

} // namespace qv71t::cli
