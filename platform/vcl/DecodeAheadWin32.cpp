#include "vcl/DecodeAhead.h"

#include <utility>

// The Windows program runs on one thread: a picture is decoded when it is first drawn, and no job is made.
void TJPEGImage::DecodeAhead(std::span<const std::uint8_t>) {}

void TDecodeAhead::TFree::operator()(TDecodeAhead* Job) const {
    delete Job;
}

TPixelBuffer TDecodeAhead::Take() {
    if (Error) std::rethrow_exception(Error);
    return std::move(Pixels);
}
