#include "vcl/Types.h"

#include <algorithm>
#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

int ClampToInt(std::int64_t V) {
    return static_cast<int>(std::clamp<std::int64_t>(V, INT32_MIN, INT32_MAX));
}

TRect Bounds(int Left, int Top, int Width, int Height) {
    return TRect{Left, Top, Left + Width, Top + Height};
}

// Like Windows, an intersection that is empty comes back as the all-zero rectangle.
TRect IntersectRect(const TRect& A, const TRect& B) {
    TRect R{std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
            std::min(A.Bottom, B.Bottom)};
    return R.IsEmpty() ? TRect{} : R;
}

TRect UnionRect(const TRect& A, const TRect& B) {
    if (A.IsEmpty()) return B.IsEmpty() ? TRect{} : B;
    if (B.IsEmpty()) return A;
    return TRect{std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
                 std::max(A.Bottom, B.Bottom)};
}

namespace {
// A window's buffer is fresh memory, and a fresh page costs its first write a fault of its own: asked for in
// one call instead, a window's worth of pages comes at half the cost (Linux 5.14 and later; elsewhere the
// pages come as they are written). The advice takes whole pages, whose size is the kernel's: 4 KB on x86,
// often 16 or 64 KB on ARM64, where a start rounded to 4 KB would be refused.
void MakePresent(const std::vector<std::uint32_t>& Pixels) {
#ifdef __linux__
    constexpr int PopulateWrite = 23; // MADV_POPULATE_WRITE, newer than the C library's headers
    const auto Page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto Start = reinterpret_cast<std::uintptr_t>(Pixels.data());
    const auto End = Start + Pixels.capacity() * sizeof(std::uint32_t);
    if (End - Start >= 128 * 1024)
        madvise(reinterpret_cast<void*>(Start & ~(Page - 1)),
                ((End + Page - 1) & ~(Page - 1)) - (Start & ~(Page - 1)), PopulateWrite);
#else
    (void)Pixels;
#endif
}
} // namespace

// The old pixels do not survive a resize: every owner repaints the whole buffer after one.
void TPixelBuffer::Resize(int W, int H) {
    Width = std::max(W, 0);
    Height = std::max(H, 0);
    const size_t Count = static_cast<size_t>(Width) * Height;
    if (Count > Pixels.capacity()) {
        Pixels = {};
        Pixels.reserve(Count);
        MakePresent(Pixels);
    }
    Pixels.assign(Count, 0);
}
