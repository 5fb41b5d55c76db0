#include "vcl/backend/Backend.h"

static std::unique_ptr<TBackend>& CurrentBackend() {
    static std::unique_ptr<TBackend> B;
    return B;
}

TBackend& Backend() {
    auto& B = CurrentBackend();
    if (!B) B = CreateBackend();
    return *B;
}

void SetBackend(std::unique_ptr<TBackend> B) {
    CurrentBackend() = std::move(B);
}
