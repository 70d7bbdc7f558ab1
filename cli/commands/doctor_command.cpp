// doctor: which of the keyboard's interfaces this user can open, whether the
// access rule is installed, and the commands that fix what is missing. Exit
// status 0 only when the keyboard is usable.
#include "cli/commands.h"
#include "cli/doctor.h"
#include "cli/doctor_json.h"
#include "cli/exit_codes.h"

namespace qv71t::cli {

int runDoctor(const CommandContext& context) {
    if (!context.doctorFindings) {
        return context.fail("this build cannot inspect the system's devices",
                            EXIT_FAILURE_DEVICE_OR_FILE);
    }
    const DoctorFindings findings = context.doctorFindings();
    const DoctorReport report = diagnose(findings);
    context.print(doctorJson(findings, report), report.text);
    return report.usable ? EXIT_OK : EXIT_FAILURE_DEVICE_OR_FILE;
}

} // namespace qv71t::cli
