#pragma once

#include "joblist/addcontext.h"

#include <QString>

// Why a path named on the command line added nothing to the job list; empty when that is no
// failure (a file that an earlier path listed already) or when the path added something.
QString PathRefusalReason(const PathReport &report);

// A stable key for the same reason, for machine-readable output ("not_mpeg", "missing", ...);
// empty when PathRefusalReason is.
QString PathRefusalKey(const PathReport &report);

// A stable key for a reason something was left out on purpose ("folder_in_playlist", ...).
QString LeftOutReasonKey(LeftOutReason reason);
