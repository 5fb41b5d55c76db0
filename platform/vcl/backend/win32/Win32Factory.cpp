#include "Win32Backend.h"

std::unique_ptr<TBackend> CreateBackend() {
    return std::make_unique<TWin32Backend>();
}
