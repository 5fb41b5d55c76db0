#include "vcl/Dialogs.h"

#include "vcl/Painter.h"

#include <algorithm>

namespace {
// The virtual-key codes of Enter and Esc.
constexpr unsigned KeyReturn = 13, KeyEscape = 27;
constexpr int Margin = 12, IconSize = 32, ButtonWidth = 75, ButtonHeight = 23;

std::vector<AnsiString> SplitLines(const AnsiString& Text) {
    std::vector<AnsiString> Lines;
    size_t I = 0;
    for (;;) {
        const size_t J = Text.find('\n', I);
        AnsiString Line = Text.substr(I, J == AnsiString::npos ? AnsiString::npos : J - I);
        if (!Line.empty() && Line.back() == '\r') Line.pop_back();
        Lines.push_back(Line);
        if (J == AnsiString::npos) return Lines;
        I = J + 1;
    }
}

// Lines no wider than Width: each broken at its spaces, and inside a word (a path) wider than a line alone.
template <typename TMeasure>
std::vector<AnsiString> Wrap(const std::vector<AnsiString>& Paragraphs, int Width, TMeasure Measure) {
    std::vector<AnsiString> Lines;
    for (const AnsiString& P : Paragraphs) {
        if (Measure(P) <= Width) {
            Lines.push_back(P);
            continue;
        }
        AnsiString Line;
        size_t I = 0;
        while (I <= P.size()) {
            const size_t J = std::min(P.find(' ', I), P.size());
            const AnsiString Word = P.substr(I, J - I);
            I = J + 1;
            const AnsiString Longer = Line.empty() ? Word : Line + " " + Word;
            if (Measure(Longer) <= Width) {
                Line = Longer;
                continue;
            }
            if (!Line.empty()) Lines.push_back(Line);
            Line = Word;
            while (Line.size() > 1 && Measure(Line) > Width) {
                size_t Fits = 1;
                while (Fits + 1 < Line.size() && Measure(Line.substr(0, Fits + 1)) <= Width)
                    ++Fits;
                Lines.push_back(Line.substr(0, Fits));
                Line.erase(0, Fits);
            }
        }
        Lines.push_back(Line);
    }
    return Lines;
}
} // namespace

TMessageForm::TMessageForm(const AnsiString& Text, const AnsiString& Caption, bool StopIcon)
    : TForm(nullptr), FText(Text), FLines(SplitLines(Text)), FStopIcon(StopIcon) {
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetCaption(Caption);
    Font().Face = Backend().SystemFont(TBackend::TSystemFont::MessageFont);
    // The button grows with its font, as a system's message box does at a higher resolution.
    const int Ppi = Backend().PixelsPerInch();
    const int ButtonW = ButtonWidth * Ppi / 96, ButtonH = ButtonHeight * Ppi / 96;
    const auto Measure = [this](const AnsiString& L) {
        return TextEngine().MeasureText(Font().Face, L.empty() ? AnsiString(" ") : L);
    };
    FTextLeft = Margin + (StopIcon ? IconSize + Margin : 0);
    // As Windows 95 sizes its boxes: no wider than 5/8 of the screen, else 3/4 or 7/8 where the lines that
    // fit 5/8 would make the box taller than the screen.
    const TRect Screen = Backend().PrimaryMonitor();
    const std::vector<AnsiString> Paragraphs = FLines;
    int W = 0, H = 0;
    for (int Eighths : {5, 6, 7}) {
        const int Room = Screen.Width() * Eighths / 8 - FTextLeft - Margin;
        FLines = Wrap(Paragraphs, std::max(Room, 1), [&](const AnsiString& L) { return Measure(L).cx; });
        int TextWidth = 0;
        for (const AnsiString& L : FLines) {
            const TSize S = Measure(L);
            TextWidth = std::max(TextWidth, S.cx);
            FLineHeight = std::max(FLineHeight, S.cy);
        }
        const int TextHeight = FLineHeight * static_cast<int>(FLines.size());
        const int ContentHeight = std::max(TextHeight, StopIcon ? IconSize : 0);
        W = std::max(FTextLeft + TextWidth + Margin, ButtonW + 2 * Margin);
        H = Margin + ContentHeight + Margin + ButtonH + Margin;
        if (H <= Screen.Height()) break;
    }
    SetBounds(0, 0, W, H);
    FButton = new TButton(this);
    FButton->SetParent(this);
    FButton->SetCaption("OK");
    FButton->SetDefault(true);
    FButton->SetBounds((W - ButtonW) / 2, H - Margin - ButtonH, ButtonW, ButtonH);
    FButton->OnClick = TNotifyEvent::Bind(this, &TMessageForm::OkClick);
}

void TMessageForm::Paint(TCanvas& Canvas) {
    TForm::Paint(Canvas);
    if (FStopIcon) PaintStopIcon(Canvas, Margin, Margin);
    Canvas.Font = Font();
    const int ContentHeight =
        std::max(FLineHeight * static_cast<int>(FLines.size()), FStopIcon ? IconSize : 0);
    int Y = Margin + (ContentHeight - FLineHeight * static_cast<int>(FLines.size())) / 2;
    for (const AnsiString& L : FLines) {
        Canvas.TextOut(FTextLeft, Y, L);
        Y += FLineHeight;
    }
}

// The text it paints itself, then its button.
void TMessageForm::DescribeAccessible(std::vector<TAccessibleItem>& Items, std::vector<TControl*>& Controls) {
    TAccessibleItem Text;
    Text.Role = TAccessibleRole::Label;
    Text.Name = FText;
    const int Lines = static_cast<int>(FLines.size());
    Text.Bounds = Bounds(FTextLeft, Margin, Width() - FTextLeft - Margin, FLineHeight * Lines);
    Items.push_back(std::move(Text));
    Controls.push_back(nullptr);
    TForm::DescribeAccessible(Items, Controls);
}

void TMessageForm::DoKey(unsigned KeyCode) {
    if (KeyCode == KeyReturn || KeyCode == KeyEscape) SetModalResult(mrOk);
}

void TMessageForm::OkClick(TObject*) {
    SetModalResult(mrOk);
}
