// `doctor --json`: the findings and the verdict as data, the same as the text says.
#pragma once

#include "cli/doctor.h"

#include <QJsonObject>

namespace qv71t::cli {

QJsonObject doctorJson(const DoctorFindings& findings, const DoctorReport& report);

} // namespace qv71t::cli
