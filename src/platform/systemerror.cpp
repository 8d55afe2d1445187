#include "platform/systemerror.h"

#include <cstring>

namespace platform {

QString systemErrorText(int code)
{
    char buffer[256];
    // The GNU strerror_r returns the text, in `buffer` or in static storage.
    return QString::fromLocal8Bit(::strerror_r(code, buffer, sizeof buffer));
}

} // namespace platform
