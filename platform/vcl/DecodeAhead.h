#pragma once
// Embedded pictures decoded ahead, each on a thread of its own, for the image that loads it. The thread is
// the system's: the build takes DecodeAheadPosix.cpp, or DecodeAheadWin32.cpp, which starts none.

#include "vcl/Graphics.h"

#include <exception>
#include <memory>
#include <vector>

// A job as the image sees it; the thread's unit makes each one as its own kind, which carries the thread.
struct TDecodeAhead {
    std::span<const std::uint8_t> Bytes;
    TPixelBuffer Pixels;
    std::exception_ptr Error;
    bool Claimed = false; // by an image, which alone takes the pixels

    // The thread's work: the pixels of the bytes, or the decoder's exception (Jpeg.cpp).
    void Decode() noexcept;
    // The pixels, or the decoder's exception, once they are there.
    TPixelBuffer Take();
    // Where the job's thread starts.
    static void* Run(void* Self) noexcept;
    // Frees a job as the thread's unit made it, its thread ended first.
    struct TFree {
        void operator()(TDecodeAhead* Job) const;
    };
};

// The pictures decoded ahead; a program that ends before one is done waits for it.
extern std::vector<std::unique_ptr<TDecodeAhead, TDecodeAhead::TFree>> PicturesAhead;
