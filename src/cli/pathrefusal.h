#pragma once

#include "joblist/addcontext.h"

#include <QString>

// Why a path named on the command line added nothing to the job list; empty when that is no
// failure (a file that an earlier path listed already) or when the path added something.
QString PathRefusalReason(const PathReport &report);
