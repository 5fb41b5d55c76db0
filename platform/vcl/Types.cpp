#include "vcl/Types.h"

#include <algorithm>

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

// The old pixels do not survive a resize: every owner repaints the whole buffer after one.
void TPixelBuffer::Resize(int W, int H) {
    Width = std::max(W, 0);
    Height = std::max(H, 0);
    Pixels.assign(static_cast<size_t>(Width) * Height, 0);
}
