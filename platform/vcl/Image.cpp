#include "vcl/Image.h"

#include "vcl/Resources.h"

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 105, 105);
}

void TImage::SetStretch(bool Value) {
    if (Value == FStretch) return;
    FStretch = Value;
    Invalidate();
}

void TImage::LoadPictureResource(const AnsiString& ResourceName) {
    auto Bytes = Resources::Find(ResourceName);
    if (Bytes.empty()) throw Exception("The picture " + ResourceName + " is not in the program");
    auto Jpeg = std::make_unique<TJPEGImage>();
    Jpeg->LoadFromBytes(Bytes);
    FPicture.SetGraphic(std::move(Jpeg));
    Invalidate();
}

void TImage::DecodePictureAhead(const AnsiString& ResourceName) {
    TJPEGImage::DecodeAhead(Resources::Find(ResourceName));
}

void TImage::Paint(TCanvas& Canvas) {
    TGraphic* G = FPicture.Graphic();
    if (!G || G->Empty()) return;
    Canvas.StretchDraw(FStretch ? ClientRect() : Bounds(0, 0, G->Width(), G->Height()), *G);
}

namespace {
using V = const TLayoutValue&;
} // namespace

TPropertyTable ImageProperties() {
    TPropertyTable Image =
        ControlProperties({"Name", "Tag", "Left", "Top", "Width", "Height", "Cursor", "Hint", "Align",
                           "Anchors", "Constraints", "ParentShowHint", "ShowHint", "Visible", "Enabled"});
    Image.push_back(Prop<TImage>("Stretch", [](TImage& I, V X) { I.SetStretch(LayoutBoolean(X)); }));
    Image.push_back(Prop<TImage>("Picture", [](TImage& I, V X) { I.LoadPictureResource(LayoutString(X)); }));
    return Image;
}
