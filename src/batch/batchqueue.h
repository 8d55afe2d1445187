#pragma once

#include <QList>

// The job-list ids one batch processes, in the order of the checked rows. Filled before the
// batch starts and only read while it runs.
using BatchQueue = QList<int>;
