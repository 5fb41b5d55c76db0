/*
 * Wraps a hint's text to the screen width, sizes a pop-up around the lines, paints them into
 * FBuffer and presents that. The native window is made on the first Show, then moved and reused;
 * Hide only conceals it, and the destructor destroys it. One back end both measures and draws, so
 * the box fits the painted text.
 */
#include "vcl/HintWindow.h"

#include "vcl/Painter.h"

#include <algorithm>
#include <vector>

namespace {
// Words go on a line while they fit; a word longer than the line stands alone.
std::vector<AnsiString> WrapText(TTextEngine& Text, const TFontSpec& HintFont, const AnsiString& S,
                                 int MaxWidth) {
    std::vector<AnsiString> Lines;
    AnsiString Line;
    size_t I = 0;
    while (I <= S.size()) {
        size_t J = S.find(' ', I);
        if (J == AnsiString::npos) J = S.size();
        const AnsiString Word = S.substr(I, J - I);
        const AnsiString Joined = Line.empty() ? Word : Line + " " + Word;
        if (!Line.empty() && Text.MeasureText(HintFont, Joined).cx > MaxWidth) {
            Lines.push_back(Line);
            Line = Word;
        } else {
            Line = Joined;
        }
        I = J + 1;
    }
    Lines.push_back(Line);
    return Lines;
}
} // namespace

THintWindow::~THintWindow() {
    if (FHandle) FBackend.DestroyWindow(FHandle);
}

void THintWindow::Show(const AnsiString& Text, TPoint Pointer) {
    const TSize Screen = FBackend.ScreenSize();
    const TFontSpec HintFont = FBackend.SystemFont(TBackend::TSystemFont::StatusFont);
    const std::vector<AnsiString> Lines = WrapText(FBackend, HintFont, Text, Screen.cx - 6);
    const int LineHeight = FBackend.MeasureText(HintFont, " ").cy;
    int TextWidth = 0;
    for (const AnsiString& L : Lines)
        TextWidth = std::max(TextWidth, FBackend.MeasureText(HintFont, L).cx);
    // The 6 is three pixels at each side, as the wrap width allows for; the 4 is two above and two
    // below. Three lines of 13 give H = 43.
    const int W = TextWidth + 6, H = LineHeight * static_cast<int>(Lines.size()) + 4;
    int X = Pointer.X, Y = Pointer.Y + FBackend.PointerHeight();
    // The outer max wins when the pop-up is wider than the screen: 800 - 820 gives -20, then 0, so
    // the left edge stays visible.
    X = std::max(std::min(X, Screen.cx - W), 0);
    Y = std::max(std::min(Y, Screen.cy - H), 0);
    const TRect R = Bounds(X, Y, W, H);
    if (!FHandle)
        FHandle = FBackend.CreateNativeWindow(TWindowKind::Hint, R, "", 0);
    else
        FBackend.MoveWindow(FHandle, R);
    FBuffer.Resize(W, H);
    TCanvas Canvas(FBuffer, &FBackend);
    Canvas.Brush.Color = clInfoBk;
    Canvas.FillRect(Bounds(0, 0, W, H));
    Frame3D(Canvas, Bounds(0, 0, W, H), clBtnHighlight, clBtnShadow);
    Canvas.Font.Face = HintFont;
    Canvas.Font.Color = clInfoText;
    for (size_t I = 0; I < Lines.size(); ++I)
        Canvas.TextOut(3, 2 + LineHeight * static_cast<int>(I), Lines[I]);
    FBackend.ShowWindow(FHandle, true);
    FBackend.Present(FHandle, FBuffer, Bounds(0, 0, W, H));
}

void THintWindow::Hide() {
    if (FHandle) FBackend.ShowWindow(FHandle, false);
}
