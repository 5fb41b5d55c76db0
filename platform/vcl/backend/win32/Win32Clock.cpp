#include "Win32Backend.h"

std::int64_t TWin32Backend::Now() {
    return static_cast<std::int64_t>(GetTickCount64());
}
