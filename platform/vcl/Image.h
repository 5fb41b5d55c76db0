#pragma once
// The image.

#include "vcl/Controls.h"
#include "vcl/Graphics.h"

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

TPropertyTable ImageProperties();
