#include "X11Backend.h"

#include <ctime>

std::int64_t TX11Backend::Now() {
    timespec T{};
    clock_gettime(CLOCK_MONOTONIC, &T);
    return static_cast<std::int64_t>(T.tv_sec) * 1000 + T.tv_nsec / 1000000;
}
