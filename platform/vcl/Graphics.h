#pragma once
// Colours, the canvas over a window's pixel buffer, and pictures.

#include "vcl/SysUtils.h"
#include "vcl/Types.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// System colours are the system colour index with the high bit set, as Windows stores them.
constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

// A colour as 0x00RRGGBB for the pixel buffer; system colours are asked of the source set below, else they
// take the classic Windows scheme's values.
std::uint32_t ColorToRGB(TColor Color);
// The classic Windows scheme by system colour index (button face C0C0C0, shadow 808080, highlight FFFFFF,
// tooltip FFFFE1 with black text); 0 for an index it does not have.
std::uint32_t ClassicSystemColor(int Index);
// Where system colours come from: the toolkit points this at its back end; nullptr is the classic scheme.
void SetSystemColorSource(std::uint32_t (*Source)(int Index));

class TCanvas;

// A picture that can draw itself stretched into a rectangle.
class TGraphic {
  public:
    virtual ~TGraphic() = default;
    virtual int Width() = 0;
    virtual int Height() = 0;
    virtual bool Empty() const = 0;
    virtual void Draw(TCanvas& Canvas, const TRect& Dest) = 0;
};

class EJPEG : public Exception {
    using Exception::Exception;
};

struct TDecodeAhead;

// A JPEG picture, decoded with libjpeg when it is first drawn (or its size first asked). A damaged
// picture raises EJPEG with libjpeg's own words; the process never ends inside the decoder.
class TJPEGImage : public TGraphic {
  public:
    // Starts decoding Bytes, which stay where they are for the program's life (an embedded file's), on a
    // thread of its own: the image later loaded from these very bytes finds its pixels ready, decoded while
    // the program waited for something else. The Windows program runs on one thread; there, as where no
    // thread can be had, the picture is decoded when it is first drawn.
    static void DecodeAhead(std::span<const std::uint8_t> Bytes);
    // Keeps a copy; does not decode, but takes the pixels of these very bytes decoded ahead.
    void LoadFromBytes(std::span<const std::uint8_t> Bytes);
    int Width() override;
    int Height() override;
    bool Empty() const override { return FData.empty(); }
    void Draw(TCanvas& Canvas, const TRect& Dest) override;
    const TPixelBuffer& Bitmap(); // the decoded pixels

  private:
    void Decode();
    std::vector<std::uint8_t> FData;
    TPixelBuffer FBitmap;
    bool FDecoded = false;
    bool FDrawn = false;            // drawn once, straight from the decoder
    TDecodeAhead* FAhead = nullptr; // claimed, its pixels not yet taken
};

// The picture property of an image control: holds one graphic.
class TPicture {
  public:
    TGraphic* Graphic() const { return FGraphic.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> G) { FGraphic = std::move(G); }

  private:
    std::unique_ptr<TGraphic> FGraphic;
};

struct TPen {
    TColor Color = clBlack;
};
struct TBrush {
    TColor Color = clWhite;
};
struct TFont {
    TFontSpec Face{"MS Sans Serif", -11};
    TColor Color = clWindowText;
};

// The window system's one text path, which both measures and draws (the back end implements it).
class TTextEngine {
  public:
    virtual TSize MeasureText(const TFontSpec& Font, const std::string& Text) = 0;
    // Draws Text with its top-left corner at Origin (buffer coordinates), clipped to Clip.
    virtual void DrawString(TPixelBuffer& Target, const TRect& Clip, TPoint Origin, const TFontSpec& Font,
                            std::uint32_t Rgb, const std::string& Text) = 0;

  protected:
    ~TTextEngine() = default;
};

// Draws into a pixel buffer with its origin moved to Origin and everything clipped to Clip (both in buffer
// coordinates). Coordinates passed to the drawing calls are relative to the origin. Text goes through the
// text engine; a canvas made without one draws no text.
class TCanvas {
  public:
    TCanvas(TPixelBuffer& Target, TPoint Origin, const TRect& Clip, TTextEngine* Text = nullptr);
    explicit TCanvas(TPixelBuffer& Target, TTextEngine* Text = nullptr); // whole buffer, origin 0,0

    TPen Pen;
    TBrush Brush;
    TFont Font;

    // One-pixel solid pen; each segment leaves out its end point, so a polyline leaves out its last point.
    void MoveTo(int X, int Y);
    void LineTo(int X, int Y);
    void Polyline(std::span<const TPoint> Points);
    void FillRect(const TRect& R); // with the brush
    void StretchDraw(const TRect& Dest, TGraphic& Graphic);
    void StretchDrawPixels(const TRect& Dest, const TPixelBuffer& Source);
    class TRowStretch;
    void TextOut(int X, int Y, const AnsiString& Text); // with the font
    TSize TextExtent(const AnsiString& Text);
    void SetPixel(int X, int Y, std::uint32_t Rgb);
    TPixelBuffer& Target() { return FTarget; }
    TPoint Origin() const { return FOrigin; }
    TRect ClipRect() const { return FClip; }

  private:
    TTextEngine& TextEngine() const;
    // R, in the canvas's own coordinates, clipped and filled with one colour.
    void Fill(const TRect& R, std::uint32_t Rgb);
    TPixelBuffer& FTarget;
    TTextEngine* FText;
    TPoint FOrigin;
    TRect FClip;
    TPoint FPenPos;
};

// StretchDrawPixels for a picture that arrives one row at a time, top to bottom, as a decoder gives it: the
// same pixels, without the whole picture in memory. Each source row is given once, in order.
class TCanvas::TRowStretch {
  public:
    TRowStretch(TCanvas& Canvas, const TRect& Dest, int SourceWidth, int SourceHeight);
    void Row(int Sy, const std::uint32_t* Pixels);

  private:
    TCanvas& FCanvas;
    TRect FAbs, FArea;
    int FSourceHeight;
    int FNextY; // the next target row to draw
    // The source column of each target column, and the same as runs of adjacent source columns: a picture
    // drawn at about its own size is a few copies per row.
    std::vector<int> FColumns;
    struct TRun {
        int Target, Source, Count;
    };
    std::vector<TRun> FRuns;
};
