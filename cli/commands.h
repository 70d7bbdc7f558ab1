// One function per command; each lives in its own file under cli/commands/.
#pragma once

#include "cli/command_context.h"

namespace qv71t::cli {

int runInfo(const CommandContext& context);
// Reads its operand without testing for it; the minimum count in the command table makes sure a
// parsed invocation has one.
int runBackup(const CommandContext& context);
int runRestore(const CommandContext& context);
int runProfile(const CommandContext& context);
int runLightGet(const CommandContext& context);
int runLightSet(const CommandContext& context);
int runKeys(const CommandContext& context);
int runKeySet(const CommandContext& context);
int runMacros(const CommandContext& context);
int runExport(const CommandContext& context);
int runImport(const CommandContext& context);
int runFileCheck(const CommandContext& context);
int runDiff(const CommandContext& context);
// Fails with an error line when the context's doctorFindings function is empty.
int runDoctor(const CommandContext& context);

} // namespace qv71t::cli
