#include "vcl/backend/headless/Headless.h"

std::unique_ptr<TBackend> CreateBackend() {
    return std::make_unique<THeadlessBackend>();
}
