#pragma once
// The bevel, the image and the panel.

#include "vcl/Controls.h"
#include "vcl/Graphics.h"
#include "vcl/Painter.h"

// A windowless bevel. Its writers store a changed value and invalidate; painting happens at the form's next
// paint, through the painter (Painter.h).
class TBevel : public TGraphicControl {
  public:
    explicit TBevel(TComponent* AOwner);
    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape Value);
    TBevelStyle Style() const { return FStyle; }
    void SetStyle(TBevelStyle Value);

  protected:
    void Paint(TCanvas& Canvas) override;

  private:
    TBevelShape FShape = bsBox;
    TBevelStyle FStyle = bsLowered;
};

// A windowless picture. The layout's Picture property names an embedded JPEG file.
class TImage : public TGraphicControl {
  public:
    explicit TImage(TComponent* AOwner);
    TPicture& Picture() { return FPicture; }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    // Loads the embedded file of that name as a JPEG picture; raises an Exception naming it when it is
    // missing.
    void LoadPictureResource(const AnsiString& ResourceName);
    // Starts decoding that embedded picture ahead, for the image that loads it (TJPEGImage::DecodeAhead):
    // for the picture of a first frame, before the display's connection, which mostly waits for the server.
    static void DecodePictureAhead(const AnsiString& ResourceName);

  protected:
    void Paint(TCanvas& Canvas) override;

  private:
    TPicture FPicture;
    bool FStretch = false;
};

enum TPanelBevel : std::uint8_t { bvNone, bvLowered, bvRaised };

// A container that paints its colour and a one-pixel raised bevel; it has no native window.
class TPanel : public TWinControl {
  public:
    explicit TPanel(TComponent* AOwner);
    const AnsiString& Caption() const { return FCaption; }
    void SetCaption(const AnsiString& Value);
    TPanelBevel BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TPanelBevel Value);

  protected:
    void Paint(TCanvas& Canvas) override;

  private:
    AnsiString FCaption;
    TPanelBevel FBevelOuter = bvRaised;
};
