// Picture bytes, as the decoder meets them: loaded and decoded. A damaged or unsupported picture must end in
// an Exception with a message; no crash, no leak, no hang, and nothing allocated beyond the size limit.

#include "vcl/Graphics.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TJPEGImage Picture;
    Picture.LoadFromBytes(std::span<const std::uint8_t>(Data, Size));
    try {
        const TPixelBuffer& Pixels = Picture.Bitmap();
        if (Pixels.Pixels.size() != static_cast<std::size_t>(Pixels.Width) * Pixels.Height) __builtin_trap();
        // Reading every pixel shows a buffer that is shorter than it says.
        volatile std::uint32_t Sum = 0;
        for (std::uint32_t P : Pixels.Pixels)
            Sum = Sum + P;
    } catch (const Exception&) {
    }
    return 0;
}
