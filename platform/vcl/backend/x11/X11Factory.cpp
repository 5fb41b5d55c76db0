/*
 * Creates the X11 back end and hands its ownership to the caller.
 */
#include "X11Backend.h"

std::unique_ptr<TBackend> CreateBackend() {
    return std::make_unique<TX11Backend>();
}
