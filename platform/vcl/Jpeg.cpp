#include "vcl/DecodeAhead.h"
#include "vcl/Graphics.h"

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include <jerror.h>
#include <jpeglib.h>

namespace {
// A picture larger than this is refused before its pixels are allocated: the header's sizes are the
// file's word, and a damaged one could ask for gigabytes.
constexpr unsigned MaxSide = 16384;
constexpr unsigned long long MaxPixels = 32ull << 20;

// libjpeg's own error handler ends the process. Ours jumps back to the decode call, which turns the message
// into an exception; the jump crosses only libjpeg's C frames.
struct TErrorManager {
    jpeg_error_mgr Pub;
    std::jmp_buf Jump;
    char Message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr Info) {
    auto* Err = reinterpret_cast<TErrorManager*>(Info->err);
    Info->err->format_message(Info, Err->Message);
    std::longjmp(Err->Jump, 1);
}

// Warnings are corrupt data (a truncated file, bad Huffman codes) that libjpeg would paint grey and go on
// with; a picture built into the program is never like that, so one is an error.
void EmitMessage(j_common_ptr Info, int Level) {
    if (Level < 0) ErrorExit(Info);
}

void OutputMessage(j_common_ptr) {}

// The bytes are all in memory from the start. Running past their end means the file is cut short.
void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr Info) {
    Info->err->msg_code = JWRN_JPEG_EOF;
    Info->err->error_exit(reinterpret_cast<j_common_ptr>(Info));
    return FALSE;
}

void SkipInputData(j_decompress_ptr Info, long Count) {
    if (Count <= 0) return;
    if (static_cast<unsigned long>(Count) > Info->src->bytes_in_buffer) FillInputBuffer(Info);
    Info->src->next_input_byte += Count;
    Info->src->bytes_in_buffer -= static_cast<size_t>(Count);
}

// The message is put together by hand: the formatted-print family would link a second printf into the
// Windows program, and nothing with a destructor may live across the jump.
void Append(char*& At, const char* End, const char* Text) {
    while (*Text && At < End - 1)
        *At++ = *Text++;
    *At = '\0';
}

void AppendNumber(char*& At, const char* End, unsigned Value) {
    char Digits[12];
    char* D = Digits + sizeof Digits;
    *--D = '\0';
    do
        *--D = static_cast<char>('0' + Value % 10);
    while (Value /= 10);
    Append(At, End, D);
}

void Refuse(j_decompress_ptr Info, const char* Why) {
    auto* Err = reinterpret_cast<TErrorManager*>(Info->err);
    char* At = Err->Message;
    Append(At, Err->Message + sizeof Err->Message, Why);
    std::longjmp(Err->Jump, 1);
}

void RefuseSize(j_decompress_ptr Info) {
    auto* Err = reinterpret_cast<TErrorManager*>(Info->err);
    char *At = Err->Message, *End = Err->Message + sizeof Err->Message;
    Append(At, End, "Picture too large: ");
    AppendNumber(At, End, Info->image_width);
    Append(At, End, " x ");
    AppendNumber(At, End, Info->image_height);
    Append(At, End, " pixels");
    std::longjmp(Err->Jump, 1);
}

// Where decoded rows go: a buffer for each row in turn, told when the row is in it. Start may throw (it
// allocates); Row may not, as the decoder's jump would skip what it had under way.
class TRowSink {
  public:
    virtual void Start(int Width, int Height) = 0;
    virtual std::uint32_t* RowBuffer(int Y) = 0;
    virtual void Row(int Y) noexcept = 0;

  protected:
    ~TRowSink() = default;
};

// Decodes into Sink, row by row. On failure Message holds libjpeg's words and the result is false.
// Everything with a destructor lives in the caller, so the jump skips no C++ object.
static_assert(std::endian::native == std::endian::little, "pixels are decoded as the bytes B, G, R, X");

bool DecodeJpeg(std::span<const std::uint8_t> Data, TRowSink& Sink, std::vector<JSAMPLE>& Gray,
                std::string& Message) {
    jpeg_decompress_struct Info{};
    TErrorManager Err{};
    jpeg_source_mgr Source{};
    Info.err = jpeg_std_error(&Err.Pub);
    Err.Pub.error_exit = ErrorExit;
    Err.Pub.emit_message = EmitMessage;
    Err.Pub.output_message = OutputMessage;
    if (setjmp(Err.Jump)) {
        jpeg_destroy_decompress(&Info);
        Message = Err.Message;
        return false;
    }
    jpeg_create_decompress(&Info);
    Source.next_input_byte = Data.data();
    Source.bytes_in_buffer = Data.size();
    Source.init_source = InitSource;
    Source.fill_input_buffer = FillInputBuffer;
    Source.skip_input_data = SkipInputData;
    Source.resync_to_restart = jpeg_resync_to_restart;
    Source.term_source = TermSource;
    Info.src = &Source;

    jpeg_read_header(&Info, TRUE);
    if (Info.image_width > MaxSide || Info.image_height > MaxSide ||
        1ull * Info.image_width * Info.image_height > MaxPixels)
        RefuseSize(&Info);
    // Colour pictures are decoded straight into the sink's rows: on a little-endian machine 0x00RRGGBB is the
    // bytes B, G, R, X, which libjpeg-turbo writes itself. Grayscale goes through a row and is widened.
    if (Info.jpeg_color_space == JCS_GRAYSCALE)
        Info.out_color_space = JCS_GRAYSCALE;
    else if (Info.jpeg_color_space == JCS_YCbCr || Info.jpeg_color_space == JCS_RGB)
        Info.out_color_space = JCS_EXT_BGRX;
    else
        Refuse(&Info, "Unsupported colour space (only RGB and grayscale pictures are drawn)");
    jpeg_start_decompress(&Info);

    const int W = static_cast<int>(Info.output_width), H = static_cast<int>(Info.output_height);
    const int Components = Info.output_components;
    try {
        Sink.Start(W, H);
        if (Components == 1) Gray.resize(static_cast<size_t>(W));
    } catch (...) {
        jpeg_destroy_decompress(&Info);
        throw;
    }
    while (Info.output_scanline < Info.output_height) {
        const int Y = static_cast<int>(Info.output_scanline);
        std::uint32_t* Dest = Sink.RowBuffer(Y);
        if (Components == 1) {
            JSAMPROW Rows[1] = {Gray.data()};
            jpeg_read_scanlines(&Info, Rows, 1);
            for (int X = 0; X < W; ++X)
                Dest[X] = 0x010101u * Gray[X];
        } else {
            JSAMPROW Rows[1] = {reinterpret_cast<JSAMPROW>(Dest)};
            jpeg_read_scanlines(&Info, Rows, 1);
            for (int X = 0; X < W; ++X)
                Dest[X] &= 0x00FFFFFFu; // the X byte is libjpeg's filler, 0xFF
        }
        Sink.Row(Y);
    }
    jpeg_finish_decompress(&Info);
    jpeg_destroy_decompress(&Info);
    return true;
}

// The whole picture, for later draws.
class TBitmapSink final : public TRowSink {
  public:
    explicit TBitmapSink(TPixelBuffer& Out) : FOut(Out) {}
    void Start(int Width, int Height) override { FOut.Resize(Width, Height); }
    std::uint32_t* RowBuffer(int Y) override { return &FOut.Pixels[static_cast<size_t>(Y) * FOut.Width]; }
    void Row(int) noexcept override {}

  private:
    TPixelBuffer& FOut;
};

// Each row stretched onto a canvas as it comes: a picture drawn once needs no buffer of its own.
class TStretchSink final : public TRowSink {
  public:
    TStretchSink(TCanvas& Canvas, const TRect& Dest) : FCanvas(Canvas), FDest(Dest) {}
    void Start(int Width, int Height) override {
        FRow.resize(static_cast<size_t>(Width));
        FStretch.emplace(FCanvas, FDest, Width, Height);
    }
    std::uint32_t* RowBuffer(int) override { return FRow.data(); }
    void Row(int Y) noexcept override { FStretch->Row(Y, FRow.data()); }

  private:
    TCanvas& FCanvas;
    TRect FDest;
    std::vector<std::uint32_t> FRow;
    std::optional<TCanvas::TRowStretch> FStretch;
};
// Decodes into Sink, or raises EJPEG with libjpeg's words.
void DecodeInto(std::span<const std::uint8_t> Data, TRowSink& Sink) {
    std::vector<JSAMPLE> Gray;
    std::string Message;
    if (!DecodeJpeg(Data, Sink, Gray, Message)) throw EJPEG("JPEG error: " + Message);
}
} // namespace

std::vector<std::unique_ptr<TDecodeAhead, TDecodeAhead::TFree>> PicturesAhead;

void TDecodeAhead::Decode() noexcept {
    try {
        TBitmapSink Sink(Pixels);
        DecodeInto(Bytes, Sink);
    } catch (...) {
        Error = std::current_exception();
    }
}

void TJPEGImage::LoadFromBytes(std::span<const std::uint8_t> Bytes) {
    FData.assign(Bytes.begin(), Bytes.end());
    FBitmap = TPixelBuffer{};
    FDecoded = FDrawn = false;
    FAhead = nullptr;
    for (const auto& Job : PicturesAhead)
        if (!Job->Claimed && Job->Bytes.data() == Bytes.data() && Job->Bytes.size() == Bytes.size()) {
            Job->Claimed = true;
            FAhead = Job.get();
            break;
        }
}

void TJPEGImage::Decode() {
    if (FAhead) {
        // Taken once, whatever it brings: a damaged picture raises its error as an undecoded one would.
        TDecodeAhead* Job = std::exchange(FAhead, nullptr);
        FBitmap = Job->Take();
        FDecoded = true;
        return;
    }
    if (FDecoded || FData.empty()) return;
    TPixelBuffer Out;
    TBitmapSink Sink(Out);
    DecodeInto(FData, Sink);
    FBitmap = std::move(Out);
    FDecoded = true;
}

int TJPEGImage::Width() {
    Decode();
    return FBitmap.Width;
}

int TJPEGImage::Height() {
    Decode();
    return FBitmap.Height;
}

const TPixelBuffer& TJPEGImage::Bitmap() {
    Decode();
    return FBitmap;
}

// The first draw decodes straight onto the canvas: a window's first frame then waits for no second buffer of
// the picture's size, whose fresh memory costs more than the decoding. The picture is kept from the next
// draw on (a part of the window drawn again).
void TJPEGImage::Draw(TCanvas& Canvas, const TRect& Dest) {
    if (FAhead || FDecoded || FData.empty() || FDrawn) {
        Canvas.StretchDrawPixels(Dest, Bitmap());
        return;
    }
    TStretchSink Sink(Canvas, Dest);
    DecodeInto(FData, Sink);
    FDrawn = true;
}
