#pragma once

#include <QString>

namespace platform {

// A system error code as the system words it (strerror, in the user's language where the system
// has it): "Permission denied" for EACCES. Safe in any thread.
QString systemErrorText(int code);

} // namespace platform
