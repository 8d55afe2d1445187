#include "settings/texttable.h"
