#include "Win32Backend.h"

// Compiled into each program that links this back end, ahead of the libraries: the toolkit's library asks for
// CreateBackend, which static linking resolves only from something that comes before it.
std::unique_ptr<TBackend> CreateBackend() {
    return std::make_unique<TWin32Backend>();
}
